#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/bios/palmtop_state.h"
#include "host/terminal/text_geometry.h"
#include "host/terminal/text_screen.h"
#include "toolkit/fonts/font_data.h"

namespace qel {
namespace {

const TextFontTables kFonts{kGlyphs8x8, kGlyphs10x11, kCodePage850Unicode};

struct KeyCase {
  KeyCode code;
  std::string bytes;
};

TEST(TextScreenKeys, EachKeySendsWhatATerminalSends) {
  const KeyCase cases[] = {
      {key::kEnter, "\r"},
      {key::kEsc, "\x1b"},
      {key::kBackspace, "\x7f"},
      {key::kTab, "\t"},
      {key::kUp, "\x1b[A"},
      {key::kLeft, "\x1b[D"},
      {key::kHome, "\x1b[H"},
      {key::kPgDn, "\x1b[6~"},
      {key::kDel, "\x1b[3~"},
      {key::kF1, "\x1bOP"},
      {key::kF5, "\x1b[15~"},
      {key::kShiftF1, "\x1b[1;2P"},
      {key::kMenu, "\x1b[23~"},  // on the PC's F11
      {key::kZoom, "\x1b[24~"},  // on the PC's F12
      {key::OfChar('q'), "q"},
      {0x2E03, "\x03"},                // Ctrl+C: the interrupt character
      {key::AltLetter('X'), "\x1bx"},  // Alt as an Esc prefix
      {0x1282, "\xc3\xa9"},            // code page 850's e acute, in UTF-8
  };
  for (const KeyCase& c : cases) {
    TextScreen screen(80, 25, kFonts);
    screen.PressKey(c.code);
    EXPECT_EQ(screen.TakeInput(), c.bytes) << std::hex << c.code;
  }
}

TEST(TextScreenKeys, ArrowsFollowTheApplicationCursorMode) {
  TextScreen screen(80, 25, kFonts);
  screen.Feed("\x1b[?1h");
  screen.PressKey(key::kUp);
  EXPECT_EQ(screen.TakeInput(), "\x1bOA");
}

TEST(TextScreenKeys, AnswersTheProgramsQueries) {
  TextScreen screen(80, 25, kFonts);
  screen.Feed("\x1b[3;5H\x1b[6n");  // where is the cursor?
  EXPECT_EQ(screen.TakeInput(), "\x1b[3;5R");
}

// A character at row 2, column 3 lands on the cell at those coordinates of
// the zoom's geometry, pixel for pixel, with no cursor in the way. The cells
// are drawn out here as they must look: the 8 x 8 "W" of the console font,
// doubled in width for 40 columns; the 10 x 11 one for 64 x 18, and for
// 40 x 16 its eight middle columns doubled (the outer two are blank in every
// letter) over a twelfth row of paper.
TEST(TextScreenDraw, CellsAtTheZoomsGeometry) {
  struct ZoomCase {
    uint8_t zoom;
    int columns, rows;
    std::vector<std::string> cell;  // '#' ink, '.' paper
  };
  // clang-format off
  const ZoomCase cases[] = {
      {0x03, 80, 25, {
          "##...##.",
          "##...##.",
          "##...##.",
          "##.#.##.",
          "##.#.##.",
          "#######.",
          ".##.##..",
          "........",
      }},
      {0x01, 40, 25, {
          "####......####..",
          "####......####..",
          "####......####..",
          "####..##..####..",
          "####..##..####..",
          "##############..",
          "..####..####....",
          "................",
      }},
      {0x81, 64, 18, {
          "..........",
          "..........",
          ".##...##..",
          ".##...##..",
          ".##...##..",
          ".##.#.##..",
          ".#######..",
          ".###.###..",
          ".##...##..",
          "..........",
          "..........",
      }},
      {0x85, 40, 16, {
          "................",
          "................",
          "####......####..",
          "####......####..",
          "####......####..",
          "####..##..####..",
          "##############..",
          "######..######..",
          "####......####..",
          "................",
          "................",
          "................",
      }},
  };
  // clang-format on
  for (const ZoomCase& c : cases) {
    const int width = static_cast<int>(c.cell[0].size());
    const int height = static_cast<int>(c.cell.size());
    const TextGeometry geometry = GeometryOfZoom(c.zoom);
    EXPECT_EQ(geometry.columns, c.columns);
    EXPECT_EQ(geometry.rows, c.rows);
    EXPECT_EQ(geometry.cell_width_px, width);
    EXPECT_EQ(geometry.cell_height_px, height);
    TextScreen screen(geometry.columns, geometry.rows, kFonts);
    screen.Feed("\x1b[?25l\x1b[3;4HW");
    Framebuffer frame;
    screen.Draw(geometry, TextLook{0x02, true}, frame);
    for (int y = 0; y < Framebuffer::kHeight; ++y) {
      for (int x = 0; x < Framebuffer::kWidth; ++x) {
        const int cell_x = x - 3 * width, cell_y = y - 2 * height;
        const bool in_cell = cell_x >= 0 && cell_x < width && cell_y >= 0 && cell_y < height;
        const bool want = in_cell && c.cell[cell_y][cell_x] == '#';
        ASSERT_EQ(frame.Get(x, y), want) << "zoom " << int(c.zoom) << " at " << x << "," << y;
      }
    }
  }
}

TEST(TextScreenDraw, EveryZoomFitsTheScreen) {
  for (int zoom = 0; zoom < 256; ++zoom) {
    const TextGeometry geometry = GeometryOfZoom(static_cast<uint8_t>(zoom));
    EXPECT_LE(geometry.columns * geometry.cell_width_px, Framebuffer::kWidth) << zoom;
    EXPECT_LE(geometry.rows * geometry.cell_height_px, Framebuffer::kHeight) << zoom;
  }
  EXPECT_EQ(GeometryOfZoom(0x42), GeometryOfZoom(0x81));  // no such mode: as the BIOS reads it
  EXPECT_TRUE(GeometryOfZoom(0x84).black_and_white);
  EXPECT_FALSE(GeometryOfZoom(0x85).black_and_white);
}

TEST(TextScreenDraw, TheBlackAndWhiteTextModeKeepsTheZoomsLayoutWithoutGrey) {
  for (const uint8_t zoom : {0x03, 0x81, 0x85}) {
    TextGeometry expected = GeometryOfZoom(zoom);
    EXPECT_EQ(GeometryOfZoom(zoom, kColourTextMode), expected) << int{zoom};
    expected.black_and_white = true;
    EXPECT_EQ(GeometryOfZoom(zoom, kMonoTextMode), expected) << int{zoom};
  }
}

int InkIn(const Framebuffer& frame, int x0, int y0, int width, int height) {
  int ink = 0;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) ink += frame.Get(x, y);
  }
  return ink;
}

// A red background: a grey pattern with shading, solid without it or in a
// black-and-white zoom; inverse video turns the whole screen over.
TEST(TextScreenDraw, DisplayRegisterAndColours) {
  struct LookCase {
    uint8_t zoom;
    uint8_t display_bits;
    int red_cell_ink;    // of 64 pixels
    int blank_cell_ink;  // of 64
  };
  const LookCase cases[] = {
      {0x03, 0x00, 48, 0},  // shading: three quarters of the pixels
      {0x03, 0x02, 64, 0},  // no shading: black
      {0x02, 0x00, 64, 0},  // the black-and-white twin of 03h
      {0x03, 0x03, 0, 64},  // no shading, inverse video
  };
  for (const LookCase& c : cases) {
    TextScreen screen(80, 25, kFonts);
    screen.Feed("\x1b[?25l\x1b[41m \x1b[0m");
    Framebuffer frame;
    screen.Draw(GeometryOfZoom(c.zoom), TextLook{c.display_bits, true}, frame);
    EXPECT_EQ(InkIn(frame, 0, 0, 8, 8), c.red_cell_ink)
        << int(c.zoom) << " " << int(c.display_bits);
    EXPECT_EQ(InkIn(frame, 8, 0, 8, 8), c.blank_cell_ink)
        << int(c.zoom) << " " << int(c.display_bits);
  }
}

TEST(TextScreenDraw, TheCursorBlinksUnderItsCell) {
  TextScreen screen(80, 25, kFonts);
  screen.Feed("ab");
  Framebuffer on, off;
  screen.Draw(GeometryOfZoom(0x03), TextLook{0x02, true}, on);
  screen.Draw(GeometryOfZoom(0x03), TextLook{0x02, false}, off);
  EXPECT_EQ(InkIn(on, 16, 7, 8, 1), 8);
  EXPECT_EQ(InkIn(off, 16, 0, 8, 8), 0);
  EXPECT_EQ(InkIn(on, 0, 0, 16, 8), InkIn(off, 0, 0, 16, 8));
}

TEST(TextScreen, ResizeKeepsWhatFitsAndClearBlanks) {
  TextScreen screen(80, 25, kFonts);
  screen.Feed("Hello\r\nworld");
  screen.Resize(40, 16);
  EXPECT_EQ(screen.RowText(0), "Hello");
  EXPECT_EQ(screen.RowText(1), "world");
  screen.Clear();
  EXPECT_EQ(screen.RowText(0), "");
  screen.Feed("x");
  EXPECT_EQ(screen.RowText(0), "x");  // from the top-left corner again
}

// What libvterm 0.1.4 takes badly (a crash, a loop that never ends, a read
// or write outside its buffers) leaves the screen going: the text after it
// shows on the next line, the cursor on the screen.
TEST(TextScreen, SurvivesWhatLibvtermGetsWrong) {
  struct Sequence {
    const char* what;
    std::vector<std::string> writes;
  };
  const Sequence cases[] = {
      {"17 parameters", {"\x1b[" + std::string(17, ';') + "m"}},
      {"200 parameters", {"\x1b[" + std::string(200, ';') + "m"}},
      {"many numbered parameters", {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19H"}},
      {"a number of 40 digits", {"\x1b[" + std::string(40, '9') + "B"}},
      {"repeat before anything was printed", {"\x1b[5b"}},
      {"repeat after a character of no width", {"\xe2\x80\x8b\x1b[5b"}},
      {"an SGR ending in a lone colour, 16 parameters",
       {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;38m"}},
      {"a string terminator split between writes", {"\x1bPq\x01x\x1b", "\\"}},
      {"a long OSC", {"\x1b]0;" + std::string(100000, 'x') + "\a"}},
      {"a long DCS", {"\x1bP" + std::string(100000, 'x') + "\x1b\\"}},
      {"many intermediates", {"\x1b" + std::string(300, '(') + "B\x1b[" + std::string(300, ' ') + "q"}},
      {"a character cut short by a control", {"\xc3\na"}},
      {"a character cut short between writes", {"\xc3", "a"}},
      {"C1 controls as characters", {"\x1b[80G\xc2\x84\xc2\x85\xc2\x9b"}},
  };
  for (const Sequence& c : cases) {
    TextScreen screen(80, 25, kFonts);
    for (const std::string& write : c.writes) screen.Feed(write);
    screen.Feed("\x1b[0m\r\nafter");
    const TextCursor cursor = screen.Cursor();
    ASSERT_TRUE(cursor.row >= 0 && cursor.row < 25 && cursor.column >= 0 && cursor.column < 80)
        << c.what;
    EXPECT_EQ(screen.RowText(cursor.row), "after") << c.what;
  }
}

TEST(TextScreen, RepeatsTheLastCharacterToTheLinesEnd) {
  TextScreen screen(40, 16, kFonts);
  screen.Feed("ab\x1b[3bc\r\n\x1b[38Cx\x1b[9b");
  EXPECT_EQ(screen.RowText(0), "abbbbc");
  EXPECT_EQ(screen.RowText(1), std::string(38, ' ') + "xx");
}

// A zoom change between two programs: margins set for 80 x 25 do not stand
// in 40 x 16, and rows pushed out above the cursor do not take it off the
// screen.
TEST(TextScreen, ResizeAfterMarginsAndWithTextBelowTheCursor) {
  TextScreen margins(80, 25, kFonts);
  margins.Feed("\x1b[21;25r\x1b[1;70s\x1b[5;7H");
  margins.Resize(40, 16);
  EXPECT_EQ(margins.Cursor().row, 4);
  EXPECT_EQ(margins.Cursor().column, 6);
  for (int line = 0; line < 30; ++line) margins.Feed("line " + std::to_string(line) + "\r\n");
  EXPECT_EQ(margins.RowText(14), "line 29");
  EXPECT_EQ(margins.Cursor().row, 15);

  // A cursor saved on the larger screen comes back onto the smaller one,
  // by ESC 8 and by the end of the alternate screen alike.
  for (const char* restore : {"\x1b" "8", "\x1b[?1049l", "\x1b[?1;1048l"}) {
    TextScreen saved(80, 25, kFonts);
    saved.Feed(std::string("\x1b[24;70H") + (restore[2] == '?' ? "\x1b[?1049h" : "\x1b" "7"));
    saved.Resize(40, 16);
    saved.Feed(std::string(restore) + "x");
    EXPECT_EQ(saved.Cursor().row, 15) << restore + 1;
    EXPECT_EQ(saved.RowText(15), std::string(39, ' ') + "x") << restore + 1;
  }

  // From the row just past the smaller screen, with its column on it, so
  // that nothing else moves it back; the cursor stood elsewhere at the
  // resize, so that no row pushed out above moved the saved one.
  const std::pair<const char*, const char*> pairs[] = {{"\x1b" "7", "\x1b" "8"},
                                                        {"\x1b[?1049h", "\x1b[?1049l"}};
  for (const auto& [save, restore] : pairs) {
    TextScreen saved(80, 25, kFonts);
    saved.Feed(std::string("\x1b[17;10H") + save + "\x1b[H");
    saved.Resize(40, 16);
    saved.Feed(std::string(restore) + "x");
    EXPECT_EQ(saved.Cursor().row, 15) << restore + 1;
    EXPECT_EQ(saved.RowText(15), std::string(9, ' ') + "x") << restore + 1;
  }

  TextScreen below(80, 25, kFonts);
  below.Feed("\x1b[24HLine 24\r\nLine 25\x1b[H");
  below.Resize(64, 18);
  EXPECT_EQ(below.Cursor().row, 0);
  EXPECT_EQ(below.RowText(17), "Line 25");
  below.Feed("top");
  EXPECT_EQ(below.RowText(0), "top");
}

// A program that asks where the cursor is and never reads the answers:
// they stop piling up, and typed keys still go.
TEST(TextScreen, AnswersNoOneReadsStopPilingUp) {
  TextScreen screen(80, 25, kFonts);
  for (int query = 0; query < 10000; ++query) screen.Feed("\x1b[6n");
  screen.PressKey(key::OfChar('y'));
  const std::string input = screen.TakeInput();
  EXPECT_LE(input.size(), TextScreen::kMostWaitingAnswers + 16);
  EXPECT_EQ(input.back(), 'y');
  screen.Feed("\x1b[6n");
  EXPECT_EQ(screen.TakeInput(), "\x1b[1;1R");
}

// A program that hid its cursor and died inside a string: QEL's pause
// prompt after it shows whole, the cursor after it, also in inverse video
// (the cursor's two lines under cell 33 of row 1, 64 x 18 cells of 10 x 11).
TEST(TextScreen, AnEndedProgramLeavesNoStringOpenAndNoCursorHidden) {
  TextScreen screen(64, 18, kFonts);
  screen.Feed("bye\x1b[?25l\x1b]0;never ended");
  screen.EndProgram();
  screen.Feed("\r\nPress any key to return to QEL...");
  EXPECT_EQ(screen.RowText(1), "Press any key to return to QEL...");
  EXPECT_TRUE(screen.Cursor().visible);
  Framebuffer frame;
  screen.Draw(GeometryOfZoom(0x81), TextLook{0x03, true}, frame);
  EXPECT_EQ(InkIn(frame, 330, 20, 10, 2), 0);
  EXPECT_EQ(InkIn(frame, 330, 11, 10, 9), 90);
}

TEST(TextScreen, UnicodeToThePalmtopsCharacters) {
  const TextScreen screen(80, 25, kFonts);
  EXPECT_EQ(screen.CodePage850Of('A'), 'A');
  EXPECT_EQ(screen.CodePage850Of(0x00E9), 0x82);  // e acute
  EXPECT_EQ(screen.CodePage850Of(0x2500), 0xC4);  // a box line
  EXPECT_EQ(screen.CodePage850Of(0x4E00), '?');
  EXPECT_EQ(screen.CodePage850Of(0x1F600), '?');
  EXPECT_EQ(screen.CodePage850Of(0), ' ');
}

}  // namespace
}  // namespace qel
