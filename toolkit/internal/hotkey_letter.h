#pragma once
// Hotkey matching shared by dialogs, menus and lists: the character after the
// first "&" of a label is compared with the key typed, case-insensitively, so
// "&Add" answers to a, A and Alt+A alike.

#include <cctype>
#include <string_view>

#include "palmtop/keyboard.h"

namespace qel {

inline char UpperChar(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The character after the label's first "&", upper case, or 0 without one.
inline char HotkeyLetter(std::string_view label) {
  const size_t amp = label.find('&');
  if (amp == std::string_view::npos || amp + 1 >= label.size()) return 0;
  return UpperChar(label[amp + 1]);
}

// The character a plain key types, upper case, or 0 for keys without a
// printable character (function keys, Enter, Esc, Alt combinations).
inline char PlainChar(KeyCode key) {
  const auto c = static_cast<unsigned char>(key & 0xFF);
  if (c < 0x20 || c == 0x7F || (c == 0xE0 && (key >> 8) != 0)) return 0;
  return UpperChar(static_cast<char>(c));
}

}  // namespace qel
