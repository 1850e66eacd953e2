#pragma once
// When a screen on the terminal is complete, so that a scripted key may come:
// the program has been seen waiting for input, with no output, for a while,
// because its last output may still be on its way through the terminal when
// it already waits. A program that never waits for input counts as waiting
// after a long quiet, so that a script goes on.

#include <chrono>
#include <optional>

namespace qel {

class SettleWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // Output that has stopped this long, with a program seen waiting for input
  // as long, is a complete screen.
  static constexpr std::chrono::milliseconds kSettleTime{50};
  // Quiet this long counts as waiting, whatever the program does.
  static constexpr std::chrono::milliseconds kBusyTime{10000};

  // Something happened: output, input, a message from qel.
  void Touch() { last_activity_ = Clock::now(); }

  // `waits_for_input` asks the system whether the program sleeps in a read
  // now; it is asked only when the quiet alone does not decide.
  template <typename WaitsForInput>
  bool Settled(WaitsForInput waits_for_input) {
    const Clock::time_point now = Clock::now();
    const auto quiet = now - last_activity_;
    if (quiet >= kBusyTime) return true;
    if (!waits_for_input()) {
      waiting_since_.reset();
      return false;
    }
    if (!waiting_since_ || *waiting_since_ < last_activity_) waiting_since_ = now;
    return quiet >= kSettleTime && now - *waiting_since_ >= kSettleTime;
  }

 private:
  Clock::time_point last_activity_ = Clock::now();
  std::optional<Clock::time_point> waiting_since_;
};

}  // namespace qel
