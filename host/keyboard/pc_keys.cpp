/*
 * Turns a PC key press into the palmtop's BIOS key code. MapPcKey handles the single keys itself
 * and passes character, function and cursor keys to helpers, which give kNothing for a press with
 * no code. Where a helper weighs several shift keys, Alt is checked before Ctrl and Ctrl before
 * Shift.
 */
#include "host/keyboard/pc_keys.h"

#include <cctype>
#include <string_view>

namespace qel {
namespace {

struct ShiftPair {
  char plain;
  char shifted;
};

// The keys beside the letters on a US keyboard, without and with Shift.
constexpr ShiftPair kShiftPairs[] = {
    {'1', '!'}, {'2', '@'},  {'3', '#'}, {'4', '$'},  {'5', '%'}, {'6', '^'}, {'7', '&'},
    {'8', '*'}, {'9', '('},  {'0', ')'}, {'-', '_'},  {'=', '+'}, {'[', '{'}, {']', '}'},
    {';', ':'}, {'\'', '"'}, {'`', '~'}, {'\\', '|'}, {',', '<'}, {'.', '>'}, {'/', '?'}};

// The cursor keys: the code alone and with Ctrl (0 where the BIOS has none
// with Ctrl, and the plain code is given).
struct CursorKey {
  PcKey key;
  KeyCode plain;
  KeyCode with_ctrl;
};

constexpr CursorKey kCursorKeys[] = {
    {PcKey::kInsert, key::kIns, 0},
    {PcKey::kDelete, key::kDel, 0},
    {PcKey::kHome, key::kHome, 0x7700},
    {PcKey::kEnd, key::kEnd, 0x7500},
    {PcKey::kPageUp, key::kPgUp, 0x8400},
    {PcKey::kPageDown, key::kPgDn, 0x7600},
    {PcKey::kUp, key::kUp, 0},
    {PcKey::kDown, key::kDown, 0},
    {PcKey::kLeft, key::kLeft, 0x7300},
    {PcKey::kRight, key::kRight, 0x7400},
};

constexpr KeyCode kCtrlEnter = 0x1C0A;
constexpr KeyCode kCtrlBackspace = 0x0E7F;
constexpr KeyCode kAltDigitOne = 0x7800;  // Alt+1..Alt+9, Alt+0, Alt+-, Alt+=
// A character's place in this string picks its Alt code, 0x100 apart from kAltDigitOne: Alt+0, at
// index 9, gives 0x7800 + 0x900 = 0x8100, and Alt+- gives 0x8200.
constexpr std::string_view kAltDigitOrder = "1234567890-=";

PcKeyAction Key(KeyCode code) {
  return {PcKeyAction::Kind::kKey, code};
}

// F1..F10: Alt wins over Ctrl, Ctrl over Shift, as the BIOS reads them.
PcKeyAction FunctionKey(int n, const PcKeyPress& press) {
  KeyCode first = key::kF1;
  if (press.alt) {
    first = key::kAltF1;
  } else if (press.ctrl) {
    first = key::kCtrlF1;
  } else if (press.shift) {
    first = key::kShiftF1;
  }
  // Each shift state's codes run 0x100 apart from its F1, so Ctrl+F3 is kCtrlF1 + 0x200.
  return Key(static_cast<KeyCode>(first + (n - 1) * 0x100));
}

PcKeyAction CharacterKey(const PcKeyPress& press) {
  // Lowered first so that Alt and Ctrl letters match whatever case the press reports, and the
  // digit and blank lookups see the character as it is.
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(press.character)));
  const bool letter = c >= 'a' && c <= 'z';
  if (press.alt) {
    if (letter) return Key(key::AltLetter(c));
    const size_t digit = kAltDigitOrder.find(c);
    if (digit != std::string_view::npos) {
      return Key(static_cast<KeyCode>(kAltDigitOne + digit * 0x100));
    }
    if (c == ' ') return Key(key::kSpace);
    // Any other Alt combination has no code, so nothing is sent.
    return {};
  }
  if (press.ctrl) {
    if (letter) return Key(key::CtrlLetter(c));
    if (c == ' ') return Key(key::kSpace);
    return {};
  }
  if (letter) {
    // Shift and Caps Lock cancel each other, so with both on a letter types in lower case.
    const bool upper = press.shift != press.caps_lock;
    return Key(key::OfChar(upper ? static_cast<char>(c - 'a' + 'A') : c));
  }
  // Control and non-ASCII characters give no key; the rest are shifted through kShiftPairs when
  // Shift is down, and a character with no pair types as it is.
  if (c < ' ' || c > '~') return {};
  return Key(key::OfChar(press.shift ? ShiftedCharacter(c) : c));
}

PcKeyAction CursorKeyAction(PcKey pc_key, bool ctrl) {
  for (const CursorKey& cursor : kCursorKeys) {
    if (cursor.key != pc_key) continue;
    // With Ctrl, the key falls back to its plain code where the table has 0.
    return Key(ctrl && cursor.with_ctrl != 0 ? cursor.with_ctrl : cursor.plain);
  }
  return {};
}

}  // namespace

char ShiftedCharacter(char unshifted) {
  for (const ShiftPair& pair : kShiftPairs) {
    if (pair.plain == unshifted) return pair.shifted;
  }
  return unshifted;
}

PcKeyAction MapPcKey(const PcKeyPress& press) {
  const auto screenshot = PcKeyAction{PcKeyAction::Kind::kScreenshot, 0};
  switch (press.key) {
    case PcKey::kNone:
      return {};
    case PcKey::kCharacter:
      return CharacterKey(press);
    case PcKey::kEnter:
      return Key(press.ctrl ? kCtrlEnter : key::kEnter);
    case PcKey::kEsc:
      return Key(key::kEsc);
    case PcKey::kTab:
      return Key(press.shift ? key::kShiftTab : key::kTab);
    case PcKey::kBackspace:
      return Key(press.ctrl ? kCtrlBackspace : key::kBackspace);
    case PcKey::kF11:
      return Key(key::kMenu);
    case PcKey::kF12:
      return press.ctrl ? screenshot : Key(key::kZoom);
    case PcKey::kPrintScreen:
      return screenshot;
    default:
      break;
  }
  // Relies on kF1..kF10 being consecutive in PcKey, so kF7 gives 7.
  if (press.key >= PcKey::kF1 && press.key <= PcKey::kF10) {
    return FunctionKey(static_cast<int>(press.key) - static_cast<int>(PcKey::kF1) + 1, press);
  }
  return CursorKeyAction(press.key, press.ctrl);
}

}  // namespace qel
