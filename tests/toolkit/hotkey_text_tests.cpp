#include <gtest/gtest.h>

#include <string>

#include "toolkit/hotkey_text.h"

namespace qel {
namespace {

// The inked columns of one pixel row, as a set of [first, last] runs.
std::string InkRuns(const Framebuffer& frame, int y) {
  std::string runs;
  for (int x = 0; x < Framebuffer::kWidth; ++x) {
    if (!frame.Get(x, y) || frame.Get(x - 1, y)) continue;
    int last = x;
    while (frame.Get(last + 1, y)) ++last;
    runs += std::to_string(x) + "-" + std::to_string(last) + " ";
  }
  return runs;
}

struct UnderlineCase {
  std::string_view text;
  FontCode font;
  std::string underline;  // ink runs on the row below the cells
  std::string drawn;      // the text as drawn
};

TEST(DrawHotkeyTextTest, UnderlinesTheCharacterAfterTheFirstAmpersand) {
  const UnderlineCase cases[] = {
      {"&Calculator", kFont10x11, "100-109 ", "Calculator"},
      {"Calc&ulator", kFont10x11, "140-149 ", "Calculator"},
      {"Schedul&", kFont10x11, "170-179 ", "Schedul"},  // under the place after the text
      {"a&b&c", kFont10x11, "110-119 ", "ab&c"},        // later marks are drawn
      {"&&x", kFont8x8, "100-107 ", "&x"},
      {"Sort&", kFont8x8, "132-139 ", "Sort"},
      {"Plain", kFont10x11, "", "Plain"},
  };
  for (const UnderlineCase& c : cases) {
    Framebuffer frame, expected;
    Graphics gfx(frame), reference(expected);
    DrawHotkeyText(gfx, 100, 40, Rule::kGlyph, c.font, c.text);
    reference.SetRule(Rule::kGlyph);
    reference.SetFont(c.font);
    reference.Text(100, 40, c.drawn);
    const int underline_y = 40 + FontHeight(c.font);
    EXPECT_EQ(InkRuns(frame, underline_y), c.underline) << c.text;
    for (int y = 0; y < underline_y; ++y) {
      ASSERT_EQ(InkRuns(frame, y), InkRuns(expected, y)) << c.text << " row " << y;
    }
  }
}

TEST(DrawHotkeyTextTest, UnderlineUsesTheCallersColourAndRule) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.FillRectangle(0, 0, 639, 199);
  gfx.SetColor(0);
  gfx.SetRule(Rule::kReplace);
  gfx.SetFont(kFont8x8);
  DrawHotkeyText(gfx, 10, 10, Rule::kGlyph, kFont10x11, "&Go");
  EXPECT_EQ(gfx.rule(), Rule::kReplace);  // the caller's state is kept
  EXPECT_EQ(gfx.font(), kFont8x8);
  EXPECT_EQ(gfx.color(), 0);
  for (int x = 10; x < 20; ++x) EXPECT_FALSE(frame.Get(x, 21)) << x;  // white underline
  EXPECT_TRUE(frame.Get(20, 21));

  // Drawn twice in exclusive or, text and underline vanish.
  frame.Clear();
  gfx.SetColor(1);
  gfx.SetRule(Rule::kXor);
  DrawHotkeyText(gfx, 10, 10, Rule::kXor, kFont10x11, "E&xit");
  EXPECT_TRUE(frame.Get(20, 21));
  DrawHotkeyText(gfx, 10, 10, Rule::kXor, kFont10x11, "E&xit");
  EXPECT_EQ(frame, Framebuffer{});
}

TEST(DrawHotkeyTextTest, DrawsAtMostSeventyNineCharacters) {
  Framebuffer frame;
  Graphics gfx(frame);
  DrawHotkeyText(gfx, 0, 0, Rule::kGlyph, kFont8x8, std::string(90, '\xDB'));
  EXPECT_TRUE(frame.Get(79 * 8 - 1, 0));
  EXPECT_FALSE(frame.Get(79 * 8, 0));
}

TEST(LabelLengthTest, CountsEverythingButAmpersands) {
  const std::pair<std::string_view, int> cases[] = {
      {"", 0},
      {"Help", 4},
      {"&Calc", 4},
      {"a&b&c", 3},
      {"&&", 0},
      {" &Yes [F3]", 9},
      {std::string_view("Ab\0cd", 5), 2},  // up to the terminator
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(LabelLength(text), length) << text;
}

}  // namespace
}  // namespace qel
