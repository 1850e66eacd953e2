// The TopCard picture decoder: whatever the file holds, the result is nothing
// or an image no larger than the screen whose rows fill its block exactly.

#include "setup/pcx.h"

#include <cstdint>
#include <vector>

#include "palmtop/bytes.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel;
  testing::FakeDos dos;
  Memory memory(400000);
  dos.SetFile("d:\\_sys\\topcard.pcx", std::vector<uint8_t>(data, data + size));
  const std::optional<HeapBlock> picture = DecodePcx(dos, memory, "d:\\_sys\\topcard.pcx");
  if (!picture) return 0;
  const std::span<const uint8_t> bytes = picture->bytes();
  FUZZ_CHECK(bytes.size() >= image::kHeaderSize);
  const size_t width = GetU16(bytes, image::kWidthOffset);
  const size_t height = GetU16(bytes, image::kHeightOffset);
  FUZZ_CHECK(width <= 640 && height <= 200);
  FUZZ_CHECK(bytes.size() == image::kHeaderSize + (width + 7) / 8 * height);
  return 0;
}
