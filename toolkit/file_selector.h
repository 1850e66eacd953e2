#pragma once
// The file selector: a window listing a directory of the palmtop's drives,
// in which the user walks into directories, up with "..", over to another
// drive, and picks a file.

#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace qel {

// Starts in `start_directory` (a missing one gives way to its nearest
// existing parent) and lists the files matching `mask`. Enter or F10 on a
// file writes its full DOS path ("C:\DIR\FILE.TXT") into `result` and
// returns true; Esc or F9 returns false and leaves `result` as it was. The
// screen beneath is restored either way.
bool SelectFile(Toolkit& toolkit, std::string_view title, std::string_view start_directory,
                std::string_view mask, std::string& result);

}  // namespace qel
