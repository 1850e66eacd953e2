/*
 * Builds the message box's edit field with its opening text cut to the limit, and lets Esc put
 * back a changed text.
 */
#include "toolkit/internal/message_box_field.h"

namespace qel {

MessageBoxField::MessageBoxField(std::string initial, size_t max)
    : text(std::move(initial)), max_chars(max) {
  if (text.size() > max_chars) text.resize(max_chars);
  FocusEditLine(line, text);
}

bool MessageBoxField::Restore() {
  if (text == line.on_focus) return false;
  text = line.on_focus;
  FocusEditLine(line, text);
  return true;
}

}  // namespace qel
