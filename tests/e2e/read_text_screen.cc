// Test helper for the window tests: reads the palmtop's text screen back
// from a picture of QEL's window, as a person would read it, cell by cell
// against the palmtop's 8 x 8 font, so that a test can check the words a
// window shows rather than a few of their pixels.
//
//   read_text_screen GRAY-FILE SCALE [COLUMNS ROWS]
//
// GRAY-FILE holds the window's pixels, one grey byte each, 640 x 200
// palmtop pixels at SCALE (as tests/e2e/x_display.bash's shoot writes it);
// the text screen is COLUMNS x ROWS cells of 8 x 8 from the top-left corner
// (80 x 25 by default: the 80 x 25 zoom). Prints a line per row, trailing
// blanks removed, in UTF-8; a cell that is no glyph of the font reads "?".
// Black ink on white paper: no inverse video, no shading.
//
// (A .cc file so that the unit-test glob does not take it in.)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/fonts/font_data.h"

namespace {

constexpr int kWidth = 640, kHeight = 200, kCell = 8;

std::string Utf8(uint32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

// The character whose glyph the 8 rows are; the text screen's cursor, an
// inverted lowest row, is read through. Nothing when none is.
std::string CharacterOf(const uint8_t rows[kCell]) {
  for (const bool cursor : {false, true}) {
    // Printable characters first: blank cells match the space, not NUL.
    for (int pass = 0; pass < 2; ++pass) {
      for (int code = 0; code < 256; ++code) {
        const uint16_t unicode = qel::kCodePage850Unicode[code];
        const bool printable = unicode >= 0x20 && unicode != 0x7F;
        if (printable != (pass == 0)) continue;
        bool same = true;
        for (int y = 0; y < kCell && same; ++y) {
          uint8_t want = static_cast<uint8_t>(qel::kGlyphs8x8[code][y] >> 8);
          if (cursor && y == kCell - 1) want = static_cast<uint8_t>(~want);
          same = rows[y] == want;
        }
        if (same) return printable ? Utf8(unicode) : std::string(" ");
      }
    }
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: read_text_screen GRAY-FILE SCALE [COLUMNS ROWS]\n");
    return 2;
  }
  const int scale = std::atoi(argv[2]);
  const int columns = argc == 5 ? std::atoi(argv[3]) : 80;
  const int rows = argc == 5 ? std::atoi(argv[4]) : 25;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> gray((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (scale < 1 || columns * kCell > kWidth || rows * kCell > kHeight ||
      gray.size() < static_cast<size_t>(kWidth * scale) * kHeight * scale) {
    std::fprintf(stderr, "read_text_screen: not a %d x %d picture at scale %d\n", kWidth, kHeight,
                 scale);
    return 2;
  }
  // A palmtop pixel is ink when the middle of its square is dark.
  const auto ink = [&](int x, int y) {
    const size_t at = static_cast<size_t>(y * scale + scale / 2) * kWidth * scale +
                      static_cast<size_t>(x * scale + scale / 2);
    return gray[at] < 128;
  };
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int column = 0; column < columns; ++column) {
      uint8_t glyph[kCell] = {};
      for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
          if (ink(column * kCell + x, row * kCell + y)) glyph[y] |= static_cast<uint8_t>(0x80 >> x);
        }
      }
      line += CharacterOf(glyph);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
