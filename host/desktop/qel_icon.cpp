/*
 * Keeps a 44-column text picture of the palmtop and turns it into a square pixel buffer for a
 * desktop icon. In the picture, '#' is ink and every other character is paper. SquareIconPixels
 * scales each character to a block and centres the result. The area around the picture stays fully
 * clear.
 */
#include "host/desktop/qel_icon.h"

namespace qel {
namespace {

// A palmtop whose screen shows a grid of icons, one of them framed.
// clang-format off
constexpr QelIconRows kQelRows = {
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

// The paper behind the icon's white pixels; outside it the picture is clear.
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kPaper = 0xFFFFFFFF;
constexpr uint32_t kClear = 0x00000000;

}  // namespace

// A reference to a static table, valid for the life of the program.
const QelIconRows& QelIcon() {
  return kQelRows;
}

// The scaled picture must fit the square, or the offsets go negative and the writes leave the
// buffer. Suppose the side were 256 and the scale 5: then left = (256 - 220) / 2 = 18 and top =
// (256 - 160) / 2 = 48.
std::vector<uint32_t> SquareIconPixels(const QelIconRows& rows) {
  constexpr int kWidth = 44;
  // The height is taken from the row count, 32, so adding rows to the table needs no other change.
  constexpr int kHeight = static_cast<int>(std::tuple_size_v<QelIconRows>);
  std::vector<uint32_t> pixels(kSquareIconSide * kSquareIconSide, kClear);
  const int left = (kSquareIconSide - kWidth * kSquareIconScale) / 2;
  const int top = (kSquareIconSide - kHeight * kSquareIconScale) / 2;
  for (int y = 0; y < kHeight * kSquareIconScale; ++y) {
    // Integer division repeats each source row kSquareIconScale times; the same happens to columns
    // below.
    const std::string_view row = rows[static_cast<size_t>(y / kSquareIconScale)];
    for (int x = 0; x < kWidth * kSquareIconScale; ++x) {
      const size_t column = static_cast<size_t>(x / kSquareIconScale);
      // A row shorter than 44 characters reads as paper beyond its end.
      const bool black = column < row.size() && row[column] == '#';
      pixels[static_cast<size_t>((top + y) * kSquareIconSide + left + x)] = black ? kInk : kPaper;
    }
  }
  return pixels;
}

}  // namespace qel
