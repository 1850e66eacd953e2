#include "host/machine/crash_guard.h"

#include <sys/wait.h>

namespace qel {

bool CrashGuard::NoteCrash(Clock::time_point when) {
  crashes_.push_back(when);
  if (crashes_.size() > static_cast<size_t>(kCrashesInARow)) crashes_.pop_front();
  return crashes_.size() == static_cast<size_t>(kCrashesInARow) &&
         crashes_.back() - crashes_.front() <= kWindow;
}

bool CrashGuard::NoteChainEnd(int wait_status, bool handed_over, Clock::time_point when) {
  if (!handed_over && WIFSIGNALED(wait_status)) return NoteCrash(when);
  NoteExit();
  return false;
}

}  // namespace qel
