#pragma once
// Keys from the terminal, for a run with a window while no graphics screen is
// open (the pause prompt before QEL's window comes back): the window is gone,
// so the key comes from where the application just ran. On a terminal one key
// press is read without waiting for Enter; from a pipe or file one line is one
// key.

#include <optional>
#include <string_view>

#include "palmtop/keyboard.h"

namespace qel {

// The key that the bytes of one key press on a terminal stand for: a
// character, or an escape sequence of the usual terminals for the cursor and
// function keys. Nothing for a sequence it does not know.
std::optional<KeyCode> DecodeTerminalKey(std::string_view bytes);

// Reads one key from `fd`, waiting; Esc at the end of input.
KeyCode ReadTerminalKey(int fd);

}  // namespace qel
