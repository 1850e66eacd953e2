/*
 * Checks the launcher's main screen drawing on a 640-pixel-wide frame: DrawGrid paints a page of
 * 24 cells in 8 columns and 3 rows, DrawCell paints one cell by list index, and ToggleSelection
 * flips the selection mark. Each test builds a Launcher over a FakeMachine and inspects its screen
 * frame pixel by pixel, often after Blacken, so any white a drawing leaves shows. Positions are
 * measured from the cell origin (X0, Y0): the icon at +16,+2, the name lines at +35 and +46, and
 * the selection frame along the cell border. Several tests also check that drawing leaves the
 * graphics state at the replace rule, the 10x11 font and colour 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "applist/icon_image.h"
#include "shell/main_screen.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using testing::AddApp;
using testing::FakeMachine;

// A cell is 78 by 59 pixels. Eight columns cover x 10 to 633 and three rows cover y 11 to 187,
// which leaves margins of 10 pixels on the left and 6 on the right.
constexpr int kCellW = 78;
constexpr int kCellH = 59;

// Left pixel of column `col`; for example, column 7 starts at 10 + 546 = 556.
int X0(int col) {
  return 10 + kCellW * col;
}
// Top pixel of row `row`; for example, row 2 starts at 11 + 118 = 129.
int Y0(int row) {
  return 11 + kCellH * row;
}

// Fills the screen with ink so that anything a drawing leaves white shows.
void Blacken(Framebuffer& frame) {
  frame.bits.fill(0xFF);
}

// Counts ink pixels over the whole frame, so a test can prove a drawing added nothing outside the
// places it probes.
int CountInk(const Framebuffer& frame) {
  int ink = 0;
  for (int y = 0; y < Framebuffer::kHeight; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x) ink += frame.Get(x, y) ? 1 : 0;
  }
  return ink;
}

// True when every pixel of the inclusive rectangle from (x0, y0) to (x1, y1) is ink (black true)
// or every one is white (black false).
bool AllInRect(const Framebuffer& frame, int x0, int y0, int x1, int y1, bool black) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (frame.Get(x, y) != black) return false;
    }
  }
  return true;
}

// The header's 44 and 32 match the 44 by 32 area the icon test finds solid, so a drawn icon shows
// as one black block.
IconImage SolidIcon() {
  IconImage icon{};
  icon[0] = 1;
  icon[2] = 1;
  icon[4] = 44;
  icon[6] = 32;
  // Every byte from the row data onward is 0xFF, so no bit of the image is white.
  std::fill(icon.begin() + icon_image::kRowsOffset, icon.end(), uint8_t{0xFF});
  return icon;
}

// Members are built in declaration order, and each one needs the one before it: the Toolkit takes
// the machine and the Launcher takes the Toolkit.
class MainScreenTest : public ::testing::Test {
 protected:
  Framebuffer& frame() { return m.screen.frame; }
  // Appends a record to the launcher's list, taking it from the fake machine's memory.
  AppRecord& Add(std::string_view name) { return AddApp(launcher.list, m.memory, name); }
  // `count` applications with empty names and no icon of their own.
  void AddBlank(int count) {
    for (int i = 0; i < count; ++i) Add("");
  }

  FakeMachine m;
  Toolkit toolkit{m.machine};
  Launcher launcher{toolkit};
};

// With no applications, each of the 24 cells is cleared to white, while the margins and the gaps
// above and below the grid keep Blacken's ink.
TEST_F(MainScreenTest, EmptyListGivesTwentyFourWhiteCellsAndTouchesNothingElse) {
  Blacken(frame());
  DrawGrid(launcher);
  // 633 = 10 + 8 * 78 - 1 and 187 = 11 + 3 * 59 - 1 are the grid's last pixel column and row.
  EXPECT_TRUE(AllInRect(frame(), 10, 11, 633, 187, false));
  for (int x : {0, 9, 634, 639}) EXPECT_TRUE(frame().Get(x, 100)) << "margin at x " << x;
  for (int y : {10, 188, 199}) EXPECT_TRUE(frame().Get(300, y)) << "gap at y " << y;
}

TEST_F(MainScreenTest, CellsPastTheListStayWhite) {
  AddBlank(5);
  Blacken(frame());
  DrawGrid(launcher);
  for (int index = 0; index < 24; ++index) {
    // List indices fill the page row by row; for example, index 13 is column 5, row 1.
    const int x0 = X0(index % 8), y0 = Y0(index / 8);
    const bool white = AllInRect(frame(), x0, y0, x0 + 77, y0 + 58, false);
    // Only the five cells that hold an application carry ink; every cell after them is wholly
    // white.
    EXPECT_EQ(white, index >= 5) << "cell " << index;
  }
}

TEST_F(MainScreenTest, DrawCellReportsWhetherAnApplicationWasDrawn) {
  AddBlank(2);
  // Index 1 is inside the two-entry list, so it is drawn and reports 1; index 2 is past the end
  // and reports 0.
  EXPECT_EQ(DrawCell(launcher, 1), 1);
  EXPECT_EQ(DrawCell(launcher, 2), 0);
  // Whatever rule and font the name drawing used, DrawCell leaves the replace rule, the 10x11 font
  // and colour 1 behind.
  EXPECT_EQ(toolkit.gfx().rule(), Rule::kReplace);
  EXPECT_EQ(toolkit.gfx().font(), kFont10x11);
  EXPECT_EQ(toolkit.gfx().color(), 1);
}

// Every cell gets a solid icon of its own, so the only ink on the screen must be 24 blocks of 44
// by 32 pixels, each at x0 + 16, y0 + 2.
TEST_F(MainScreenTest, IconsStandAt78cPlus26And59rPlus13) {
  for (int i = 0; i < 24; ++i) {
    AppRecord& app = Add("");
    const IconImage solid = SolidIcon();
    std::copy(solid.begin(), solid.end(), app.icon().begin());
    app.set_option(record::kHasIcon, 1);
  }
  DrawGrid(launcher);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 8; ++c) {
      // The same place written straight from the cell size; for example, column 2, row 1 gives x
      // 182, y 72.
      const int x = 78 * c + 26, y = 59 * r + 13;
      EXPECT_TRUE(AllInRect(frame(), x, y, x + 43, y + 31, true)) << c << "," << r;
      // These four probes just outside the block show the icon is neither shifted nor larger than
      // 44 by 32.
      EXPECT_FALSE(frame().Get(x - 1, y)) << c << "," << r;
      EXPECT_FALSE(frame().Get(x + 44, y + 31)) << c << "," << r;
      EXPECT_FALSE(frame().Get(x, y - 1)) << c << "," << r;
      EXPECT_FALSE(frame().Get(x + 43, y + 32)) << c << "," << r;
    }
  }
  // 24 * 44 * 32 = 33792 pixels in all, so the empty names add no ink.
  EXPECT_EQ(CountInk(frame()), 24 * 44 * 32);
}

// The stored bytes are solid, but with kHasIcon unset the cell must show DefaultIcon instead.
TEST_F(MainScreenTest, NoIconOfItsOwnDrawsTheDefaultIconNotTheStoredBytes) {
  AppRecord& app = Add("");
  const IconImage solid = SolidIcon();
  std::copy(solid.begin(), solid.end(), app.icon().begin());
  Blacken(frame());
  DrawCell(launcher, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 44; ++x) {
      // DefaultIcon's rows follow 8 header bytes and take 6 bytes each (44 bits rounded up to 48),
      // with the leftmost pixel in the high bit. For example, pixel (13, 2) is bit 0x80 >> 5 of
      // byte 8 + 12 + 1 = 21.
      const bool ink = (DefaultIcon()[8 + y * 6 + x / 8] & (0x80 >> (x % 8))) != 0;
      ASSERT_EQ(frame().Get(26 + x, 13 + y), ink) << x << "," << y;
    }
  }
}

// The selection frame of every cell of the page: two pixels thick along the
// border, nothing else, and gone after the second toggle.
TEST_F(MainScreenTest, SelectionFrameInEachColumnAndRowAndRemovedExactly) {
  // Pages starting at 0, 8 and 96 show the frame is placed by the selection's offset from
  // first_visible, not by its list index. The list is empty here, yet the frame is still drawn.
  for (int first : {0, 8, 96}) {
    launcher.settings.first_visible = static_cast<int16_t>(first);
    for (int cell = 0; cell < 24; ++cell) {
      launcher.settings.selection = static_cast<int16_t>(first + cell);
      const int x0 = X0(cell % 8), y0 = Y0(cell / 8), x1 = x0 + 77, y1 = y0 + 58;
      // The whole frame is kept so the second toggle can be checked to restore it bit for bit.
      const Framebuffer before = frame();
      ToggleSelection(launcher);
      // The outer corners, the inner ring's corners, and midpoints on the inner ring's top and
      // left edges.
      for (auto [x, y] : {std::pair{x0, y0},
                          {x1, y0},
                          {x0, y1},
                          {x1, y1},
                          {x0 + 1, y0 + 1},
                          {x1 - 1, y1 - 1},
                          {x0 + 40, y0 + 1},
                          {x0 + 1, y0 + 30}}) {
        EXPECT_TRUE(frame().Get(x, y)) << "cell " << cell << " at " << x << "," << y;
      }
      EXPECT_FALSE(frame().Get(x0 + 2, y0 + 2)) << "cell " << cell;
      // On a blank screen, the outer ring of a 78 by 59 cell has 2*78 + 2*59 - 4 = 270 pixels and
      // the 76 by 57 ring inside it has 262, so the frame is exactly two pixels thick.
      EXPECT_EQ(CountInk(frame()), 270 + 262) << "cell " << cell;
      ToggleSelection(launcher);
      ASSERT_EQ(frame(), before) << "cell " << cell;
    }
  }
}

// With first_visible 8, the page shows indices 8 to 31. Indices 7 and 32 are the nearest ones
// outside it, so toggling them must leave the screen unchanged.
TEST_F(MainScreenTest, SelectionOffThePageDrawsNothing) {
  AddBlank(30);
  launcher.settings.first_visible = 8;
  for (int selection : {0, 7, 32, 40}) {
    launcher.settings.selection = static_cast<int16_t>(selection);
    const Framebuffer before = frame();
    ToggleSelection(launcher);
    EXPECT_EQ(frame(), before) << selection;
  }
}

// In move mode, the toggle inverts the whole 78 by 59 cell of selection 1 (column 1, row 0) and no
// other pixel; a second toggle inverts it back.
TEST_F(MainScreenTest, MoveModeShowsTheCellInvertedAndTogglesBack) {
  Add("Editor");
  Add("Spreadsheet");
  DrawGrid(launcher);
  launcher.move_mode = true;
  launcher.settings.selection = 1;
  const Framebuffer before = frame();
  ToggleSelection(launcher);
  for (int y = 0; y < Framebuffer::kHeight; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      const bool inside = x >= X0(1) && x <= X0(1) + 77 && y >= Y0(0) && y <= Y0(0) + 58;
      ASSERT_EQ(frame().Get(x, y), inside != before.Get(x, y)) << x << "," << y;
    }
  }
  ToggleSelection(launcher);
  EXPECT_EQ(frame(), before);
}

// Names as they should look, composed from the toolkit's own primitives at
// the places the grid promises: the lines at (x0 + 5 + d, y0 + 35) and
// (x0 + 5 + d, y0 + 46) and the hotkey underline one character wide on the
// row below the first line.
struct NameCase {
  const char* name;
  const char* line1;
  const char* line2;
  int underline_at;  // character position on line 1, or -1
};

// Names wrap after seven characters. The & is dropped and marks the character position to
// underline, counted on the text as shown, so "Calc&ulator" underlines position 4, the u.
const NameCase kNameCases[] = {
    {"Editor", "Editor", "", -1},         {"Spreadsheet", "Spreads", "heet", -1},
    {"&Calculator", "Calcula", "tor", 0}, {"Calc&ulator", "Calcula", "tor", 4},
    {"Schedul&e", "Schedul", "e", 7},     {"&Memo", "Memo", "", 0},
    {"1234567", "1234567", "", -1},
};

Framebuffer ExpectedCell(int col, int row, FontCode font, const NameCase& c) {
  Framebuffer expected;
  Graphics gfx(expected);
  const int x0 = X0(col), y0 = Y0(row);
  // With the 8x8 font the text starts 5 pixels further right than with the 10x11 font.
  const int d = font == kFont8x8 ? 5 : 0;
  gfx.PutImage(x0 + 16, y0 + 2, DefaultIcon());
  gfx.SetRule(Rule::kGlyph);
  gfx.SetFont(font);
  gfx.Text(x0 + 5 + d, y0 + 46, c.line2);
  gfx.Text(x0 + 5 + d, y0 + 35, c.line1);
  if (c.underline_at >= 0) {
    const int w = FontWidth(font);
    const int x = x0 + 5 + d + c.underline_at * w;
    const int y = y0 + 35 + FontHeight(font);
    gfx.Line(x, y, x + w - 1, y);
  }
  return expected;
}

TEST_F(MainScreenTest, NamesInTwoLinesWithTheHotkeyUnderlinedInBothFonts) {
  for (FontCode font : {kFont8x8, kFont10x11}) {
    for (const NameCase& c : kNameCases) {
      FakeMachine fresh;
      Toolkit kit(fresh.machine);
      Launcher l(kit);
      // small_names 1 selects the 8x8 font and 0 selects the 10x11 font. A fresh machine per case
      // keeps the previous case's cell off the compared frame.
      l.settings.small_names = font == kFont8x8 ? 1 : 0;
      for (int i = 0; i < 10; ++i) AddApp(l.list, fresh.memory, "");
      AddApp(l.list, fresh.memory, c.name);  // index 10: column 2, row 1
      DrawCell(l, 10);
      EXPECT_EQ(fresh.screen.frame, ExpectedCell(2, 1, font, c))
          << c.name << " in font " << std::hex << font;
    }
  }
}

// Independent of the glyphs: the underline row holds exactly one character
// width of ink, under the right character, and a second line of 'e' has none.
TEST_F(MainScreenTest, UnderlineSitsUnderTheMarkedCharacterOnly) {
  // With the 8x8 font the text starts at x0 + 10, and the underline row is y0 + 35 + 8.
  launcher.settings.small_names = 1;
  Add("Calc&ulator");
  Add("Schedul&e");
  Add("Spreadsheet");
  DrawGrid(launcher);
  const int y = Y0(0) + 35 + 8;
  auto ink_on_row = [&](int col, int row_y) {
    std::string ink;
    for (int x = X0(col); x < X0(col) + 78; ++x) ink += frame().Get(x, row_y) ? '#' : '.';
    return ink;
  };
  // In "Calc&ulator" the u is character 4: 10 + 4 * 8 = 42 white pixels, 8 of ink, then 28 white
  // to fill the 78-pixel cell.
  const std::string under_u =
      std::string(10 + 32, '.') + std::string(8, '#') + std::string(28, '.');
  EXPECT_EQ(ink_on_row(0, y), under_u);
  const std::string after_l = std::string(10 + 56, '.') + std::string(8, '#') + std::string(4, '.');
  EXPECT_EQ(ink_on_row(1, y), after_l);
  EXPECT_EQ(ink_on_row(1, Y0(0) + 46 + 8), std::string(78, '.')) << "'e' without underline";
  EXPECT_EQ(ink_on_row(2, y), std::string(78, '.')) << "no hotkey, no underline";
}

// Column 7 starts at x 556. In the 10x11 font the ten-character second line runs from 561 to 660,
// so part of it lands past 633, in the margin that DrawGrid does not clear.
TEST_F(MainScreenTest, LongSecondLineInColumnSevenRunsIntoTheMargin) {
  AddBlank(7);
  launcher.settings.small_names = 0;
  Add("Spreadsheet-Extra");  // second line "heet-Extra": 100 pixels from x0 + 5
  DrawGrid(launcher);
  bool margin_ink = false;
  for (int x = 634; x < 640; ++x) {
    for (int y = Y0(0) + 46; y < Y0(0) + 57; ++y) margin_ink = margin_ink || frame().Get(x, y);
  }
  EXPECT_TRUE(margin_ink);
}

// DrawGrid is the 24 cells drawn one after the other, each cleared first:
// whether the names stay in their cells or a second line or an underline
// runs on over the next cell (covered there) or into the margin (kept).
TEST_F(MainScreenTest, GridIsItsCellsDrawnInTurn) {
  // Each page gives a list of names; the 26 entries cycle through it, so a three-name page repeats
  // every third index.
  struct Page {
    const char* what;
    std::vector<std::string> names;
  };
  const Page pages[] = {
      {"short names", {"Editor", "&Calc", "Notes", "Sched&ule", "Spreadsheet"}},
      {"a long second line mid-row", {"Editor", "Spreadsheet-Extra-Long", "&Calc"}},
      {"the mark after the seventh character", {"Schedul&e", "Notes", "Terminal"}},
      {"a long second line in column seven",
       {"a", "b", "c", "d", "e", "f", "g", "Spreadsheet-Extra-Long", "i"}},
  };
  for (const Page& page : pages) {
    for (int small : {0, 1}) {
      // Two launchers on separate machines receive the same 26 applications over the same black
      // screen. One is drawn with DrawCell for indices 0 to 23 in order, and the other with
      // DrawGrid.
      FakeMachine by_cells, whole;
      Toolkit kit_cells(by_cells.machine), kit_whole(whole.machine);
      Launcher cells(kit_cells), grid(kit_whole);
      for (Launcher* l : {&cells, &grid}) {
        FakeMachine& fm = l == &cells ? by_cells : whole;
        l->settings.small_names = small;
        for (int i = 0; i < 26; ++i) {
          const std::string& name = page.names[static_cast<size_t>(i) % page.names.size()];
          AppRecord& app = AddApp(l->list, fm.memory, name);
          if (i % 3 == 0) {  // the others show the default icon
            app.set_option(record::kHasIcon, 1);
            const IconImage icon = SolidIcon();
            std::copy(icon.begin(), icon.end(), app.icon().begin());
          }
        }
        // Both launchers show the page that starts at index 0.
        l->settings.first_visible = 0;
        Blacken(fm.screen.frame);
      }
      for (int index = 0; index < 24; ++index) DrawCell(cells, index);
      DrawGrid(grid);
      EXPECT_EQ(whole.screen.frame, by_cells.screen.frame)
          << page.what << (small ? " in 8x8" : " in 10x11");
      // The whole grid, like a single cell, ends with the replace rule, the 10x11 font and colour
      // 1.
      EXPECT_EQ(kit_whole.gfx().rule(), Rule::kReplace);
      EXPECT_EQ(kit_whole.gfx().font(), kFont10x11);
      EXPECT_EQ(kit_whole.gfx().color(), 1);
    }
  }
}

}  // namespace
}  // namespace qel
