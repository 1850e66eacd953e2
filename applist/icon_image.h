#pragma once
// The 44 x 32 monochrome icon: the image block the toolkit's put-image takes,
// stored whole in every list record and as the whole content of an icon file.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "palmtop/dos.h"

namespace qel {

namespace icon_image {
inline constexpr size_t kSize = 200;
inline constexpr size_t kFormat1Offset = 0;
inline constexpr size_t kFormat2Offset = 2;
inline constexpr size_t kWidthOffset = 4;
inline constexpr size_t kHeightOffset = 6;
inline constexpr size_t kRowsOffset = 8;
inline constexpr size_t kRowBytes = 6;  // 48 bits for 44 pixels; the last 4 are padding
inline constexpr int kWidth_px = 44;
inline constexpr int kHeight_px = 32;
}  // namespace icon_image

using IconImage = std::array<uint8_t, icon_image::kSize>;

// An icon as it looks, one text row per pixel row: "#" black, "." white.
using IconRows = std::array<std::string_view, icon_image::kHeight_px>;

// Turns the rows into the image block, padding bits 0. A row of the wrong
// width or a character other than "#" and "." throws (and so stops the
// build when the rows are constant).
constexpr IconImage IconFromRows(const IconRows& rows) {
  IconImage image{};
  const auto put_word = [&image](size_t offset, uint16_t value) {
    image[offset] = static_cast<uint8_t>(value & 0xFF);
    image[offset + 1] = static_cast<uint8_t>(value >> 8);
  };
  put_word(icon_image::kFormat1Offset, 1);
  put_word(icon_image::kFormat2Offset, 1);
  put_word(icon_image::kWidthOffset, icon_image::kWidth_px);
  put_word(icon_image::kHeightOffset, icon_image::kHeight_px);
  for (size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].size() != icon_image::kWidth_px) throw "icon row of the wrong width";
    for (size_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] != '#' && rows[y][x] != '.') throw "icon rows hold only # and .";
      if (rows[y][x] == '#') {
        image[icon_image::kRowsOffset + y * icon_image::kRowBytes + x / 8] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return image;
}

// The picture drawn for every application without an icon of its own.
const IconImage& DefaultIcon();

// Reads the first 200 bytes of an icon file into `image`. False when the
// file cannot be opened or holds fewer than 200 bytes; `image` may then hold
// part of the file.
bool ReadIconFile(Dos& dos, std::string_view path, std::span<uint8_t, icon_image::kSize> image);

// Creates the file (or cuts it to zero length) and writes the 200 bytes.
// False when the file cannot be created or not all 200 bytes reach it; a
// file left short is deleted, so no broken icon file stays behind.
bool WriteIconFile(Dos& dos, std::string_view path,
                   std::span<const uint8_t, icon_image::kSize> image);

}  // namespace qel
