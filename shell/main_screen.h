#pragma once
// The main screen: the 8 x 3 icon grid of the current page, the selection
// mark, and the label sets of the function-key row.

#include "shell/launcher.h"
#include "toolkit/toolkit.h"

namespace qel {

extern const LabelSet kMainLabels;
extern const LabelSet kBrowseLabels;

// A white screen with the title bar and the main labels: the main screen
// before its grid is drawn.
void ClearToMainScreen(Toolkit& toolkit);
// The 24 cells of the page that starts at `first_visible`.
void DrawGrid(Launcher& launcher);
// One cell; 1 when an application was drawn, 0 for an empty cell.
int DrawCell(Launcher& launcher, int index);
// The selection mark in exclusive or: a second call removes it.
void ToggleSelection(Launcher& launcher);
// What a click does on the main screen, as it stands when the click comes:
// on an application's cell the keys that move the selection there (a
// double-click adds Enter, which starts it), on the title bar the menu key;
// the wheel pages. The layout refers to `launcher` until withdrawn.
void PublishMainLayout(Launcher& launcher);
void WithdrawMainLayout(Launcher& launcher);

}  // namespace qel
