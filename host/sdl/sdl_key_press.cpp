/*
 * Turns an SDL key event into a PcKeyPress: the Shift, Ctrl, Alt and Caps Lock flags come from the
 * event's modifier mask. The key is then sought in the named-key table, then on the keypad, and
 * last among printable ASCII keycodes. Keypad Enter is a named key, so Num Lock never changes it.
 */
#include "host/sdl/sdl_key_press.h"

namespace qel {
namespace {

struct NamedKey {
  SDL_Keycode sdl;
  PcKey key;
};

// Searched in order by PcKeyPressOf; Return and keypad Enter both give kEnter.
constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, PcKey::kEnter},
    {SDLK_KP_ENTER, PcKey::kEnter},
    {SDLK_ESCAPE, PcKey::kEsc},
    {SDLK_TAB, PcKey::kTab},
    {SDLK_BACKSPACE, PcKey::kBackspace},
    {SDLK_INSERT, PcKey::kInsert},
    {SDLK_DELETE, PcKey::kDelete},
    {SDLK_HOME, PcKey::kHome},
    {SDLK_END, PcKey::kEnd},
    {SDLK_PAGEUP, PcKey::kPageUp},
    {SDLK_PAGEDOWN, PcKey::kPageDown},
    {SDLK_UP, PcKey::kUp},
    {SDLK_DOWN, PcKey::kDown},
    {SDLK_LEFT, PcKey::kLeft},
    {SDLK_RIGHT, PcKey::kRight},
    {SDLK_F1, PcKey::kF1},
    {SDLK_F2, PcKey::kF2},
    {SDLK_F3, PcKey::kF3},
    {SDLK_F4, PcKey::kF4},
    {SDLK_F5, PcKey::kF5},
    {SDLK_F6, PcKey::kF6},
    {SDLK_F7, PcKey::kF7},
    {SDLK_F8, PcKey::kF8},
    {SDLK_F9, PcKey::kF9},
    {SDLK_F10, PcKey::kF10},
    {SDLK_F11, PcKey::kF11},
    {SDLK_F12, PcKey::kF12},
    {SDLK_PRINTSCREEN, PcKey::kPrintScreen},
};

// The keypad: its character with Num Lock on, its cursor key with it off
// (kNone for the keys that only type).
struct KeypadKey {
  SDL_Keycode sdl;
  char character;
  PcKey cursor;
};

constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_0, '0', PcKey::kInsert},      {SDLK_KP_1, '1', PcKey::kEnd},
    {SDLK_KP_2, '2', PcKey::kDown},        {SDLK_KP_3, '3', PcKey::kPageDown},
    {SDLK_KP_4, '4', PcKey::kLeft},        {SDLK_KP_5, '5', PcKey::kNone},
    {SDLK_KP_6, '6', PcKey::kRight},       {SDLK_KP_7, '7', PcKey::kHome},
    {SDLK_KP_8, '8', PcKey::kUp},          {SDLK_KP_9, '9', PcKey::kPageUp},
    {SDLK_KP_PERIOD, '.', PcKey::kDelete}, {SDLK_KP_PLUS, '+', PcKey::kNone},
    {SDLK_KP_MINUS, '-', PcKey::kNone},    {SDLK_KP_MULTIPLY, '*', PcKey::kNone},
    {SDLK_KP_DIVIDE, '/', PcKey::kNone},
};

// True when keysym.sym is a keypad key, with press filled in; false leaves press untouched for the
// printable check.
bool KeypadPress(const SDL_Keysym& keysym, PcKeyPress& press) {
  for (const KeypadKey& keypad : kKeypad) {
    if (keypad.sdl != keysym.sym) continue;
    // Num Lock on, or a key with no cursor meaning, types its character. Keypad 8 is '8' with Num
    // Lock and kUp without; keypad + is '+' either way. The cursor branch keeps Shift as read.
    if ((keysym.mod & KMOD_NUM) != 0 || keypad.cursor == PcKey::kNone) {
      press.key = PcKey::kCharacter;
      press.character = keypad.character;
      press.shift = false;  // the keypad types the same with Shift
    } else {
      press.key = keypad.cursor;
    }
    return true;
  }
  return false;
}

}  // namespace

PcKeyPress PcKeyPressOf(const SDL_Keysym& keysym) {
  PcKeyPress press;
  press.shift = (keysym.mod & KMOD_SHIFT) != 0;
  press.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  press.alt = (keysym.mod & KMOD_ALT) != 0;
  press.caps_lock = (keysym.mod & KMOD_CAPS) != 0;
  for (const NamedKey& named : kNamedKeys) {
    if (named.sdl == keysym.sym) {
      press.key = named.key;
      return press;
    }
  }
  if (KeypadPress(keysym, press)) return press;
  // Printable keys: SDL names them by the character they type without Shift.
  if (keysym.sym >= ' ' && keysym.sym <= '~') {
    press.key = PcKey::kCharacter;
    press.character = static_cast<char>(keysym.sym);
  }
  return press;
}

}  // namespace qel
