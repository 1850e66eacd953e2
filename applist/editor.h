#pragma once
// The application editor: the one dialog in which the user adds an
// application to the list or changes the selected one. The list file is
// rewritten at once and the list read back from it.

#include <string_view>

#include "applist/list_change.h"

namespace qel {

// Add appends a new application; edit changes the selected one.
enum class EditorMode { kAdd, kEdit };

inline constexpr const char* kSetAppOutOfMemory = "\a\nSETAPP: Out of memory.\n";

// Add mode appends a new application at the end of the list; edit mode
// changes the one at `selection`. After an accepted change the icon browser
// offers files from beside the program and from `icon_directory`, then the
// file is written and read back. A cancelled dialog, or one accepted without
// a name or a path, changes nothing. The labels the editor found are shown
// again when it returns.
ListChange EditApplication(Toolkit& toolkit, ListOnFile file, int selection, EditorMode mode,
                           std::string_view icon_directory);

}  // namespace qel
