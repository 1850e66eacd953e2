#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qel
