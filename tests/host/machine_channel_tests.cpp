/*
 * Checks the channel helpers over a connected socket pair: each key code sent from one end comes
 * back equal at the other, a close message carries no key, and once one end closes, both receiving
 * and sending at the other fail. Also checks that a frame mapped from a duplicate of another
 * frame's descriptor shares its pixels, and that a pipe cannot be mapped.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/machine_channel.h"

namespace qel {
namespace {

TEST(MachineChannel, KeysTravelWholeBetweenTheTwoEnds) {
  int pair[2];
  // Sequenced packets keep message boundaries, so each receive yields exactly one sent message.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
  for (const KeyCode code : {key::kEnter, key::kF10, key::kZoom, KeyCode{0x00FF}}) {
    ASSERT_TRUE(SendChannelMessage(pair[0], KeyMessage(code)));
    const std::optional<std::string> message = ReceiveChannelMessage(pair[1]);
    ASSERT_TRUE(message);
    EXPECT_EQ(KeyOfMessage(*message), code);
  }
  EXPECT_FALSE(KeyOfMessage(std::string(1, channel::kClose)));
  close(pair[0]);
  EXPECT_FALSE(ReceiveChannelMessage(pair[1]));  // the other side is gone
  EXPECT_FALSE(SendChannelMessage(pair[1], "K"));
  close(pair[1]);
}

TEST(SharedFrame, BothSidesSeeTheSamePixels) {
  std::string error;
  std::unique_ptr<SharedFrame> loader = SharedFrame::Create(error);
  ASSERT_TRUE(loader) << error;
  std::unique_ptr<SharedFrame> program = SharedFrame::Map(dup(loader->fd()), error);
  ASSERT_TRUE(program) << error;
  EXPECT_EQ(program->frame(), Framebuffer{});
  program->frame().Set(639, 199, true);
  EXPECT_TRUE(loader->frame().Get(639, 199));
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  EXPECT_FALSE(SharedFrame::Map(pipe_fds[0], error));
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace qel
