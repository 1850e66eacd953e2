/*
 * Moves the selection and the first cell on the page over a grid of eight columns and three rows,
 * working only on the `selection` and `first_visible` fields of the settings and the application
 * count. MoveOnGrid picks the move: paging and Home report that the grid must be redrawn, while
 * single steps return false and leave any page change to ScrollToSelection, which the key loop
 * calls after each key. BringSelectionIntoRange repairs both fields before a draw, and
 * KeysToSelect turns a clicked cell into arrow keys.
 */
#include "shell/grid_navigation.h"

namespace qel {
namespace {

// Always redraws. With `first_visible` 30, both fields drop by 24 (page 6, selection kept in its
// place); with `first_visible` 10, too close to the top for a whole page, both go to 0.
bool PageUp(ShellSettings& settings) {
  if (settings.first_visible >= kGridCellsPerPage) {
    settings.selection -= kGridCellsPerPage;
    settings.first_visible -= kGridCellsPerPage;
  } else {
    settings.selection = 0;
    settings.first_visible = 0;
  }
  return true;
}

// Only when the next page starts inside the list; the selection keeps its
// place on the page unless that lies past the last application.
bool PageDown(ShellSettings& settings, int count) {
  // With count 30 and `first_visible` 0, 24 < 30, so the page moves to 24; a selection of 20
  // becomes 44 and is clamped to 29.
  if (settings.first_visible + kGridCellsPerPage >= count) return false;
  settings.selection += kGridCellsPerPage;
  settings.first_visible += kGridCellsPerPage;
  if (settings.selection >= count) settings.selection = static_cast<int16_t>(count - 1);
  return true;
}

void Step(ShellSettings& settings, bool allowed, int delta) {
  if (allowed) settings.selection = static_cast<int16_t>(settings.selection + delta);
}

}  // namespace

bool MoveOnGrid(ShellSettings& settings, int count, GridMove move) {
  const int selection = settings.selection;
  switch (move) {
    case GridMove::kPageUp:
      return PageUp(settings);
    case GridMove::kPageDown:
      return PageDown(settings, count);
    case GridMove::kHome:
      settings.selection = 0;
      settings.first_visible = 0;
      return true;
    // Each step is taken only if its target stays inside the list; false because a row change that
    // leaves the page is caught by ScrollToSelection.
    case GridMove::kUp:
      Step(settings, selection >= kGridColumns, -kGridColumns);
      return false;
    case GridMove::kDown:
      Step(settings, selection + kGridColumns < count, kGridColumns);
      return false;
    case GridMove::kLeft:
      Step(settings, selection > 0, -1);
      return false;
    case GridMove::kRight:
      Step(settings, selection + 1 < count, 1);
      return false;
  }
  return false;
}

// From 3 to 20 the distance is 17: two rows Down and one step Right; from 20 to 3 the same counts
// with Up and Left.
KeySequence KeysToSelect(int from, int to) {
  const int distance = to - from;
  const bool forward = distance >= 0;
  const int steps = forward ? distance : -distance;
  return Repeat(forward ? key::kDown : key::kUp, steps / kGridColumns,
                Repeat(forward ? key::kRight : key::kLeft, steps % kGridColumns));
}

bool ScrollToSelection(ShellSettings& settings) {
  const int16_t before = settings.first_visible;
  while (settings.selection >= settings.first_visible + kGridCellsPerPage) {
    settings.first_visible += kGridColumns;
  }
  // The `>= kGridColumns` guard keeps `first_visible` from going negative even for a selection
  // below 0.
  while (settings.selection < settings.first_visible && settings.first_visible >= kGridColumns) {
    settings.first_visible -= kGridColumns;
  }
  return settings.first_visible != before;
}

void BringSelectionIntoRange(ShellSettings& settings, int count) {
  int selection = settings.selection;
  int first = settings.first_visible;
  if (selection < 0 || selection >= count) {
    selection = 0;
    first = 0;
  }
  if (first < 0) first = 0;
  // With selection 30 and `first_visible` 5: the latter rounds down to 0; 30 >= 24, so it becomes
  // 30 - 6 - 16 = 8, a page of 8 to 31.
  first -= first % kGridColumns;
  if (first > selection) first = selection - selection % kGridColumns;
  if (selection >= first + kGridCellsPerPage)
    first = selection - selection % kGridColumns - (kGridCellsPerPage - kGridColumns);
  settings.selection = static_cast<int16_t>(selection);
  settings.first_visible = static_cast<int16_t>(first);
}

}  // namespace qel
