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
#include "toolkit/graphics.h"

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

// What a header says about the rows, already cut to the screen.
struct PcxLayout {
  int file_row_bytes = 0;   // (Xmax - Xmin + 8) div 8
  int bytes_per_line = 0;   // decoded per row in the file
  int width_px = 0;         // kept
  int rows = 0;             // kept
  int image_row_bytes = 0;  // kept of each row
};

// A picture kept for the whole run, such as the TopCard. Its file's
// run-length data is kept as it stands when that is no bigger than the
// decoded rows, which a drawing picture usually is many times over, and
// decoded again each time it is drawn; otherwise the picture is kept in the
// image form. Either way it draws the same pixels.
class PcxPicture {
 public:
  // A picture in the image form.
  PcxPicture(HeapBlock image);  // NOLINT: an image is a picture
  PcxPicture(HeapBlock data, const PcxLayout& layout);

  int width_px() const;
  int height_px() const;
  // Bytes of the heap block it is kept in.
  size_t kept_bytes() const { return block_.size(); }
  // Puts the picture with its top-left corner at (x, y) as an image in the
  // image form would be put, with the current colour and rule.
  void Draw(Graphics& gfx, int x, int y) const;

 private:
  HeapBlock block_;
  std::optional<PcxLayout> packed_;  // the layout of the run-length data
};

// Reads the file at `path` for keeping, or nothing: what DecodePcx would
// give, and only when the heap has room for that, but kept as its file's
// data when that is smaller (see PcxPicture).
std::optional<PcxPicture> ReadPcxPicture(Dos& dos, Memory& memory, std::string_view path);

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
