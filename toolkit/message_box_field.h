#pragma once
// The message box's input field: one line of text that behaves like the edit
// fields of dialogs. On opening its whole text is selected, so the first
// character typed (or Backspace or Del) replaces all of it; the cursor keys
// drop the selection; Esc puts back the text it opened with.

#include <cstddef>
#include <string>

#include "palmtop/keyboard.h"

namespace qel {

struct MessageBoxField {
  std::string text;
  std::string on_open;  // the text the field opened with
  size_t max_chars = 0;
  size_t cursor = 0;
  size_t first_shown = 0;
  bool selected = true;

  MessageBoxField(std::string initial, size_t max_chars);

  // Applies one key; false when the field has no use for it.
  bool HandleKey(KeyCode key);
  // Puts the opening text back, selected, when it was changed; false when
  // there was nothing to put back.
  bool Restore();
  // Scrolls so that the cursor stands inside `visible_chars` cells.
  void ScrollToCursor(size_t visible_chars);
};

}  // namespace qel
