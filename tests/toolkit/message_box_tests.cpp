/*
 * Runs message boxes, yes/no boxes and input fields against a fake machine whose keyboard records
 * the screen at every key read, so a test can inspect the open box and then check what is left
 * after it closes. Each test builds a fresh BoxFixture with a patterned screen and the main
 * function-key labels showing, and queues keys on the keyboard. It then checks four things: the
 * result returned, that the screen and labels come back unchanged, which label cells the box
 * blackens, and how the box is sized and placed.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "tests/support/fake_machine.h"
#include "toolkit/message_box.h"

namespace qel {
namespace {

using testing::FakeMachine;

// Keys from a list, Esc when it runs dry; the screen as it stood at each
// read, so tests can look at the box while it is open.
class WatchingKeyboard : public Keyboard {
 public:
  explicit WatchingKeyboard(Screen& screen) : screen_(screen) {}
  // The snapshot is taken before the key is handed over, so screens[0] shows the box as first
  // drawn, before any key has acted on it.
  KeyCode ReadKey() override {
    screens.push_back(screen_.Frame());
    // An exhausted list yields Esc, so a box still waiting after the listed keys gets a key that
    // the cases expect to cancel it.
    if (keys.empty()) return key::kEsc;
    const KeyCode code = keys.front();
    keys.pop_front();
    return code;
  }
  std::deque<KeyCode> keys;
  std::vector<Framebuffer> screens;

 private:
  Screen& screen_;
};

// A linear congruential sequence from a fixed seed, keeping bits 16 to 23 of each state. Every
// fixture therefore gets the same pattern, and the tests that compare two fixtures' screens pixel
// for pixel depend on that. Any pixel a box fails to restore stands out against it.
void FillPattern(Framebuffer& frame) {
  uint32_t seed = 777;
  for (uint8_t& byte : frame.bits) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<uint8_t>(seed >> 16);
  }
}

// A machine whose keyboard watches the screen, on a patterned screen with
// the main labels shown.
struct BoxFixture {
  FakeMachine fake;
  WatchingKeyboard keyboard{fake.screen};
  Machine machine{fake.dos,   fake.palmtop, fake.screen, keyboard,
                  fake.clock, fake.memory,  fake.console};
  Toolkit toolkit{machine};
  LabelSet main_labels = {"Help",    "Add",   "Edit",    "Delete", "Open",
                          "OpenArg", "Order", "TopCard", "PageUp", "PageDn"};

  // The members above are built in declaration order: the keyboard needs fake.screen, the machine
  // needs the keyboard, and the toolkit needs the machine. The labels are shown after the pattern
  // is filled, so they appear on the screen that tests compare against.
  BoxFixture() {
    FillPattern(fake.screen.frame);
    toolkit.ShowLabels(main_labels);
  }
};

KeyCode Ch(char c) {
  return key::OfChar(c);
}

struct ResultCase {
  std::string_view buttons;
  std::vector<KeyCode> keys;
  int result;
};

TEST(MessageBoxTest, KeysChooseButtonsAndTheScreenComesBack) {
  const std::string_view kYesNo = " &Yes [F3]| &No  [F6]";
  const std::string_view kChange = " &No [F9]| &Yes [F10]";
  // Buttons are separated by "|". "&" marks a button's letter, "!" marks the default button and
  // "[Fn]" binds a function key. F10 and F9 give kMessageBoxF10 and kMessageBoxCancel unless a
  // button binds them, as kChange does.
  const ResultCase cases[] = {
      {kYesNo, {key::kEnter}, 0},
      {kYesNo, {key::kF3}, 0},
      {kYesNo, {key::kF6}, 1},
      {kYesNo, {Ch('y')}, 0},
      {kYesNo, {Ch('N')}, 1},
      {kYesNo, {key::AltLetter('n')}, 1},
      {kYesNo, {key::kF10}, kMessageBoxF10},
      {kYesNo, {key::kF9}, kMessageBoxCancel},
      {kYesNo, {key::kEsc}, kMessageBoxCancel},
      {kYesNo, {key::kRight, key::kEnter}, 1},
      {kYesNo, {key::kLeft, key::kEnter}, 1},  // wraps round
      {kYesNo, {key::kTab, key::kTab, key::kEnter}, 0},
      {kYesNo, {key::kShiftTab, key::kSpace}, 1},
      {kYesNo, {key::kF5, Ch('z'), key::kUp, key::kEnter}, 0},  // unused keys
      {kChange, {key::kF9}, 0},
      {kChange, {key::kF10}, 1},
      {kChange, {key::kEnter}, 0},
      {kChange, {Ch('y')}, 1},
      {kChange, {key::kEsc}, kMessageBoxCancel},
      {" &OK", {key::kSpace}, 0},
      {" &OK", {Ch('o')}, 0},
      {" &OK", {key::kF10}, kMessageBoxF10},
      {" &OK", {key::kF9}, kMessageBoxCancel},
      {"A|!&B|C", {key::kEnter}, 1},  // the default button
      {"A|!&B|C", {key::kTab, key::kEnter}, 2},
      {"A|!&B|C", {Ch('b')}, 1},
      {"1|2|3|4|5|&Six", {Ch('s'), key::kEnter}, 0},  // a sixth button is left out
      {"", {key::kEnter}, kMessageBoxF10},
      {"&Go [f5]|&Stop", {key::kF5}, 0},
  };
  for (const ResultCase& c : cases) {
    // A fresh fixture for each case, so nothing from one box's run affects the next.
    BoxFixture box;
    box.keyboard.keys.assign(c.keys.begin(), c.keys.end());
    const Framebuffer before = box.fake.screen.frame;
    EXPECT_EQ(MessageBox(box.toolkit, "Attention", "Icon extracted to: c:\\", c.buttons), c.result)
        << c.buttons << " after " << c.keys.size() << " keys";
    EXPECT_EQ(box.fake.screen.frame, before) << c.buttons;
    EXPECT_EQ(box.toolkit.labels(), box.main_labels);
  }
}

// Both bounds are inclusive. An empty range (x0 > x1) gives true.
bool AllBlack(const Framebuffer& frame, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!frame.Get(x, y)) return false;
    }
  }
  return true;
}

TEST(MessageBoxTest, BoundFunctionKeysAreShownInTheLabelRow) {
  BoxFixture box;
  box.keyboard.keys = {key::kF6};
  const Framebuffer before = box.fake.screen.frame;
  EXPECT_FALSE(YesNoBox(box.toolkit, "Sort application list?"));
  const Framebuffer& open = box.keyboard.screens.at(0);
  for (int i = 0; i < 10; ++i) {
    const int x = LabelBoxX(i);
    // Label cells are 58 pixels wide on rows 190 to 199. Indices 2 and 5 are F3 and F6, the keys
    // the yes/no box binds. Every other cell is expected to be solid black while the box is open.
    EXPECT_EQ(AllBlack(open, x, 190, x + 57, 199), i != 2 && i != 5) << "F" << i + 1;
  }
  EXPECT_EQ(box.fake.screen.frame, before);
  EXPECT_EQ(box.toolkit.labels(), box.main_labels);
}

TEST(MessageBoxTest, BoxesWithoutFunctionKeysLeaveTheLabelRow) {
  BoxFixture box;
  box.keyboard.keys = {key::kEnter};
  const Framebuffer before = box.fake.screen.frame;
  MessageBox(box.toolkit, "Tip", " | Press F3 to save. |  |", "  OK  ");
  const Framebuffer& open = box.keyboard.screens.at(0);
  for (int x = 0; x < 640; ++x) {
    for (int y = 190; y < 200; ++y) ASSERT_EQ(open.Get(x, y), before.Get(x, y)) << x << "," << y;
  }
}

// The columns and rows the open box changed on a patterned screen.
struct Extent {
  // Starts inverted, so the first changed pixel sets all four bounds. If nothing changed, x1 stays
  // below x0.
  int x0 = 640, y0 = 200, x1 = -1, y1 = -1;
};
Extent ChangedExtent(const Framebuffer& a, const Framebuffer& b) {
  Extent e;
  // Only rows above the function-key row at 190 are scanned.
  for (int y = 0; y < 190; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (a.Get(x, y) == b.Get(x, y)) continue;
      e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
      e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
    }
  }
  return e;
}

TEST(MessageBoxTest, SizesToItsContentAndCentresOnTheScreen) {
  const std::pair<std::string_view, int> cases[] = {
      {" ", 160},
      {"A line of fifty characters, more or less, here ok.", 500},
      {" | one | two | three |", 160},
  };
  for (const auto& [text, min_width] : cases) {
    BoxFixture box;
    box.keyboard.keys = {key::kEnter};
    const Framebuffer before = box.fake.screen.frame;
    MessageBox(box.toolkit, "Title", text, " &OK");
    const Extent e = ChangedExtent(before, box.keyboard.screens.at(0));
    // A sum near 639 puts the midpoint at about 319.5, the centre of the 640-pixel width; for
    // example, 70 to 569 sums to exactly 639. Rows use 199 for the 200-pixel height.
    EXPECT_LE(std::abs(e.x0 + e.x1 - 639), 1) << text;
    EXPECT_LE(std::abs(e.y0 + e.y1 - 199), 1) << text;
    EXPECT_GE(e.x1 - e.x0, min_width) << text;
  }
  BoxFixture one, three;
  one.keyboard.keys = three.keyboard.keys = {key::kEnter};
  MessageBox(one.toolkit, "T", "line", "OK");
  MessageBox(three.toolkit, "T", "line|line|line", "OK");
  const Extent small = ChangedExtent(one.keyboard.screens[0], one.fake.screen.frame);
  const Extent tall = ChangedExtent(three.keyboard.screens[0], three.fake.screen.frame);
  // Each extra text line adds 12 rows, so two more lines make the box 24 rows taller.
  EXPECT_EQ((tall.y1 - tall.y0) - (small.y1 - small.y0), 2 * 12);
}

// A help tip may hold many "|": the box shows the lines that fit, whole,
// with its frame and button, above the function-key row, exactly as a text
// of those lines alone would stand.
TEST(MessageBoxTest, ATextTallerThanTheScreenShowsTheLinesThatFit) {
  std::string tall, fitting;
  // Only 11 lines fit above the function-key row. The 40-line text must draw the same image as the
  // first 11 on their own.
  constexpr int kFittingLines = 11;
  for (int i = 1; i <= 40; ++i) {
    const std::string line = "Line " + std::to_string(i);
    tall += (i > 1 ? "|" : "") + line;
    if (i <= kFittingLines) fitting += (i > 1 ? "|" : "") + line;
  }
  BoxFixture cut, whole;
  cut.keyboard.keys = whole.keyboard.keys = {key::kEnter};
  const Framebuffer before = cut.fake.screen.frame;
  EXPECT_EQ(MessageBox(cut.toolkit, "Help", tall, " &OK"), 0);
  EXPECT_EQ(MessageBox(whole.toolkit, "Help", fitting, " &OK"), 0);
  EXPECT_TRUE(cut.keyboard.screens.at(0) == whole.keyboard.screens.at(0));
  const Extent e = ChangedExtent(before, whole.keyboard.screens.at(0));
  EXPECT_GE(e.y0, 0);
  // Together with the check below, this shows that the cut box never reaches the label row at 190.
  EXPECT_EQ(e.y1, 189) << "the box and its shadow end just above the function-key row";
  for (int x = 0; x < 640; ++x) {
    for (int y = 190; y < 200; ++y) {
      ASSERT_EQ(cut.keyboard.screens[0].Get(x, y), before.Get(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(cut.fake.screen.frame, before);
  // One line more would not fit: such a box is cut to the same lines.
  BoxFixture more;
  more.keyboard.keys = {key::kEnter};
  MessageBox(more.toolkit, "Help", fitting + "|Line 12", " &OK");
  EXPECT_TRUE(more.keyboard.screens.at(0) == whole.keyboard.screens.at(0));
}

struct InputCase {
  std::vector<KeyCode> keys;
  int result;
  std::string text;
};

// The last "|" piece, "3", becomes the field's starting text. It replaces "untouched" in every
// case, including Esc, F9 and Cancel.
TEST(MessageBoxTest, InputFieldFromTheLastTwoPieces) {
  const InputCase cases[] = {
      {{key::kEnter}, 0, "3"},
      {{Ch('5'), key::kEnter}, 0, "5"},  // the first key replaces the selected text
      {{Ch('1'), Ch('2'), Ch('3'), Ch('4'), Ch('5'), key::kF10}, kMessageBoxF10, "1234"},
      {{key::kRight, Ch('0'), key::kEnter}, 0, "30"},
      {{key::kHome, Ch('1'), key::kEnter}, 0, "13"},
      {{Ch('7'), key::kEsc, key::kEnter}, 0, "3"},  // the first Esc restores
      {{Ch('7'), key::kEsc, key::kEsc}, kMessageBoxCancel, "3"},
      {{key::kEsc}, kMessageBoxCancel, "3"},
      {{key::kBackspace, key::kEnter}, 0, ""},
      {{Ch('c'), key::kEnter}, 0, "c"},  // letters are typed, not hotkeys
      {{Ch('c'), key::AltLetter('c')}, 1, "c"},
      {{key::kTab, key::kEnter}, 1, "3"},
      {{key::kSpace, key::kF9}, kMessageBoxCancel, " "},
  };
  for (const InputCase& c : cases) {
    BoxFixture box;
    box.keyboard.keys.assign(c.keys.begin(), c.keys.end());
    const Framebuffer before = box.fake.screen.frame;
    std::string text = "untouched";
    // max_chars 4: of five digits typed, only "1234" is kept.
    const MessageBoxInput input{.enabled = true, .max_chars = 4, .text = &text};
    EXPECT_EQ(MessageBox(box.toolkit, "Auto shut-off timeout", "Enter timeout value (minutes):|3",
                         " &OK | &Cancel", input),
              c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(box.fake.screen.frame, before);
  }
}

TEST(MessageBoxTest, InputFieldShowsItsTextAndCursor) {
  BoxFixture box;
  box.keyboard.keys = {key::kEnd, Ch('x'), key::kEnter};
  std::string text;
  MessageBox(box.toolkit, "Question", "Line one|Name:|abc", " OK ",
             {.enabled = true, .max_chars = 60, .text = &text});
  // End moves the cursor past "abc", so the typed x is appended rather than replacing the text.
  EXPECT_EQ(text, "abcx");
  // Each key redraws the field: the screens at the reads differ.
  ASSERT_EQ(box.keyboard.screens.size(), 3u);
  EXPECT_NE(box.keyboard.screens[0], box.keyboard.screens[1]);
  EXPECT_NE(box.keyboard.screens[1], box.keyboard.screens[2]);
}

TEST(YesNoBoxTest, YesForYesEnterAndAccept) {
  // F10 counts as yes along with Enter, F3 and y. F9 and Esc count as no, like F6 and n.
  const std::pair<KeyCode, bool> cases[] = {
      {key::kEnter, true}, {key::kF3, true}, {Ch('y'), true},   {key::kF10, true},
      {key::kF6, false},   {Ch('n'), false}, {key::kF9, false}, {key::kEsc, false},
  };
  for (const auto& [code, yes] : cases) {
    BoxFixture box;
    box.keyboard.keys = {code};
    EXPECT_EQ(YesNoBox(box.toolkit, "ATTENTION! Delete Selected Application?"), yes) << code;
  }
}

}  // namespace
}  // namespace qel
