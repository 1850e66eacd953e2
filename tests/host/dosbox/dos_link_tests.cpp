// The link between a DOS launch's interpreter and the machine: its messages
// whole or not at all, the descriptor taken from the environment only when
// it is such a link, and the interpreter's wait for a program run by the
// machine, a signal meanwhile included.

#include "host/dosbox/dos_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "host/settings/host_environment.h"

namespace qel {
namespace {

const ReadyRequest kRequest{
    "setup\nwith lines",
    "c:\\apps\\report.com",
    {{"Y:\\QELNEXT.BAT", "@echo off\r\ncall Y:\\QELRUN.BAT\r\n"},
     {"Y:\\QELMODE.COM", std::string("\xB8\x01\x00\xCD\x10\xC3", 6)},
     {"Y:\\EMPTY.TXT", ""}}};

TEST(DosLinkMessages, TravelWhole) {
  EXPECT_EQ(RequestOfMessage(RequestMessage(kRequest)), kRequest);
  EXPECT_EQ(RequestOfMessage(RequestMessage(ReadyRequest{})), ReadyRequest{});
  for (const ProgramEnd& end :
       {ProgramEnd{0, false, ""}, ProgramEnd{255, false, "a line\n"}, ProgramEnd{1, true, "no\n"}}) {
    EXPECT_EQ(EndOfMessage(EndMessage(end)), end);
  }
  EXPECT_EQ(PidOfMessage(PidMessage(4242)), 4242);
  EXPECT_EQ(TextOfMessage(dos_link::kSetup, TextMessage(dos_link::kSetup, "a\0b")), "a\0b");
}

// A message cut anywhere, or with bytes after its fields, or of another
// kind, is no message: a peer's garbage never becomes a launch.
TEST(DosLinkMessages, AnyCutOrAddedByteIsRefused) {
  const std::string request = RequestMessage(kRequest);
  for (size_t size = 0; size < request.size(); ++size) {
    EXPECT_FALSE(RequestOfMessage(request.substr(0, size))) << size;
  }
  EXPECT_FALSE(RequestOfMessage(request + "x"));
  const std::string end = EndMessage({3, true, "why\n"});
  for (size_t size = 0; size < end.size(); ++size) {
    EXPECT_FALSE(EndOfMessage(end.substr(0, size))) << size;
  }
  EXPECT_FALSE(EndOfMessage(request));
  EXPECT_FALSE(RequestOfMessage(end));
  EXPECT_FALSE(PidOfMessage(PidMessage(0)));
  EXPECT_FALSE(PidOfMessage(PidMessage(7) + "x"));
  EXPECT_FALSE(TextOfMessage(dos_link::kSetup, TextMessage(dos_link::kReady, "x")));
}

// Only a sequenced-packet socket is taken; whatever the variable held, it is
// gone afterwards, and a descriptor taken is kept from what the process runs.
TEST(DosLinkDescriptor, IsTakenOnlyWhenItIsALink) {
  int pair[2], pipe_ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
  ASSERT_EQ(pipe(pipe_ends), 0);
  const struct {
    std::string value;
    int taken;
  } cases[] = {
      {std::to_string(pair[1]), pair[1]},
      {std::to_string(pipe_ends[0]), -1},
      {"99999", -1},
      {"2", -1},
      {std::to_string(pair[1]) + "x", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    fcntl(pair[1], F_SETFD, 0);
    setenv(kDosLinkVariable, c.value.c_str(), 1);
    EXPECT_EQ(TakeLinkDescriptor(kDosLinkVariable), c.taken) << c.value;
    EXPECT_EQ(std::getenv(kDosLinkVariable), nullptr) << c.value;
    if (c.taken >= 0) {
      EXPECT_EQ(fcntl(c.taken, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
  }
  for (const int fd : {pair[0], pair[1], pipe_ends[0], pipe_ends[1]}) close(fd);
}

// The machine's end of a link, in a thread of the test: it reads what the
// interpreter sends and answers as it is told.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair_), 0); }
  void TearDown() override {
    if (machine_.joinable()) machine_.join();
    close(pair_[0]);
  }

  std::string Next() {
    bool gone = false;
    return ReceiveLinkMessage(pair_[0], true, gone).value_or("");
  }

  int pair_[2] = {-1, -1};
  std::thread machine_;
};

TEST_F(LinkTest, AProgramRunByTheMachineEndsWithItsStatus) {
  machine_ = std::thread([this] {
    EXPECT_EQ(RequestOfMessage(Next()), kRequest);
    SendLinkMessage(pair_[0], EndMessage({42, false, ""}));
  });
  DosLink link(pair_[1]);
  EXPECT_EQ(link.RunReady(kRequest), (ProgramEnd{42, false, ""}));
}

TEST_F(LinkTest, AMachineThatCannotServeLeavesTheStartToTheInterpreter) {
  machine_ = std::thread([this] {
    Next();
    SendLinkMessage(pair_[0], std::string(1, dos_link::kCannot));
    EXPECT_EQ(PidOfMessage(Next()), 777);
    EXPECT_EQ(Next(), std::string(1, dos_link::kBegun));
  });
  DosLink link(pair_[1]);
  EXPECT_FALSE(link.RunReady(kRequest));
  link.TellDosbox(777);
  link.TellBegun();
}

TEST_F(LinkTest, AMachineGoneEndsTheWaitWithAWord) {
  machine_ = std::thread([this] {
    Next();
    shutdown(pair_[0], SHUT_RDWR);
  });
  DosLink link(pair_[1]);
  const std::optional<ProgramEnd> end = link.RunReady(kRequest);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 1);
  EXPECT_NE(end->message, "");
}

// A hang-up while the machine runs the program asks the machine to end it,
// and the wait goes on for the program's end; the interpreter lives on.
TEST_F(LinkTest, AHangUpAsksTheMachineToEndTheProgram) {
  const pthread_t interpreter = pthread_self();
  machine_ = std::thread([this, interpreter] {
    Next();
    pthread_kill(interpreter, SIGHUP);
    EXPECT_EQ(Next(), std::string(1, dos_link::kEnd));
    SendLinkMessage(pair_[0], EndMessage({0, false, "ended\n"}));
  });
  DosLink link(pair_[1]);
  EXPECT_EQ(link.RunReady(kRequest), (ProgramEnd{0, false, "ended\n"}));
  struct sigaction now = {};
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // as it was
}

TEST_F(LinkTest, AHangUpBeforeARefusalEndsTheLaunch) {
  const pthread_t interpreter = pthread_self();
  machine_ = std::thread([this, interpreter] {
    Next();
    pthread_kill(interpreter, SIGHUP);
    Next();  // the request to end
    SendLinkMessage(pair_[0], std::string(1, dos_link::kCannot));
  });
  DosLink link(pair_[1]);
  EXPECT_EQ(link.RunReady(kRequest), (ProgramEnd{1, false, ""}));
}

}  // namespace
}  // namespace qel
