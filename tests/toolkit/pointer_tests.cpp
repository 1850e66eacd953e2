#include <gtest/gtest.h>

#include <deque>

#include "tests/support/fake_machine.h"
#include "toolkit/dialog.h"
#include "toolkit/internal/dialog_draw.h"
#include "toolkit/internal/menu_layout.h"
#include "toolkit/menu.h"
#include "toolkit/message_box.h"

namespace qel {
namespace {

int MiddleX(const ScreenBox& box) {
  return (box.x0 + box.x1) / 2;
}
int MiddleY(const ScreenBox& box) {
  return (box.y0 + box.y1) / 2;
}

constexpr ControlTemplate kControls[] = {
    EditField(14, 6, 342, 14, "&Name:", 16),  // 0
    CheckBox(420, 5, 15, 15, "&Enable"),      // 1
    StaticText(14, 30, 100, 10, "Zoom"),      // 2
    RadioButton(33, 50, "&Small", 1),         // 3
    RadioButton(33, 65, "&Large", 1),         // 4
    CheckBox(148, 50, 15, 15, "&Mono"),       // 5
};

// A click on a control brings the focus there and toggles a check box or
// chooses a radio button; a click on an edit field only focuses it.
TEST(DialogPointer, ClicksFocusToggleAndChoose) {
  testing::FakeMachine fake;
  Toolkit toolkit(fake.machine);
  Dialog dialog(toolkit, kControls);
  dialog.SetChecked(3, true);
  dialog.Open(20, 20, 600, 150, "Pointer");
  const auto click = [&](int index) {
    const ScreenBox box = ControlBox(kControls[index], dialog.client_x(), dialog.client_y());
    fake.keys.Click(MiddleX(box), MiddleY(box));
  };
  click(5);
  click(4);
  click(1);
  click(0);
  click(5);
  fake.keys.Push(key::kF10);
  EXPECT_EQ(dialog.Run(), DialogResult::kAccepted);
  EXPECT_EQ(dialog.focus(), 5);
  EXPECT_FALSE(dialog.IsChecked(5)) << "toggled twice";
  EXPECT_TRUE(dialog.IsChecked(1));
  EXPECT_TRUE(dialog.IsChecked(4));
  EXPECT_FALSE(dialog.IsChecked(3));
  dialog.Close();
  EXPECT_EQ(fake.screen.Layout().depth(), 0) << "the window's layer went with it";
}

// Clicks the middle of the top layer's target `index` when the box first
// waits for a key, and reads Esc after the keys the click gave.
class ClickingKeyboard : public Keyboard {
 public:
  ClickingKeyboard(Screen& screen, int index) : screen_(screen), index_(index) {}
  KeyCode ReadKey() override {
    if (!clicked_) {
      clicked_ = true;
      const ScreenLayout& layout = screen_.Layout();
      const ClickTarget& target = layout.Layer(layout.depth()).targets.at(index_);
      const KeySequence keys =
          layout.Click((target.x0 + target.x1) / 2, (target.y0 + target.y1) / 2, false);
      pending_.assign(keys.begin(), keys.end());
    }
    if (pending_.empty()) return key::kEsc;
    const KeyCode code = pending_.front();
    pending_.pop_front();
    return code;
  }

 private:
  Screen& screen_;
  int index_;
  bool clicked_ = false;
  std::deque<KeyCode> pending_;
};

TEST(MessageBoxPointer, AClickOnAButtonPressesIt) {
  struct Case {
    std::string_view buttons;
    int clicked, result;
  };
  const Case cases[] = {
      {" &Yes [F3]| &No  [F6]", 0, 0}, {" &Yes [F3]| &No  [F6]", 1, 1}, {" &A | !&B | &C ", 0, 0},
      {" &A | !&B | &C ", 2, 2},       {" &A | !&B | &C ", 1, 1},
  };
  for (const Case& c : cases) {
    testing::FakeMachine fake;
    ClickingKeyboard keyboard(fake.screen, c.clicked);
    Machine machine{fake.dos,   fake.palmtop, fake.screen, keyboard,
                    fake.clock, fake.memory,  fake.console};
    Toolkit toolkit(machine);
    EXPECT_EQ(MessageBox(toolkit, "Question", "Which one?", c.buttons), c.result)
        << c.buttons << " button " << c.clicked;
  }
}

// A bar over two pull-downs: a click on an entry chooses it, on another bar
// entry opens that one's pull-down, beside the menus closes them.
struct Menus {
  MenuItem file_items[4] = {{"&New", 0, 2}, {"&Open", 0, 5}, MenuSeparator(), {"E&xit", 0, 27}};
  MenuItem help_items[2] = {{"&Help", 0, 0x3B00}, {"&About", 0, 1}};
  MenuRecord file = MenuOf(menu_flag::kSwitchNeighbours, file_items);
  MenuRecord help = MenuOf(menu_flag::kSwitchNeighbours, help_items);
  MenuItem bar_items[3] = {{"&File", item_flag::kOpenPullDown, 0, &file},
                           {"&Quit", 0, 27},
                           {"&Help", item_flag::kOpenPullDown, 0, &help}};
  MenuRecord bar = MenuOf(menu_flag::kHorizontal | menu_flag::kToRightEdge, bar_items);
};

TEST(MenuPointer, ClicksChooseEntriesAndOpenPullDowns) {
  testing::FakeMachine fake;
  Toolkit toolkit(fake.machine);
  Menus menus;
  const ShownMenu bar = LayOutMenu(menus.bar, 0, 10);
  const auto pull_down = [&](MenuRecord& record, int bar_entry) {
    return LayOutMenu(record, bar.cells[static_cast<size_t>(bar_entry)].x0, bar.frame.y1);
  };
  const ShownMenu file = pull_down(menus.file, 0);
  const ShownMenu help = pull_down(menus.help, 2);
  const auto click = [&](const ScreenBox& box) { fake.keys.Click(MiddleX(box), MiddleY(box)); };
  const Framebuffer before = fake.screen.frame;

  struct Case {
    const char* what;
    std::vector<const ScreenBox*> clicks;
    int result;
  };
  const Case cases[] = {
      {"bar entry, then a pull-down entry past the separator", {&bar.cells[0], &file.cells[3]}, 27},
      {"the third bar entry, then its second entry", {&bar.cells[2], &help.cells[1]}, 1},
      {"from one pull-down to another bar entry",
       {&bar.cells[0], &bar.cells[2], &help.cells[0]},
       0x3B00},
      {"a bar entry without pull-down", {&bar.cells[1]}, 27},
  };
  for (const Case& c : cases) {
    menus.file.current = menus.help.current = menus.bar.current = 0;
    fake.keys.keys.clear();
    for (const ScreenBox* box : c.clicks) click(*box);
    EXPECT_EQ(RunMenu(toolkit, menus.bar, 0, 10), c.result) << c.what;
    EXPECT_EQ(fake.screen.frame, before) << c.what;
    EXPECT_TRUE(fake.keys.keys.empty()) << c.what << ": keys left over";
  }
  // Beside every menu: closed, nothing chosen.
  fake.keys.keys.clear();
  click(bar.cells[0]);
  fake.keys.Click(600, 150);
  fake.keys.Push(key::kEnter);  // would choose, were the menu still open
  EXPECT_EQ(RunMenu(toolkit, menus.bar, 0, 10), -1);
  EXPECT_EQ(fake.keys.keys, std::deque<KeyCode>{key::kEnter});
  EXPECT_EQ(fake.screen.Layout().depth(), 0);
}

// A box that waits for any key takes a click anywhere as Enter, and its
// layer goes when it has read it.
TEST(AnyKeyPointer, AClickAnywhereIsAKey) {
  testing::FakeMachine fake;
  Toolkit toolkit(fake.machine);
  fake.keys.Click(600, 150);
  EXPECT_EQ(toolkit.ReadAnyKey(), key::kEnter);
  EXPECT_EQ(fake.screen.Layout().depth(), 0);
  fake.keys.Push(key::kF3);
  EXPECT_EQ(toolkit.ReadAnyKey(), key::kF3) << "keys stay keys";
}


// A click on a label gives its function key while the label is there and
// nothing once a set without it is shown, however the sets follow each other
// and whichever toolkit shows them.
TEST(LabelPointer, ALabelIsClickedOnlyWhileItIsShown) {
  testing::FakeMachine fake;
  const LabelSet all{"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};
  LabelSet gaps = all;
  gaps[2] = gaps[9] = "";
  LabelSet renamed = all;
  renamed[2] = "Other";
  const auto keys_at = [&](int index) {
    return fake.screen.Layout().Click(LabelBoxX(index) + 5, kLabelBarTop + 4, false);
  };
  const KeySequence none = fake.screen.Layout().Click(320, 100, false);
  Toolkit toolkit(fake.machine);
  struct Step {
    const LabelSet* labels;
    bool third_there;
  };
  for (const Step step : {Step{&all, true}, Step{&all, true}, Step{&gaps, false}, Step{&gaps, false},
                          Step{&renamed, true}, Step{&gaps, false}, Step{&all, true}}) {
    toolkit.ShowLabels(*step.labels);
    EXPECT_EQ(keys_at(2), step.third_there ? KeySequence{key::F(3)} : none);
    EXPECT_EQ(keys_at(9), (*step.labels)[9].empty() ? none : KeySequence{key::F(10)});
    EXPECT_EQ(keys_at(0), KeySequence{key::F(1)});
  }
  // A toolkit of its own starts from nothing it knows of the screen.
  Toolkit other(fake.machine);
  other.ShowLabels(gaps);
  EXPECT_EQ(keys_at(2), none);
  Toolkit third(fake.machine);
  third.ShowLabels(all);
  EXPECT_EQ(keys_at(2), KeySequence{key::F(3)});
}
}  // namespace
}  // namespace qel
