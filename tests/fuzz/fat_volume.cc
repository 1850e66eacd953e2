// The check of an image before mtools reads it: whatever the image holds,
// the answer is a reason, or a volume that the image holds whole, from a
// sector boundary; and no byte outside the image is looked at.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <variant>

#include "tests/fuzz/fuzz_check.h"
#include "tools/qeltools/fat_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel::tools;
  const auto found = FindFatVolume(
      [&](uint64_t offset) -> std::optional<std::array<uint8_t, 512>> {
        if (offset > size || size - offset < 512) return std::nullopt;
        std::array<uint8_t, 512> sector;
        std::memcpy(sector.data(), data + offset, sector.size());
        return sector;
      },
      size);
  if (const std::string* why = std::get_if<std::string>(&found)) {
    FUZZ_CHECK(!why->empty());
    return 0;
  }
  const FatVolume volume = std::get<FatVolume>(found);
  FUZZ_CHECK(volume.offset % 512 == 0);
  FUZZ_CHECK(volume.size > 0);
  FUZZ_CHECK(volume.offset + volume.size <= size);
  return 0;
}
