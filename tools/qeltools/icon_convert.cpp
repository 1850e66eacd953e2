/*
 * Converts between grey pictures and the 1-bit icon image. IconOfPicture places a picture in the
 * fixed icon area and sets one bit for each dark pixel. PictureOfIcon and ArtOfIcon read those
 * bits back through IconPixel, as an enlarged picture or as text rows. PixelByte and PixelBit give
 * the addressing that every function shares: rows one after another, eight pixels a byte, with the
 * leftmost pixel in the highest bit.
 */
#include "tools/qeltools/icon_convert.h"

#include "palmtop/bytes.h"
#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

// Example: x = 10 falls in byte 10 / 8 = 1 of row y, and PixelBit gives 0x80 >> 2 = 0x20 within
// it.
size_t PixelByte(int x, int y) {
  return icon_image::kRowsOffset + static_cast<size_t>(y) * icon_image::kRowBytes +
         static_cast<size_t>(x / 8);
}

uint8_t PixelBit(int x) {
  return static_cast<uint8_t>(0x80 >> (x % 8));
}

// Where the picture's left or top edge goes on one axis.
int Offset(std::optional<int> given, int size, int room, const std::string& name,
           const char* axis) {
  // With no coordinate given, the picture is centred and an odd remainder rounds down: 20 pixels
  // in a room of 44 start at (44 - 20) / 2 = 12. A given coordinate is checked the same way, so a
  // negative one, or one that pushes the far edge past the room, throws.
  const int offset = given.value_or((room - size) / 2);
  if (offset < 0 || offset + size > room) {
    throw ToolError(name + ": a picture " + std::to_string(size) + " pixels " + axis +
                    " does not fit at " + std::to_string(offset) + " in the icon's " +
                    std::to_string(room));
  }
  return offset;
}

}  // namespace

IconImage IconOfPicture(const GreyPicture& picture, const std::string& name, int threshold,
                        const Placement& placement) {
  const int left = Offset(placement.x, picture.width, icon_image::kWidth_px, name, "wide");
  const int top = Offset(placement.y, picture.height, icon_image::kHeight_px, name, "high");
  // Value-initialised to zeros, so padding bits and white pixels stay 0 and only dark pixels set
  // bits.
  IconImage icon{};
  PutU16(icon, icon_image::kFormat1Offset, 1);
  PutU16(icon, icon_image::kFormat2Offset, 1);
  PutU16(icon, icon_image::kWidthOffset, icon_image::kWidth_px);
  PutU16(icon, icon_image::kHeightOffset, icon_image::kHeight_px);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // The test is strictly below the threshold, so a threshold of 0 makes nothing black and 256
      // makes every level black.
      if (picture.at(x, y) < threshold) icon[PixelByte(left + x, top + y)] |= PixelBit(left + x);
    }
  }
  return icon;
}

bool IconPixel(const IconImage& icon, int x, int y) {
  return (icon[PixelByte(x, y)] & PixelBit(x)) != 0;
}

GreyPicture PictureOfIcon(const IconImage& icon, int scale) {
  // Each icon pixel becomes a scale x scale block. With scale 3 the picture is 132 x 96, and its
  // pixel (5, 7) reads icon pixel (1, 2).
  GreyPicture picture{icon_image::kWidth_px * scale, icon_image::kHeight_px * scale, {}};
  picture.levels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      picture.levels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                     static_cast<size_t>(x)] = IconPixel(icon, x / scale, y / scale) ? 0 : 255;
    }
  }
  return picture;
}

IconArt ArtOfIcon(const IconImage& icon) {
  IconArt art;
  for (int y = 0; y < icon_image::kHeight_px; ++y) {
    std::string& row = art[static_cast<size_t>(y)];
    // Each row of the art starts empty and gets one character appended per pixel, left to right.
    for (int x = 0; x < icon_image::kWidth_px; ++x) row += IconPixel(icon, x, y) ? '#' : '.';
  }
  return art;
}

}  // namespace qel::tools
