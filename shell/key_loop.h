#pragma once
// The main key loop: reads one key at a time on the main screen and runs what
// it stands for, until the user quits.

#include "shell/launcher.h"

namespace qel {

// Returns when the user quits; a launch ends the process inside it.
void RunKeyLoop(Launcher& launcher);

}  // namespace qel
