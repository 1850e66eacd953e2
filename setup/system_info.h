#pragma once
// The system information window: whether the System Manager is loaded, the
// memory QEL could still take, and the free space of drives A: and C:. It
// changes nothing; any key closes it.

#include <cstdint>
#include <optional>
#include <string>

#include "palmtop/dos.h"
#include "toolkit/toolkit.h"

namespace qel {

// Thousands of bytes (not 1024s), rounded down: 1,234,567 gives "1234K".
std::string FreeMemoryText(uint32_t free_bytes);
// Clusters x sectors x bytes, multiplied in 32 bits: "%lu bytes", "0 bytes"
// for no answer.
std::string FreeSpaceText(const std::optional<DiskFree>& free);
// Drive C: is always there, so a failed query says so instead of a number.
std::string DriveCFreeSpaceText(const std::optional<DiskFree>& free);

void ShowSystemInformation(Toolkit& toolkit);

}  // namespace qel
