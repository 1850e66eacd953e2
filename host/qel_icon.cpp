/*
 * Keeps QEL's icon as a packed one-bit image, built at compile time by IconFromRows from the text
 * rows below, and turns it into a square ARGB pixel buffer for the desktop. QelIcon hands out that
 * constant image. SquareIconPixels enlarges each icon pixel into a kSquareIconScale block, centres
 * the enlarged picture in a kSquareIconSide square, paints set bits with ink and clear bits with
 * paper, and leaves the surrounding margin transparent.
 */
#include "host/qel_icon.h"

namespace qel {
namespace {

// A palmtop whose screen shows a grid of icons, one of them framed.
// clang-format off
constexpr IconRows kQelRows = {
    "............................................",
    "..########################################..",
    "..########################################..",
    "..##....................................##..",
    "..##..################################..##..",
    "..##..#.......########...............#..##..",
    "..##..#..####.#.####.#.####...####...#..##..",
    "..##..#..####.#.####.#.####...####...#..##..",
    "..##..#..####.#.####.#.####...####...#..##..",
    "..##..#.......#......#...............#..##..",
    "..##..#..#.#..#.#.#..#.#.#....#.#....#..##..",
    "..##..#.......########...............#..##..",
    "..##..#..####...####...####...####...#..##..",
    "..##..#..####...####...####...####...#..##..",
    "..##..#..####...####...####...####...#..##..",
    "..##..#..............................#..##..",
    "..##..#..#.#....#.#....#.#....#.#....#..##..",
    "..##..################################..##..",
    "..##....................................##..",
    "..########################################..",
    "..########################################..",
    "....####################################....",
    ".##########################################.",
    ".#........................................#.",
    ".#..##.##.##.##.##.##.##.##.##.##.##.##...#.",
    ".#........................................#.",
    ".#..##.##.##.##.##.##.##.##.##.##.##.##...#.",
    ".#........................................#.",
    ".#..##.##.##..################.##.##.##...#.",
    ".#........................................#.",
    ".##########################################.",
    "............................................",
};
// clang-format on

constexpr IconImage kQelIcon = IconFromRows(kQelRows);

// The paper behind the icon's white pixels; outside it the picture is clear.
constexpr uint32_t kInk = 0xFF000000;
// Alpha sits in the top byte, as WritePng reads it, so kPaper is opaque white and kClear is fully
// transparent.
constexpr uint32_t kPaper = 0xFFFFFFFF;
constexpr uint32_t kClear = 0x00000000;

}  // namespace

const IconImage& QelIcon() {
  return kQelIcon;
}

std::vector<uint32_t> SquareIconPixels(const IconImage& icon) {
  std::vector<uint32_t> pixels(kSquareIconSide * kSquareIconSide, kClear);
  // The margin is half of what the scaled icon leaves free. For instance, an 88-pixel-wide scaled
  // icon in a 96 square gives left 4. An odd remainder floors, so the extra pixel falls to the
  // right or bottom. The scaled icon must fit the square, so that left and top are not negative.
  const int left = (kSquareIconSide - icon_image::kWidth_px * kSquareIconScale) / 2;
  const int top = (kSquareIconSide - icon_image::kHeight_px * kSquareIconScale) / 2;
  for (int y = 0; y < icon_image::kHeight_px * kSquareIconScale; ++y) {
    for (int x = 0; x < icon_image::kWidth_px * kSquareIconScale; ++x) {
      // Nearest-neighbour scaling: every output pixel in a scale-by-scale block maps back to the
      // same icon pixel.
      const int icon_x = x / kSquareIconScale;
      const int icon_y = y / kSquareIconScale;
      // Bits are packed eight to a byte, rows kRowBytes apart, starting after kRowsOffset bytes of
      // header.
      const uint8_t byte =
          icon[icon_image::kRowsOffset + static_cast<size_t>(icon_y) * icon_image::kRowBytes +
               static_cast<size_t>(icon_x / 8)];
      // The most significant bit is the leftmost pixel. For icon_x 10, the code reads byte 1 with
      // mask 0x80 >> 2 = 0x20.
      const bool black = (byte & (0x80 >> (icon_x % 8))) != 0;
      pixels[static_cast<size_t>((top + y) * kSquareIconSide + left + x)] = black ? kInk : kPaper;
    }
  }
  return pixels;
}

}  // namespace qel
