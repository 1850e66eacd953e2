#pragma once
// The setup commands as the main screen runs them: the dialogs of setup/
// change the settings in memory, and the launcher writes the settings file
// and builds its screen again after them.

#include "shell/launcher.h"

namespace qel {

// The Owner dialog; accepted, the settings file is written at once.
void RunOwnerDialog(Launcher& launcher);
// The icon directory dialog; accepted, the settings file is written at once.
void RunIconDirectoryDialog(Launcher& launcher);

// Decodes the TopCard picture into `launcher.top_card` (see setup/topcard.h).
void LoadTopCard(Launcher& launcher);
// The owner card; after it the screen is white with the title bar and the
// main labels. The F8 caller draws the grid after it.
void ShowTopCard(Launcher& launcher);

}  // namespace qel
