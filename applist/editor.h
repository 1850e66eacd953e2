#pragma once
// The application editor: the one dialog in which the user adds an
// application to the list or changes the selected one. The list file is
// rewritten at once and the list read back from it.

#include "shell/launcher.h"

namespace qel {

// Add appends a new application; edit changes the selected one.
enum class EditorMode { kAdd, kEdit };

inline constexpr const char* kSetAppOutOfMemory = "\a\nSETAPP: Out of memory.\n";

// Add mode appends a new application at the end of the list; edit mode
// changes the selected one. Neither changes `selection`. A cancelled dialog,
// or one accepted without a name or a path, changes nothing.
void EditApplication(Launcher& launcher, EditorMode mode);

}  // namespace qel
