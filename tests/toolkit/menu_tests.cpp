#include <gtest/gtest.h>

#include "tests/support/fake_machine.h"
#include "toolkit/internal/menu_layout.h"
#include "toolkit/menu.h"

namespace qel {
namespace {

using item_flag::kDisabled;
using item_flag::kOpenPullDown;

// A small menu: a separator and a disabled entry in the first pull-down, a
// bar entry without pull-down, and a last pull-down to wrap round to.
struct SampleMenus {
  MenuRecord file, edit, help, bar;
  MenuItem file_items[5] = {{"&New      F2", 0, 0x3C00},
                            {"&Open", 0, 5},
                            MenuSeparator(),
                            {"&Disabled", kDisabled, 9},
                            {"E&xit    ESC", 0, 27}};
  MenuItem edit_items[2] = {{"&Copy", 0, 11}, {"&Paste", 0, 12}};
  MenuItem help_items[2] = {{"&Help  F1", 0, 0x3B00}, {"&About", 0, 1}};
  MenuItem bar_items[4] = {{"&File", kOpenPullDown, 0, &file},
                           {"&Edit", kOpenPullDown, 0, &edit},
                           {"&Quit", 0, 27},
                           {"&Help", kOpenPullDown, 0, &help}};
  SampleMenus()
      : file(MenuOf(menu_flag::kSwitchNeighbours, file_items)),
        edit(MenuOf(menu_flag::kSwitchNeighbours, edit_items)),
        help(MenuOf(menu_flag::kSwitchNeighbours, help_items)),
        bar(MenuOf(menu_flag::kHorizontal | menu_flag::kToRightEdge, bar_items)) {}
  SampleMenus(const SampleMenus&) = delete;  // the items point into this object

  // As at the start of the program: every menu on its first entry.
  void Reset() {
    for (MenuRecord* record : {&file, &edit, &help, &bar}) {
      record->current = 0;
      record->first_visible = 0;
    }
  }
};

class MenuTest : public ::testing::Test {
 protected:
  testing::FakeMachine fake;
  Toolkit toolkit{fake.machine};
  SampleMenus menus;

  void SetUp() override {
    for (size_t i = 0; i < fake.screen.frame.bits.size(); ++i) {
      fake.screen.frame.bits[i] = static_cast<uint8_t>(i * 29 + 3);
    }
    before = fake.screen.frame;
  }
  // Runs the bar with the keys and checks that the screen came back.
  int Run(std::initializer_list<KeyCode> keys) {
    fake.keys.keys.clear();
    fake.keys.Push(keys);
    const int result = RunMenu(toolkit, menus.bar, 0, 10);
    EXPECT_EQ(fake.screen.frame, before);
    EXPECT_TRUE(fake.keys.keys.empty()) << "keys left over";
    return result;
  }
  bool Pixel(int x, int y) const { return fake.screen.frame.Get(x, y); }

  Framebuffer before;
};

TEST_F(MenuTest, KeysGiveCommandsOrMinusOne) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int result;
  };
  const Case cases[] = {
      {"Enter opens, Enter chooses", {key::kEnter, key::kEnter}, 0x3C00},
      {"Down and Space do the same", {key::kDown, key::kDown, key::kSpace}, 5},
      {"separator and disabled entry skipped",
       {key::kDown, key::kDown, key::kDown, key::kEnter},
       27},
      {"Up wraps to the last entry", {key::kDown, key::kUp, key::kEnter}, 27},
      {"Down wraps to the first",
       {key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter},
       0x3C00},
      {"bar entry without pull-down", {key::kRight, key::kRight, key::kEnter}, 27},
      {"Down on it does nothing", {key::kRight, key::kRight, key::kDown, key::kEnter}, 27},
      {"Left wraps along the bar", {key::kLeft, key::kEnter, key::kDown, key::kEnter}, 1},
      {"letter on the bar runs an entry", {key::OfChar('q')}, 27},
      {"letter opens a pull-down, letter chooses", {key::OfChar('E'), key::OfChar('p')}, 12},
      {"Alt with the letter too", {key::AltLetter('h'), key::AltLetter('a')}, 1},
      {"a disabled entry's letter does nothing",
       {key::kEnter, key::OfChar('d'), key::OfChar('o')},
       5},
      {"Esc out of the bar", {key::kEsc}, -1},
      {"Esc backs out to the bar first", {key::kEnter, key::kEsc, key::kEsc}, -1},
      {"after Esc the bar goes on",
       {key::kEnter, key::kEsc, key::kRight, key::kEnter, key::kEnter},
       11},
      {"Home and End in a pull-down", {key::kEnter, key::kEnd, key::kEnter}, 27},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    menus.Reset();
    fake.keys.keys.assign(test.keys.begin(), test.keys.end());
    EXPECT_EQ(RunMenu(toolkit, menus.bar, 0, 10), test.result);
    EXPECT_EQ(fake.screen.frame, before);
    EXPECT_TRUE(fake.keys.keys.empty());
  }
}

TEST_F(MenuTest, LeftAndRightSwitchBetweenPullDowns) {
  // File open; Right: Edit's; Right: Quit has none; Right: Help's opens again.
  EXPECT_EQ(Run({key::kEnter, key::kRight, key::kRight, key::kRight, key::kDown, key::kEnter}), 1);
  EXPECT_EQ(menus.bar.current, 3);
  // From File's pull-down Left wraps to Help's.
  EXPECT_EQ(Run({key::kLeft, key::kLeft, key::kLeft, key::kEnter, key::kLeft, key::kEnter}), 1);
}

TEST_F(MenuTest, ReopensOnTheEntriesLastHighlighted) {
  EXPECT_EQ(Run({key::kRight, key::kDown, key::kDown, key::kEnter}), 12);
  EXPECT_EQ(menus.bar.current, 1);
  EXPECT_EQ(menus.edit.current, 1);
  EXPECT_EQ(Run({key::kEnter, key::kEnter}), 12);
  // Leaving with Esc keeps what was highlighted last.
  EXPECT_EQ(Run({key::kLeft, key::kEnter, key::kDown, key::kEsc, key::kEsc}), -1);
  EXPECT_EQ(menus.bar.current, 0);
  EXPECT_EQ(menus.file.current, 1);
  EXPECT_EQ(Run({key::kEnter, key::kEnter}), 5);
}

TEST_F(MenuTest, BarAndPullDownPixels) {
  fake.screen.frame.Clear();
  before = fake.screen.frame;
  fake.keys.Push(key::kEnter);
  // Look at the screen when the next key is read: a keyboard that snapshots.
  struct Snapshot : Keyboard {
    testing::FakeMachine& fake;
    std::vector<Framebuffer> screens;
    explicit Snapshot(testing::FakeMachine& f) : fake(f) {}
    KeyCode ReadKey() override {
      screens.push_back(fake.screen.frame);
      return fake.keys.ReadKey();
    }
  } snapshot(fake);
  Machine machine{fake.dos,   fake.palmtop, fake.screen, snapshot,
                  fake.clock, fake.memory,  fake.console};
  Toolkit watched(machine);
  EXPECT_EQ(RunMenu(watched, menus.bar, 0, 10), -1);
  ASSERT_GE(snapshot.screens.size(), 2u);
  const Framebuffer& bar = snapshot.screens[0];
  // The bar: rows 10 to 24, to the right edge; "File" highlighted in the cell
  // from x 2, its "F" underline white inside the black cell.
  EXPECT_TRUE(bar.Get(0, 10));
  EXPECT_TRUE(bar.Get(639, 10));
  EXPECT_TRUE(bar.Get(639, 24));
  EXPECT_FALSE(bar.Get(638, 20));
  EXPECT_TRUE(bar.Get(2, 11));
  EXPECT_TRUE(bar.Get(2 + 55, 23));
  EXPECT_FALSE(bar.Get(2 + 56, 23));
  EXPECT_FALSE(bar.Get(10, 23));
  EXPECT_TRUE(bar.Get(9, 23));
  // "Edit" not highlighted: its "E" underline black on white.
  EXPECT_TRUE(bar.Get(58 + 8, 23));
  EXPECT_FALSE(bar.Get(58 + 7, 23));
  const Framebuffer& pull = snapshot.screens[1];
  // The pull-down under the cell: frame from (2, 24), 11 cells wide plus 20,
  // entries from row 26, the separator line across at row 26 + 26 + 3.
  const int x1 = 2 + 110 + 20 - 1;
  EXPECT_TRUE(pull.Get(2, 24));
  EXPECT_TRUE(pull.Get(x1, 24));
  EXPECT_FALSE(pull.Get(x1 + 1, 25));
  EXPECT_TRUE(pull.Get(x1 + 1, 26));  // shadow
  EXPECT_TRUE(pull.Get(4, 26));       // first entry highlighted
  EXPECT_TRUE(pull.Get(x1 - 2, 38));
  EXPECT_FALSE(pull.Get(4, 39));
  for (int x = 2; x <= x1; ++x) EXPECT_TRUE(pull.Get(x, 26 + 26 + 3)) << x;
  EXPECT_FALSE(pull.Get(20, 26 + 26 + 2));
  EXPECT_EQ(fake.screen.frame, before);
}

TEST_F(MenuTest, ALonePullDownScrollsWhenTooFewEntriesShow) {
  MenuItem items[6] = {{"&1", 0, 1}, {"&2", 0, 2}, {"&3", 0, 3},
                       {"&4", 0, 4}, {"&5", 0, 5}, {"&6", 0, 6}};
  MenuRecord list = MenuOf(0, items);
  list.visible_count = 3;
  fake.keys.Push({key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(RunMenu(toolkit, list, 600, 150), 5);
  EXPECT_EQ(list.first_visible, 2);
  EXPECT_EQ(fake.screen.frame, before);
  // Shown again it keeps the scroll, and Up wraps to the last entry.
  const ShownMenu shown = LayOutMenu(list, 600, 150);
  EXPECT_EQ(shown.first, 2);
  EXPECT_EQ(shown.cells.size(), 3u);
  EXPECT_LE(shown.frame.x1 + 2, 639);  // moved left to keep its shadow on the screen
  fake.keys.Push({key::kUp, key::kUp, key::kUp, key::kUp, key::kUp, key::kEnter});
  EXPECT_EQ(RunMenu(toolkit, list, 600, 150), 6);
  EXPECT_EQ(list.first_visible, 3);
}

TEST_F(MenuTest, NestedPullDownOpensBesideAndLeftClosesIt) {
  MenuItem inner_items[2] = {{"&Inner", 0, 41}, {"&Deep", 0, 42}};
  MenuRecord inner = MenuOf(0, inner_items);
  MenuItem outer_items[2] = {{"&More", kOpenPullDown, 0, &inner}, {"&Last", 0, 40}};
  MenuRecord outer = MenuOf(0, outer_items);
  fake.keys.Push({key::kEnter, key::kDown, key::kLeft, key::kDown, key::kEnter});
  EXPECT_EQ(RunMenu(toolkit, outer, 100, 50), 40);
  EXPECT_EQ(inner.current, 1);
  fake.keys.Push({key::OfChar('m'), key::kEnter});
  EXPECT_EQ(RunMenu(toolkit, outer, 100, 50), 42);
  EXPECT_EQ(fake.screen.frame, before);
}

TEST_F(MenuTest, EmptyMenuReturnsAtOnce) {
  MenuRecord empty{};
  EXPECT_EQ(RunMenu(toolkit, empty, 0, 10), -1);
  EXPECT_EQ(fake.keys.reads, 0);
}

}  // namespace
}  // namespace qel
