#pragma once
// The loader starts QEL again after every exit but its quit. A QEL that dies
// by a signal at once would make that loop spin forever; this notices three
// such deaths in a row within a few seconds, so the loader can stop instead.
//
// Only qel's own deaths count. Once qel has handed over to the command
// interpreter, the chain's end is the application's: an application that
// crashes, or that the user stops with Ctrl+C, says nothing about whether
// qel can start, and it broke no row of qel's deaths either.

#include <chrono>
#include <deque>
#include <string>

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
  // A chain that ended with `wait_status` (as waitpid gives it), qel having
  // handed over or not; true when the loader should stop.
  bool NoteChainEnd(int wait_status, bool handed_over, Clock::time_point when);
  // What the loader says when it stops for the crashes; the last one ended
  // with `wait_status`.
  static std::string StopMessage(int wait_status);

 private:
  std::deque<Clock::time_point> crashes_;
};

}  // namespace qel
