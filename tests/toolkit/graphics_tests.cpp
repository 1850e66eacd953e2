/*
 * Checks the Graphics drawing layer on a one-bit framebuffer of 640 by 200 pixels. Graphics holds
 * a colour, a rule and a font set before each call. Small cases check each primitive, clipping and
 * rule with ink counts worked out by hand. Two tests with fixed seeds then compare Graphics, shape
 * by shape, with ReferenceDrawing, which is given the same colour, rule and font and plots one
 * pixel at a time. Images have an eight-byte header, with the width and height as 16-bit words at
 * offsets 4 and 6, followed by rows padded to whole bytes. The last tests read the two glyph
 * tables directly.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "palmtop/bytes.h"
#include "toolkit/fonts/font_data.h"
#include "toolkit/graphics.h"

namespace qel {
namespace {

// Both corners are included, so a single pixel is counted with x0 == x1 and y0 == y1.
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
  // Each row takes whole bytes: a width of 10 gives a stride of 2, and 44 gives 6.
  const int stride = (width + 7) / 8;
  // The buffer starts zeroed, so every pixel `black` rejects, and every padding bit, stays clear.
  std::vector<uint8_t> image(8 + stride * height, 0);
  PutU16(image, 0, 1);
  PutU16(image, 2, 1);
  PutU16(image, 4, static_cast<uint16_t>(width));
  PutU16(image, 6, static_cast<uint16_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Bit 7 of each byte is the leftmost pixel: x 9 sets mask 0x40 in the row's second byte.
      if (black(x, y)) image[8 + y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return image;
}

// One pixel's state before and after a Plot under the given rule and colour.
struct PlotCase {
  Rule rule;
  int color;
  bool before;
  bool after;
};

TEST(GraphicsTest, PlotFollowsColourAndRule) {
  // Under Xor, colour 1 flips the pixel and colour 0 leaves it. Replace and Glyph both set a
  // single point to the colour.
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
    // Exactly the one pixel may end up inked: Plot touches nothing else.
    EXPECT_EQ(CountInk(frame), c.after ? 1 : 0);
  }
}

TEST(GraphicsTest, RectanglesIncludeBothCorners) {
  Framebuffer frame;
  Graphics gfx(frame);
  // 10 columns from 10 to 19 and 5 rows from 20 to 24 give 50.
  gfx.FillRectangle(10, 20, 19, 24);
  EXPECT_EQ(CountInk(frame), 10 * 5);
  EXPECT_TRUE(frame.Get(10, 20));
  EXPECT_TRUE(frame.Get(19, 24));
  EXPECT_FALSE(frame.Get(20, 24));
  EXPECT_FALSE(frame.Get(19, 25));

  frame.Clear();
  gfx.Rectangle(19, 24, 10, 20);  // corners in either order
  // The outline has two full rows of 10 and the 3 rows between them on both sides, 26 pixels, with
  // the inside left blank.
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
  // The corner was inked by the first fill. Had both edges drawn it, it would have flipped twice
  // and stayed inked.
  EXPECT_FALSE(frame.Get(50, 40));  // corner inverted exactly once
  gfx.Rectangle(50, 40, 250, 120);
  EXPECT_EQ(frame, before);
  gfx.Line(3, 190, 600, 7);
  gfx.Line(3, 190, 600, 7);
  EXPECT_EQ(frame, before);
  gfx.SetRule(Rule::kReplace);
  gfx.XorRectangle(90, 30, 210, 160);  // whatever the rule
  // (90, 30) was inked and is now blank. (150, 100) lies in the cleared area and is now inked.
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
  // x runs further than y (20 against 10), so the line has one pixel for each of its 21 columns.
  EXPECT_EQ(CountInk(frame), 21);
}

TEST(GraphicsTest, EverythingIsClippedToTheScreen) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.FillRectangle(-20, -20, 700, 300);
  EXPECT_EQ(CountInk(frame), 640 * 200);
  frame.Clear();
  gfx.Rectangle(-5, -5, 639, 199);
  // The right edge gives 200 pixels and the bottom 640. They share one corner, so 839.
  EXPECT_EQ(CountInk(frame), 640 + 200 - 1);  // only the right and bottom edges show
  frame.Clear();
  gfx.Line(-100, 100, 1000, 100);
  EXPECT_EQ(CountInk(frame), 640);
  frame.Clear();
  gfx.SetFont(kFont8x8);
  gfx.Text(636, 196, "\xDB\xDB");
  // The first block at x 636 keeps 4 columns and, at y 196, 4 rows. The second starts at x 644,
  // off the screen.
  EXPECT_EQ(CountInk(frame), 4 * 4);
}

TEST(GraphicsTest, PutImageHonoursTheHeaderSize) {
  Framebuffer frame;
  Graphics gfx(frame);
  // 10 wide: two bytes a row, the last six bits of each row unused.
  const auto image = MakeImage(10, 3, [](int x, int) { return x % 2 == 0; });
  gfx.PutImage(100, 50, image);
  // Even columns 0, 2, 4, 6 and 8 give 5 pixels in each of 3 rows. x 110 falls in the padding and
  // stays blank.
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
  // A 44 by 32 image placed at x -10 keeps 34 columns, and at 620 keeps 20. At y -30 it keeps 2
  // rows, and at 190 keeps 10. At (-43, -31) only its last pixel lands, on (0, 0).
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
  // Replace copies the white right half too, so only the four black pixels of the image remain.
  EXPECT_EQ(CountInk(frame), 4);
  gfx.SetRule(Rule::kXor);
  gfx.PutImage(0, 0, half);
  // Xor flips only black image pixels, which clears the four left pixels.
  EXPECT_EQ(CountInk(frame), 0);
  gfx.FillRectangle(4, 0, 7, 0);
  gfx.SetRule(Rule::kGlyph);
  gfx.SetColor(0);
  gfx.PutImage(4, 0, half);  // glyph rule: only black pixels, in the colour
  // Under Glyph with colour 0, the black pixels at x 4 to 7 are set blank. The image's white
  // pixels, at x 8 to 11, leave the screen alone.
  EXPECT_EQ(CountInk(frame), 0);
}

TEST(GraphicsTest, ShortOrHeaderlessImagesDrawOnlyWhatIsThere) {
  Framebuffer frame;
  Graphics gfx(frame);
  auto image = MakeImage(8, 4, [](int, int) { return true; });
  image.resize(image.size() - 2);  // two rows missing
  gfx.PutImage(0, 0, image);
  // With a stride of 1, dropping two bytes leaves two complete rows of 8.
  EXPECT_EQ(CountInk(frame), 8 * 2);
  // Three bytes cannot hold the header, so nothing is drawn.
  gfx.PutImage(0, 10, std::vector<uint8_t>{1, 0, 1});
  EXPECT_EQ(CountInk(frame), 8 * 2);
}

TEST(GraphicsTest, TextRules) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.SetFont(kFont10x11);
  gfx.FillRectangle(0, 0, 100, 20);
  gfx.Text(0, 0, " ");  // replace fills the cell with the other colour
  // A space has no ink, so Replace paints the whole 10 by 11 cell in the other colour, blank for
  // colour 1. The next cell, at x 10, keeps its fill.
  EXPECT_EQ(CountInk(frame, 0, 0, 9, 10), 0);
  EXPECT_TRUE(frame.Get(10, 0));
  gfx.SetRule(Rule::kGlyph);
  gfx.SetColor(0);
  gfx.Text(20, 0, " ");  // glyph rule leaves the paper
  // 110 is the whole 10 by 11 cell, still inked.
  EXPECT_EQ(CountInk(frame, 20, 0, 29, 10), 110);
  gfx.Text(40, 0, "\xDB");
  // The block glyph's ink is 8 columns by 10 rows, 80 pixels, and colour 0 clears them.
  EXPECT_EQ(CountInk(frame, 40, 0, 49, 10), 110 - 80);
}

// The drawing rules pixel by pixel, as plainly as they can be written: the
// byte-wise drawing must match this wherever a shape lies.
struct ReferenceDrawing {
  Framebuffer& frame;
  int color;
  Rule rule;
  FontCode font;

  // Glyph behaves like Replace for a single point. Xor with colour 0 changes nothing.
  void Plot(int x, int y) {
    if (!Framebuffer::Contains(x, y)) return;
    if (rule == Rule::kXor) {
      if (color) frame.Set(x, y, !frame.Get(x, y));
    } else {
      frame.Set(x, y, color != 0);
    }
  }
  // Integer line stepping with one error term: each step moves x, y or both, and it stops on the
  // exact end point in any direction.
  void Line(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int step_x = x0 < x1 ? 1 : -1, step_y = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Plot(x0, y0);
      if (x0 == x1 && y0 == y1) return;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x0 += step_x;
      if (twice <= dx) error += dx, y0 += step_y;
    }
  }
  // Each pixel is plotted once, even for a rectangle one row or one column thick, so an Xor
  // outline never cancels itself at corners.
  void Rectangle(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int x = x0; x <= x1; ++x) Plot(x, y0);
    if (y1 != y0) {
      for (int x = x0; x <= x1; ++x) Plot(x, y1);
    }
    for (int y = y0 + 1; y < y1; ++y) {
      Plot(x0, y);
      if (x1 != x0) Plot(x1, y);
    }
  }
  void FillRectangle(int x0, int y0, int x1, int y1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
      for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Plot(x, y);
    }
  }
  void XorRectangle(int x0, int y0, int x1, int y1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
      for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) frame.Set(x, y, !frame.Get(x, y));
    }
  }
  // A buffer shorter than the header draws nothing. Otherwise rows are drawn until the first one
  // that is not complete in the buffer.
  void PutImage(int x, int y, const std::vector<uint8_t>& image) {
    if (image.size() < 8) return;
    const int width = GetU16(image, 4), height = GetU16(image, 6);
    const size_t stride = (static_cast<size_t>(width) + 7) / 8;
    for (int row = 0; row < height; ++row) {
      if (8 + (row + 1) * stride > image.size()) return;
      for (int column = 0; column < width; ++column) {
        const int px = x + column, py = y + row;
        if (!Framebuffer::Contains(px, py)) continue;
        const bool black = (image[8 + row * stride + column / 8] & (0x80 >> (column % 8))) != 0;
        // Replace writes white pixels as well. Xor flips black ones whatever the colour, and Glyph
        // paints black ones in the colour.
        if (rule == Rule::kReplace) {
          frame.Set(px, py, black);
        } else if (black && rule == Rule::kXor) {
          frame.Set(px, py, !frame.Get(px, py));
        } else if (black) {
          frame.Set(px, py, color != 0);
        }
      }
    }
  }
  // Glyph rows are 16-bit words aligned to the left: bit 15 is column 0. 8 or 10 columns and 8 or
  // 11 rows are used.
  void Text(int x, int y, std::string_view text) {
    const bool small = font == kFont8x8;
    const int width = small ? 8 : 10, height = small ? 8 : 11;
    for (const char c : text) {
      const uint16_t* glyph =
          small ? kGlyphs8x8[static_cast<uint8_t>(c)] : kGlyphs10x11[static_cast<uint8_t>(c)];
      for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
          const int px = x + column, py = y + row;
          if (!Framebuffer::Contains(px, py)) continue;
          const bool ink = (glyph[row] & (0x8000 >> column)) != 0;
          if (rule == Rule::kReplace) {
            // Replace paints ink in the colour and paper in the other colour.
            frame.Set(px, py, ink ? color != 0 : color == 0);
          } else if (ink && rule == Rule::kXor) {
            if (color) frame.Set(px, py, !frame.Get(px, py));
          } else if (ink) {
            frame.Set(px, py, color != 0);
          }
        }
      }
      // The pen moves one cell width after each character, visible or not.
      x += width;
    }
  }
};

// Random shapes of every kind, rule and colour, most of them crossing a
// screen edge or a byte boundary, drawn both ways over the same random
// screen; the first difference names the shape.
TEST(GraphicsTest, ByteWiseDrawingMatchesThePixelRules) {
  // A fixed seed repeats the same 4000 rounds on every run, so a failing round can be reproduced.
  std::mt19937 random(20261213);
  const auto number = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Near an edge most of the time, anywhere otherwise.
  const auto coordinate = [&](int limit) {
    // Cases 0 and 1 keep a coordinate near one edge, so half the values fall near the low or the
    // high edge.
    switch (number(0, 3)) {
      case 0:
        return number(-50, 12);
      case 1:
        return number(limit - 12, limit + 50);
      default:
        return number(-20, limit + 20);
    }
  };
  Framebuffer fast, slow;
  // Both screens start from the same random bytes, so any pixel a shape wrongly touches or misses
  // shows as a difference.
  for (uint8_t& byte : fast.bits) byte = static_cast<uint8_t>(number(0, 255));
  slow = fast;
  Graphics gfx(fast);
  const Rule rules[] = {Rule::kReplace, Rule::kXor, Rule::kGlyph};
  for (int round = 0; round < 4000; ++round) {
    const int color = number(0, 1);
    const Rule rule = rules[number(0, 2)];
    const FontCode font = number(0, 1) ? kFont8x8 : kFont10x11;
    gfx.SetColor(color);
    gfx.SetRule(rule);
    gfx.SetFont(font);
    ReferenceDrawing reference{slow, color, rule, font};
    const int x0 = coordinate(640), y0 = coordinate(200);
    // Four times in five the second corner is near the first. Otherwise it is drawn independently,
    // which allows long shapes.
    const int x1 = number(0, 4) ? x0 + number(-70, 70) : coordinate(640);
    const int y1 = number(0, 4) ? y0 + number(-40, 40) : coordinate(200);
    std::ostringstream shape;
    shape << "rule " << int(rule) << " colour " << color << " at " << x0 << "," << y0 << " ";
    // `number(0, 8)` picks one of nine cases. Case 8 is placed before 4 but is chosen like any
    // other.
    switch (number(0, 8)) {
      case 0:
        shape << "plot";
        gfx.Plot(x0, y0), reference.Plot(x0, y0);
        break;
      case 1:
        shape << "line to " << x1 << "," << y1;
        gfx.Line(x0, y0, x1, y1), reference.Line(x0, y0, x1, y1);
        break;
      case 2:
        shape << "rectangle to " << x1 << "," << y1;
        gfx.Rectangle(x0, y0, x1, y1), reference.Rectangle(x0, y0, x1, y1);
        break;
      case 3:
        shape << "filled rectangle to " << x1 << "," << y1;
        gfx.FillRectangle(x0, y0, x1, y1), reference.FillRectangle(x0, y0, x1, y1);
        break;
      case 8: {
        // Mostly 1 to 4 thick, otherwise 0 to 25, which can exceed half the shape so the rings
        // cross.
        const int thickness = number(0, 3) ? number(1, 4) : number(0, 25);
        shape << "rectangle " << thickness << " thick to " << x1 << "," << y1;
        gfx.ThickRectangle(x0, y0, x1, y1, thickness);
        // A thick rectangle must equal nested outlines, each one pixel further in.
        for (int i = 0; i < thickness; ++i) {
          reference.Rectangle(std::min(x0, x1) + i, std::min(y0, y1) + i, std::max(x0, x1) - i,
                              std::max(y0, y1) - i);
        }
        break;
      }
      case 4:
        shape << "exclusive-or rectangle to " << x1 << "," << y1;
        gfx.XorRectangle(x0, y0, x1, y1), reference.XorRectangle(x0, y0, x1, y1);
        break;
      case 5: {
        // Half the widths run past the 640-pixel screen.
        const int width = number(0, 1) ? number(0, 80) : number(600, 700);
        const int height = number(0, 40);
        std::vector<uint8_t> image = MakeImage(width, height, [](int, int) { return false; });
        for (size_t i = 8; i < image.size(); ++i) image[i] = static_cast<uint8_t>(number(0, 255));
        // One time in six the image is cut to a random length, at times inside the header.
        if (number(0, 5) == 0) image.resize(number(0, static_cast<int>(image.size())));  // short
        shape << "image " << width << "x" << height << " of " << image.size() << " bytes";
        gfx.PutImage(x0, y0, image), reference.PutImage(x0, y0, image);
        break;
      }
      case 6: {
        // Up to 90 random characters, long enough to run off the right edge in either font.
        std::string text(static_cast<size_t>(number(0, number(0, 1) ? 8 : 90)), ' ');
        for (char& c : text) c = static_cast<char>(number(0, 255));
        shape << "text of " << text.size() << " in font " << std::hex << font << std::dec;
        gfx.Text(x0, y0, text), reference.Text(x0, y0, text);
        break;
      }
      case 7: {
        Framebuffer saved;
        for (uint8_t& byte : saved.bits) byte = static_cast<uint8_t>(number(0, 255));
        shape << "restore to " << x1 << "," << y1;
        // Both sides copy the rectangle with both corners included, from `saved` into their own
        // screen.
        RestoreArea(saved, fast, x0, y0, x1, y1);
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
          for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
            slow.Set(x, y, saved.Get(x, y));
          }
        }
        break;
      }
    }
    // ASSERT stops at the first difference, so the message names the shape that caused it.
    ASSERT_EQ(fast, slow) << "round " << round << ": " << shape.str();
  }
}

// Frames on the screen a few bytes wide, such as the selection frame: every
// start within a byte, every width from just over eight bytes to just over
// sixteen, every thickness a frame of rings apart can have, and side rows
// from none to past two runs of eight, each rule and colour, against the
// outlines drawn a pixel at a time.
TEST(GraphicsTest, NarrowThickFramesMatchTheirOutlines) {
  std::mt19937 random(20261214);
  Framebuffer fast, slow;
  for (uint8_t& byte : fast.bits) byte = static_cast<uint8_t>(random());
  slow = fast;
  Graphics gfx(fast);
  const Rule rules[] = {Rule::kReplace, Rule::kXor, Rule::kGlyph};
  for (int start = 0; start < 8; ++start) {
    for (int width = 60; width <= 140; width += 5) {
      for (int thickness = 1; thickness <= 8; ++thickness) {
        for (int side_rows : {0, 1, 7, 8, 9, 16, 23, 55}) {
          // The rule and the colour rotate with the loop values, so each geometry meets more than
          // one rule.
          const Rule rule = rules[(start + width + thickness) % 3];
          const int color = (start + side_rows) % 2;
          // `start` covers every bit offset within a byte. The left margin grows with the
          // thickness.
          const int x0 = 8 * (1 + thickness) + start, y0 = 3 + thickness;
          // With thickness 2, 7 side rows and start 3, the frame runs from (27, 5) to (86, 15) at
          // width 60.
          const int x1 = x0 + width - 1, y1 = y0 + side_rows + 2 * thickness - 1;
          gfx.SetColor(color);
          gfx.SetRule(rule);
          gfx.ThickRectangle(x0, y0, x1, y1, thickness);
          ReferenceDrawing reference{slow, color, rule, kFont8x8};
          for (int i = 0; i < thickness; ++i) reference.Rectangle(x0 + i, y0 + i, x1 - i, y1 - i);
          ASSERT_EQ(fast, slow) << "from " << x0 << "," << y0 << " to " << x1 << "," << y1
                                << ", " << thickness << " thick, rule " << int(rule)
                                << " colour " << color;
        }
      }
    }
  }
}

TEST(FontsTest, EveryCharacterButTheBlanksHasInk) {
  for (int c = 0; c < 256; ++c) {
    // Only characters 0, 0x20 and 0xFF may have no ink rows, in both fonts.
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
    // 8x8 glyphs use only the high byte, and 10x11 glyphs only the top ten bits.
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
  // `__builtin_popcount` counts the inked columns. On a tie the earlier row wins.
  int widest = 0, best = 0;
  for (int r = 0; r < height; ++r) {
    const int width = __builtin_popcount(rows[r]);
    if (width > best) best = width, widest = r;
  }
  return widest;
}

TEST(FontsTest, CharactersAreInThePalmtopOrder) {
  // An up arrow is widest near the top, so its widest row must come before the down arrow's.
  EXPECT_LT(WidestRow(kGlyphs8x8[0x18], 8), WidestRow(kGlyphs8x8[0x19], 8));
  EXPECT_LT(WidestRow(kGlyphs10x11[0x18], 11), WidestRow(kGlyphs10x11[0x19], 11));
  // 0xB5 is a capital A with an acute accent here (a box-drawing piece in
  // other code pages): the A's legs below, an accent above, nothing in the
  // bottom row.
  for (int row = 6; row <= 8; ++row) EXPECT_EQ(kGlyphs10x11[0xB5][row], kGlyphs10x11[0x41][row]);
  EXPECT_NE(kGlyphs10x11[0xB5][1], 0);
  EXPECT_EQ(kGlyphs10x11[0xB5][10], 0);
}

}  // namespace
}  // namespace qel
