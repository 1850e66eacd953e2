#pragma once
// The loader starts QEL again after every exit but its quit. A QEL that dies
// by a signal at once would make that loop spin forever; this notices three
// such deaths in a row within a few seconds, so the loader can stop instead.

#include <chrono>
#include <deque>

namespace qel {

class CrashGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kCrashesInARow = 3;
  static constexpr std::chrono::seconds kWindow{5};

  // A run that ended normally breaks the row.
  void NoteExit() { crashes_.clear(); }
  // A run killed by a signal at `when`; true when the loader should stop.
  bool NoteCrash(Clock::time_point when);

 private:
  std::deque<Clock::time_point> crashes_;
};

}  // namespace qel
