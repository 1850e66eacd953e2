/*
 * Checks that MapPcKey turns a host key press, built from a key, an optional character and four
 * modifier flags, into the 16-bit code the palmtop reads, or into a screenshot or nothing. The
 * table test compares whole codes, and the smaller tests cover the non-key results and
 * ShiftedCharacter. In every code the low byte is the character when there is one, e.g. 'a' gives
 * 0x1E61 and Shift+a gives 0x1E41 with the same high byte.
 */
#include <gtest/gtest.h>

#include "host/keyboard/pc_keys.h"

namespace qel {
namespace {

// Modifier state of one press; the braced literals below list the flags in the order shift, ctrl,
// alt, caps.
struct Mods {
  bool shift = false, ctrl = false, alt = false, caps = false;
};
// kPlain leaves every flag off and each constant after it sets exactly one, so a case needing two
// modifiers writes its own literal such as {true, true, false, false}.
constexpr Mods kPlain{};
constexpr Mods kShift{true, false, false, false};
constexpr Mods kCtrl{false, true, false, false};
constexpr Mods kAlt{false, false, true, false};
constexpr Mods kCaps{false, false, false, true};

// Builds the press in PcKeyPress's field order: key, character, then the four flags. The character
// stays 0 for keys that carry none, such as the arrows and function keys.
PcKeyPress Press(PcKey key, Mods mods, char character = 0) {
  return {key, character, mods.shift, mods.ctrl, mods.alt, mods.caps};
}

// One table row: `what` labels a failure, `code` is the whole expected 16-bit value.
struct KeyCase {
  const char* what;
  PcKeyPress press;
  KeyCode code;
};

// The keys QEL's loops and dialogs read, as the BIOS gives them.
const KeyCase kKeyCases[] = {
    {"Enter", Press(PcKey::kEnter, kPlain), 0x1C0D},
    {"Esc", Press(PcKey::kEsc, kPlain), 0x011B},
    {"Esc with Shift", Press(PcKey::kEsc, kShift), 0x011B},
    {"Tab", Press(PcKey::kTab, kPlain), 0x0F09},
    {"Shift+Tab", Press(PcKey::kTab, kShift), 0x0F00},
    {"Backspace", Press(PcKey::kBackspace, kPlain), 0x0E08},
    {"Space", Press(PcKey::kCharacter, kPlain, ' '), 0x3920},
    {"Del", Press(PcKey::kDelete, kPlain), 0x5300},
    {"Ins", Press(PcKey::kInsert, kPlain), 0x5200},
    {"Home", Press(PcKey::kHome, kPlain), 0x4700},
    {"End", Press(PcKey::kEnd, kPlain), 0x4F00},
    {"PgUp", Press(PcKey::kPageUp, kPlain), 0x4900},
    {"PgDn", Press(PcKey::kPageDown, kPlain), 0x5100},
    {"Up", Press(PcKey::kUp, kPlain), 0x4800},
    {"Down", Press(PcKey::kDown, kPlain), 0x5000},
    {"Left", Press(PcKey::kLeft, kPlain), 0x4B00},
    {"Right", Press(PcKey::kRight, kPlain), 0x4D00},
    {"Right with Shift", Press(PcKey::kRight, kShift), 0x4D00},
    {"Ctrl+Left", Press(PcKey::kLeft, kCtrl), 0x7300},
    {"Ctrl+PgUp", Press(PcKey::kPageUp, kCtrl), 0x8400},
    {"Ctrl+Up has no code of its own", Press(PcKey::kUp, kCtrl), 0x4800},
    {"F1", Press(PcKey::kF1, kPlain), 0x3B00},
    {"F10", Press(PcKey::kF10, kPlain), 0x4400},
    {"Shift+F1", Press(PcKey::kF1, kShift), 0x5400},
    {"Shift+F8", Press(PcKey::kF8, kShift), 0x5B00},
    {"Ctrl+F1", Press(PcKey::kF1, kCtrl), 0x5E00},
    {"Ctrl+F8", Press(PcKey::kF8, kCtrl), 0x6500},
    {"Alt+F1", Press(PcKey::kF1, kAlt), 0x6800},
    {"Alt+F10 (the menu)", Press(PcKey::kF10, kAlt), 0x7100},
    {"Alt wins over Ctrl and Shift", Press(PcKey::kF2, {true, true, true, false}), 0x6900},
    {"Ctrl wins over Shift", Press(PcKey::kF2, {true, true, false, false}), 0x5F00},
    {"F11 is the menu key", Press(PcKey::kF11, kPlain), 0xC800},
    {"F12 is the ZOOM key", Press(PcKey::kF12, kPlain), 0xD000},
    {"a", Press(PcKey::kCharacter, kPlain, 'a'), 0x1E61},
    {"A with Shift", Press(PcKey::kCharacter, kShift, 'a'), 0x1E41},
    {"A with Caps Lock", Press(PcKey::kCharacter, kCaps, 'a'), 0x1E41},
    {"a with Caps Lock and Shift", Press(PcKey::kCharacter, {true, false, false, true}, 'a'),
     0x1E61},
    {"m", Press(PcKey::kCharacter, kPlain, 'm'), 0x326D},
    {"1", Press(PcKey::kCharacter, kPlain, '1'), 0x0231},
    {"! is Shift+1", Press(PcKey::kCharacter, kShift, '1'), 0x0221},
    {"_ is Shift+-", Press(PcKey::kCharacter, kShift, '-'), 0x0C5F},
    {"backslash", Press(PcKey::kCharacter, kPlain, '\\'), 0x2B5C},
    {"Caps Lock leaves digits alone", Press(PcKey::kCharacter, kCaps, '5'), 0x0635},
    {"Alt+A", Press(PcKey::kCharacter, kAlt, 'a'), 0x1E00},
    {"Alt+Z", Press(PcKey::kCharacter, kAlt, 'z'), 0x2C00},
    {"Alt+A with Shift", Press(PcKey::kCharacter, {true, false, true, false}, 'a'), 0x1E00},
    {"Alt+1", Press(PcKey::kCharacter, kAlt, '1'), 0x7800},
    {"Alt+0", Press(PcKey::kCharacter, kAlt, '0'), 0x8100},
    {"Ctrl+A (the About box's command)", Press(PcKey::kCharacter, kCtrl, 'a'), 0x1E01},
    {"Ctrl+E (the owner dialog's)", Press(PcKey::kCharacter, kCtrl, 'e'), 0x1205},
    {"Ctrl+Q", Press(PcKey::kCharacter, kCtrl, 'q'), 0x1011},
};

// Every row must map to Kind::kKey before its code is checked, so a row that maps to a screenshot
// or nothing fails here too.
TEST(MapPcKey, GivesTheBiosCodes) {
  for (const KeyCase& c : kKeyCases) {
    const PcKeyAction action = MapPcKey(c.press);
    EXPECT_EQ(action.kind, PcKeyAction::Kind::kKey) << c.what;
    // The got value prints in hex so it reads against the table's hex literals.
    EXPECT_EQ(action.code, c.code) << c.what << ": got " << std::hex << action.code;
  }
}

// Ctrl+F12 and PrintScreen give a screenshot instead of a code, while plain F12 stays a key
// (0xD000 in the table).
TEST(MapPcKey, ScreenshotKeys) {
  EXPECT_EQ(MapPcKey(Press(PcKey::kF12, kCtrl)).kind, PcKeyAction::Kind::kScreenshot);
  EXPECT_EQ(MapPcKey(Press(PcKey::kPrintScreen, kPlain)).kind, PcKeyAction::Kind::kScreenshot);
}

// Presses with no palmtop code give kNothing: no key at all, Alt or Ctrl with a character the
// table gives no code for, and the 0x7f character.
TEST(MapPcKey, KeysThePalmtopHasNotGiveNothing) {
  const PcKeyPress nothing[] = {
      Press(PcKey::kNone, kPlain),
      Press(PcKey::kCharacter, kAlt, ';'),   // Alt with a mark
      Press(PcKey::kCharacter, kCtrl, '5'),  // Ctrl with a digit
      Press(PcKey::kCharacter, kPlain, '\x7f'),
  };
  for (const PcKeyPress& press : nothing) {
    // The character is streamed to tell the failing press apart; for the kNone press it is 0.
    EXPECT_EQ(MapPcKey(press).kind, PcKeyAction::Kind::kNothing) << press.character;
  }
}

TEST(ShiftedCharacter, FollowsTheUsKeyboard) {
  EXPECT_EQ(ShiftedCharacter('2'), '@');
  EXPECT_EQ(ShiftedCharacter('/'), '?');
  EXPECT_EQ(ShiftedCharacter('\''), '"');
  // A character with no shifted form of its own comes back unchanged.
  EXPECT_EQ(ShiftedCharacter('+'), '+');  // already a shifted character
}

}  // namespace
}  // namespace qel
