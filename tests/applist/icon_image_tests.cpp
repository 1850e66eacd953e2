/*
 * Tests for the 44×32 icon image: the built-in default picture, turning text rows into packed
 * bits, and reading and writing icon files through a fake DOS. IconPixel reads one pixel back out
 * of the packed rows, and IconBytes builds a valid header followed by a uniform fill. Each file
 * test makes its own FakeDos, so no test depends on another's files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "applist/icon_image.h"
#include "palmtop/bytes.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using testing::FakeDos;

// Row y starts kRowsOffset + y * kRowBytes bytes in, and pixel x is bit 7 - x%8 of byte x/8, so
// the leftmost pixel is the high bit. For example, x = 9 is byte 1 with mask 0x40.
bool IconPixel(std::span<const uint8_t> image, int x, int y) {
  const size_t byte = icon_image::kRowsOffset + static_cast<size_t>(y) * icon_image::kRowBytes +
                      static_cast<size_t>(x / 8);
  return (image[byte] & (0x80 >> (x % 8))) != 0;
}

// Header 1, 1, 44, 32 and then `fill` in every pixel byte, `size` bytes in all.
std::vector<uint8_t> IconBytes(uint8_t fill, size_t size = icon_image::kSize) {
  std::vector<uint8_t> bytes(size, fill);
  // Every header value fits in one byte, so only bytes 0, 2, 4 and 6 are set and their neighbours
  // stay zero.
  for (size_t i = 0; i < 8; ++i) bytes[i] = 0;
  bytes[0] = 1;
  bytes[2] = 1;
  bytes[4] = 44;
  bytes[6] = 32;
  return bytes;
}

TEST(DefaultIconTest, HeaderIsTheImageBlockOfA44By32Picture) {
  const IconImage& icon = DefaultIcon();
  EXPECT_EQ(GetU16(icon, icon_image::kFormat1Offset), 1);
  EXPECT_EQ(GetU16(icon, icon_image::kFormat2Offset), 1);
  EXPECT_EQ(GetU16(icon, icon_image::kWidthOffset), 44);
  EXPECT_EQ(GetU16(icon, icon_image::kHeightOffset), 32);
}

TEST(DefaultIconTest, PaddingBitsAreZero) {
  for (int y = 0; y < icon_image::kHeight_px; ++y) {
    // A row holds 48 bits for 44 pixels, so columns 44 to 47 are padding and must stay white.
    for (int x = icon_image::kWidth_px; x < 48; ++x) {
      EXPECT_FALSE(IconPixel(DefaultIcon(), x, y)) << x << "," << y;
    }
  }
}

TEST(DefaultIconTest, RoundedPanelAbout32By25CentredWithWhiteLinesInside) {
  const IconImage& icon = DefaultIcon();
  // The seeds 99 and -1 lie outside the picture, so the first black pixel replaces all four
  // bounds.
  int left = 99, right = -1, top = 99, bottom = -1, black = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 44; ++x) {
      if (!IconPixel(icon, x, y)) continue;
      ++black;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(right - left + 1, 32);
  EXPECT_EQ(bottom - top + 1, 25);
  // Equal margins across: the left margin equals 43 - right. Down the picture 32 - 25 = 7 spare
  // rows cannot split evenly, so a difference of one is allowed.
  EXPECT_EQ(left, 44 - 1 - right) << "centred across";
  EXPECT_LE(std::abs(top - (31 - bottom)), 1) << "centred down";
  // Rounded: the panel's corner pixels are white, the ones beside them black.
  EXPECT_FALSE(IconPixel(icon, left, top));
  EXPECT_FALSE(IconPixel(icon, right, bottom));
  EXPECT_TRUE(IconPixel(icon, left, top + 3));
  // A figure: the panel is not solid, but mostly black.
  const int panel = 32 * 25;
  EXPECT_LT(black, panel - 40);
  EXPECT_GT(black, panel / 2);
}

TEST(IconFromRowsTest, PixelsGoLeftmostFirstAndBadRowsThrow) {
  IconRows rows;
  const std::string white(44, '.');
  std::string corners = white;
  // Columns 0, 8 and 43 give byte 0 mask 0x80, byte 1 mask 0x80, and byte 5 mask 0x80 >> 3 = 0x10,
  // as checked below.
  corners[0] = corners[8] = corners[43] = '#';
  rows.fill(white);
  rows[0] = corners;
  rows[31] = corners;
  const IconImage image = IconFromRows(rows);
  for (size_t row : {size_t{0}, size_t{31}}) {
    const size_t at = icon_image::kRowsOffset + row * icon_image::kRowBytes;
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + at, image.begin() + at + 6),
              (std::vector<uint8_t>{0x80, 0x80, 0, 0, 0, 0x10}));
  }
  // The 192 pixel bytes follow the 8 header bytes, and rows 0 and 31 each have three non-zero
  // bytes, so 186 bytes are zero.
  EXPECT_EQ(std::count(image.begin() + 8, image.end(), 0), 192 - 6);

  std::string stray = white;
  stray[5] = 'x';
  // A row one character short and a row holding a character other than '.' or '#' must each make
  // IconFromRows throw.
  for (const std::string& bad : {std::string(43, '.'), stray}) {
    rows.fill(white);
    rows[7] = bad;
    EXPECT_ANY_THROW(IconFromRows(rows));
  }
}

TEST(IconFileTest, ReadTakesTheFirst200BytesOfAFileOf200OrMore) {
  FakeDos dos;
  std::vector<uint8_t> longer = IconBytes(0xFF, 300);
  // Bytes past 200 get a different fill, so reading more than 200 bytes would show in the result.
  std::fill(longer.begin() + 200, longer.end(), uint8_t{0x55});
  dos.SetFile("c:\\icons\\exact.icn", IconBytes(0xFF));
  dos.SetFile("c:\\icons\\longer.icn", longer);
  // The upper-case second path must still find the lower-case file.
  for (const char* path : {"c:\\icons\\exact.icn", "C:\\ICONS\\LONGER.ICN"}) {
    IconImage image{};
    ASSERT_TRUE(ReadIconFile(dos, path, image)) << path;
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.end()), IconBytes(0xFF)) << path;
  }
}

TEST(IconFileTest, ShortOrMissingFilesCannotBeRead) {
  FakeDos dos;
  dos.SetFile("c:\\short.icn", IconBytes(0xFF, 150));
  dos.SetFile("c:\\empty.icn", std::vector<uint8_t>{});
  // A 150-byte file, an empty file, an absent file and an unknown drive all give false.
  for (const char* path : {"c:\\short.icn", "c:\\empty.icn", "c:\\none.icn", "x:\\a.icn"}) {
    IconImage image{};
    EXPECT_FALSE(ReadIconFile(dos, path, image)) << path;
  }
}

TEST(IconFileTest, WriteGivesExactly200BytesAndCutsALongerFile) {
  FakeDos dos;
  // A 500-byte file already stands there, so the write must cut it down to exactly 200 bytes.
  dos.SetFile("c:\\calc.icn", std::vector<uint8_t>(500, 0x11));
  IconImage image{};
  // Multiples of 7 make neighbouring bytes differ, so a shifted or reordered write would not
  // compare equal.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(WriteIconFile(dos, "c:\\calc.icn", image));
  EXPECT_EQ(dos.File("c:\\calc.icn"), std::vector<uint8_t>(image.begin(), image.end()));
  IconImage back{};
  ASSERT_TRUE(ReadIconFile(dos, "c:\\calc.icn", back));
  EXPECT_EQ(back, image);
}

TEST(IconFileTest, WriteFailuresReportFalseAndLeaveNoBrokenFile) {
  FakeDos dos;
  // Both a refused create and a refused write must leave no file behind.
  dos.FailCreates(true);
  EXPECT_FALSE(WriteIconFile(dos, "c:\\a.icn", DefaultIcon()));
  EXPECT_FALSE(dos.HasFile("c:\\a.icn"));
  dos.FailCreates(false);
  dos.FailWrites(true);
  EXPECT_FALSE(WriteIconFile(dos, "c:\\a.icn", DefaultIcon()));
  EXPECT_FALSE(dos.HasFile("c:\\a.icn"));
  EXPECT_FALSE(WriteIconFile(dos, "q:\\a.icn", DefaultIcon())) << "no drive Q";
}

}  // namespace
}  // namespace qel
