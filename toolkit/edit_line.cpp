#include "toolkit/edit_line.h"

#include <algorithm>

namespace qel {
namespace {

// Grey cursor keys of an enhanced keyboard carry E0h where a character would
// be; a real E0h character comes with no scan code (typed on the keypad).
bool IsTypable(KeyCode key) {
  const auto c = static_cast<unsigned char>(key & 0xFF);
  if (c == 0xE0 && (key >> 8) != 0) return false;
  return c >= 0x20 && c != 0x7F;
}

EditOutcome Type(EditLine& line, std::string& text, size_t max_chars, char c) {
  if (line.selected) {
    text.clear();
    line.cursor = 0;
    line.selected = false;
  }
  if (text.size() >= max_chars) return EditOutcome::kMoved;  // full: the key is spent
  text.insert(line.cursor, 1, c);
  ++line.cursor;
  return EditOutcome::kChanged;
}

// Backspace and Del: with the whole text selected both clear it.
EditOutcome Erase(EditLine& line, std::string& text, bool before_cursor) {
  if (line.selected) {
    text.clear();
    line.cursor = 0;
    line.selected = false;
    return EditOutcome::kChanged;
  }
  if (before_cursor) {
    if (line.cursor == 0) return EditOutcome::kMoved;
    --line.cursor;
  } else if (line.cursor >= text.size()) {
    return EditOutcome::kMoved;
  }
  text.erase(line.cursor, 1);
  return EditOutcome::kChanged;
}

bool MoveCursor(EditLine& line, const std::string& text, KeyCode key) {
  switch (key) {
    case key::kLeft:
      if (line.cursor > 0) --line.cursor;
      break;
    case key::kRight:
      if (line.cursor < text.size()) ++line.cursor;
      break;
    case key::kHome:
      line.cursor = 0;
      break;
    case key::kEnd:
      line.cursor = text.size();
      break;
    default:
      return false;
  }
  line.selected = false;
  return true;
}

}  // namespace

void FocusEditLine(EditLine& line, const std::string& text) {
  line.on_focus = text;
  line.cursor = text.size();
  line.first_shown = 0;
  line.selected = true;
  line.escape_used = false;
}

EditOutcome EditKey(EditLine& line, std::string& text, size_t max_chars, KeyCode key) {
  line.cursor = std::min(line.cursor, text.size());
  if (key == key::kBackspace) return Erase(line, text, true);
  if (key == key::kDel) return Erase(line, text, false);
  if (MoveCursor(line, text, key)) return EditOutcome::kMoved;
  if (IsTypable(key)) return Type(line, text, max_chars, static_cast<char>(key & 0xFF));
  return EditOutcome::kNotUsed;
}

void ScrollToCursor(EditLine& line, size_t length, size_t visible_chars) {
  if (visible_chars == 0) {
    line.first_shown = line.cursor;
    return;
  }
  // The cursor after the last character needs a cell of its own.
  const size_t last_start = length + 1 > visible_chars ? length + 1 - visible_chars : 0;
  line.first_shown = std::min(line.first_shown, last_start);
  if (line.cursor < line.first_shown) line.first_shown = line.cursor;
  if (line.cursor >= line.first_shown + visible_chars) {
    line.first_shown = line.cursor - visible_chars + 1;
  }
}

}  // namespace qel
