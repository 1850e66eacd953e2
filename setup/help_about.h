#pragma once
// The two fixed information windows: Quick-Help, a summary of the keys, and
// About. Each waits for one key and gives back the screen beneath it.

#include "toolkit/toolkit.h"

namespace qel {

void ShowQuickHelp(Toolkit& toolkit);
void ShowAbout(Toolkit& toolkit);

}  // namespace qel
