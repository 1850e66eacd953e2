#pragma once
// The editing rules of a one-line edit field, apart from its drawing: a field
// that takes the focus has its whole text selected, so the first character
// typed (or Backspace, or Del) replaces all of it, while the cursor keys drop
// the selection and move within the text.

#include <cstddef>
#include <string>

#include "palmtop/keyboard.h"

namespace qel {

struct EditLine {
  size_t cursor = 0;         // insertion point, 0 to the text's length
  size_t first_shown = 0;    // first character inside the typing area
  bool selected = false;     // the whole text is selected
  std::string on_focus;      // the text the field had when it took the focus
  bool escape_used = false;  // Esc has restored on_focus and nothing was typed since
};

enum class EditOutcome { kNotUsed, kMoved, kChanged };

// The field takes the focus holding `text`: all selected, cursor at the end.
void FocusEditLine(EditLine& line, const std::string& text);

// Applies one key to the field's text: printable characters (up to
// `max_chars`), Backspace, Del, Left, Right, Home, End.
EditOutcome EditKey(EditLine& line, std::string& text, size_t max_chars, KeyCode key);

// Scrolls so that the cursor stands inside a typing area `visible_chars`
// wide, showing as much of a text of `length` characters as fits.
void ScrollToCursor(EditLine& line, size_t length, size_t visible_chars);

}  // namespace qel
