#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "palmtop/bytes.h"
#include "setup/pcx.h"
#include "tests/host/temp_folder.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

constexpr const char* kPath = "c:\\pic.pcx";

struct HeaderFields {
  int xmin = 0;
  int xmax = 7;
  int ymax = 0;
  int bytes_per_line = 2;
  int bits_per_pixel = 1;
  int planes = 1;
};

// A PCX file: the 128-byte header with the given fields, then `data` as it
// stands (already run-length encoded). The offsets are the format's own,
// written out here rather than taken from the codec, so that a codec reading
// the wrong field cannot agree with its own test.
std::vector<uint8_t> PcxFile(const HeaderFields& f, std::vector<uint8_t> data) {
  std::vector<uint8_t> file(128, 0);
  file[0] = 0x0A;  // ZSoft
  file[1] = 5;     // version
  file[2] = 1;     // run-length encoded
  file[3] = static_cast<uint8_t>(f.bits_per_pixel);
  PutU16(file, 4, static_cast<uint16_t>(f.xmin));
  PutU16(file, 8, static_cast<uint16_t>(f.xmax));
  PutU16(file, 10, static_cast<uint16_t>(f.ymax));
  file[65] = static_cast<uint8_t>(f.planes);
  PutU16(file, 66, static_cast<uint16_t>(f.bytes_per_line));
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// The image form: 1, 1, width, height, then the row bytes.
std::vector<uint8_t> Image(int width, int height, std::vector<uint8_t> rows) {
  std::vector<uint8_t> image(image::kHeaderSize, 0);
  PutU16(image, 0, 1);
  PutU16(image, 2, 1);
  PutU16(image, image::kWidthOffset, static_cast<uint16_t>(width));
  PutU16(image, image::kHeightOffset, static_cast<uint16_t>(height));
  image.insert(image.end(), rows.begin(), rows.end());
  return image;
}

std::vector<uint8_t> Bytes(const HeapBlock& block) {
  return {block.bytes().begin(), block.bytes().end()};
}

struct DecodeCase {
  const char* what;
  HeaderFields header;
  std::vector<uint8_t> data;
  std::vector<uint8_t> image;
};

class PcxDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PcxDecodeTest, DecodesToTheImageForm) {
  const DecodeCase& c = GetParam();
  testing::FakeMachine m;
  m.dos.SetFile(kPath, PcxFile(c.header, c.data));
  std::optional<HeapBlock> picture = DecodePcx(m.dos, m.memory, kPath);
  ASSERT_TRUE(picture) << c.what;
  EXPECT_EQ(Bytes(*picture), c.image) << c.what;
  EXPECT_EQ(m.memory.UsedBytes(), Memory::CostOf(c.image.size())) << "taken from the heap";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PcxDecodeTest,
    ::testing::Values(DecodeCase{"literal bytes, the extra byte of each line dropped",
                                 {.xmax = 7, .ymax = 1, .bytes_per_line = 2},
                                 {0x11, 0x22, 0x33, 0x44},
                                 Image(8, 2, {0x11, 0x33})},
                      DecodeCase{"a run carries on into the next row",
                                 {.xmax = 15, .ymax = 1, .bytes_per_line = 2},
                                 {0xC3, 0xAA, 0x5F},
                                 Image(16, 2, {0xAA, 0xAA, 0xAA, 0x5F})},
                      DecodeCase{"a run of 0 consumes its data byte and adds nothing",
                                 {.xmax = 15, .ymax = 0, .bytes_per_line = 2},
                                 {0xC0, 0x55, 0x12, 0x34},
                                 Image(16, 1, {0x12, 0x34})},
                      DecodeCase{"a byte of C0h or more stands for itself only inside a run",
                                 {.xmax = 15, .ymax = 0, .bytes_per_line = 2},
                                 {0xC1, 0xC7, 0xBF},
                                 Image(16, 1, {0xC7, 0xBF})},
                      DecodeCase{"data ending early leaves the rest white",
                                 {.xmax = 15, .ymax = 1, .bytes_per_line = 2},
                                 {0x3F},
                                 Image(16, 2, {0x3F, 0x00, 0x00, 0x00})},
                      DecodeCase{"a run whose data byte is missing gives white",
                                 {.xmax = 7, .ymax = 0, .bytes_per_line = 2},
                                 {0xC5},
                                 Image(8, 1, {0x00})},
                      DecodeCase{"no data at all: a white picture",
                                 {.xmax = 9, .ymax = 1, .bytes_per_line = 2},
                                 {},
                                 Image(10, 2, {0, 0, 0, 0})},
                      DecodeCase{"Xmin not 0: the width runs from Xmin to Xmax",
                                 {.xmin = 8, .xmax = 23, .ymax = 0, .bytes_per_line = 2},
                                 {0x81, 0x42},
                                 Image(16, 1, {0x81, 0x42})},
                      DecodeCase{"bits kept as decoded, trailing bits of a part byte too",
                                 {.xmax = 2, .ymax = 0, .bytes_per_line = 2},
                                 {0xC1, 0xFF, 0x00},
                                 Image(3, 1, {0xFF})}));

// A kept picture puts the same pixels as the image it decodes to, wherever
// it is put and with every rule, and takes no more of the heap than that
// image.
void ExpectDrawsAs(const PcxPicture& picture, const std::vector<uint8_t>& image,
                   const std::string& what) {
  EXPECT_EQ(picture.width_px(), GetU16(image, image::kWidthOffset)) << what;
  EXPECT_EQ(picture.height_px(), GetU16(image, image::kHeightOffset)) << what;
  EXPECT_LE(picture.kept_bytes(), image.size()) << what;
  struct Place {
    int x, y;
    Rule rule;
  };
  for (const Place& at : {Place{0, 0, Rule::kReplace}, Place{3, 5, Rule::kReplace},
                          Place{-2, 198, Rule::kXor}, Place{635, 1, Rule::kGlyph}}) {
    Framebuffer kept, decoded;
    for (size_t i = 0; i < kept.bits.size(); ++i) kept.bits[i] = static_cast<uint8_t>(i * 37 + 11);
    decoded = kept;
    Graphics by_picture(kept), by_image(decoded);
    by_picture.SetRule(at.rule);
    by_image.SetRule(at.rule);
    picture.Draw(by_picture, at.x, at.y);
    by_image.PutImage(at.x, at.y, image);
    EXPECT_EQ(kept, decoded) << what << " at " << at.x << "," << at.y;
  }
}

TEST_P(PcxDecodeTest, KeptPictureDrawsAsItsImage) {
  const DecodeCase& c = GetParam();
  testing::FakeMachine m;
  m.dos.SetFile(kPath, PcxFile(c.header, c.data));
  std::optional<PcxPicture> picture = ReadPcxPicture(m.dos, m.memory, kPath);
  ASSERT_TRUE(picture) << c.what;
  EXPECT_EQ(m.memory.UsedBytes(), Memory::CostOf(picture->kept_bytes())) << c.what;
  ExpectDrawsAs(*picture, c.image, c.what);
}

// The TopCard's case: a screen-sized picture of long runs is kept as its
// file's data, a fraction of the image; one whose data is no smaller than
// its rows is kept decoded. Either is taken only when the heap could hold
// the decoded image.
TEST(PcxPictureTest, KeptAsItsDataOnlyWhenThatIsSmaller) {
  std::vector<uint8_t> card(80 * 200, 0x00);
  for (int row = 0; row < 200; ++row) card[row * 80] = card[row * 80 + 79] = 0x81;
  std::vector<uint8_t> noise(80 * 200);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(0xC0 | (i * 7));
  const size_t image_bytes = 8 + 80 * 200;
  for (const auto& [what, rows, packs] :
       {std::tuple{"long runs", card, true}, std::tuple{"no runs", noise, false}}) {
    const std::vector<uint8_t> image = Image(640, 200, rows);
    const std::vector<uint8_t> file = EncodePcx(image);
    testing::FakeMachine m;
    m.dos.SetFile(kPath, file);
    std::optional<PcxPicture> picture = ReadPcxPicture(m.dos, m.memory, kPath);
    ASSERT_TRUE(picture) << what;
    EXPECT_EQ(picture->kept_bytes(), packs ? file.size() - 128 : image_bytes) << what;
    ExpectDrawsAs(*picture, image, what);

    Memory short_of_the_image(Memory::CostOf(image_bytes) - 16);
    EXPECT_FALSE(ReadPcxPicture(m.dos, short_of_the_image, kPath)) << what;
    EXPECT_EQ(short_of_the_image.UsedBytes(), 0u) << what;
    Memory just_the_image(Memory::CostOf(image_bytes));
    EXPECT_TRUE(ReadPcxPicture(m.dos, just_the_image, kPath)) << what;
  }
}

TEST(PcxDecodeTest, PictureWiderAndTallerThanTheScreenIsCutToIt) {
  // 1001 x 301 pixels: 126 bytes a row. Each file row n is n's low byte
  // repeated, so the kept part of every row shows which row it came from.
  std::vector<uint8_t> data;
  for (int row = 0; row < 301; ++row) {
    for (int run = 0; run < 2; ++run) data.insert(data.end(), {0xFF, static_cast<uint8_t>(row)});
    for (int i = 0; i < 126 - 2 * 63; ++i) data.push_back(static_cast<uint8_t>(row));
  }
  testing::FakeMachine m;
  m.dos.SetFile(kPath, PcxFile({.xmax = 1000, .ymax = 300, .bytes_per_line = 126}, data));
  std::optional<HeapBlock> picture = DecodePcx(m.dos, m.memory, kPath);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->size(), 8u + 200 * 80);
  EXPECT_EQ(GetU16(picture->bytes(), image::kWidthOffset), 640);
  EXPECT_EQ(GetU16(picture->bytes(), image::kHeightOffset), 200);
  for (int row : {0, 1, 150, 199}) {
    EXPECT_EQ(picture->bytes()[8 + row * 80], row) << "row " << row;
    EXPECT_EQ(picture->bytes()[8 + row * 80 + 79], row) << "row " << row;
  }
  std::optional<PcxPicture> kept = ReadPcxPicture(m.dos, m.memory, kPath);
  ASSERT_TRUE(kept);
  ExpectDrawsAs(*kept, Bytes(*picture), "1001 x 301 kept");
}

// Pictures as wide as the screen go onto it by rows of their own; whatever
// their runs and wherever they end, the screen must hold what putting the
// decoded image gives, and not a byte more.
std::vector<uint8_t> Runs(int bytes, int step) {  // runs of 1, 1 + step, ... 63 bytes
  std::vector<uint8_t> data;
  for (int length = 1, n = 0; bytes > 0; length = length + step > 63 ? 1 : length + step, ++n) {
    const int run = std::min(length, bytes);
    data.insert(data.end(), {static_cast<uint8_t>(0xC0 | run), static_cast<uint8_t>(n * 29 + 3)});
    bytes -= run;
  }
  return data;
}

TEST(PcxPictureTest, ScreenWidePictureDrawsAsItsImageWhereverItEnds) {
  struct Case {
    const char* what;
    int rows;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> overlong = Runs(80 * 200, 7);
  overlong.insert(overlong.end(), {0xFF, 0x5A, 0xFF, 0xA5});  // runs past the last row
  std::vector<uint8_t> cut = Runs(80 * 120, 5);
  cut.push_back(0xFF);  // a run whose data byte is missing
  std::vector<uint8_t> literals;
  for (int i = 0; i < 80 * 3; ++i) literals.push_back(static_cast<uint8_t>(i % 0xC0));
  const std::vector<uint8_t> tail = Runs(80 * 197, 11);
  literals.insert(literals.end(), tail.begin(), tail.end());
  const Case cases[] = {
      {"runs of every length, crossing rows, to the last byte", 200, Runs(80 * 200, 1)},
      {"runs going on past the last row", 200, overlong},
      {"data that ends in a run without its byte", 200, cut},
      {"data that ends early", 200, Runs(80 * 150 + 33, 3)},
      {"rows of literal bytes, then runs", 200, literals},
      {"a strip of 13 rows", 13, Runs(80 * 13, 9)},
      {"a strip whose data ends early", 13, Runs(80 * 6 + 1, 13)},
  };
  for (const Case& c : cases) {
    testing::FakeMachine m;
    m.dos.SetFile(kPath, PcxFile({.xmax = 639, .ymax = c.rows - 1, .bytes_per_line = 80}, c.data));
    const std::optional<HeapBlock> image = DecodePcx(m.dos, m.memory, kPath);
    const std::optional<PcxPicture> picture = ReadPcxPicture(m.dos, m.memory, kPath);
    ASSERT_TRUE(image && picture) << c.what;
    ASSERT_LT(picture->kept_bytes(), image->size()) << c.what << ": kept as its data";
    struct Place {
      int y;
      Rule rule;
    };
    for (const Place at : {Place{0, Rule::kReplace}, Place{200 - c.rows, Rule::kReplace},
                           Place{190, Rule::kReplace}, Place{0, Rule::kXor}}) {
      Framebuffer kept, decoded;
      for (size_t i = 0; i < kept.bits.size(); ++i) kept.bits[i] = static_cast<uint8_t>(i * 37 + 11);
      decoded = kept;
      Graphics by_picture(kept), by_image(decoded);
      by_picture.SetRule(at.rule);
      by_image.SetRule(at.rule);
      picture->Draw(by_picture, 0, at.y);
      by_image.PutImage(0, at.y, Bytes(*image));
      EXPECT_EQ(kept, decoded) << c.what << " at row " << at.y;
    }
  }
}

TEST(PcxDecodeTest, HugeHeaderGivesAScreenSizedPictureNotA64KBlock) {
  testing::FakeMachine m;
  m.dos.SetFile(kPath, PcxFile({.xmax = 65535, .ymax = 65535, .bytes_per_line = 65535}, {0x0F}));
  std::optional<HeapBlock> picture = DecodePcx(m.dos, m.memory, kPath);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), 8u + 200 * 80);
  EXPECT_EQ(picture->bytes()[8], 0x0F);
  EXPECT_EQ(picture->bytes()[9], 0x00);
}

struct RefusedCase {
  const char* what;
  std::vector<uint8_t> file;
};

class PcxRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PcxRefusedTest, GivesNoPictureAndTakesNoMemory) {
  testing::FakeMachine m;
  m.dos.SetFile(kPath, GetParam().file);
  EXPECT_FALSE(DecodePcx(m.dos, m.memory, kPath)) << GetParam().what;
  EXPECT_FALSE(ReadPcxPicture(m.dos, m.memory, kPath)) << GetParam().what;
  EXPECT_EQ(m.memory.UsedBytes(), 0u);
}

std::vector<uint8_t> ShortHeader() {
  std::vector<uint8_t> file = PcxFile({}, {});
  file.resize(127);
  return file;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PcxRefusedTest,
    ::testing::Values(RefusedCase{"header of 127 bytes", ShortHeader()},
                      RefusedCase{"empty file", {}},
                      RefusedCase{"8 bits a pixel", PcxFile({.bits_per_pixel = 8}, {0})},
                      RefusedCase{"4 planes", PcxFile({.planes = 4}, {0})},
                      RefusedCase{"0 planes", PcxFile({.planes = 0}, {0})},
                      RefusedCase{"BytesPerLine below the row size",
                                  PcxFile({.xmax = 23, .bytes_per_line = 2}, {0})},
                      RefusedCase{"BytesPerLine 0", PcxFile({.bytes_per_line = 0}, {0})},
                      RefusedCase{"Xmax below Xmin", PcxFile({.xmin = 9, .xmax = 8}, {0})}));

TEST(PcxDecodeTest, MissingFileOrNoMemoryGivesNoPicture) {
  testing::FakeMachine m;
  EXPECT_FALSE(DecodePcx(m.dos, m.memory, "c:\\nothere.pcx"));

  Memory small(100);
  m.dos.SetFile(kPath, PcxFile({.xmax = 639, .ymax = 199, .bytes_per_line = 80}, {}));
  EXPECT_FALSE(DecodePcx(m.dos, small, kPath));
  EXPECT_EQ(small.UsedBytes(), 0u);
}

TEST(PcxEncodeTest, WritesHeaderFieldsAndRowRuns) {
  // 9 x 2 pixels: 2 bytes a row, kept even. Row 0 is C5h then 80h, row 1 white.
  const std::vector<uint8_t> file = EncodePcx(Image(9, 2, {0xC5, 0x80, 0x00, 0x00}));
  ASSERT_EQ(file.size(), 128u + 5);
  EXPECT_EQ(file[0], 0x0A);
  EXPECT_EQ(file[2], 1) << "run-length encoding";
  EXPECT_EQ(file[3], 1) << "bits per pixel";
  EXPECT_EQ(file[65], 1) << "planes";
  EXPECT_EQ(GetU16(file, 4), 0) << "Xmin";
  EXPECT_EQ(GetU16(file, 6), 0) << "Ymin";
  EXPECT_EQ(GetU16(file, 8), 8) << "Xmax";
  EXPECT_EQ(GetU16(file, 10), 1) << "Ymax";
  EXPECT_EQ(GetU16(file, 66), 2) << "BytesPerLine";
  const std::vector<uint8_t> data(file.begin() + 128, file.end());
  EXPECT_EQ(data, (std::vector<uint8_t>{0xC1, 0xC5, 0x80, 0xC2, 0x00}));
}

TEST(PcxEncodeTest, WhatTheWriterWritesTheDecoderReadsBack) {
  // 640 x 3: long runs (more than 63 bytes), bytes of C0h and above, odd bits.
  std::vector<uint8_t> rows(3 * 80, 0x00);
  for (int i = 0; i < 80; ++i) rows[i] = 0xFF;
  for (int i = 0; i < 80; ++i) rows[80 + i] = static_cast<uint8_t>(0xC0 + i % 3);
  for (int i = 0; i < 80; i += 7) rows[160 + i] = 0x81;
  const std::vector<uint8_t> image = Image(640, 3, rows);
  testing::FakeMachine m;
  m.dos.SetFile(kPath, EncodePcx(image));
  std::optional<HeapBlock> picture = DecodePcx(m.dos, m.memory, kPath);
  ASSERT_TRUE(picture);
  EXPECT_EQ(Bytes(*picture), image);
}

// ---- Files another program reads and writes ----
//
// ImageMagick makes and reads PCX files of its own; what it writes the
// decoder must show as drawn, and what the encoder writes it must read back.

// A picture in text, '#' black and '.' white, one string a row: 21 x 5, so
// that a width taken for a height (or the other way) shows.
const std::vector<std::string> kArt = {
    "#...................#", ".#.......###.......#.", "..#.....#####.....#..",
    "...#.............#...", "####################.",
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The art as the image form, a set bit black.
std::vector<uint8_t> ImageOfArt(const std::vector<std::string>& art) {
  const int width = static_cast<int>(art[0].size());
  const int row_bytes = (width + 7) / 8;
  std::vector<uint8_t> rows(art.size() * row_bytes, 0);
  for (size_t y = 0; y < art.size(); ++y) {
    for (int x = 0; x < width; ++x) {
      if (art[y][x] == '#') rows[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return Image(width, static_cast<int>(art.size()), rows);
}

// The image form's pixels as art again.
std::vector<std::string> ArtOfImage(std::span<const uint8_t> image) {
  const int width = GetU16(image, 4);
  const int height = GetU16(image, 6);
  const int row_bytes = (width + 7) / 8;
  std::vector<std::string> art;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const size_t at = 8 + static_cast<size_t>(y * row_bytes + x / 8);
      row += at < image.size() && (image[at] & (0x80 >> (x % 8))) ? '#' : '.';
    }
    art.push_back(row);
  }
  return art;
}

TEST(PcxFromImageMagick, DecodesAsDrawn) {
  testing::TempFolder tmp;
  // XPM: a picture with a palette, which ImageMagick writes as one plane of
  // one bit a pixel, as the palmtop's pictures are.
  std::string xpm = "/* XPM */\nstatic char *art[] = {\n\"21 5 2 1\",\n";
  xpm += "\". c #FFFFFF\",\n\"# c #000000\",\n";
  for (const std::string& row : kArt) xpm += "\"" + row + "\",\n";
  xpm += "};\n";
  tmp.Write("art.xpm", xpm);
  const std::string command = "convert '" + (tmp / "art.xpm") + "' '" + (tmp / "art.pcx") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<uint8_t> file = ReadBytes(tmp / "art.pcx");
  ASSERT_GE(file.size(), 128u);
  ASSERT_EQ(file[3], 1) << "ImageMagick wrote more than one bit a pixel";
  ASSERT_EQ(file[65], 1) << "ImageMagick wrote more than one plane";

  testing::FakeMachine m;
  m.dos.SetFile(kPath, file);
  std::optional<HeapBlock> picture = DecodePcx(m.dos, m.memory, kPath);
  ASSERT_TRUE(picture);
  EXPECT_EQ(GetU16(picture->bytes(), 4), 21) << "width";
  EXPECT_EQ(GetU16(picture->bytes(), 6), 5) << "height";
  EXPECT_EQ(ArtOfImage(picture->bytes()), kArt);
}

TEST(PcxFromImageMagick, ReadsWhatTheEncoderWrites) {
  testing::TempFolder tmp;
  const std::vector<uint8_t> pcx = EncodePcx(ImageOfArt(kArt));
  std::ofstream(tmp / "art.pcx", std::ios::binary)
      .write(reinterpret_cast<const char*>(pcx.data()), static_cast<std::streamsize>(pcx.size()));
  // Plain PBM: "P1", the width and height, then 1 (black) or 0 a pixel.
  const std::string command =
      "convert '" + (tmp / "art.pcx") + "' -compress none 'pbm:" + (tmp / "art.pbm") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::istringstream pbm(tmp.Read("art.pbm"));
  std::string magic;
  int width = 0, height = 0;
  pbm >> magic >> width >> height;
  ASSERT_EQ(magic, "P1");
  ASSERT_EQ(width, 21);
  ASSERT_EQ(height, 5);
  std::vector<std::string> art(height);
  for (std::string& row : art) {
    for (int x = 0; x < width; ++x) {
      char bit = 0;
      pbm >> bit;
      row += bit == '1' ? '#' : '.';
    }
  }
  EXPECT_EQ(art, kArt);
}

}  // namespace
}  // namespace qel
