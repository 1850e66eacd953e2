#pragma once
// The Owner dialog: the three owner lines, the TopCard picture's path and
// whether the TopCard is shown. Accepting writes the settings file at once;
// a changed picture or switch takes effect at the next start.

#include "shell/launcher.h"

namespace qel {

void RunOwnerDialog(Launcher& launcher);

}  // namespace qel
