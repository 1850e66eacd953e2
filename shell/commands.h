#pragma once
// The main screen's commands, one list for the menu that returns them, the
// key loop that runs them and the tests. A command is the key word that
// reaches it from the keyboard: a function key's code, or a control
// character (Ctrl+A is 1, Tab 9, Enter 13, Esc 27, ...) for the commands
// that have no function key.

#include <cstdint>

#include "palmtop/keyboard.h"

namespace qel {

// The word a menu entry returns.
using CommandCode = uint16_t;

namespace command {
// Commands with a function key of their own.
inline constexpr CommandCode kHelp = key::kF1;
inline constexpr CommandCode kAdd = key::kF2;
inline constexpr CommandCode kEdit = key::kF3;
inline constexpr CommandCode kDelete = key::kF4;
inline constexpr CommandCode kOpen = key::kF5;
inline constexpr CommandCode kOpenWithArguments = key::kF6;
inline constexpr CommandCode kChangeOrder = key::kF7;
inline constexpr CommandCode kTopCard = key::kF8;
// Commands reached by a control character, a blank or the menu.
inline constexpr CommandCode kAbout = 1;
inline constexpr CommandCode kOwner = 5;
inline constexpr CommandCode kVolume = 6;
inline constexpr CommandCode kBattery = 7;
inline constexpr CommandCode kIconDirectory = 9;
inline constexpr CommandCode kTimeout = 12;
inline constexpr CommandCode kEnter = 13;
inline constexpr CommandCode kSystemInfo = 14;
inline constexpr CommandCode kNameFont = 15;
inline constexpr CommandCode kSort = 16;
inline constexpr CommandCode kExtractIcon = 17;
inline constexpr CommandCode kQuit = 27;
inline constexpr CommandCode kSpace = 32;
inline constexpr CommandCode kNone = 0xFFFF;  // a menu left with Esc
}  // namespace command

}  // namespace qel
