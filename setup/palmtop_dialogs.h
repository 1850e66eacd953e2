#pragma once
// The small setup dialogs: the icon directory (QEL's own setting) and the
// battery, volume and timeout settings, which act on the palmtop through its
// services and store nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/settings_file.h"
#include "toolkit/toolkit.h"

namespace qel {

// True when the user accepted a directory: `settings` then holds it, for the
// caller to write.
bool RunIconDirectoryDialog(Toolkit& toolkit, ShellSettings& settings);
void RunBatteryDialog(Toolkit& toolkit);
void RunVolumeDialog(Toolkit& toolkit);
void RunTimeoutDialog(Toolkit& toolkit);

// The icon directory as stored: always ending in a backslash ("" gives "\").
std::string WithFinalBackslash(std::string_view directory);

// A raw battery reading as the read-out shows it: 16-bit hundredths of a
// volt ((raw x 27) mod 65536) div 10 + 157, written "2.95 V".
uint16_t BatteryHundredths(uint16_t raw);
std::string VoltageText(uint16_t raw);

// The timeout typed in minutes, as clock ticks (1092 a minute). Read like a
// C number (blanks, sign, digits up to the first other character); the
// 16-bit count holds 1 to 60 minutes, so anything below 1 gives one minute
// and anything above 60 gives 60.
uint16_t TimeoutTicks(std::string_view minutes_text);

}  // namespace qel
