#include "toolkit/message_box_field.h"

#include <algorithm>

namespace qel {
namespace {

// Grey cursor keys of an enhanced keyboard carry E0h where a character would
// be; a real E0h character comes without a scan code.
bool IsTypable(KeyCode key) {
  const auto c = static_cast<unsigned char>(key & 0xFF);
  if (c == 0xE0 && (key >> 8) != 0) return false;
  return c >= 0x20 && c != 0x7F;
}

}  // namespace

MessageBoxField::MessageBoxField(std::string initial, size_t max)
    : text(std::move(initial)), max_chars(max) {
  if (text.size() > max_chars) text.resize(max_chars);
  on_open = text;
  cursor = text.size();
}

bool MessageBoxField::HandleKey(KeyCode key) {
  cursor = std::min(cursor, text.size());
  const bool erase = key == key::kBackspace || key == key::kDel;
  if (selected && (erase || IsTypable(key))) {
    text.clear();
    cursor = 0;
    selected = false;
    if (erase) return true;
  }
  switch (key) {
    case key::kBackspace:
      if (cursor > 0) text.erase(--cursor, 1);
      return true;
    case key::kDel:
      if (cursor < text.size()) text.erase(cursor, 1);
      return true;
    case key::kLeft:
      cursor = cursor > 0 ? cursor - 1 : 0;
      break;
    case key::kRight:
      cursor = std::min(cursor + 1, text.size());
      break;
    case key::kHome:
      cursor = 0;
      break;
    case key::kEnd:
      cursor = text.size();
      break;
    default:
      if (!IsTypable(key)) return false;
      if (text.size() < max_chars) text.insert(cursor++, 1, static_cast<char>(key & 0xFF));
      return true;  // a full field swallows the key
  }
  selected = false;
  return true;
}

bool MessageBoxField::Restore() {
  if (text == on_open) return false;
  text = on_open;
  cursor = text.size();
  first_shown = 0;
  selected = true;
  return true;
}

void MessageBoxField::ScrollToCursor(size_t visible_chars) {
  if (visible_chars == 0) return;
  // The cursor after the last character needs a cell of its own.
  const size_t last_start = text.size() + 1 > visible_chars ? text.size() + 1 - visible_chars : 0;
  first_shown = std::min(first_shown, last_start);
  if (cursor < first_shown) first_shown = cursor;
  if (cursor >= first_shown + visible_chars) first_shown = cursor - visible_chars + 1;
}

}  // namespace qel
