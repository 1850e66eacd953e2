#pragma once
// The main key loop: reads one key at a time on the main screen and runs what
// it stands for, until the user quits.

#include "palmtop/keyboard.h"
#include "shell/commands.h"
#include "shell/launcher.h"

namespace qel {

// A key as the loop compares it: a code with a character becomes the
// character alone (Enter 13, Esc 27); a code without one stays whole.
KeyCode ReduceKey(KeyCode code);

// Returns when the user quits; a launch ends the process inside it.
void RunKeyLoop(Launcher& launcher);

}  // namespace qel
