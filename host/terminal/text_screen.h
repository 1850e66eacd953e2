#pragma once
// The palmtop's text screen: a terminal emulator (libvterm) that takes what
// the programs write to the pseudo-terminal, and draws its cells into the
// 640 x 200 framebuffer in the zoom's geometry with the palmtop's fonts. It
// also turns the palmtop's keys into the bytes a terminal sends for them, so
// that modes a program switches on (application cursor keys) are honoured.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/text_geometry.h"
#include "host/terminal/vterm_guard.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace qel {

// The palmtop's fonts as the text screen draws them, in code page 850 order,
// each glyph row 16 bits wide with bit 15 the leftmost pixel, and the Unicode
// value of each position. The loader hands in the toolkit's own tables.
struct TextFontTables {
  const uint16_t (*small)[8] = nullptr;  // 8 x 8
  const uint16_t (*tall)[11] = nullptr;  // 10 x 11
  const uint16_t* unicode = nullptr;     // 256 values, 0 where none
};

// Where the cursor stands, in cells from the top-left corner.
struct TextCursor {
  int row = 0;
  int column = 0;
  bool visible = true;
};

// How the display register and the blinking cursor show.
struct TextLook {
  uint8_t display_bits = 0x02;  // bit 0 inverse video, bit 1 clear: shading
  bool cursor_on = true;        // the blink's phase
};

class TextScreen {
 public:
  TextScreen(int columns, int rows, const TextFontTables& fonts);
  ~TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  // What the programs wrote, whatever it is (see VtermGuard).
  void Feed(std::string_view bytes);
  // Keeps the cells that still fit; the scrolling margins go, as a
  // terminal's do when its window changes size.
  void Resize(int columns, int rows);
  // Blank cells, the cursor home, plain attributes: what setting a video
  // mode leaves.
  void Clear();
  // A program has ended: a sequence it left open does not swallow what the
  // next one writes, and a cursor it hid shows again (QEL's pause prompt
  // waits for a key at it).
  void EndProgram();
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Queues the bytes the key sends; nothing for a key a terminal lacks.
  void PressKey(KeyCode code);
  // The bytes for the pseudo-terminal: key presses and the terminal's own
  // answers to the programs' queries, taken once. Answers stop while this
  // many bytes wait: a program that asks and never reads gets no more.
  static constexpr size_t kMostWaitingAnswers = 4096;
  std::string TakeInput();

  // True once after the cells or the cursor changed.
  bool TakeChanged();

  // The characters of a row, trailing blanks removed (for tests and logs).
  std::string RowText(int row) const;
  TextCursor Cursor() const;

  // The code page 850 position of a Unicode character, or '?' when the
  // palmtop's character set lacks it.
  uint8_t CodePage850Of(uint32_t unicode) const;

  // Draws the whole screen: cells from the top-left corner, the rest paper.
  void Draw(const TextGeometry& geometry, const TextLook& look, Framebuffer& frame) const;

 private:
  friend struct TextScreenEvents;

  void Write(std::string_view bytes);
  void KeepCursorOnScreen();

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  VtermGuard guard_;
  TextFontTables fonts_;
  std::vector<uint8_t> positions_;  // code page 850 position of each Unicode value below 65536
  int columns_;
  int rows_;
  std::string input_;
  bool feeding_ = false;  // what libvterm says now answers the program
  bool cursor_visible_ = true;
  bool changed_ = true;
};

}  // namespace qel
