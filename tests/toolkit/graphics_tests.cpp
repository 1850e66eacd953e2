#include <gtest/gtest.h>

#include <vector>

#include "palmtop/bytes.h"
#include "toolkit/fonts/font_data.h"
#include "toolkit/graphics.h"

namespace qel {
namespace {

int CountInk(const Framebuffer& frame, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) count += frame.Get(x, y) ? 1 : 0;
  }
  return count;
}

int CountInk(const Framebuffer& frame) {
  return CountInk(frame, 0, 0, 639, 199);
}

// An image in the icon form with the given size, every pixel from `black`.
std::vector<uint8_t> MakeImage(int width, int height, bool (*black)(int x, int y)) {
  const int stride = (width + 7) / 8;
  std::vector<uint8_t> image(8 + stride * height, 0);
  PutU16(image, 0, 1);
  PutU16(image, 2, 1);
  PutU16(image, 4, static_cast<uint16_t>(width));
  PutU16(image, 6, static_cast<uint16_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (black(x, y)) image[8 + y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return image;
}

struct PlotCase {
  Rule rule;
  int color;
  bool before;
  bool after;
};

TEST(GraphicsTest, PlotFollowsColourAndRule) {
  const PlotCase cases[] = {
      {Rule::kReplace, 1, false, true}, {Rule::kReplace, 0, true, false},
      {Rule::kXor, 1, false, true},     {Rule::kXor, 1, true, false},
      {Rule::kXor, 0, true, true},      {Rule::kXor, 0, false, false},
      {Rule::kGlyph, 1, false, true},   {Rule::kGlyph, 0, true, false},
  };
  for (const PlotCase& c : cases) {
    Framebuffer frame;
    Graphics gfx(frame);
    frame.Set(5, 6, c.before);
    gfx.SetColor(c.color);
    gfx.SetRule(c.rule);
    gfx.Plot(5, 6);
    EXPECT_EQ(frame.Get(5, 6), c.after) << "rule " << int(c.rule) << " colour " << c.color;
    EXPECT_EQ(CountInk(frame), c.after ? 1 : 0);
  }
}

TEST(GraphicsTest, RectanglesIncludeBothCorners) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.FillRectangle(10, 20, 19, 24);
  EXPECT_EQ(CountInk(frame), 10 * 5);
  EXPECT_TRUE(frame.Get(10, 20));
  EXPECT_TRUE(frame.Get(19, 24));
  EXPECT_FALSE(frame.Get(20, 24));
  EXPECT_FALSE(frame.Get(19, 25));

  frame.Clear();
  gfx.Rectangle(19, 24, 10, 20);  // corners in either order
  EXPECT_EQ(CountInk(frame), 2 * 10 + 2 * 3);
  EXPECT_TRUE(frame.Get(10, 20));
  EXPECT_TRUE(frame.Get(19, 24));
  EXPECT_FALSE(frame.Get(11, 21));
}

TEST(GraphicsTest, ExclusiveOrShapesDrawnTwiceLeaveTheScreen) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.FillRectangle(0, 0, 300, 100);
  gfx.SetColor(0);
  gfx.FillRectangle(100, 50, 200, 150);  // a pattern to draw over
  const Framebuffer before = frame;
  gfx.SetColor(1);
  gfx.SetRule(Rule::kXor);
  gfx.Rectangle(50, 40, 250, 120);
  EXPECT_NE(frame, before);
  EXPECT_FALSE(frame.Get(50, 40));  // corner inverted exactly once
  gfx.Rectangle(50, 40, 250, 120);
  EXPECT_EQ(frame, before);
  gfx.Line(3, 190, 600, 7);
  gfx.Line(3, 190, 600, 7);
  EXPECT_EQ(frame, before);
  gfx.SetRule(Rule::kReplace);
  gfx.XorRectangle(90, 30, 210, 160);  // whatever the rule
  EXPECT_FALSE(frame.Get(90, 30));
  EXPECT_TRUE(frame.Get(150, 100));
  gfx.XorRectangle(90, 30, 210, 160);
  EXPECT_EQ(frame, before);
}

TEST(GraphicsTest, LinesRunBetweenBothEnds) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.Line(100, 10, 100, 19);
  EXPECT_EQ(CountInk(frame), 10);
  frame.Clear();
  gfx.Line(30, 5, 10, 15);
  EXPECT_TRUE(frame.Get(30, 5));
  EXPECT_TRUE(frame.Get(10, 15));
  EXPECT_EQ(CountInk(frame), 21);
}

TEST(GraphicsTest, EverythingIsClippedToTheScreen) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.FillRectangle(-20, -20, 700, 300);
  EXPECT_EQ(CountInk(frame), 640 * 200);
  frame.Clear();
  gfx.Rectangle(-5, -5, 639, 199);
  EXPECT_EQ(CountInk(frame), 640 + 200 - 1);  // only the right and bottom edges show
  frame.Clear();
  gfx.Line(-100, 100, 1000, 100);
  EXPECT_EQ(CountInk(frame), 640);
  frame.Clear();
  gfx.SetFont(kFont8x8);
  gfx.Text(636, 196, "\xDB\xDB");
  EXPECT_EQ(CountInk(frame), 4 * 4);
}

TEST(GraphicsTest, PutImageHonoursTheHeaderSize) {
  Framebuffer frame;
  Graphics gfx(frame);
  // 10 wide: two bytes a row, the last six bits of each row unused.
  const auto image = MakeImage(10, 3, [](int x, int) { return x % 2 == 0; });
  gfx.PutImage(100, 50, image);
  EXPECT_EQ(CountInk(frame), 5 * 3);
  EXPECT_TRUE(frame.Get(100, 50));
  EXPECT_FALSE(frame.Get(101, 50));
  EXPECT_TRUE(frame.Get(108, 52));
  EXPECT_FALSE(frame.Get(110, 52));
  EXPECT_EQ(CountInk(frame, 100, 53, 639, 199), 0);
}

TEST(GraphicsTest, PutImageIsClippedAtEveryEdge) {
  const auto solid = MakeImage(44, 32, [](int, int) { return true; });
  struct Case {
    int x, y, visible;
  };
  const Case cases[] = {
      {-10, 5, 34 * 32}, {620, 5, 20 * 32}, {5, -30, 44 * 2},   {5, 190, 44 * 10},
      {-44, 5, 0},       {640, 5, 0},       {630, 195, 10 * 5}, {-43, -31, 1},
  };
  for (const Case& c : cases) {
    Framebuffer frame;
    Graphics gfx(frame);
    gfx.PutImage(c.x, c.y, solid);
    EXPECT_EQ(CountInk(frame), c.visible) << c.x << "," << c.y;
  }
}

TEST(GraphicsTest, PutImageRules) {
  const auto half = MakeImage(8, 1, [](int x, int) { return x < 4; });
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.FillRectangle(0, 0, 7, 0);
  gfx.PutImage(0, 0, half);  // replace: white pixels of the image too
  EXPECT_EQ(CountInk(frame), 4);
  gfx.SetRule(Rule::kXor);
  gfx.PutImage(0, 0, half);
  EXPECT_EQ(CountInk(frame), 0);
  gfx.FillRectangle(4, 0, 7, 0);
  gfx.SetRule(Rule::kGlyph);
  gfx.SetColor(0);
  gfx.PutImage(4, 0, half);  // glyph rule: only black pixels, in the colour
  EXPECT_EQ(CountInk(frame), 0);
}

TEST(GraphicsTest, ShortOrHeaderlessImagesDrawOnlyWhatIsThere) {
  Framebuffer frame;
  Graphics gfx(frame);
  auto image = MakeImage(8, 4, [](int, int) { return true; });
  image.resize(image.size() - 2);  // two rows missing
  gfx.PutImage(0, 0, image);
  EXPECT_EQ(CountInk(frame), 8 * 2);
  gfx.PutImage(0, 10, std::vector<uint8_t>{1, 0, 1});
  EXPECT_EQ(CountInk(frame), 8 * 2);
}

TEST(GraphicsTest, TextRules) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.SetFont(kFont10x11);
  gfx.FillRectangle(0, 0, 100, 20);
  gfx.Text(0, 0, " ");  // replace fills the cell with the other colour
  EXPECT_EQ(CountInk(frame, 0, 0, 9, 10), 0);
  EXPECT_TRUE(frame.Get(10, 0));
  gfx.SetRule(Rule::kGlyph);
  gfx.SetColor(0);
  gfx.Text(20, 0, " ");  // glyph rule leaves the paper
  EXPECT_EQ(CountInk(frame, 20, 0, 29, 10), 110);
  gfx.Text(40, 0, "\xDB");
  EXPECT_EQ(CountInk(frame, 40, 0, 49, 10), 110 - 80);
}

TEST(FontsTest, EveryCharacterButTheBlanksHasInk) {
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == 0 || c == 0x20 || c == 0xFF;
    int ink8 = 0, ink11 = 0;
    for (uint16_t row : kGlyphs8x8[c]) ink8 += row != 0;
    for (uint16_t row : kGlyphs10x11[c]) ink11 += row != 0;
    EXPECT_EQ(ink8 == 0, blank) << c;
    EXPECT_EQ(ink11 == 0, blank) << c;
  }
}

TEST(FontsTest, GlyphsStayInsideTheirCells) {
  for (int c = 0; c < 256; ++c) {
    for (uint16_t row : kGlyphs8x8[c]) EXPECT_EQ(row & 0x00FF, 0) << c;
    for (uint16_t row : kGlyphs10x11[c]) EXPECT_EQ(row & 0x003F, 0) << c;
  }
  // The full block of the tall font: eight columns from the second, ten
  // rows from the second.
  EXPECT_EQ(kGlyphs10x11[0xDB][0], 0);
  for (int row = 1; row < 11; ++row) EXPECT_EQ(kGlyphs10x11[0xDB][row], 0x7F80) << row;
  for (uint16_t row : kGlyphs8x8[0xDB]) EXPECT_EQ(row, 0xFF00);
}

// The widest row of a glyph: near the top for an up arrow, near the bottom
// for a down arrow.
int WidestRow(const uint16_t* rows, int height) {
  int widest = 0, best = 0;
  for (int r = 0; r < height; ++r) {
    const int width = __builtin_popcount(rows[r]);
    if (width > best) best = width, widest = r;
  }
  return widest;
}

TEST(FontsTest, CharactersAreInThePalmtopOrder) {
  EXPECT_LT(WidestRow(kGlyphs8x8[0x18], 8), WidestRow(kGlyphs8x8[0x19], 8));
  EXPECT_LT(WidestRow(kGlyphs10x11[0x18], 11), WidestRow(kGlyphs10x11[0x19], 11));
  // 0xB5 is a capital A with an acute accent here (a box-drawing piece in
  // other code pages): the A's legs below, an accent above, nothing in the
  // bottom row.
  for (int row = 6; row <= 8; ++row) EXPECT_EQ(kGlyphs10x11[0xB5][row], kGlyphs10x11['A'][row]);
  EXPECT_NE(kGlyphs10x11[0xB5][1], 0);
  EXPECT_EQ(kGlyphs10x11[0xB5][10], 0);
}

}  // namespace
}  // namespace qel
