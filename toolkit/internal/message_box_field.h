#pragma once
// The message box's input field: a line edited by the same rules as the edit
// fields of dialogs (see toolkit/edit_line.h), except that Esc restores only
// a changed text, so an untouched box closes with one Esc.

#include <cstddef>
#include <string>

#include "toolkit/edit_line.h"

namespace qel {

struct MessageBoxField {
  std::string text;
  size_t max_chars = 0;
  EditLine line;

  MessageBoxField(std::string initial, size_t max_chars);

  // Applies one key; false when the field has no use for it.
  bool HandleKey(KeyCode key) {
    return EditKey(line, text, max_chars, key) != EditOutcome::kNotUsed;
  }
  // Puts the opening text back, selected, when it was changed; false when
  // there was nothing to put back.
  bool Restore();
  // Scrolls so that the cursor stands inside `visible_chars` cells.
  void ScrollToCursor(size_t visible_chars) {
    qel::ScrollToCursor(line, text.size(), visible_chars);
  }
};

}  // namespace qel
