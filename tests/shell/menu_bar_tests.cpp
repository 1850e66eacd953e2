#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/menu_bar.h"
#include "tests/setup/screen_probe.h"
#include "tests/support/fake_machine.h"
#include "tests/support/screen_text.h"

namespace qel {
namespace {

struct PullDownTable {
  const char* bar_text;
  std::vector<std::string> texts;
  std::vector<uint16_t> commands;  // 0 for a separator
};

const PullDownTable kTables[] = {
    {"&Application",
     {"&Add                 F2", "&Edit                F3", "&Delete              F4",
      "-----------------------", "&Change icon order   F7", "Extract selected &icon ",
      "&Sort icons by name    ", "-----------------------", "&Open                F5",
      "O&pen with arguments F6", "-----------------------", "E&xit               ESC"},
     {0x3C00, 0x3D00, 0x3E00, 0, 0x4100, 17, 16, 0, 0x3F00, 0x4000, 0, 27}},
    {"&System", {"&Battery    ", "&Volume     ", "&Information", "&Timeout    "}, {7, 6, 14, 12}},
    {"Set&up",
     {"&Owner                 ", "&Icon Directory        ", "&Change font size  ZOOM"},
     {5, 9, 15}},
    {"&Quit", {}, {}},
    {"A&bout", {"&Help  F1", "&About   "}, {0x3B00, 1}},
};

TEST(MenuBarTest, TablesHoldTheTextsFlagsAndCodes) {
  EXPECT_EQ(MenuBar.flags, 3);
  ASSERT_EQ(MenuBar.entry_count, 5);
  EXPECT_EQ(MenuBar.visible_count, 5);
  for (int i = 0; i < 5; ++i) {
    const MenuItem& entry = MenuBar.items[i];
    const PullDownTable& want = kTables[i];
    EXPECT_EQ(entry.text, want.bar_text);
    if (want.texts.empty()) {
      EXPECT_EQ(entry.flags, 0) << want.bar_text;
      EXPECT_EQ(entry.command, 27) << want.bar_text;
      EXPECT_EQ(entry.pull_down, nullptr);
      continue;
    }
    EXPECT_EQ(entry.flags, 1) << want.bar_text;
    const MenuRecord& pull_down = *entry.pull_down;
    EXPECT_EQ(pull_down.flags, 4) << want.bar_text;
    ASSERT_EQ(pull_down.entry_count, want.texts.size()) << want.bar_text;
    EXPECT_EQ(pull_down.visible_count, pull_down.entry_count) << want.bar_text;
    for (size_t k = 0; k < want.texts.size(); ++k) {
      const MenuItem& item = pull_down.items[k];
      EXPECT_EQ(item.text, want.texts[k]);
      const bool separator = want.commands[k] == 0;
      EXPECT_EQ(item.flags, separator ? 0x88 : 0) << item.text;
      EXPECT_EQ(item.command, want.commands[k]) << item.text;
    }
  }
}

// The text as shown: without its "&".
std::string Shown(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c != '&') shown += c;
  }
  return shown;
}

Framebuffer Inverted(const Framebuffer& frame) {
  Framebuffer inverted = frame;
  for (uint8_t& byte : inverted.bits) byte = static_cast<uint8_t>(~byte);
  return inverted;
}

// Where `text` stands on the screen, black on white or (highlighted) white
// on black.
std::optional<testing::ScreenPoint> Where(const Framebuffer& frame, std::string_view text) {
  if (auto point = testing::FindText(frame, text)) return point;
  return testing::FindText(Inverted(frame), text);
}

// What the user sees: the bar's five texts from left to right under the
// title bar, and each pull-down's entries in the table's order, one under
// the other in one column, the separators between them as lines.
TEST(MenuBarTest, ShowsTheTablesTextsInOrder) {
  // The menu opens where it was left, here as at a start of QEL.
  MenuBar.current = 0;
  for (int i = 0; i < MenuBar.entry_count; ++i) {
    if (MenuBar.items[i].pull_down) MenuBar.items[i].pull_down->current = 0;
  }
  testing::SnapshotMachine m;
  Toolkit toolkit(m.machine);
  toolkit.StartGraphics();
  // Each pull-down opened from the bar in turn (Right, Enter) and closed
  // (Esc); a last Esc leaves the bar.
  for (int i = 0; i < 5; ++i) {
    if (i > 0) m.keyboard.keys.push_back(key::kRight);
    if (!kTables[i].texts.empty())
      m.keyboard.keys.insert(m.keyboard.keys.end(), {key::kEnter, key::kEsc});
  }
  m.keyboard.keys.push_back(key::kEsc);
  EXPECT_EQ(RunMainMenu(toolkit), -1);
  ASSERT_EQ(m.keyboard.snapshots.size(), 13u) << "a key read for each key given";

  const Framebuffer& bar = m.keyboard.snapshots[0];
  int last_x = -1;
  for (const PullDownTable& table : kTables) {
    const auto at = Where(bar, Shown(table.bar_text));
    ASSERT_TRUE(at) << table.bar_text;
    EXPECT_GT(at->x, last_x) << table.bar_text;
    EXPECT_GE(at->y, 10) << table.bar_text;
    EXPECT_LE(at->y + 11, 25) << table.bar_text;
    last_x = at->x;
  }
  // The screen at each key read: for each bar entry after the first the
  // step to it (Right); with a pull-down, the Enter on the bar, then the Esc
  // in the pull-down.
  size_t next_read = 0;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) ++next_read;
    if (kTables[i].texts.empty()) continue;
    const Framebuffer& pull_down = m.keyboard.snapshots[next_read + 1];
    next_read += 2;
    std::optional<testing::ScreenPoint> previous;
    for (size_t k = 0; k < kTables[i].texts.size(); ++k) {
      const std::string& text = kTables[i].texts[k];
      if (kTables[i].commands[k] == 0) continue;  // a separator: a line, no text
      const auto at = Where(pull_down, Shown(text));
      ASSERT_TRUE(at) << text;
      EXPECT_GT(at->y, 25) << text << ": under the bar";
      if (previous) {
        EXPECT_EQ(at->x, previous->x) << text;
        EXPECT_GT(at->y, previous->y) << text;
      }
      previous = at;
    }
  }
}

struct ChoiceCase {
  std::vector<char> letters;
  int want;
};

const ChoiceCase kChoices[] = {
    {{'a', 'a'}, 0x3C00}, {{'a', 'e'}, 0x3D00}, {{'a', 'd'}, 0x3E00}, {{'a', 'c'}, 0x4100},
    {{'a', 'i'}, 17},     {{'a', 's'}, 16},     {{'a', 'o'}, 0x3F00}, {{'a', 'p'}, 0x4000},
    {{'a', 'x'}, 27},     {{'s', 'b'}, 7},      {{'s', 'v'}, 6},      {{'s', 'i'}, 14},
    {{'s', 't'}, 12},     {{'u', 'o'}, 5},      {{'u', 'i'}, 9},      {{'u', 'c'}, 15},
    {{'q'}, 27},          {{'b', 'h'}, 0x3B00}, {{'b', 'a'}, 1},
};

TEST(MenuBarTest, EveryEntryReturnsItsCommandWord) {
  for (const ChoiceCase& c : kChoices) {
    testing::FakeMachine fake;
    Toolkit toolkit(fake.machine);
    toolkit.StartGraphics();
    for (char letter : c.letters) fake.keys.Push(key::OfChar(letter));
    const Framebuffer before = fake.screen.frame;
    EXPECT_EQ(RunMainMenu(toolkit), c.want) << c.letters[0];
    EXPECT_EQ(fake.screen.frame, before);
  }
}

TEST(MenuBarTest, EscLeavesWithMinusOne) {
  testing::FakeMachine fake;
  Toolkit toolkit(fake.machine);
  toolkit.StartGraphics();
  EXPECT_EQ(RunMainMenu(toolkit), -1);
}

}  // namespace
}  // namespace qel
