/*
 * Turns a failed heap allocation into the converter's fatal stop. The message is written and
 * flushed before ProgramExit is thrown, so it reaches standard error before RunConverter catches
 * the exception and returns its code.
 */
#include "converter/fatal_stop.h"

#include <string>

#include "palmtop/machine.h"

namespace qel {

void StopConverter(Console& console, std::string_view message) {
  console.Err("Fatal error: " + std::string(message) + "\n");
  console.Flush();
  throw ProgramExit{kConverterFatalStatus};
}

HeapBlock AllocateOrStop(Memory& memory, Console& console, size_t size, std::string_view message) {
  std::optional<HeapBlock> block = memory.Allocate(size);
  if (!block) StopConverter(console, message);
  return std::move(*block);
}

}  // namespace qel
