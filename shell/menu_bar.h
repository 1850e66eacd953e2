#pragma once
// The main screen's menu: a bar of five entries under the title bar, four of
// them with a pull-down. Every entry returns a command word that the key loop
// dispatches as it would the key: a function key's code for entries that
// repeat one, else a small number (the control character of the same value
// reaches the same command).

#include "toolkit/menu.h"

namespace qel {

// The bar's top-left corner: just under the title bar.
inline constexpr int kMenuBarX = 0;
inline constexpr int kMenuBarY = 10;

// The bar record. It keeps the entry last highlighted, as do the pull-downs,
// so the menu opens again where the user left it while QEL runs.
extern MenuRecord MenuBar;

// Runs the menu from (0, 10): the chosen command word, or -1 for Esc.
int RunMainMenu(Toolkit& toolkit);

}  // namespace qel
