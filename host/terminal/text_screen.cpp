#include "host/terminal/text_screen.h"

#include <vterm.h>

#include <algorithm>

#include "host/screen/ink_levels.h"
#include "palmtop/services.h"

namespace qel {

// libvterm's callbacks, with the TextScreen as their user data.
struct TextScreenEvents {
  static TextScreen& Of(void* user) { return *static_cast<TextScreen*>(user); }
  static int Damage(VTermRect, void* user) {
    Of(user).changed_ = true;
    return 1;
  }
  static int MoveCursor(VTermPos, VTermPos, int visible, void* user) {
    Of(user).cursor_visible_ = visible != 0;
    Of(user).changed_ = true;
    return 1;
  }
  static int SetProperty(VTermProp property, VTermValue* value, void* user) {
    TextScreen& screen = Of(user);
    if (property == VTERM_PROP_CURSORVISIBLE) {
      screen.cursor_visible_ = value->boolean != 0;
      screen.changed_ = true;
    }
    return 1;
  }
  static void Output(const char* bytes, size_t length, void* user) {
    TextScreen& screen = Of(user);
    if (screen.feeding_ && screen.input_.size() >= TextScreen::kMostWaitingAnswers) return;
    screen.input_.append(bytes, length);
  }
};

namespace {

// libvterm copies each write onto its stack: what goes into one write is
// kept short. A slice's repeats can make it a few dozen times longer.
constexpr size_t kLongestSlice = 512;

const VTermScreenCallbacks kCallbacks = {
    TextScreenEvents::Damage,
    nullptr,
    TextScreenEvents::MoveCursor,
    TextScreenEvents::SetProperty,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

constexpr int kPaper = kPaperLevel;
constexpr int kInk = kInkLevel;

bool GlyphPixel(const TextFontTables& fonts, TextFont font, uint8_t code, int x, int y) {
  switch (font) {
    case TextFont::k8x8:
      return (fonts.small[code][y] >> (15 - x) & 1) != 0;
    case TextFont::k16x8:
      return (fonts.small[code][y] >> (15 - x / 2) & 1) != 0;
    case TextFont::k10x11:
      return (fonts.tall[code][y] >> (15 - x) & 1) != 0;
    case TextFont::k16x12:
      // The tall glyph's eight middle columns, doubled; its 11 rows on 12.
      return y < 11 && (fonts.tall[code][y] >> (14 - x / 2) & 1) != 0;
  }
  return false;
}

struct CellLevels {
  int ink = kInk;
  int paper = kPaper;
};

// The darkness of a colour as an ink level: black is solid ink, white paper.
int LevelOf(const VTermScreen* screen, VTermColor color) {
  vterm_screen_convert_color_to_rgb(screen, &color);
  const int luminance = (299 * color.rgb.red + 587 * color.rgb.green + 114 * color.rgb.blue) / 1000;
  return ((255 - luminance) * kInk + 127) / 255;
}

CellLevels LevelsOf(const VTermScreen* screen, const VTermScreenCell& cell, bool shading) {
  CellLevels levels;
  if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) levels.ink = LevelOf(screen, cell.fg);
  if (!VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) levels.paper = LevelOf(screen, cell.bg);
  if (cell.attrs.bold) levels.ink = std::min(kInk, levels.ink + 1);
  if (cell.attrs.reverse) std::swap(levels.ink, levels.paper);
  if (!shading) {
    levels.ink = SolidLevel(levels.ink);
    levels.paper = SolidLevel(levels.paper);
  }
  // Text in the colour of its background would vanish: it takes the
  // opposite of the background instead.
  if (levels.ink == levels.paper) levels.ink = levels.paper >= 2 ? kPaper : kInk;
  return levels;
}

}  // namespace

uint8_t TextScreen::CodePage850Of(uint32_t unicode) const {
  if (unicode >= 0x20 && unicode < 0x7F) return static_cast<uint8_t>(unicode);
  if (unicode == 0) return ' ';
  if (unicode >= positions_.size()) return '?';
  const uint8_t position = positions_[unicode];
  return position != 0 ? position : '?';
}

TextScreen::TextScreen(int columns, int rows, const TextFontTables& fonts)
    : fonts_(fonts), positions_(0x10000, 0), columns_(columns), rows_(rows) {
  for (int position = 255; position >= 1; --position) {
    positions_[fonts_.unicode[position]] = static_cast<uint8_t>(position);
  }
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, TextScreenEvents::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  state_ = vterm_obtain_state(vterm_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  guard_.SetColumns(columns);
}

TextScreen::~TextScreen() {
  vterm_free(vterm_);
}

void TextScreen::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  std::string passed;
  for (size_t at = 0; at < bytes.size(); at += kLongestSlice) {
    passed.clear();
    guard_.Pass(bytes.substr(at, kLongestSlice), passed);
    size_t from = 0;
    for (const size_t restore : guard_.cursor_restores()) {
      Write(std::string_view(passed).substr(from, restore - from));
      KeepCursorOnScreen();
      from = restore;
    }
    Write(std::string_view(passed).substr(from));
  }
  changed_ = true;
}

// One whole from the guard in one write (see VtermGuard).
void TextScreen::Write(std::string_view bytes) {
  feeding_ = true;
  if (!bytes.empty()) vterm_input_write(vterm_, bytes.data(), bytes.size());
  feeding_ = false;
  vterm_screen_flush_damage(screen_);
}

void TextScreen::Resize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  // Margins set for the old size would stand outside the new one, where
  // libvterm scrolls rows that are not there: they go, as a terminal's do
  // when its window changes size, and the cursor goes back where it was.
  const TextCursor cursor = Cursor();
  Feed("\x18\x1b[r\x1b[s\x1b[" + std::to_string(cursor.row + 1) + ";" +
       std::to_string(cursor.column + 1) + "H");
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  guard_.SetColumns(columns);
  KeepCursorOnScreen();
  changed_ = true;
}

// libvterm leaves the cursor outside the screen in two ways: a shorter
// screen pushes rows out above it and can take it above the top row, and a
// saved cursor comes back where it was saved, also beyond a screen made
// smaller since. It is moved back by as much, before anything is written
// there; moving up puts its column on the screen too.
void TextScreen::KeepCursorOnScreen() {
  VTermPos cursor{};
  vterm_state_get_cursorpos(state_, &cursor);
  if (cursor.row < 0) {
    Write("\x1b[" + std::to_string(-cursor.row) + "B");
  } else if (cursor.row >= rows_) {
    Write("\x1b[" + std::to_string(cursor.row - rows_ + 1) + "A");
  } else if (cursor.col < 0 || cursor.col >= columns_) {
    Write("\x1b[" + std::to_string(cursor.col < 0 ? 1 : columns_) + "G");
  }
}

void TextScreen::Clear() {
  Feed("\x1b[0m\x1b[H\x1b[2J");
}

void TextScreen::EndProgram() {
  Feed("\x18\x1b[?25h");
}

void TextScreen::PressKey(KeyCode code) {
  struct NamedKey {
    KeyCode code;
    VTermKey key;
    VTermModifier modifier;
  };
  static constexpr NamedKey kNamedKeys[] = {
      {key::kEnter, VTERM_KEY_ENTER, VTERM_MOD_NONE},
      {key::kEsc, VTERM_KEY_ESCAPE, VTERM_MOD_NONE},
      {key::kTab, VTERM_KEY_TAB, VTERM_MOD_NONE},
      {key::kShiftTab, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
      {key::kBackspace, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE},
      {key::kDel, VTERM_KEY_DEL, VTERM_MOD_NONE},
      {key::kIns, VTERM_KEY_INS, VTERM_MOD_NONE},
      {key::kUp, VTERM_KEY_UP, VTERM_MOD_NONE},
      {key::kDown, VTERM_KEY_DOWN, VTERM_MOD_NONE},
      {key::kLeft, VTERM_KEY_LEFT, VTERM_MOD_NONE},
      {key::kRight, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
      {key::kHome, VTERM_KEY_HOME, VTERM_MOD_NONE},
      {key::kEnd, VTERM_KEY_END, VTERM_MOD_NONE},
      {key::kPgUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
      {key::kPgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
      // The palmtop's menu and ZOOM keys sit on the PC's F11 and F12.
      {key::kMenu, static_cast<VTermKey>(VTERM_KEY_FUNCTION(11)), VTERM_MOD_NONE},
      {key::kZoom, static_cast<VTermKey>(VTERM_KEY_FUNCTION(12)), VTERM_MOD_NONE},
  };
  for (const NamedKey& named : kNamedKeys) {
    if (named.code == code) {
      vterm_keyboard_key(vterm_, named.key, named.modifier);
      return;
    }
  }
  // F1..F10 in the four shift states: plain, Shift, Ctrl, Alt.
  static constexpr struct {
    KeyCode first;
    VTermModifier modifier;
  } kFunctionRows[] = {{key::kF1, VTERM_MOD_NONE},
                       {key::kShiftF1, VTERM_MOD_SHIFT},
                       {key::kCtrlF1, VTERM_MOD_CTRL},
                       {key::kAltF1, VTERM_MOD_ALT}};
  for (const auto& row : kFunctionRows) {
    if ((code & 0xFF) == 0 && code >= row.first && code < row.first + 10 * 0x100) {
      vterm_keyboard_key(vterm_,
                         static_cast<VTermKey>(VTERM_KEY_FUNCTION((code - row.first) / 0x100 + 1)),
                         row.modifier);
      return;
    }
  }
  if (const char letter = key::LetterOfAlt(code)) {
    vterm_keyboard_unichar(vterm_, static_cast<uint32_t>(letter - 'A' + 'a'), VTERM_MOD_ALT);
    return;
  }
  const auto character = static_cast<uint8_t>(code & 0xFF);
  if (character == 0) return;
  if (character < 0x20 || character == 0x7F) {
    input_ += static_cast<char>(character);  // Ctrl with a letter: the control character
  } else if (character < 0x80) {
    vterm_keyboard_unichar(vterm_, character, VTERM_MOD_NONE);
  } else if (const uint16_t unicode = fonts_.unicode[character]) {
    vterm_keyboard_unichar(vterm_, unicode, VTERM_MOD_NONE);
  }
}

std::string TextScreen::TakeInput() {
  std::string input;
  input.swap(input_);
  return input;
}

bool TextScreen::TakeChanged() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

TextCursor TextScreen::Cursor() const {
  VTermPos cursor{};
  vterm_state_get_cursorpos(state_, &cursor);
  return TextCursor{cursor.row, cursor.col, cursor_visible_};
}

std::string TextScreen::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    const uint32_t unicode = cell.chars[0];
    text += unicode >= 0x20 && unicode < 0x7F ? static_cast<char>(unicode) : unicode ? '?' : ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void TextScreen::Draw(const TextGeometry& geometry, const TextLook& look,
                      Framebuffer& frame) const {
  frame.Clear();
  const bool shading =
      (look.display_bits & display_bit::kNoDither) == 0 && !geometry.black_and_white;
  const int width = geometry.cell_width_px, height = geometry.cell_height_px;
  const int rows = std::min(rows_, geometry.rows), columns = std::min(columns_, geometry.columns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      const CellLevels levels = LevelsOf(screen_, cell, shading);
      const uint8_t code = CodePage850Of(cell.chars[0]);
      for (int y = 0; y < height; ++y) {
        const int py = row * height + y;
        const bool underline = cell.attrs.underline != 0 && y == height - 1;
        for (int x = 0; x < width; ++x) {
          const int px = column * width + x;
          const bool ink = underline || GlyphPixel(fonts_, geometry.font, code, x, y);
          frame.Set(px, py, InkPatternPixel(ink ? levels.ink : levels.paper, px, py));
        }
      }
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(state_, &cursor);
  if (cursor_visible_ && look.cursor_on && cursor.row < rows && cursor.col < columns) {
    // An underline cursor over the cell's lowest rows, drawn by inverting.
    const int lines = height >= 11 ? 2 : 1;
    for (int y = height - lines; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int px = cursor.col * width + x, py = cursor.row * height + y;
        frame.Set(px, py, !frame.Get(px, py));
      }
    }
  }
  if ((look.display_bits & display_bit::kInverse) != 0) {
    for (uint8_t& byte : frame.bits) byte = static_cast<uint8_t>(~byte);
  }
}

}  // namespace qel
