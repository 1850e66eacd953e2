#include <gtest/gtest.h>

#include <string>

#include "host/machine/guest_picture.h"

namespace qel {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

GuestPicture Filled(int width, int height, uint32_t rgb) {
  GuestPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), rgb);
  return picture;
}

void Put(GuestPicture& picture, int x, int y, uint32_t rgb) {
  picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                 static_cast<size_t>(x)] = rgb;
}

// The palmtop pixels of a row, '#' for ink, from x to x + count - 1.
std::string Row(const Framebuffer& frame, int y, int x, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += frame.Get(x + i, y) ? '#' : '.';
  return text;
}

// CGA's two-colour mode as DOSBox draws it: 640 x 400, every line twice.
// Each palmtop line comes from the first of its pair, the set pixels
// (white on a PC monitor) as ink.
TEST(GuestPicture, TheTwoColourModeComesBackPixelForPixelAsInk) {
  GuestPicture picture = Filled(640, 400, kBlack);
  for (int y : {0, 1}) {
    Put(picture, 0, y, kWhite);
    Put(picture, 2, y, kWhite);
  }
  for (int y : {398, 399}) Put(picture, 639, y, kWhite);
  Put(picture, 5, 3, kWhite);  // the second of line 1's pair: not the palmtop's
  Framebuffer frame;
  frame.bits.fill(0x55);  // what was there before goes
  DrawGuestPicture(picture, GuestLook{}, frame);
  EXPECT_EQ(Row(frame, 0, 0, 6), "#.#...");
  EXPECT_EQ(Row(frame, 1, 0, 6), "......");
  EXPECT_EQ(Row(frame, 199, 636, 4), "...#");
  EXPECT_EQ(Row(frame, 100, 0, 8), "........");
}

// The 40-column text mode and the 320-pixel graphics mode, left 320 x 200
// by DOSBox: each of their pixels is two palmtop pixels wide.
TEST(GuestPicture, ANarrowModeFillsTheWholeWidth) {
  GuestPicture picture = Filled(320, 200, kBlack);
  Put(picture, 0, 0, kWhite);
  Put(picture, 319, 199, kWhite);
  Put(picture, 160, 50, kWhite);
  Framebuffer frame;
  DrawGuestPicture(picture, GuestLook{}, frame);
  EXPECT_EQ(Row(frame, 0, 0, 4), "##..");
  EXPECT_EQ(Row(frame, 199, 636, 4), "..##");
  EXPECT_EQ(Row(frame, 50, 318, 5), "..##.");
}

struct LookCase {
  uint32_t rgb;
  uint8_t display_bits;
  bool black_and_white;
  std::string rows;  // the first four pixels of the first two rows, '|' between
};

// A colour is ink by its brightness: with shading, in the palmtop's grey
// patterns; without it (the display register's bit 1, or the
// black-and-white text mode), ink from half on. Inverse video swaps ink
// and paper.
TEST(GuestPicture, ColoursTakeThePalmtopsGreysAndInverseVideo) {
  const LookCase cases[] = {
      {kWhite, 0x02, false, "####|####"},    {kBlack, 0x02, false, "....|...."},
      {0xAAAAAA, 0x02, false, "####|####"},  {0x555555, 0x02, false, "....|...."},
      {0xAAAAAA, 0x00, false, "####|#.#."},  {0x555555, 0x00, false, "#.#.|...."},
      {0x808080, 0x00, false, "#.#.|.#.#"},  {0xAAAAAA, 0x00, true, "####|####"},
      {0x555555, 0x00, true, "....|...."},   {kWhite, 0x03, false, "....|...."},
      {kBlack, 0x03, false, "####|####"},    {0x555555, 0x01, false, ".#.#|####"},
      {0x0000AA, 0x02, false, "....|...."},  {0xFFFF55, 0x02, false, "####|####"},
  };
  for (const LookCase& c : cases) {
    const GuestPicture picture = Filled(640, 400, c.rgb);
    Framebuffer frame;
    DrawGuestPicture(picture, GuestLook{c.display_bits, c.black_and_white}, frame);
    EXPECT_EQ(Row(frame, 0, 0, 4) + "|" + Row(frame, 1, 0, 4), c.rows)
        << std::hex << c.rgb << " bits " << int{c.display_bits} << " b/w " << c.black_and_white;
  }
}

TEST(GuestPicture, NoPictureOrAShortOneLeavesBlankPaper) {
  GuestPicture broken = Filled(640, 400, kWhite);
  broken.pixels.resize(1000);
  for (const GuestPicture& picture : {GuestPicture{}, broken}) {
    Framebuffer frame;
    frame.bits.fill(0xFF);
    DrawGuestPicture(picture, GuestLook{}, frame);
    EXPECT_EQ(frame, Framebuffer{});
  }
}

}  // namespace
}  // namespace qel
