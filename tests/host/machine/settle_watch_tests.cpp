#include "host/machine/settle_watch.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using std::chrono::milliseconds;
using Time = SettleWatch::Clock::time_point;

const Time kStart{std::chrono::hours(1)};

// A program in its turn: `output_every` apart it writes (0: never), and it
// is seen waiting for input or not. The first moment the key may come.
struct TurnCase {
  const char* what;
  bool waits;
  milliseconds output_every;
  milliseconds settled_at;
};

TEST(SettleWatch, EveryTurnEndsWithinItsBound) {
  const milliseconds busy = SettleWatch::kBusyTime, settle = SettleWatch::kSettleTime;
  const TurnCase cases[] = {
      {"waits at once, says nothing", true, milliseconds(0), settle},
      {"sleeps without a word", false, milliseconds(0), busy},
      {"prints every half second", false, milliseconds(500), busy},
      {"floods", false, milliseconds(1), busy},
      {"waits, but prints every millisecond", true, milliseconds(1), busy},
  };
  for (const TurnCase& c : cases) {
    SettleWatch watch;
    watch.TurnStarts(kStart);
    milliseconds first{-1};
    for (milliseconds at{0}; at <= busy + milliseconds(10); ++at) {
      if (c.output_every.count() != 0 && at.count() % c.output_every.count() == 0) {
        watch.Touch(kStart + at);
      }
      if (watch.Settled([&] { return c.waits; }, kStart + at)) {
        first = at;
        break;
      }
    }
    EXPECT_EQ(first, c.settled_at) << c.what;
  }
}

TEST(SettleWatch, AKeyStartsANewTurn) {
  SettleWatch watch;
  watch.TurnStarts(kStart);
  const auto busy = [] { return false; };
  EXPECT_TRUE(watch.Settled(busy, kStart + SettleWatch::kBusyTime));
  watch.TurnStarts(kStart + SettleWatch::kBusyTime);  // the key it was owed
  EXPECT_FALSE(watch.Settled(busy, kStart + SettleWatch::kBusyTime + milliseconds(1)));
  EXPECT_TRUE(watch.Settled(busy, kStart + 2 * SettleWatch::kBusyTime));
  // Waiting counts only once the output before it has had time to show.
  bool waits = false;
  const Time turn = kStart + 3 * SettleWatch::kBusyTime;
  watch.TurnStarts(turn);
  EXPECT_FALSE(watch.Settled([&] { return waits; }, turn + milliseconds(10)));
  waits = true;
  EXPECT_FALSE(watch.Settled([&] { return waits; }, turn + milliseconds(20)));
  EXPECT_FALSE(watch.Settled([&] { return waits; }, turn + milliseconds(60)));
  EXPECT_TRUE(watch.Settled([&] { return waits; }, turn + milliseconds(70)));
}

}  // namespace
}  // namespace qel
