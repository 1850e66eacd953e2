#pragma once
// The dialog that asks for new arguments before a launch, with a file
// selector behind F8 that appends the chosen file's path to the text.

#include <string>

#include "shell/launcher.h"

namespace qel {

inline constexpr int kArgumentsMaxChars = 120;

// Runs the dialog. True with the typed text in `arguments` when accepted
// (F10 or Enter); false when cancelled (F9, or Esc that the field did not
// take), with the main labels back on screen.
bool AskForArguments(Launcher& launcher, std::string& arguments);

}  // namespace qel
