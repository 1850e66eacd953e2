#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/machine/pseudo_terminal.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;

struct WaitCase {
  const char* script;  // run by sh -c as the session's leader
  bool waits;          // for input from the terminal, or in poll or select
};

// Whether the session is seen waiting within `watch`.
bool SeenWaiting(const PseudoTerminal& terminal, pid_t session, std::chrono::milliseconds watch) {
  const Clock::time_point give_up = Clock::now() + watch;
  while (Clock::now() < give_up) {
    if (terminal.SessionWaitsForInput(session)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(PseudoTerminalSession, WaitsOnlyWhenAProcessOfTheSessionReadsTheTerminal) {
  const WaitCase cases[] = {
      {"read -r line", true},  // the leader itself
      // A child of the leader, which sits in a wait for it, not in a read.
      {"cat; true", true},
      {"sh -c 'cat; true'; true", true},  // a grandchild
      {"sleep 30; true", false},
      {"while :; do :; done", false},
      {"(sleep 30) | cat; true", false},  // reads a pipe, not the terminal
      {"setsid cat; true", false},        // reads it, but from a session of its own
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    const std::unique_ptr<PseudoTerminal> terminal = PseudoTerminal::Open(80, 25, error);
    ASSERT_NE(terminal, nullptr) << error;
    std::string failure;
    const pid_t session =
        terminal->Start({"/bin/sh", "-c", c.script}, {"PATH=/usr/bin:/bin"}, {}, failure);
    ASSERT_GT(session, 0) << failure;
    // A wait is looked for until a slow machine surely shows it; a session
    // that must not wait is watched well past its programs' start.
    const std::chrono::milliseconds watch(c.waits ? 10000 : 500);
    EXPECT_EQ(SeenWaiting(*terminal, session, watch), c.waits);
    kill(-session, SIGKILL);
    int status = 0;
    waitpid(session, &status, 0);
  }
}

}  // namespace
}  // namespace qel
