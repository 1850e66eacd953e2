#include "host/machine/crash_guard.h"

namespace qel {

bool CrashGuard::NoteCrash(Clock::time_point when) {
  crashes_.push_back(when);
  if (crashes_.size() > static_cast<size_t>(kCrashesInARow)) crashes_.pop_front();
  return crashes_.size() == static_cast<size_t>(kCrashesInARow) &&
         crashes_.back() - crashes_.front() <= kWindow;
}

}  // namespace qel
