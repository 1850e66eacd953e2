// The palmtop.ini reader: whatever the file holds, the state read from it is
// written back as a file that reads the same, keeping every other line.

#include <cstdint>
#include <string_view>

#include "host/bios/key_value_file.h"
#include "host/bios/palmtop_state.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyValueFile file = KeyValueFile::Parse(text);
  const PalmtopState state = ReadPalmtopState(file);
  const size_t lines_before = file.lines().size();
  PutPalmtopState(state, file);
  FUZZ_CHECK(file.lines().size() >= lines_before);
  const KeyValueFile again = KeyValueFile::Parse(file.Text());
  FUZZ_CHECK(ReadPalmtopState(again) == state);
  FUZZ_CHECK(again.lines() == file.lines());
  return 0;
}
