#pragma once
// When a screen on the terminal is complete, so that a scripted key may come:
// the program has been seen waiting for input, with no output, for a while,
// because its last output may still be on its way through the terminal when
// it already waits.
//
// A program that is never seen waiting (one that prints now and then, one
// that floods, one that works without a word, one that reads nothing at
// all) still gets the next key once its turn has lasted a bounded time: a
// turn begins when the program starts and with each key it is given, and
// output does not lengthen it, or a flood would hold the script for ever.

#include <chrono>

namespace qel {

class SettleWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // Output that has stopped this long, with a program seen waiting for input
  // as long, is a complete screen.
  static constexpr std::chrono::milliseconds kSettleTime{50};
  // A turn this long counts as waiting, whatever the program does.
  static constexpr std::chrono::milliseconds kBusyTime{5000};

  // Something happened on the screen: output, a message from qel.
  void Touch(Clock::time_point now = Clock::now()) { last_activity_ = now; }
  // A key went to the program, or qel is at work and a program will start
  // after it: a new turn.
  void TurnStarts(Clock::time_point now = Clock::now()) { last_activity_ = turn_start_ = now; }

  // `waits_for_input` asks the system whether the program sleeps in a read
  // now; it is asked only when the turn's length alone does not decide.
  template <typename WaitsForInput>
  bool Settled(WaitsForInput waits_for_input, Clock::time_point now = Clock::now()) {
    if (now - turn_start_ >= kBusyTime) return true;
    if (!waits_for_input()) {
      seen_waiting_ = false;
      return false;
    }
    if (!seen_waiting_ || waiting_since_ < last_activity_) {
      seen_waiting_ = true;
      waiting_since_ = now;
    }
    return now - last_activity_ >= kSettleTime && now - waiting_since_ >= kSettleTime;
  }

 private:
  Clock::time_point last_activity_ = Clock::now();
  Clock::time_point turn_start_ = Clock::now();
  // A flag beside the time, not an optional time, which gcc 12 warns of as
  // read before it is set once its copies are inlined.
  bool seen_waiting_ = false;
  Clock::time_point waiting_since_;
};

}  // namespace qel
