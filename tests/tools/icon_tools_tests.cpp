/*
 * Tests the icon tools, the palmtop character set and ToolFiles. Pictures are read from PNG or PBM
 * bytes by ReadPicture into a GreyPicture. IconOfPicture turns that into an IconImage with a
 * threshold and a Placement, and PictureOfIcon, EncodePng and ArtOfIcon lead back out. ToolFiles
 * maps DOS paths onto folders under a palmtop root and writes whole files. Failures come as
 * ToolError, whose text ErrorOf captures for exact comparison.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "palmtop/bytes.h"
#include "tests/host/temp_folder.h"
#include "tools/qeltools/charset.h"
#include "tools/qeltools/icon_convert.h"
#include "tools/qeltools/picture.h"
#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes AsBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Every pixel gets the same level, so one corner tells whether the whole icon went black.
GreyPicture Picture(int width, int height, uint8_t level) {
  return GreyPicture{width, height,
                     std::vector<uint8_t>(static_cast<size_t>(width * height), level)};
}

// An RGBA PNG made with libpng, as an image editor saves one.
Bytes RgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
  // This uses libpng's simplified API. With a null buffer the first call only stores the needed
  // size, the second fills the buffer, and the resize trims it to the bytes written.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  Bytes bytes(size);
  png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
}

// Only ToolError is caught, so any other exception still fails the test. An empty result also
// means that nothing was thrown, which is why the cut-PNG case below checks a prefix instead.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ToolError& error) {
    return error.what();
  }
  return "";
}

TEST(PictureTest, ColoursAndTransparencyBecomeGreyOnWhitePaper) {
  // Black, red, opaque white, fully transparent black.
  const Bytes png = RgbaPng(4, 1, {0, 0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0});
  const GreyPicture picture = ReadPicture(png, "p.png", 44, 32);
  ASSERT_EQ(picture.width, 4);
  EXPECT_EQ(picture.at(0, 0), 0);
  EXPECT_GT(picture.at(1, 0), 0);
  // The transparent pixel comes out white like opaque white, so the alpha is laid over white paper
  // before it becomes grey.
  EXPECT_LT(picture.at(1, 0), 128);  // red is dark enough to be black by default
  EXPECT_EQ(picture.at(2, 0), 255);
  EXPECT_EQ(picture.at(3, 0), 255);
}

TEST(PictureTest, PlainAndRawBitmapsReadAlike) {
  const Bytes plain = AsBytes("P1\n# a comment\n3 2\n1 0 1\n0 1 0\n");
  const Bytes raw = AsBytes(std::string("P4 3 2\n") + "\xA0\x40");
  for (const Bytes& file : {plain, raw}) {
    const GreyPicture picture = ReadPicture(file, "p.pbm", 44, 32);
    ASSERT_EQ(picture.width, 3);
    ASSERT_EQ(picture.height, 2);
    // In PBM a 1 is black, so the plain rows "1 0 1" and "0 1 0" become levels 0, 255, 0 and 255,
    // 0, 255. The raw P4 bytes must give the same picture.
    EXPECT_EQ(picture.levels, (std::vector<uint8_t>{0, 255, 0, 255, 0, 255}));
  }
}

TEST(PictureTest, PicturesOfTheWrongSizeOrKindAreRefused) {
  struct Case {
    Bytes file;
    const char* error;
  };
  // The limits come from the 44 and 32 passed to ReadPicture. In the P4 case a 9-pixel row fills
  // two padded bytes, so two rows need four bytes and one byte ends early.
  const Case cases[] = {
      {EncodePng(Picture(45, 32, 0)),
       "p: the picture is 45 x 32 pixels; an icon holds at most 44 x 32"},
      {EncodePng(Picture(44, 33, 0)),
       "p: the picture is 44 x 33 pixels; an icon holds at most 44 x 32"},
      {AsBytes("P1 45 1 " + std::string(45, '0')),
       "p: the picture is 45 x 1 pixels; an icon holds at most 44 x 32"},
      {AsBytes("P1 0 3"), "p: the picture has no pixels"},
      {AsBytes("P1 2 2 1 0 1"), "p: not a readable PBM (ends early)"},
      {AsBytes("P1 2 1 1 2"), "p: not a readable PBM (a pixel other than 0 or 1)"},
      {AsBytes("P4 9 2\n\xFF"), "p: not a readable PBM (ends early)"},
      {AsBytes("GIF89a"), "p: not a PNG or PBM picture"},
      {AsBytes("\x89PNG\r\n\x1a\n"), ""},  // a cut PNG: libpng's own words follow
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf([&] { ReadPicture(c.file, "p", 44, 32); });
    // An empty expected text marks the case whose message ends in libpng's own words, so only the
    // prefix is compared.
    if (*c.error == '\0') {
      EXPECT_EQ(error.rfind("p: not a readable PNG (", 0), 0u) << error;
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(IconConvertTest, ThresholdDecidesWhichGreysAreBlack) {
  struct Case {
    uint8_t level;
    int threshold;
    bool black;
  };
  // A level below the threshold is black: 127 is black against 128 but 128 is not, a threshold of
  // 0 blackens nothing, and 256 blackens even 255.
  const Case cases[] = {{0, 128, true},   {127, 128, true}, {128, 128, false},
                        {200, 201, true}, {0, 0, false},    {255, 256, true}};
  for (const Case& c : cases) {
    const IconImage icon = IconOfPicture(Picture(44, 32, c.level), "p", c.threshold, {});
    EXPECT_EQ(IconPixel(icon, 0, 0), c.black) << int(c.level) << " " << c.threshold;
    EXPECT_EQ(IconPixel(icon, 43, 31), c.black);
  }
}

TEST(IconConvertTest, HeaderIsSetAndPaddingBitsStayZero) {
  const IconImage icon = IconOfPicture(Picture(44, 32, 0), "p", 128, {});
  EXPECT_EQ(GetU16(icon, 0), 1);
  EXPECT_EQ(GetU16(icon, 2), 1);
  EXPECT_EQ(GetU16(icon, 4), 44);
  EXPECT_EQ(GetU16(icon, 6), 32);
  // Each row holds 44 pixels in 6 bytes. The last byte's low 4 bits lie past pixel 43, so an
  // all-black picture leaves 0xF0 there.
  for (size_t row = 0; row < 32; ++row) EXPECT_EQ(icon[8 + row * 6 + 5], 0xF0) << row;
}

TEST(IconConvertTest, SmallerPicturesAreCentredOrPlaced) {
  struct Case {
    Placement placement;
    int left;
    int top;
  };
  // By default the 4 x 3 picture is centred at (44 - 4) / 2 = 20 and (32 - 3) / 2 = 14. Column 40
  // is the last that fits, since 40 + 4 = 44. A missing x is still centred while y is given.
  const Case cases[] = {
      {{}, 20, 14}, {{0, 0}, 0, 0}, {{40, 28}, 40, 28}, {{std::nullopt, 0}, 20, 0}};
  for (const Case& c : cases) {
    const IconImage icon = IconOfPicture(Picture(4, 3, 0), "p", 128, c.placement);
    int black = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 44; ++x) black += IconPixel(icon, x, y);
    }
    // 12 is the 4 x 3 black pixels, so placement moves the picture without cropping or repeating
    // it.
    EXPECT_EQ(black, 12);
    EXPECT_TRUE(IconPixel(icon, c.left, c.top)) << c.left << "," << c.top;
    EXPECT_TRUE(IconPixel(icon, c.left + 3, c.top + 2));
  }
  EXPECT_EQ(ErrorOf([] {
              IconOfPicture(Picture(4, 3, 0), "p", 128, {41, 0});
            }),
            "p: a picture 4 pixels wide does not fit at 41 in the icon's 44");
  EXPECT_EQ(ErrorOf([] {
              IconOfPicture(Picture(4, 3, 0), "p", 128, {0, -1});
            }),
            "p: a picture 3 pixels high does not fit at -1 in the icon's 32");
}

TEST(IconConvertTest, IconToPngAndBackIsTheSameIcon) {
  IconImage icon = IconOfPicture(Picture(44, 32, 255), "p", 128, {});
  // Padding bits are cleared after the pattern so that the decoded icon can equal the original
  // byte for byte.
  for (size_t i = 8; i < icon.size(); i += 7) icon[i] = static_cast<uint8_t>(0x5A ^ i);
  for (size_t row = 0; row < 32; ++row) icon[8 + row * 6 + 5] &= 0xF0;
  const Bytes png = EncodePng(PictureOfIcon(icon, 1));
  EXPECT_EQ(IconOfPicture(ReadPicture(png, "p", 44, 32), "p", 128, {}), icon);
  const GreyPicture big = PictureOfIcon(icon, 3);
  ASSERT_EQ(big.width, 132);
  ASSERT_EQ(big.height, 96);
  for (int y = 0; y < 96; y += 5) {
    for (int x = 0; x < 132; x += 7) {
      // At scale 3 each icon pixel becomes a 3 x 3 block, so screen pixel (x, y) comes from icon
      // pixel (x / 3, y / 3). The loop samples every 5th row and 7th column.
      EXPECT_EQ(big.at(x, y) == 0, IconPixel(icon, x / 3, y / 3));
    }
  }
}

TEST(IconConvertTest, ArtIsHashesAndDots) {
  IconImage icon = IconOfPicture(Picture(1, 1, 0), "p", 128, {0, 0});
  const IconArt art = ArtOfIcon(icon);
  // The 1 x 1 black picture placed at (0, 0) is the only hash; the last row has none.
  EXPECT_EQ(art[0], "#" + std::string(43, '.'));
  EXPECT_EQ(art[31], std::string(44, '.'));
}

TEST(CharsetTest, EveryPalmtopByteComesBack) {
  std::string bytes;
  // Byte 0 is left out of the round trip; bytes 1 to 255 must all survive.
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  EXPECT_EQ(Utf8ToPalmtop(PalmtopToUtf8(bytes)), bytes);
  EXPECT_EQ(PalmtopToUtf8("\x82\xDB"), "\xC3\xA9\xE2\x96\x88");  // e acute, full block
  EXPECT_EQ(Utf8ToPalmtop("\xE2\x82\xAC"), std::nullopt);        // the euro sign
  EXPECT_EQ(Utf8ToPalmtop("\xC3"), std::nullopt);                // cut UTF-8
}

TEST(ToolFilesTest, DosPathsStayUnderTheRootAndWritesLeaveNoTemporaryFile) {
  testing::TempFolder temp;
  temp.MakeFolder("root/c/apps");
  const ToolFiles files(temp / "root");
  const Bytes bytes = {1, 2, 3};
  // The written path's case differs from the existing "apps" folder, yet the file lands inside it.
  // The read uses a third spelling.
  files.Write("c:\\APPS\\top.icn", bytes);
  EXPECT_EQ(files.Read("C:\\apps\\TOP.ICN"), bytes);
  EXPECT_EQ(temp.Read("root/c/apps/top.icn"), "\x01\x02\x03");
  // Exactly one entry remains in the folder, so nothing was left beside the file by the write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "root/c/apps"),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(files.IsFolder("c:\\apps"));
  // ".." stops at the drive's folder, as on DOS.
  files.Write("c:\\..\\..\\outside.icn", bytes);
  EXPECT_FALSE(temp.Exists("outside.icn"));
  EXPECT_TRUE(temp.Exists("root/c/outside.icn"));
  EXPECT_EQ(ErrorOf([&] { files.Write("c:\\none\\x.icn", bytes); }),
            "c:\\none\\x.icn: cannot be written (no such folder on the palmtop)");
  // A file written over keeps its mode; a read-only one is left as it is.
  std::filesystem::permissions(temp / "root/c/apps/top.icn", std::filesystem::perms(0600));
  // The 0600 mode set before the write must survive the rewrite.
  files.Write("c:\\apps\\top.icn", Bytes{4});
  EXPECT_EQ(std::filesystem::status(temp / "root/c/apps/top.icn").permissions(),
            std::filesystem::perms(0600));
  std::filesystem::permissions(temp / "root/c/apps/top.icn", std::filesystem::perms(0444));
  EXPECT_EQ(ErrorOf([&] { files.Write("c:\\apps\\TOP.ICN", bytes); }),
            "c:\\apps\\TOP.ICN: is read-only; it stays as it is, as QEL leaves such a file");
  EXPECT_EQ(temp.Read("root/c/apps/top.icn"), "\x04");
  const ToolFiles no_root(std::nullopt);
  EXPECT_EQ(ErrorOf([&] { no_root.Read("c:\\x.icn"); }),
            "c:\\x.icn: a DOS path needs the palmtop root (--root DIR or QEL_ROOT)");
}

TEST(ToolFilesTest, HostWritesReplaceWholeFilesAndKeepTheirMode) {
  testing::TempFolder temp;
  temp.Write("old.dat", "old contents");
  std::filesystem::permissions(temp / "old.dat", std::filesystem::perms(0640));
  const ToolFiles files(std::nullopt);
  files.Write(temp / "old.dat", AsBytes("new"));
  EXPECT_EQ(temp.Read("old.dat"), "new");
  EXPECT_EQ(std::filesystem::status(temp / "old.dat").permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(ErrorOf([&] {
              files.Write(temp / "no/such/x", AsBytes("x"));
            }).rfind(temp / "no/such/x" + ": cannot be written (", 0),
            0u);
  // Only the last dot of the final name is stripped, so a dot in a folder name such as "art.v2" is
  // kept.
  EXPECT_EQ(ToolFiles::BaseName("c:\\art\\top.png"), "top");
  EXPECT_EQ(ToolFiles::BaseName("/home/me/art.v2/top"), "top");
  EXPECT_EQ(ToolFiles::InFolder("c:\\apps", "top.icn"), "c:\\apps\\top.icn");
  // A DOS folder is joined with a backslash, and a host folder that already ends in '/' gets no
  // second separator.
  EXPECT_EQ(ToolFiles::InFolder("out/", "top.icn"), "out/top.icn");
}

}  // namespace
}  // namespace qel::tools
