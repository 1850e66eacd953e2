#pragma once
// Where a menu's entries lie on the screen and how a shown menu is drawn.
//
// A bar is 15 rows high: each entry a cell of its label plus 8 pixels on
// either side, the first from x + 2, the label 2 rows down; the bar ends
// after its last cell or, with its flag, at the screen's right edge.
// A pull-down is framed with a two-pixel shadow to its right and below; its
// entries are 13 rows high (separators 7) from 2 rows inside the frame, the
// labels 10 pixels in and one row down. A highlighted entry is its cell
// inverted.

#include <vector>

#include "toolkit/graphics.h"
#include "toolkit/menu.h"

namespace qel {

// One menu on the screen: its record, its frame and the cells of the
// entries it shows (the visible ones, from first_visible on).
struct ShownMenu {
  MenuRecord* record = nullptr;
  bool horizontal = false;
  ScreenBox frame;
  int first = 0;  // the entry of cells[0]
  std::vector<ScreenBox> cells;
  Framebuffer saved;  // the screen before this menu was drawn
};

inline constexpr int kBarHeight_px = 15;

bool IsSelectable(const MenuItem& item);
bool OpensPullDown(const MenuItem& item);

// Lays out a bar or pull-down with its top-left corner at (x, y), moved left
// or up as needed to stay on the screen; a pull-down shows as many entries
// as fit, scrolled so that its current entry is among them.
ShownMenu LayOutMenu(MenuRecord& record, int x, int y);
// Draws the menu with its current entry highlighted.
void DrawMenu(Graphics& gfx, const ShownMenu& menu);
// Inverts the cell of an entry (when it is shown).
void ToggleHighlight(Graphics& gfx, const ShownMenu& menu, int entry);

}  // namespace qel
