#pragma once
// The converter's fatal stop: one "Fatal error: ..." line on standard error
// and status 99. Only running out of the DOS heap stops it this way, and
// always before a file is touched.

#include <cstddef>
#include <string_view>

#include "palmtop/console.h"
#include "palmtop/memory.h"

namespace qel {

inline constexpr int kConverterFatalStatus = 99;

// Writes the fatal-error line and throws ProgramExit{99}.
[[noreturn]] void StopConverter(Console& console, std::string_view message);

// A zero-filled block of `size` bytes, or the fatal stop with `message`.
HeapBlock AllocateOrStop(Memory& memory, Console& console, size_t size, std::string_view message);

}  // namespace qel
