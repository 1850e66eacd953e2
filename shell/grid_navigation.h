#pragma once
// How the selection and the page move over the icon grid: paging by 24,
// rows of 8, single steps, and the scroll that keeps the selection on the
// page. Kept apart from the key loop so that the rules read as one table and
// can be checked without a screen.

#include "palmtop/screen_layout.h"
#include "setup/settings_file.h"

namespace qel {

// The icon grid's shape, for drawing, moving and the hotkey rows alike.
inline constexpr int kGridColumns = 8;
inline constexpr int kGridRows = 3;
inline constexpr int kGridCellsPerPage = kGridColumns * kGridRows;

enum class GridMove { kPageUp, kPageDown, kHome, kUp, kDown, kLeft, kRight };

// Moves `selection` (and for the paging keys `first_visible`) in a list of
// `count` applications. True when the grid must be drawn again.
bool MoveOnGrid(ShellSettings& settings, int count, GridMove move);

// Brings the page to the selection by whole rows, the least distance, so
// that `first_visible` <= `selection` < `first_visible` + 24. For a key that
// moved the selection one step this is one row at most; a selection further
// away (a launch by letter that came back) is shown at once rather than one
// row per key. True when `first_visible` changed.
bool ScrollToSelection(ShellSettings& settings);
// The arrow keys that move the selection from `from` to `to` on one page:
// whole rows with Up or Down, then single steps with Left or Right, so that
// every step stays between the two and the page never scrolls.
KeySequence KeysToSelect(int from, int to);

// Brings `selection` and `first_visible` into range for a list of `count`
// applications before the grid is drawn: a selection outside the list (or
// negative) starts again at 0 on the first page; otherwise `first_visible`
// becomes a multiple of 8 no greater than `selection`, moved the least
// distance that puts the selection on the 24-cell page.
void BringSelectionIntoRange(ShellSettings& settings, int count);

}  // namespace qel
