#pragma once
// The palmtop's clock on the host: the local time, or a fixed time so that
// tests and screenshots show the same title bar every run.

#include <optional>
#include <string_view>

#include "palmtop/clock.h"

namespace qel {

class HostClock : public Clock {
 public:
  explicit HostClock(std::optional<DateTime> fixed = std::nullopt) : fixed_(fixed) {}
  DateTime Now() override;

 private:
  std::optional<DateTime> fixed_;
};

// "YYYY-MM-DD HH:MM", a real date and time of day; nothing otherwise.
std::optional<DateTime> ParseClockSetting(std::string_view text);

}  // namespace qel
