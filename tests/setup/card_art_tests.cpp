/*
 * Checks that DrawCardArt turns a line-based drawing source into a one-screen image with an 8-byte
 * header. It checks that the commands paint in order, that the first line it cannot read is named
 * in the error, and that the demo top card source draws and comes back unchanged through EncodePcx
 * and DecodePcx.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "palmtop/bytes.h"
#include "setup/card_art.h"
#include "setup/pcx.h"
#include "setup/settings_file.h"
#include "tests/setup/screen_probe.h"

namespace qel {
namespace {

// Copies the image's rows, skipping its header, into a framebuffer so pixels can be read with Get;
// the image must hold exactly one screen of rows, which the size check in the first test ensures.
Framebuffer FrameOf(const std::vector<uint8_t>& image) {
  Framebuffer frame;
  std::copy(image.begin() + image::kHeaderSize, image.end(), frame.bits.begin());
  return frame;
}

TEST(CardArtTest, DrawsTheCommandsInOrder) {
  const char* source =
      "; comment\n"
      "\n"
      "fill 10 10 19 19\n"
      "box 30 30 40 35\n"
      "art 100 50 2\n"
      "#. #\n"
      "\n"
      ".#\n"
      "end\n"
      "fill 12 12 13 13 white\n"
      "text 200 100 8x8 black Hi there\n";
  std::string error;
  std::optional<std::vector<uint8_t>> image = DrawCardArt(source, error);
  ASSERT_TRUE(image) << error;
  // A 640 x 200 picture at one bit a pixel takes 80 bytes a row, so 16000 bytes follow the 8-byte
  // header.
  ASSERT_EQ(image->size(), 8u + 80 * 200);
  EXPECT_EQ(GetU16(*image, image::kWidthOffset), 640);
  EXPECT_EQ(GetU16(*image, image::kHeightOffset), 200);
  const Framebuffer frame = FrameOf(*image);
  EXPECT_TRUE(frame.Get(10, 10));
  EXPECT_TRUE(frame.Get(19, 19));
  // (12,12) lies inside the first fill, so finding it white shows the later white fill painted
  // over it.
  EXPECT_FALSE(frame.Get(12, 12)) << "later commands draw over earlier ones";
  EXPECT_TRUE(frame.Get(30, 33));
  EXPECT_FALSE(frame.Get(35, 33)) << "a box is an outline";
  // Art blocks of 2 x 2: "#" black, "." white, a blank untouched, an empty
  // line an empty row.
  EXPECT_TRUE(frame.Get(100, 50) && frame.Get(101, 51));
  // In rows 50-51, x 100-101 are black, 102-103 white, 104-105 left alone and 106-107 black; the
  // empty line leaves rows 52-53 untouched, and ".#" puts black at x 102-103 of rows 54-55.
  EXPECT_FALSE(frame.Get(102, 50));
  EXPECT_TRUE(frame.Get(106, 51));
  EXPECT_FALSE(frame.Get(100, 52));
  EXPECT_TRUE(frame.Get(102, 54));
  EXPECT_TRUE(testing::TextAt(frame, 200, 100, "Hi there", kFont8x8));
}

TEST(CardArtTest, NamesTheLineItCannotRead) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Line numbers count comment and blank lines too; a block size of 0 is refused on its own line,
  // and a block left open is reported without a line number.
  const Case cases[] = {
      {"fill 1 2 3\n", "line 1: cannot read \"fill 1 2 3\""},
      {"; ok\ncircle 1 2 3\n", "line 2: cannot read \"circle 1 2 3\""},
      {"text 1 2 9x9 black A\n", "line 1: cannot read \"text 1 2 9x9 black A\""},
      {"art 0 0 1\n#x\nend\n", "line 2: cannot read \"#x\""},
      {"art 0 0 0\n", "line 1: cannot read \"art 0 0 0\""},
      {"art 0 0 1\n##\n", "an art block has no \"end\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DrawCardArt(c.source, error)) << c.source;
    EXPECT_EQ(error, c.error);
  }
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo palmtop's picture is drawn from this source at build time.
TEST(CardArtTest, DemoTopCardSourceDraws) {
  const std::string source = ReadHostFile(std::filesystem::path(QEL_DEMO_SOURCE) / "topcard.art");
  ASSERT_FALSE(source.empty());
  std::string error;
  std::optional<std::vector<uint8_t>> image = DrawCardArt(source, error);
  ASSERT_TRUE(image) << error;
  testing::FakeMachine m;
  m.dos.SetFile(kDefaultTopCardPath, EncodePcx(*image));
  std::optional<HeapBlock> picture = DecodePcx(m.dos, m.memory, kDefaultTopCardPath);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(
      std::equal(image->begin(), image->end(), picture->bytes().begin(), picture->bytes().end()));
}

}  // namespace
}  // namespace qel
