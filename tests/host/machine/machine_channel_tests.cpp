#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/machine/machine_channel.h"
#include "host/front_ends/machine_front_end.h"
#include "palmtop/machine.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

TEST(MachineChannel, KeysTravelWholeBetweenTheTwoEnds) {
  int pair[2];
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

TEST(MachineChannel, ClicksAndTheWheelTravelAsTheyAre) {
  struct Case {
    WindowInput input;
    WindowInput expected;
  };
  const Case cases[] = {
      {WindowInput::Click(0, 0, false), WindowInput::Click(0, 0, false)},
      {WindowInput::Click(639, 199, true), WindowInput::Click(639, 199, true)},
      {WindowInput::Click(-3, 300, false), WindowInput::Click(-3, 300, false)},
      {WindowInput::Click(70000, -70000, false), WindowInput::Click(0x7FFF, -0x8000, false)},
      {WindowInput::Wheel(1), WindowInput::Wheel(1)},
      {WindowInput::Wheel(-3), WindowInput::Wheel(-3)},
      {WindowInput::Wheel(500), WindowInput::Wheel(127)},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> message = PointerMessage(c.input);
    ASSERT_TRUE(message);
    const std::optional<WindowInput> back = PointerOfMessage(*message);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, c.expected.kind);
    EXPECT_EQ(back->x, c.expected.x);
    EXPECT_EQ(back->y, c.expected.y);
    EXPECT_EQ(back->second, c.expected.second);
    EXPECT_EQ(back->notches, c.expected.notches);
    EXPECT_FALSE(KeyOfMessage(*message));
  }
  EXPECT_FALSE(PointerMessage(WindowInput::Key(key::kEnter)));
  EXPECT_FALSE(PointerOfMessage(KeyMessage(key::kEnter)));
  EXPECT_FALSE(PointerOfMessage("p\1\0\2"));  // cut short
  EXPECT_FALSE(PointerOfMessage("w"));
}

// qel's end of the channel: a click is mapped against the layout its screen
// has when it waits, and a click of several keys gives them one by one
// without asking the loader again.
class MachineKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair_), 0);
    std::string error;
    shared_ = SharedFrame::Create(error);
    ASSERT_TRUE(shared_) << error;
    // qel's end owns its descriptor, as in a process of its own.
    setenv(kMachineScreenVariable, std::to_string(dup(shared_->fd())).c_str(), 1);
    setenv(kMachineChannelVariable, std::to_string(pair_[1]).c_str(), 1);
    front_end_ = MakeMachineFrontEnd(console_);
    ASSERT_TRUE(front_end_);
    LayoutLayer layer;
    layer.targets.push_back({10, 10, 20, 20, {key::kRight, key::kRight}, {key::kEnter}});
    layer.wheel_down = {key::kPgDn};
    front_end_->screen->Layout().SetLayer(0, layer);
  }
  void TearDown() override {
    unsetenv(kMachineScreenVariable);
    unsetenv(kMachineChannelVariable);
    front_end_.reset();
    close(pair_[0]);
    close(pair_[1]);
  }
  // The loader's side: every message qel has sent it so far.
  std::vector<std::string> Requests() {
    std::vector<std::string> requests;
    char message[channel::kLongestMessage];
    for (ssize_t got; (got = recv(pair_[0], message, sizeof message, MSG_DONTWAIT)) >= 0;) {
      requests.emplace_back(message, static_cast<size_t>(got));
    }
    return requests;
  }

  int pair_[2] = {-1, -1};
  std::unique_ptr<SharedFrame> shared_;
  testing::StringConsole console_;
  std::optional<FrontEnd> front_end_;
};

TEST_F(MachineKeyboardTest, ClicksBecomeTheKeysOfWhatLiesUnderThem) {
  Keyboard& keyboard = *front_end_->keyboard;
  // Both requests are queued before qel reads, as a loader answers at once.
  ASSERT_TRUE(SendChannelMessage(pair_[0], *PointerMessage(WindowInput::Click(15, 15, false))));
  EXPECT_EQ(keyboard.ReadKey(), key::kRight);
  EXPECT_EQ(keyboard.ReadKey(), key::kRight);  // asked nothing more of the loader
  ASSERT_TRUE(SendChannelMessage(pair_[0], *PointerMessage(WindowInput::Click(15, 15, true))));
  EXPECT_EQ(keyboard.ReadKey(), key::kEnter);
  ASSERT_TRUE(SendChannelMessage(pair_[0], *PointerMessage(WindowInput::Wheel(-2))));
  EXPECT_EQ(keyboard.ReadKey(), key::kPgDn);
  EXPECT_EQ(keyboard.ReadKey(), key::kPgDn);
  // A click on nothing: qel asks again and takes the next key.
  ASSERT_TRUE(SendChannelMessage(pair_[0], *PointerMessage(WindowInput::Click(300, 100, false))));
  ASSERT_TRUE(SendChannelMessage(pair_[0], KeyMessage(key::kF2)));
  EXPECT_EQ(keyboard.ReadKey(), key::kF2);
  // Each request the loader saw, a wait for a key: one per wait plus one for
  // the empty click.
  const std::string wait(1, channel::kReadKey);
  EXPECT_EQ(Requests(), std::vector<std::string>(5, wait));
}

// Just before qel execs, it asks the loader to size the terminal and waits
// for the answer, so that no program starts on the size before.
TEST_F(MachineKeyboardTest, TheHandOverWaitsForTheLoadersAnswer) {
  ASSERT_TRUE(front_end_->hand_over);
  std::atomic<bool> handed_over{false};
  std::thread qel([&] {
    front_end_->hand_over();
    handed_over = true;
  });
  const std::optional<std::string> request = ReceiveChannelMessage(pair_[0]);
  EXPECT_EQ(request, std::string(1, channel::kHandOver));
  EXPECT_FALSE(handed_over);  // not before the answer
  EXPECT_TRUE(SendChannelMessage(pair_[0], std::string(1, channel::kHandedOver)));
  qel.join();
  EXPECT_TRUE(handed_over);
  // A loader that has gone away answers nothing, and nothing waits for it.
  shutdown(pair_[0], SHUT_RDWR);
  front_end_->hand_over();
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
