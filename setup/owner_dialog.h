#pragma once
// The Owner dialog: the three owner lines, the TopCard picture's path and
// whether the TopCard is shown. A changed picture or switch takes effect at
// the next start.

#include "setup/settings_file.h"
#include "toolkit/toolkit.h"

namespace qel {

// True when the user accepted: `settings` then holds the new values, for the
// caller to write.
bool RunOwnerDialog(Toolkit& toolkit, ShellSettings& settings);

}  // namespace qel
