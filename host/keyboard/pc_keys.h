#pragma once
// The palmtop's keys from a PC keyboard. A window front end reports each key
// press as a PcKeyPress (which key, which shift keys); this decides the BIOS
// key code it stands for, or that it asks for a screenshot. Kept apart from
// any window library so that the key map is one tested table.

#include <cstdint>

#include "palmtop/keyboard.h"

namespace qel {

enum class PcKey : uint8_t {
  kNone,
  kCharacter,  // a key that types a character: see PcKeyPress::character
  kEnter,
  kEsc,
  kTab,
  kBackspace,
  kInsert,
  kDelete,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kUp,
  kDown,
  kLeft,
  kRight,
  kF1,  // F1..F12 follow in order
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kPrintScreen,
};

struct PcKeyPress {
  PcKey key = PcKey::kNone;
  // kCharacter: what the key types without Shift ('a', '1', '-', ' '), as
  // printed on the key cap of a US keyboard for the keys beside the letters.
  char character = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
};

struct PcKeyAction {
  enum class Kind { kNothing, kKey, kScreenshot };
  Kind kind = Kind::kNothing;
  KeyCode code = 0;  // kKey
};

// The key map: F11 is the menu key, F12 the ZOOM key, Ctrl+F12 and Print
// Screen save a screenshot; everything else as a PC's BIOS reports it.
PcKeyAction MapPcKey(const PcKeyPress& press);

// The character a key types with Shift on a US keyboard ('1' -> '!').
char ShiftedCharacter(char unshifted);

}  // namespace qel
