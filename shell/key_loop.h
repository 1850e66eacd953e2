#pragma once
// The main key loop: reads one key at a time on the main screen and runs what
// it stands for, until the user quits.

#include <cstdint>

#include "palmtop/keyboard.h"
#include "shell/launcher.h"

namespace qel {

// The word a menu entry returns: a function key's code or a small number.
using CommandCode = uint16_t;

// The small command words; each equals the control character that reaches
// the same command from the keyboard (Ctrl+A is 1, Tab 9, ...).
namespace command {
inline constexpr CommandCode kAbout = 1;
inline constexpr CommandCode kOwner = 5;
inline constexpr CommandCode kVolume = 6;
inline constexpr CommandCode kBattery = 7;
inline constexpr CommandCode kIconDirectory = 9;
inline constexpr CommandCode kEnter = 13;
inline constexpr CommandCode kTimeout = 12;
inline constexpr CommandCode kSystemInfo = 14;
inline constexpr CommandCode kNameFont = 15;
inline constexpr CommandCode kSort = 16;
inline constexpr CommandCode kExtractIcon = 17;
inline constexpr CommandCode kQuit = 27;
inline constexpr CommandCode kSpace = 32;
inline constexpr CommandCode kNone = 0xFFFF;  // a menu left with Esc
}  // namespace command

// A key as the loop compares it: a code with a character becomes the
// character alone (Enter 13, Esc 27); a code without one stays whole.
KeyCode ReduceKey(KeyCode code);

// Returns when the user quits; a launch ends the process inside it.
void RunKeyLoop(Launcher& launcher);

}  // namespace qel
