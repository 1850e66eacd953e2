#pragma once
// The small setup dialogs that act on the palmtop: the auto shut-off timeout
// goes straight to the palmtop's service and is stored nowhere else.

#include <cstdint>
#include <string_view>

#include "toolkit/toolkit.h"

namespace qel {

void RunTimeoutDialog(Toolkit& toolkit);

// The timeout typed in minutes, as clock ticks (1092 a minute). Read like a
// C number (blanks, sign, digits up to the first other character); the
// 16-bit count holds 1 to 60 minutes, so anything below 1 gives one minute
// and anything above 60 gives 60.
uint16_t TimeoutTicks(std::string_view minutes_text);

}  // namespace qel
