/*
 * Checks three grid routines on ShellSettings alone, with no screen or keys. MoveOnGrid applies
 * one GridMove and reports whether the page must be redrawn. ScrollToSelection shifts
 * first_visible by whole rows until the selection is on the page. BringSelectionIntoRange repairs
 * saved values against a count. The cases show a grid of 8 columns and pages of 24 cells in three
 * rows.
 */
#include <gtest/gtest.h>

#include "shell/grid_navigation.h"

namespace qel {
namespace {

struct MoveCase {
  const char* what;
  int count;
  int first_visible;
  int selection;
  GridMove move;
  int want_first_visible;
  int want_selection;
  bool want_redraw;
};

// Page moves go by 24 and clamp to count - 1: PgDn from 10 gives 34, cut to 29, and with 49
// applications it gives 54, cut to 48. A PgDn whose new first cell would reach the count, as 24 +
// 24 = 48 with 48 applications, changes nothing. Arrow moves never change first_visible or ask for
// a redraw. Down needs 8 following cells, so 21 reaches 29 but 22 stays.
const MoveCase kMoveCases[] = {
    {"PgDn keeps the offset, cut to the last", 30, 0, 10, GridMove::kPageDown, 24, 29, true},
    {"PgDn from 6 lands past the end too", 30, 0, 6, GridMove::kPageDown, 24, 29, true},
    {"PgDn on the last page does nothing", 30, 24, 29, GridMove::kPageDown, 24, 29, false},
    {"PgDn with 48 on the second page", 48, 24, 30, GridMove::kPageDown, 24, 30, false},
    {"PgDn with 49 reaches the third page", 49, 24, 30, GridMove::kPageDown, 48, 48, true},
    {"PgDn keeps the offset when it fits", 60, 0, 5, GridMove::kPageDown, 24, 29, true},
    {"PgDn on an empty list", 0, 0, 0, GridMove::kPageDown, 0, 0, false},
    {"PgUp below 24 goes to the top", 40, 16, 20, GridMove::kPageUp, 0, 0, true},
    {"PgUp by a whole page", 60, 32, 40, GridMove::kPageUp, 8, 16, true},
    {"PgUp on the first page", 30, 0, 5, GridMove::kPageUp, 0, 0, true},
    {"Home", 60, 32, 40, GridMove::kHome, 0, 0, true},
    {"Right on the last application", 30, 24, 29, GridMove::kRight, 24, 29, false},
    {"Right", 30, 0, 3, GridMove::kRight, 0, 4, false},
    {"Right off the page moves the selection only", 30, 0, 23, GridMove::kRight, 0, 24, false},
    {"Down with fewer than 8 following", 30, 8, 22, GridMove::kDown, 8, 22, false},
    {"Down with 8 following", 30, 8, 21, GridMove::kDown, 8, 29, false},
    {"Left on 0", 30, 0, 0, GridMove::kLeft, 0, 0, false},
    {"Left", 30, 0, 9, GridMove::kLeft, 0, 8, false},
    {"Up in the first row", 30, 0, 5, GridMove::kUp, 0, 5, false},
    {"Up", 30, 0, 13, GridMove::kUp, 0, 5, false},
    {"Right on an empty list", 0, 0, 0, GridMove::kRight, 0, 0, false},
    {"Down on an empty list", 0, 0, 0, GridMove::kDown, 0, 0, false},
};

TEST(GridNavigationTest, MovesFollowTheRules) {
  for (const MoveCase& c : kMoveCases) {
    ShellSettings settings;
    settings.first_visible = static_cast<int16_t>(c.first_visible);
    settings.selection = static_cast<int16_t>(c.selection);
    const bool redraw = MoveOnGrid(settings, c.count, c.move);
    EXPECT_EQ(settings.first_visible, c.want_first_visible) << c.what;
    EXPECT_EQ(settings.selection, c.want_selection) << c.what;
    EXPECT_EQ(redraw, c.want_redraw) << c.what;
  }
}

struct ScrollCase {
  const char* what;
  int first_visible;
  int selection;
  int want_first_visible;
};

// The page covers first_visible through first_visible + 23 and moves by whole rows as little as
// needed. Selection 50 is in row 6 (cells 48 to 55), so the page must end with that row and starts
// at row 4, cell 32.
const ScrollCase kScrollCases[] = {
    {"on the page", 8, 20, 8},
    {"first cell of the page", 8, 8, 8},
    {"last cell of the page", 8, 31, 8},
    {"one row below", 0, 24, 8},
    {"one row above", 8, 7, 0},
    {"rows below: the page follows at once", 0, 50, 32},
    {"rows above: the page follows at once", 48, 3, 0},
    {"negative selection never pushes the page below 0", 0, -1, 0},
};

TEST(GridNavigationTest, ScrollBringsTheSelectionOnThePage) {
  for (const ScrollCase& c : kScrollCases) {
    ShellSettings settings;
    settings.first_visible = static_cast<int16_t>(c.first_visible);
    settings.selection = static_cast<int16_t>(c.selection);
    // The return value is checked as "first_visible changed", and the selection is never altered.
    EXPECT_EQ(ScrollToSelection(settings), c.want_first_visible != c.first_visible) << c.what;
    EXPECT_EQ(settings.first_visible, c.want_first_visible) << c.what;
    EXPECT_EQ(settings.selection, c.selection) << c.what;
  }
}

struct RangeCase {
  int selection, first_visible, count;
  int expected_selection, expected_first_visible;
};

class BringSelectionIntoRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(BringSelectionIntoRangeTest, LeavesTheSelectionOnTheDrawnPage) {
  const RangeCase& c = GetParam();
  ShellSettings settings;
  settings.selection = static_cast<int16_t>(c.selection);
  settings.first_visible = static_cast<int16_t>(c.first_visible);
  BringSelectionIntoRange(settings, c.count);
  EXPECT_EQ(settings.selection, c.expected_selection);
  EXPECT_EQ(settings.first_visible, c.expected_first_visible);
}

// A selection that is negative or not below the count resets both numbers to 0. Otherwise
// first_visible is clamped at 0, rounded down to a multiple of 8, then moved by rows until the
// selection is on its page. For example, 40 with 17 rounds to 16, whose page ends at 39, so it
// becomes 24; 60 with 0 becomes 40, putting 60 on the page's third row.
INSTANTIATE_TEST_SUITE_P(
    Cases, BringSelectionIntoRangeTest,
    ::testing::Values(RangeCase{5, 0, 30, 5, 0},         // already in range
                      RangeCase{29, 24, 30, 29, 24},     // last page
                      RangeCase{30, 24, 30, 0, 0},       // at the count
                      RangeCase{30, 24, 20, 0, 0},       // beyond the count
                      RangeCase{0, 0, 0, 0, 0},          // empty list
                      RangeCase{3, 8, 0, 0, 0},          // empty list, stale values
                      RangeCase{-1, 0, 30, 0, 0},        // negative selection
                      RangeCase{10, -8, 30, 10, 0},      // negative first row
                      RangeCase{10, 5, 30, 10, 0},       // not a multiple of 8
                      RangeCase{20, 13, 30, 20, 8},      // rounded down, still shows 20
                      RangeCase{9, 16, 30, 9, 8},        // page above the selection
                      RangeCase{60, 0, 100, 60, 40},     // page far below: selection on row 3
                      RangeCase{119, 96, 120, 119, 96},  // last cell of a full list
                      RangeCase{40, 17, 100, 40, 24}));  // rounded down, then moved a row

}  // namespace
}  // namespace qel
