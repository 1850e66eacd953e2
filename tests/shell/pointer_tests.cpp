/*
 * Checks pointer input on the main screen. KeysToSelect turns a move between two list indices into
 * arrow keys, the published main layout maps clicks and wheel notches to key sequences, and
 * RunKeyLoop acts on those keys as if they were typed. Because the fake key queue resolves each
 * click only when it is read, the layout seen is the one current at that moment.
 */
#include <gtest/gtest.h>

#include "shell/grid_navigation.h"
#include "shell/key_loop.h"
#include "tests/shell/launcher_fixture.h"
#include "toolkit/toolkit.h"

namespace qel {
namespace {

// The middle of the cell of list index `index` on the page from `first`.
int CellX(int index, int first = 0) {
  // X of the cell's centre pixel; for example, index 13 on the page from 0 is column 5, so x = 10
  // + 390 + 39 = 439.
  return 10 + 78 * ((index - first) % 8) + 39;
}
int CellY(int index, int first = 0) {
  // Y of the cell's centre pixel; for example, index 13 is row 1, so y = 11 + 59 + 29 = 99.
  return 11 + 59 * ((index - first) / 8) + 29;
}

// The keys a click on a cell stands for take the selection there, one key
// a row or a step, without leaving the page.
TEST(KeysToSelect, ReachTheCellOnThePage) {
  // Each case starts with the selection at `from`, on the page from `first`, in a 32-entry list.
  struct Case {
    int first, from, to;
  };
  const Case cases[] = {{0, 0, 0},    {0, 0, 5},  {0, 0, 13}, {0, 20, 3}, {0, 7, 8},
                        {0, 23, 0},   {0, 8, 15}, {0, 15, 8}, {0, 3, 19}, {24, 24, 25},
                        {24, 25, 24}, {8, 31, 8}, {8, 9, 30}};
  for (const Case& c : cases) {
    ShellSettings settings;
    settings.first_visible = static_cast<int16_t>(c.first);
    settings.selection = static_cast<int16_t>(c.from);
    const KeySequence keys = KeysToSelect(c.from, c.to);
    // Only arrow keys may appear. Each one is replayed through MoveOnGrid and ScrollToSelection,
    // and the page must never scroll.
    for (const KeyCode key : keys) {
      GridMove move = GridMove::kHome;
      switch (key) {
        case key::kUp:
          move = GridMove::kUp;
          break;
        case key::kDown:
          move = GridMove::kDown;
          break;
        case key::kLeft:
          move = GridMove::kLeft;
          break;
        case key::kRight:
          move = GridMove::kRight;
          break;
        default:
          FAIL() << "key " << key;
      }
      MoveOnGrid(settings, 32, move);
      ScrollToSelection(settings);
      EXPECT_EQ(settings.first_visible, c.first) << c.from << " to " << c.to;
    }
    EXPECT_EQ(settings.selection, c.to) << c.from << " to " << c.to;
    const int distance = std::abs(c.to - c.from);
    // One vertical key per whole row and one horizontal key per remaining step: 0 to 13 takes 1 +
    // 5 = 6 keys, and 23 to 0 takes 2 + 7 = 9.
    EXPECT_EQ(keys.size(), static_cast<size_t>(distance / 8 + distance % 8));
  }
}

class PointerLoopTest : public testing::LauncherTest {
 protected:
  int RunLoop() {
    return Catching([this] { RunKeyLoop(launcher); });
  }
};

TEST_F(PointerLoopTest, MainScreenLayoutAsItStands) {
  AddApps(12);
  Place(0, 2);
  PublishMainLayout(launcher);
  const ScreenLayout& layout = fake.screen.Layout();
  // y 5 lies above the grid's first row at 11, in the title bar.
  EXPECT_EQ(layout.Click(320, 5, false), KeySequence{key::kMenu}) << "title bar";
  EXPECT_EQ(layout.Click(CellX(2), CellY(2), false), KeySequence{}) << "the selected cell";
  EXPECT_EQ(layout.Click(CellX(2), CellY(2), true), KeySequence{key::kEnter});
  // From selection 2, cell 11 is one row down and one step right.
  EXPECT_EQ(layout.Click(CellX(11), CellY(11), false), (KeySequence{key::kDown, key::kRight}));
  EXPECT_EQ(layout.Click(CellX(1), CellY(1), true), (KeySequence{key::kLeft, key::kEnter}));
  // With only 12 applications, indices 0 to 11, cell 12 is empty.
  EXPECT_EQ(layout.Click(CellX(12), CellY(12), false), KeySequence{}) << "an empty cell";
  EXPECT_EQ(layout.Click(5, 100, false), KeySequence{}) << "left of the grid";
  EXPECT_EQ(layout.Wheel(1), KeySequence{key::kPgUp});
  EXPECT_EQ(layout.Wheel(-1), KeySequence{key::kPgDn});
  // Published once, it follows the selection and the list as they change.
  launcher.settings.selection = 11;
  // The layout reads the selection at click time: from 11, cell 2 is one row up and one step left.
  EXPECT_EQ(layout.Click(CellX(2), CellY(2), false), (KeySequence{key::kUp, key::kLeft}));
  launcher.list.count = 11;
  EXPECT_EQ(layout.Click(CellX(11), CellY(11), false), KeySequence{}) << "gone from the list";
}

TEST_F(PointerLoopTest, ClicksSelectPageAndLaunch) {
  AddApps(30);
  Place(0, 0);
  fake.keys.Click(CellX(10), CellY(10));
  fake.keys.Push(key::kEsc);
  EXPECT_EQ(RunLoop(), testing::kLoopQuit);
  EXPECT_EQ(launcher.settings.selection, 10);

  // The wheel pages; so does a click on the F10 label.
  Place(0, 3);
  fake.keys.Wheel(-1);
  fake.keys.Push(key::kEsc);
  RunLoop();
  // With 30 applications on the page from 0, one notch down pages to 24.
  EXPECT_EQ(launcher.settings.first_visible, 24);
  fake.keys.Wheel(1);
  // The notch up returns to page 0, and the click on the tenth label pages forward to 24 again.
  fake.keys.Click(LabelBoxX(9) + 20, 195);
  fake.keys.Push(key::kEsc);
  RunLoop();
  EXPECT_EQ(launcher.settings.first_visible, 24);

  // A double-click starts the application.
  Place(0, 0);
  // A double click on cell 5 selects it and launches it, which shows up as exactly one exec call.
  fake.keys.DoubleClick(CellX(5), CellY(5));
  RunLoop();
  ASSERT_EQ(fake.dos.exec_calls.size(), 1u);
  EXPECT_NE(fake.dos.exec_calls[0].command_tail.find("app5.exe"), std::string::npos)
      << fake.dos.exec_calls[0].command_tail;
}

}  // namespace
}  // namespace qel
