#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <vector>

#include "host/machine/crash_guard.h"

namespace qel {
namespace {

using std::chrono::seconds;

TEST(CrashGuard, StopsAtThreeQuickCrashesInARow) {
  CrashGuard guard;
  const CrashGuard::Clock::time_point start{};
  EXPECT_FALSE(guard.NoteCrash(start));
  EXPECT_FALSE(guard.NoteCrash(start + seconds(1)));
  EXPECT_TRUE(guard.NoteCrash(start + seconds(2)));
}

TEST(CrashGuard, SlowCrashesOrANormalExitBetweenThemKeepItGoing) {
  CrashGuard guard;
  const CrashGuard::Clock::time_point start{};
  EXPECT_FALSE(guard.NoteCrash(start));
  EXPECT_FALSE(guard.NoteCrash(start + seconds(10)));
  EXPECT_FALSE(guard.NoteCrash(start + seconds(20)));  // three, but far apart
  EXPECT_FALSE(guard.NoteCrash(start + seconds(21)));  // 10, 20, 21: not within the window
  EXPECT_TRUE(guard.NoteCrash(start + seconds(22)));   // 20, 21, 22
  CrashGuard other;
  EXPECT_FALSE(other.NoteCrash(start));
  EXPECT_FALSE(other.NoteCrash(start));
  other.NoteExit();
  EXPECT_FALSE(other.NoteCrash(start));
  EXPECT_FALSE(other.NoteCrash(start));
  EXPECT_TRUE(other.NoteCrash(start));
}

// Chains one second apart: only qel's own deaths, before it handed over,
// make a row; the application's crashes and Ctrl+C after the hand-over
// neither count nor keep qel's from counting as separate.
TEST(CrashGuard, CountsQelsDeathsNotThoseOfWhatItLaunched) {
  struct Chain {
    int status;
    bool handed_over;
  };
  const int segv = W_EXITCODE(0, SIGSEGV), interrupt = W_EXITCODE(0, SIGINT);
  struct Case {
    const char* what;
    std::vector<Chain> chains;
    int stops_at;  // the chain after which the loader stops, or -1
  };
  const Case cases[] = {
      {"the application crashes three times",
       {{segv, true}, {segv, true}, {segv, true}, {segv, true}}, -1},
      {"the application is stopped with Ctrl+C three times",
       {{interrupt, true}, {interrupt, true}, {interrupt, true}}, -1},
      {"qel dies three times", {{segv, false}, {interrupt, false}, {segv, false}}, 2},
      {"qel dies around crashing applications",
       {{segv, false}, {segv, true}, {segv, false}, {segv, true}, {segv, false}}, -1},
      {"qel dies after an application's normal end",
       {{W_EXITCODE(0, 0), true}, {segv, false}, {segv, false}, {segv, false}}, 3},
  };
  for (const Case& c : cases) {
    CrashGuard guard;
    int stopped_at = -1;
    for (size_t index = 0; index < c.chains.size() && stopped_at < 0; ++index) {
      const CrashGuard::Clock::time_point when{seconds(static_cast<int>(index))};
      if (guard.NoteChainEnd(c.chains[index].status, c.chains[index].handed_over, when)) {
        stopped_at = static_cast<int>(index);
      }
    }
    EXPECT_EQ(stopped_at, c.stops_at) << c.what;
  }
}

}  // namespace
}  // namespace qel
