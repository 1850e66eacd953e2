#pragma once
// The TopCard picture file: a monochrome, run-length encoded PCX image. The
// decoder turns it into the image form icons use (words 1, 1, width, height,
// then rows of (width + 7) / 8 bytes, a set bit black); the writer makes such
// files from an image, for the demo picture and for tests.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "palmtop/dos.h"
#include "palmtop/memory.h"

namespace qel {

namespace pcx {
inline constexpr size_t kHeaderSize = 128;
inline constexpr size_t kManufacturerOffset = 0;  // 0Ah
inline constexpr size_t kVersionOffset = 1;
inline constexpr size_t kEncodingOffset = 2;  // 1 = run-length
inline constexpr size_t kBitsPerPixelOffset = 3;
inline constexpr size_t kXminOffset = 4;
inline constexpr size_t kYminOffset = 6;
inline constexpr size_t kXmaxOffset = 8;
inline constexpr size_t kYmaxOffset = 10;
inline constexpr size_t kHorizontalDpiOffset = 12;
inline constexpr size_t kVerticalDpiOffset = 14;
inline constexpr size_t kPaletteOffset = 16;  // 16 colours of 3 bytes
inline constexpr size_t kPlanesOffset = 65;
inline constexpr size_t kBytesPerLineOffset = 66;
inline constexpr size_t kPaletteInfoOffset = 68;

// A byte with both top bits set is a run: its low six bits count how often
// the next byte repeats.
inline constexpr uint8_t kRunMark = 0xC0;
inline constexpr uint8_t kRunCountMask = 0x3F;
}  // namespace pcx

// The image form's header: four little-endian words.
namespace image {
inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kWidthOffset = 4;
inline constexpr size_t kHeightOffset = 6;
}  // namespace image

// Decodes the file at `path` into an image block taken from `memory`, or
// nothing. Only one plane of one bit per pixel is decoded; other kinds and
// headers whose rows do not fit their own BytesPerLine give nothing. A
// picture larger than the 640 x 200 screen is cut to it, so the image never
// holds more than the screen. Data that ends early leaves the rest white.
std::optional<HeapBlock> DecodePcx(Dos& dos, Memory& memory, std::string_view path);

// A monochrome PCX file holding `image` (in the image form above). Runs do
// not cross rows; the palette maps a set bit to black for other viewers.
std::vector<uint8_t> EncodePcx(std::span<const uint8_t> image);

}  // namespace qel
