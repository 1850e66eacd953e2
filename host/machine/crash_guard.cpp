/*
 * Holds the times of the last kCrashesInARow signal deaths; any chain end that is not qel's own
 * death clears them.
 */
#include "host/machine/crash_guard.h"

#include <sys/wait.h>

#include <cstring>

namespace qel {

bool CrashGuard::NoteCrash(Clock::time_point when) {
  crashes_.push_back(when);
  if (crashes_.size() > static_cast<size_t>(kCrashesInARow)) crashes_.pop_front();
  // A full row within kWindow stops the loader: deaths at 0, 2 and 4 s do, but deaths at 0, 2 and
  // 6 s do not.
  return crashes_.size() == static_cast<size_t>(kCrashesInARow) &&
         crashes_.back() - crashes_.front() <= kWindow;
}

bool CrashGuard::NoteChainEnd(int wait_status, bool handed_over, Clock::time_point when) {
  if (!handed_over && WIFSIGNALED(wait_status)) return NoteCrash(when);
  NoteExit();
  return false;
}

std::string CrashGuard::StopMessage(int wait_status) {
  const int signal_number = WTERMSIG(wait_status);
  return "qelrun: qel was killed by signal " + std::to_string(signal_number) + " (" +
         strsignal(signal_number) + ") three times in a row; stopping\n";
}

}  // namespace qel
