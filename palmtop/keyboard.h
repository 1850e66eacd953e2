#pragma once
// The BIOS key service: one 16-bit key code, waiting for it.

#include <cstdint>

namespace qel {

// Scan code in the high byte, character in the low byte.
using KeyCode = uint16_t;

namespace key {
inline constexpr KeyCode kEnter = 0x1C0D;
inline constexpr KeyCode kEsc = 0x011B;
inline constexpr KeyCode kSpace = 0x3920;
inline constexpr KeyCode kTab = 0x0F09;
inline constexpr KeyCode kShiftTab = 0x0F00;
inline constexpr KeyCode kBackspace = 0x0E08;
inline constexpr KeyCode kDel = 0x5300;
inline constexpr KeyCode kIns = 0x5200;
inline constexpr KeyCode kUp = 0x4800;
inline constexpr KeyCode kDown = 0x5000;
inline constexpr KeyCode kLeft = 0x4B00;
inline constexpr KeyCode kRight = 0x4D00;
inline constexpr KeyCode kHome = 0x4700;
inline constexpr KeyCode kEnd = 0x4F00;
inline constexpr KeyCode kPgUp = 0x4900;
inline constexpr KeyCode kPgDn = 0x5100;
inline constexpr KeyCode kF1 = 0x3B00;  // F1..F10 are 3B00h..4400h
inline constexpr KeyCode kF2 = 0x3C00;
inline constexpr KeyCode kF3 = 0x3D00;
inline constexpr KeyCode kF4 = 0x3E00;
inline constexpr KeyCode kF5 = 0x3F00;
inline constexpr KeyCode kF6 = 0x4000;
inline constexpr KeyCode kF7 = 0x4100;
inline constexpr KeyCode kF8 = 0x4200;
inline constexpr KeyCode kF9 = 0x4300;
inline constexpr KeyCode kF10 = 0x4400;
inline constexpr KeyCode kShiftF1 = 0x5400;  // Shift+F1..F10: 5400h..5D00h
inline constexpr KeyCode kCtrlF1 = 0x5E00;   // Ctrl+F1..F10: 5E00h..6700h
inline constexpr KeyCode kAltF1 = 0x6800;    // Alt+F1..F10: 6800h..7100h
inline constexpr KeyCode kAltF10 = 0x7100;
inline constexpr KeyCode kMenu = 0xC800;
inline constexpr KeyCode kZoom = 0xD000;

// Function key n (1..10) with no shift key.
constexpr KeyCode F(int n) {
  return static_cast<KeyCode>(kF1 + (n - 1) * 0x100);
}
// Alt with a letter: the scan code of the letter's key and no character.
KeyCode AltLetter(char letter);
// Ctrl with a letter: the scan code of the letter's key and its control
// character (Ctrl+A 1Exx with 01 ... Ctrl+Z 2Cxx with 1A).
KeyCode CtrlLetter(char letter);
// The letter an Alt+letter code stands for, upper case, or 0.
char LetterOfAlt(KeyCode code);
// The key code a plain character key gives (scan code of its key, character).
KeyCode OfChar(char c);
}  // namespace key

// Thrown by ReadKey when the user closes the palmtop's window: whatever QEL
// was waiting in (main screen, menu, dialog), it unwinds to its quit, which
// saves the settings and gives the zoom back as the user's own quit does.
struct CloseRequested {};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // May throw CloseRequested.
  virtual KeyCode ReadKey() = 0;
};

}  // namespace qel
