/*
 * Runs RunKeyLoop on a launcher from the shared fixture with scripted keys, and checks selection,
 * paging, move mode, launching, menus and dialogs. The fake keyboard serves the queued keys and
 * then Esc for every further read. One Esc quits, but in move mode the first Esc cancels the move,
 * so the count of reads past the end tells how many Esc keys were needed. RunLoop returns 0 when
 * the loop ended in a launch and kLoopQuit when it quit. WatchingKeys wraps the fake keyboard to
 * sample the screen and labels at each wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "shell/key_loop.h"
#include "shell/main_screen.h"
#include "shell/settings.h"
#include "tests/shell/launcher_fixture.h"

namespace qel {
namespace {

using testing::kLoopQuit;

class KeyLoopTest : public testing::LauncherTest {
 protected:
  int RunLoop() {
    return Catching([this] { RunKeyLoop(launcher); });
  }
  std::vector<std::string> ExecPaths() const {
    std::vector<std::string> paths;
    // Element 2 of each exec call's arguments is the program path, as the checks against
    // c:\apps\appN.exe show.
    for (const auto& call : fake.dos.exec_calls) paths.push_back(call.arguments.at(2));
    return paths;
  }
};

TEST(ReduceKey, KeepsTheCharacterOrTheWholeCode) {
  // Codes with a character in the low byte reduce to that byte, so 0x1205 becomes 5. Codes with a
  // zero low byte, such as F1 at 0x3B00, are kept whole.
  EXPECT_EQ(ReduceKey(key::kEnter), 13);
  EXPECT_EQ(ReduceKey(key::kEsc), 27);
  EXPECT_EQ(ReduceKey(key::kTab), 9);
  EXPECT_EQ(ReduceKey(0x1205), 5);  // Ctrl+E
  EXPECT_EQ(ReduceKey(key::OfChar('m')), 'm');
  EXPECT_EQ(ReduceKey(key::kF1), 0x3B00);
  EXPECT_EQ(ReduceKey(key::kMenu), 0xC800);
}

struct NavigationCase {
  const char* what;
  int count;
  int first_visible;
  int selection;
  std::vector<KeyCode> keys;
  int want_first_visible;
  int want_selection;
};

// Unlike MoveOnGrid alone, the loop brings the selection onto the page: Right from 23 reaches 24,
// one row below the page 0..23, so first_visible becomes 8. The F2 case moves nothing, yet the
// page still goes from 0 to 32 to show selection 50.
const NavigationCase kNavigationCases[] = {
    {"PgDn with 30", 30, 0, 10, {key::kPgDn}, 24, 29},
    {"PgDn twice with 30", 30, 0, 6, {key::kPgDn, key::kPgDn}, 24, 29},
    {"F10 pages like PgDn", 49, 24, 30, {key::kF10}, 48, 48},
    {"PgDn with 48 on the second page", 48, 24, 30, {key::kPgDn}, 24, 30},
    {"F9 below 24", 40, 16, 20, {key::kF9}, 0, 0},
    {"PgUp by a page", 60, 32, 40, {key::kPgUp}, 8, 16},
    {"Home", 60, 32, 40, {key::kHome}, 0, 0},
    {"Right from column 7 of the third row scrolls", 30, 0, 23, {key::kRight}, 8, 24},
    {"Down from the third row scrolls", 30, 0, 17, {key::kDown}, 8, 25},
    {"Up from the first row of a later page scrolls back", 30, 8, 10, {key::kUp}, 0, 2},
    {"Left from a page's first cell scrolls back", 30, 8, 8, {key::kLeft}, 0, 7},
    {"Right on the last", 30, 8, 29, {key::kRight}, 8, 29},
    {"Left on 0 and Up in the first row", 30, 0, 0, {key::kLeft, key::kUp}, 0, 0},
    {"Down with fewer than 8 following", 30, 8, 22, {key::kDown}, 8, 22},
    {"empty list", 0, 0, 0, {key::kRight, key::kDown, key::kPgDn}, 0, 0},
    {"a selection rows away is brought on the page at once", 60, 0, 50, {key::kF2}, 32, 50},
};

TEST_F(KeyLoopTest, NavigationKeysMoveSelectionAndPage) {
  for (const NavigationCase& c : kNavigationCases) {
    // The loop reuses one launcher, so ResetList and Place reset the list and position between
    // cases.
    ResetList();
    AddApps(c.count);
    Place(c.first_visible, c.selection);
    fake.keys.keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(RunLoop(), kLoopQuit) << c.what;
    EXPECT_EQ(launcher.settings.first_visible, c.want_first_visible) << c.what;
    EXPECT_EQ(launcher.settings.selection, c.want_selection) << c.what;
    EXPECT_TRUE(fake.dos.exec_calls.empty()) << c.what;
  }
}

// A keyboard that looks at the selected cell's corner each time the loop
// waits for a key.
class WatchingKeys : public Keyboard {
 public:
  explicit WatchingKeys(testing::FakeMachine& fake) : fake_(fake) {}
  KeyCode ReadKey() override {
    // Only the cells' top edge at y = 11 is sampled, so the spy reads correctly only while the
    // selection sits in the page's first row. `launcher` must be set before the loop first reads a
    // key.
    const int x0 = 10 + 78 * (launcher->settings.selection % 8);
    const Framebuffer& frame = fake_.screen.frame;
    // Two corner pixels set mean the selection frame is drawn. The pixel at (x0 + 4, 15), inside
    // the cell, is set when the whole cell is inverted.
    frame_seen.push_back(frame.Get(x0, 11) && frame.Get(x0 + 1, 12));
    cell_middle_inked.push_back(frame.Get(x0 + 4, 11 + 4));
    labels_seen.push_back(launcher->toolkit.labels());
    // The key itself comes from the fake queue, so the spy changes nothing the loop sees.
    return fake_.keys.ReadKey();
  }
  const Launcher* launcher = nullptr;
  std::vector<bool> frame_seen;
  std::vector<bool> cell_middle_inked;
  std::vector<LabelSet> labels_seen;

 private:
  testing::FakeMachine& fake_;
};

TEST(KeyLoopFrame, ShowsOnlyWhileTheLoopWaits) {
  testing::FakeMachine fake;
  WatchingKeys spy(fake);
  Machine machine{fake.dos, fake.palmtop, fake.screen, spy, fake.clock, fake.memory, fake.console};
  Toolkit toolkit(machine);
  Launcher launcher(toolkit);
  spy.launcher = &launcher;
  toolkit.StartGraphics();
  testing::AddApp(launcher.list, fake.memory, "A");
  testing::AddApp(launcher.list, fake.memory, "B");
  DrawGrid(launcher);
  // This snapshot, taken after DrawGrid and before the loop draws any frame, is what the screen
  // must return to.
  const Framebuffer before = fake.screen.frame;
  fake.keys.Push({key::kRight, key::kLeft});
  RunKeyLoop(launcher);
  // There are three waits: for Right, for Left and for the Esc that quits, and the frame showed at
  // each.
  EXPECT_EQ(spy.frame_seen, (std::vector<bool>{true, true, true}));
  // Afterwards the frame is gone; only the title bar's clock was drawn anew.
  for (int y = 10; y < Framebuffer::kHeight; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      ASSERT_EQ(fake.screen.frame.Get(x, y), before.Get(x, y)) << x << "," << y;
    }
  }
}

TEST_F(KeyLoopTest, EscQuitsAndNothingElseDoes) {
  AddApps(3);
  // F9 with three applications on the first page has no page to go to, so only Esc ends the loop.
  fake.keys.Push({key::kRight, key::kF9, key::kEsc, key::kRight});
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_EQ(fake.keys.keys.size(), 1u);  // the Right after Esc is never read
}

TEST_F(KeyLoopTest, F7NeedsTwoApplications) {
  AddApps(1);
  fake.keys.Push(key::kF7);
  RunLoop();
  EXPECT_FALSE(launcher.move_mode);
  EXPECT_EQ(toolkit.labels(), kMainLabels);
}

TEST(KeyLoopMoveMode, ShowsTheConfirmLabelsAndInvertsTheTargetCell) {
  testing::FakeMachine fake;
  WatchingKeys spy(fake);
  Machine machine{fake.dos, fake.palmtop, fake.screen, spy, fake.clock, fake.memory, fake.console};
  Toolkit toolkit(machine);
  Launcher launcher(toolkit);
  spy.launcher = &launcher;
  toolkit.StartGraphics();
  toolkit.ShowLabels(kMainLabels);
  for (const char* name : {"A", "B", "C", "D"}) testing::AddApp(launcher.list, fake.memory, name);
  launcher.settings.selection = 1;
  // F7 is read under the main labels. The two Rights and the cancelling Esc are read under the
  // confirm labels, and the quitting Esc under the main labels again. move_source keeps 1 after
  // the cancel.
  fake.keys.Push({key::kF7, key::kRight, key::kRight});
  // The queue's endless Esc then cancels the move, and a second one quits.
  RunKeyLoop(launcher);
  EXPECT_EQ(launcher.move_source, 1);
  EXPECT_EQ(launcher.settings.selection, 3);
  EXPECT_EQ(spy.labels_seen, (std::vector<LabelSet>{kMainLabels, kConfirmLabels, kConfirmLabels,
                                                    kConfirmLabels, kMainLabels}));
  // In move mode the whole target cell is inverted while the loop waits.
  EXPECT_EQ(spy.cell_middle_inked, (std::vector<bool>{false, true, true, true, false}));
  EXPECT_FALSE(launcher.move_mode);
}

TEST_F(KeyLoopTest, EscInMoveModeCancelsWithoutQuitting) {
  AddApps(5);
  // Starting from 0, Right makes 1 in move mode. After Esc cancels the move, the two Rights take
  // the selection to 3 and the endless Esc then quits.
  fake.keys.Push({key::kF7, key::kRight, key::kEsc, key::kRight, key::kRight});
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_EQ(launcher.settings.selection, 3);  // the Rights after the Esc were read
  EXPECT_FALSE(launcher.move_mode);
  EXPECT_EQ(toolkit.labels(), kMainLabels);
}

TEST_F(KeyLoopTest, F9InMoveModeCancelsInsteadOfPaging) {
  AddApps(40);
  Place(24, 26);
  fake.keys.Push({key::kF7, key::kF9});
  fake.keys.Push(key::kF8);  // keep the queue from quitting before we look
  RunLoop();
  // Outside move mode, F9 would page up from 24 to 0; here both numbers stay.
  EXPECT_EQ(launcher.settings.first_visible, 24);
  EXPECT_EQ(launcher.settings.selection, 26);
  EXPECT_FALSE(launcher.move_mode);
}

TEST_F(KeyLoopTest, NavigationAndPagingWorkInMoveMode) {
  AddApps(40);
  fake.keys.Push({key::kF7, key::kPgDn, key::kLeft});
  fake.keys.Push(key::kF10);
  RunLoop();
  // PgDn to 24, then Left to 23 scrolls back one row.
  EXPECT_EQ(launcher.settings.first_visible, 16);
  EXPECT_EQ(launcher.settings.selection, 23);
  EXPECT_EQ(launcher.move_source, 0);
  EXPECT_FALSE(launcher.move_mode);
  EXPECT_EQ(toolkit.labels(), kMainLabels);
}

TEST_F(KeyLoopTest, EnterEndsMoveModeWithoutLaunching) {
  AddApps(3);
  fake.keys.Push({key::kF7, key::kRight, key::kEnter});
  RunLoop();
  EXPECT_FALSE(launcher.move_mode);
  EXPECT_TRUE(fake.dos.exec_calls.empty());
  EXPECT_EQ(toolkit.labels(), kMainLabels);
}

TEST_F(KeyLoopTest, LaunchKeysAndLettersAreDroppedInMoveMode) {
  Add("&Mail", "c:\\mail.exe");
  AddApps(4);
  // Every key after the first F7 is read while move mode is on, so none of them launches or
  // selects by letter.
  fake.keys.Push({key::kF7, key::kF5, key::kCtrlF1 + 0x100, key::OfChar('m'), key::kF6, key::kF4,
                  key::kDel, key::kF7});
  fake.keys.Push(key::kEsc);
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_TRUE(fake.dos.exec_calls.empty());
  EXPECT_FALSE(launcher.letter_launch);
  EXPECT_EQ(launcher.settings.selection, 0);
}

TEST_F(KeyLoopTest, EnterAndF5LaunchTheSelection) {
  for (KeyCode launch_key : {key::kEnter, key::kF5}) {
    fake.dos.exec_calls.clear();
    ResetList();
    AddApps(5);
    Place(0, 2);
    // Right first moves the selection from 2 to 3, so the launched path shows that the key acted
    // on the current selection.
    fake.keys.keys = {key::kRight, launch_key};
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(ExecPaths(), std::vector<std::string>{"c:\\apps\\app3.exe"});
  }
}

struct HotkeyCase {
  const char* what;
  int count;
  int first_visible;
  KeyCode key;
  int want_selection;
  bool want_launch;
};

// Ctrl, Shift and Alt with F1..F8 address the page's first, second and third rows, and each later
// function key adds 0x100 to the code. The cell is first_visible + 8 * row + (n - 1): Shift+F8 on
// page 8 gives 8 + 8 + 7 = 23. Alt+F8 with 44 applications on page 24 gives 47, past the end, so
// nothing launches and the selection stays 24. On an empty list the selection still moves to the
// cell, 2 or 23.
const HotkeyCase kHotkeyCases[] = {
    {"Ctrl+F3 on the second page", 30, 24, key::kCtrlF1 + 0x200, 26, true},
    {"Ctrl+F1", 30, 0, key::kCtrlF1, 0, true},
    {"Ctrl+F8", 30, 0, key::kCtrlF1 + 0x700, 7, true},
    {"Shift+F1", 30, 0, key::kShiftF1, 8, true},
    {"Shift+F8", 30, 8, key::kShiftF1 + 0x700, 23, true},
    {"Alt+F1", 30, 0, key::kAltF1, 16, true},
    {"Alt+F8 on a full page", 30, 0, key::kAltF1 + 0x700, 23, true},
    {"Alt+F8 on a page of 20", 44, 24, key::kAltF1 + 0x700, 24, false},
    {"Shift+F5 past the end", 10, 0, key::kShiftF1 + 0x400, 0, false},
    {"Ctrl+F9 is no hotkey", 30, 0, key::kCtrlF1 + 0x800, 0, false},
    {"Ctrl+F3 on an empty list", 0, 0, key::kCtrlF1 + 0x200, 2, false},
    {"Alt+F8 on an empty list", 0, 0, key::kAltF1 + 0x700, 23, false},
};

TEST_F(KeyLoopTest, HotkeyRowsAddressTheCellsOfThePage) {
  for (const HotkeyCase& c : kHotkeyCases) {
    fake.dos.exec_calls.clear();
    ResetList();
    AddApps(c.count);
    // The selection starts on the page's first cell, so a selection that stays there shows that no
    // cell was chosen.
    Place(c.first_visible, c.first_visible);
    fake.keys.keys = {c.key};
    EXPECT_EQ(RunLoop(), c.want_launch ? 0 : kLoopQuit) << c.what;
    EXPECT_EQ(launcher.settings.selection, c.want_selection) << c.what;
    if (c.want_launch) {
      EXPECT_EQ(ExecPaths(), std::vector<std::string>{"c:\\apps\\app" +
                                                      std::to_string(c.want_selection) + ".exe"})
          << c.what;
    } else {
      EXPECT_TRUE(fake.dos.exec_calls.empty()) << c.what;
    }
  }
}

TEST_F(KeyLoopTest, ALetterLaunchesItsApplicationWithoutSavingSettings) {
  for (char letter : {'m', 'M'}) {
    fake.dos.exec_calls.clear();
    ResetList();
    launcher.letter_launch = false;
    AddApps(3);
    // '&' marks the launch letter, here m, which matches in either case. The application is
    // fourth, so the selection moves to 3.
    Add("Ch&mod", "c:\\bin\\chmod.exe");
    fake.keys.keys = {key::OfChar(letter)};
    EXPECT_EQ(RunLoop(), 0) << letter;
    EXPECT_EQ(ExecPaths(), std::vector<std::string>{"c:\\bin\\chmod.exe"}) << letter;
    EXPECT_EQ(launcher.settings.selection, 3) << letter;
    EXPECT_TRUE(launcher.letter_launch);
    EXPECT_FALSE(fake.dos.HasFile("c:\\_dat\\applst.env"));
  }
}

TEST_F(KeyLoopTest, LettersWithoutOwnerAndDigitsDoNothing) {
  Add("&Mail", "c:\\mail.exe");
  Add("App&1", "c:\\one.exe");
  // 'q' marks no application, and '1' is App&1's marked character but does not launch it. '[' and
  // '{' match no letter.
  fake.keys.Push({key::OfChar('q'), key::OfChar('1'), key::OfChar('['), key::OfChar('{')});
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_TRUE(fake.dos.exec_calls.empty());
  EXPECT_FALSE(launcher.letter_launch);
}

TEST_F(KeyLoopTest, ZoomKeyAndCtrlOToggleTheNameFontAndSave) {
  AddApps(2);
  // Each pass deletes the settings file and sets small_names to 1 first, so the file and the 0
  // read back come from this toggle alone.
  for (KeyCode toggle : {key::kZoom, KeyCode{0x180F}}) {
    fake.dos.Delete("c:\\_dat\\applst.env");
    launcher.settings.small_names = 1;
    fake.keys.keys = {toggle};
    RunLoop();
    EXPECT_EQ(launcher.settings.small_names, 0);
    ShellSettings saved;
    LoadSettings(fake.dos, saved);
    EXPECT_EQ(saved.small_names, 0);
    EXPECT_TRUE(fake.dos.HasFile("c:\\_dat\\applst.env"));
  }
}

TEST_F(KeyLoopTest, TheNameFontToggleWorksInMoveModeAndRedraws) {
  Add("Wide", "c:\\w.exe");
  Add("Other", "c:\\o.exe");
  DrawGrid(launcher);
  // The font toggle is read while move mode is on.
  fake.keys.Push({key::kF7, key::kZoom});
  fake.keys.Push(key::kF8);
  RunLoop();
  EXPECT_EQ(launcher.settings.small_names, 0);
  // The names are drawn again in the 10 x 11 font: its first line starts at x0 + 5.
  bool ink = false;
  for (int y = 11 + 35; y < 11 + 46; ++y)
    ink = ink || fake.screen.frame.Get(10 + 5, y) || fake.screen.frame.Get(10 + 6, y);
  EXPECT_TRUE(ink);
}

TEST_F(KeyLoopTest, AnEmptyListLaunchesAndMovesNothing) {
  // Seven keys plus the quitting Esc give eight reads, so none of the seven opened a question or
  // notice that took a key of its own.
  fake.keys.Push({key::kEnter, key::kF5, key::kF6, key::kF7, key::kF4, key::kDel, 0x1211});
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_TRUE(fake.dos.exec_calls.empty());
  EXPECT_FALSE(launcher.move_mode);
  EXPECT_EQ(launcher.settings.selection, 0);
  EXPECT_EQ(fake.keys.reads, 8);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// Returns the opener followed by each letter as a key: Menu("ao") is the menu key, 'a', 'o'.
std::vector<KeyCode> Menu(std::string_view letters, KeyCode opener = key::kMenu) {
  std::vector<KeyCode> keys{opener};
  for (char letter : letters) keys.push_back(key::OfChar(letter));
  return keys;
}

class KeyLoopMenuTest : public KeyLoopTest {
 protected:
  void Press(const std::vector<KeyCode>& keys) {
    fake.keys.keys.insert(fake.keys.keys.end(), keys.begin(), keys.end());
  }
};

TEST_F(KeyLoopMenuTest, QuitAndExitEndTheLoop) {
  // Both 'q' and 'a' then 'x' end the loop at once, leaving the following Right unread.
  for (const char* letters : {"q", "ax"}) {
    AddApps(2);
    fake.keys.keys.clear();
    Press(Menu(letters));
    Press({key::kRight});
    EXPECT_EQ(RunLoop(), kLoopQuit) << letters;
    EXPECT_EQ(fake.keys.keys.size(), 1u) << letters;
  }
}

TEST_F(KeyLoopMenuTest, EscOutOfTheMenuDoesNothing) {
  AddApps(3);
  // Esc only closes the menu, so the Right still moves the selection to 1, and F8 is read before
  // the endless Esc quits.
  Press({key::kMenu, key::kEsc, key::kRight});
  Press({key::kF8});
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_EQ(launcher.settings.selection, 1);
  EXPECT_TRUE(fake.keys.keys.empty());
}

TEST_F(KeyLoopMenuTest, ChangeFontSizeActsAsTheZoomKey) {
  AddApps(2);
  Press(Menu("uc"));
  RunLoop();
  EXPECT_EQ(launcher.settings.small_names, 0);
  EXPECT_NE(fake.dos.FileText("c:\\_dat\\applst.env").find("\r\n0\r\n3\r\n"), std::string::npos);
}

TEST_F(KeyLoopMenuTest, OpenAndAltF10LaunchTheSelection) {
  AddApps(3);
  Place(0, 1);
  Press(Menu("ao", key::kAltF10));
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(ExecPaths(), std::vector<std::string>{"c:\\apps\\app1.exe"});
}

TEST_F(KeyLoopMenuTest, ChangeIconOrderEntersMoveModeAndQuitOnlyCancelsIt) {
  AddApps(3);
  // Menu 'a' 'c' enters move mode at 0, and Right makes 1. Menu 'q' cancels the move instead of
  // quitting, Right makes 2, and menu 'a' 'o' launches app2.
  Press(Menu("ac"));
  Press({key::kRight});
  Press(Menu("q"));
  Press({key::kRight});
  Press(Menu("ao"));  // outside move mode again: launches
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(launcher.move_source, 0);
  EXPECT_FALSE(launcher.move_mode);
  EXPECT_EQ(ExecPaths(), std::vector<std::string>{"c:\\apps\\app2.exe"});
}

TEST_F(KeyLoopMenuTest, InMoveModeMenuCommandsOfTheLaunchRowAreDropped) {
  AddApps(3);
  Press({key::kF7});
  Press(Menu("ao"));
  Press(Menu("uc"));
  // The font change from the menu still runs in move mode; only Open is dropped.
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_TRUE(fake.dos.exec_calls.empty());
  EXPECT_EQ(launcher.settings.small_names, 0);
  EXPECT_EQ(fake.keys.reads_after_end, 2);  // one Esc cancels the move, one quits
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// Commands that show a window until a key: the key after the command is
// taken by the window, so an F7 there never reaches the loop.
TEST_F(KeyLoopTest, InformationWindowsTakeTheNextKey) {
  // Each opener shows a window, and the F7 pushed after it is taken by that window.
  const std::vector<std::vector<KeyCode>> openers = {
      {0x1E01},       // Ctrl+A: About
      {key::kF1},     // quick help
      {key::kSpace},  // system information
      {0x310E},       // Ctrl+N: system information
      Menu("ba"),    Menu("bh"), Menu("si"),
  };
  AddApps(3);
  for (const auto& opener : openers) {
    fake.keys.keys.assign(opener.begin(), opener.end());
    fake.keys.Push(key::kF7);
    // reads_after_end is reset on each pass so that the 1 checked below counts only this opener's
    // quitting Esc.
    fake.keys.reads_after_end = 0;
    EXPECT_EQ(RunLoop(), kLoopQuit) << opener[0];
    EXPECT_FALSE(launcher.move_mode) << opener[0];
    EXPECT_EQ(fake.keys.reads_after_end, 1) << opener[0];
  }
}

TEST_F(KeyLoopTest, F8ShowsTheTopCardAndDrawsTheGridAgain) {
  AddApps(2);
  DrawGrid(launcher);
  const Framebuffer grid = fake.screen.frame;
  launcher.settings.show_top_card = 1;
  // The picture block holds 8 header bytes followed by 80 * 200 = 16000 bytes.
  std::optional<HeapBlock> picture = fake.memory.Allocate(8 + 80 * 200);
  ASSERT_TRUE(picture);
  const uint8_t header[] = {1, 0, 1, 0, 0x80, 2, 200, 0};
  std::copy(std::begin(header), std::end(header), picture->bytes().begin());
  // show_top_card is 1 and top_card is set, so F8 has a picture to show. The F7 after it closes
  // the card instead of starting a move.
  launcher.top_card = std::move(picture);
  fake.keys.Push({key::kF8, key::kF7});  // the F7 closes the card
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_FALSE(launcher.move_mode);
  EXPECT_EQ(fake.keys.reads_after_end, 1);
  // From y = 11 down to 187, the grid must be drawn back exactly as it was before F8.
  for (int y = 11; y < 188; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      ASSERT_EQ(fake.screen.frame.Get(x, y), grid.Get(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

std::vector<std::string> Names(const Launcher& launcher) {
  std::vector<std::string> names;
  for (int i = 0; i < launcher.list.count; ++i) names.emplace_back(launcher.list.at(i).name());
  return names;
}

class KeyLoopListTest : public KeyLoopTest {
 protected:
  void SetUp() override {
    // The names are in mixed case and out of order, so the sort test can show that case is
    // ignored.
    for (const char* name : {"Delta", "alpha", "Charlie", "bravo"}) Add(name, "c:\\x.exe");
  }
};

TEST_F(KeyLoopListTest, F7RightRightEnterExchangesTwoApplications) {
  // F7 marks 0, two Rights select 2, and Enter swaps them, so Delta and Charlie trade places and
  // the list file is saved.
  fake.keys.Push({key::kF7, key::kRight, key::kRight, key::kEnter});
  EXPECT_EQ(RunLoop(), kLoopQuit);
  EXPECT_EQ(Names(launcher), (std::vector<std::string>{"Charlie", "alpha", "Delta", "bravo"}));
  EXPECT_TRUE(fake.dos.HasFile("c:\\_dat\\applst.dat"));
  EXPECT_EQ(toolkit.labels(), kMainLabels);
  EXPECT_TRUE(fake.dos.exec_calls.empty());
}

TEST_F(KeyLoopListTest, F10AlsoMovesAndF9Cancels) {
  fake.keys.Push({key::kF7, key::kRight, key::kF9, key::kF7, key::kRight, key::kF10});
  RunLoop();
  // The first move was cancelled; the second one starts from 1.
  EXPECT_EQ(Names(launcher), (std::vector<std::string>{"Delta", "Charlie", "alpha", "bravo"}));
}

TEST_F(KeyLoopListTest, F4AndDelDeleteTheSelectionAfterYes) {
  Place(0, 1);
  // F4 asks about alpha, and F6 is not taken as yes, so the list stays. Then Del asks again and F3
  // answers yes.
  fake.keys.Push({key::kF4, key::kF6, key::kDel, key::kF3});
  RunLoop();
  EXPECT_EQ(Names(launcher), (std::vector<std::string>{"Delta", "Charlie", "bravo"}));
}

TEST_F(KeyLoopListTest, SortFromTheMenuAndCtrlP) {
  for (const std::vector<KeyCode>& sort : {Menu("as"), std::vector<KeyCode>{0x1910}}) {
    // ResetList and then SetUp rebuild the unsorted four before each way of sorting.
    ResetList();
    SetUp();
    fake.keys.keys.assign(sort.begin(), sort.end());
    fake.keys.Push(key::kF3);  // Yes
    RunLoop();
    EXPECT_EQ(Names(launcher), (std::vector<std::string>{"alpha", "bravo", "Charlie", "Delta"}));
  }
}

TEST_F(KeyLoopListTest, TimeoutFromCtrlLAndTheMenu) {
  for (const std::vector<KeyCode>& timeout : {std::vector<KeyCode>{0x260C}, Menu("st")}) {
    fake.palmtop.log.clear();
    fake.keys.keys.assign(timeout.begin(), timeout.end());
    // F10 accepts the timeout dialog, and the accepted value shows as a timeout_set line in the
    // palmtop log.
    fake.keys.Push(key::kF10);
    RunLoop();
    EXPECT_NE(std::find(fake.palmtop.log.begin(), fake.palmtop.log.end(), "timeout_set 3276"),
              fake.palmtop.log.end());
  }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

bool Logged(const testing::FakePalmtop& palmtop, std::string_view prefix) {
  // True when any log line starts with prefix.
  return std::any_of(palmtop.log.begin(), palmtop.log.end(),
                     [&](const std::string& line) { return line.starts_with(prefix); });
}

// Each setup command, from its control character and from the menu, opens
// its dialog; F10 accepts it, which leaves a trace of the dialog's own.
TEST_F(KeyLoopTest, SetupCommandsOpenTheirDialogs) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    std::function<bool()> done;
  };
  const auto settings_written = [this] { return fake.dos.HasFile("c:\\_dat\\applst.env"); };
  const auto volume_set = [this] { return Logged(fake.palmtop, "volume_set"); };
  const auto charging_set = [this] { return Logged(fake.palmtop, "charging"); };
  const Case cases[] = {
      {"Ctrl+E: owner", {0x1205}, settings_written},
      {"menu: owner", Menu("uo"), settings_written},
      {"Tab: icon directory", {key::kTab}, settings_written},
      {"menu: icon directory", Menu("ui"), settings_written},
      {"Ctrl+F: volume", {0x2106}, volume_set},
      {"menu: volume", Menu("sv"), volume_set},
      {"Ctrl+G: battery", {0x2207}, charging_set},
      {"menu: battery", Menu("sb"), charging_set},
  };
  AddApps(2);
  for (const Case& c : cases) {
    // Clearing the file and the log before each case lets done() see only what that case's dialog
    // did.
    fake.dos.Delete("c:\\_dat\\applst.env");
    fake.palmtop.log.clear();
    fake.keys.keys.assign(c.keys.begin(), c.keys.end());
    fake.keys.Push(key::kF10);
    EXPECT_EQ(RunLoop(), kLoopQuit) << c.what;
    EXPECT_TRUE(c.done()) << c.what;
    EXPECT_EQ(toolkit.labels(), kMainLabels) << c.what;
  }
}

TEST_F(KeyLoopTest, ExtractIconWritesTheSelectedIconToDriveC) {
  // The icon file takes the program's name with .icn, so c:\paint.exe gives c:\paint.icn. The file
  // is deleted first so that its presence comes from this extract.
  for (const std::vector<KeyCode>& extract : {std::vector<KeyCode>{0x1011}, Menu("ai")}) {
    ResetList();
    Add("Paint", "c:\\paint.exe");
    fake.dos.Delete("c:\\paint.icn");
    fake.keys.keys.assign(extract.begin(), extract.end());
    RunLoop();
    EXPECT_TRUE(fake.dos.HasFile("c:\\paint.icn"));
  }
}

TEST_F(KeyLoopTest, ExtractIconOnAnEmptyListDoesNothing) {
  fake.keys.Push({0x1011, key::kF7});
  EXPECT_EQ(RunLoop(), kLoopQuit);
  // The three reads are 0x1011, F7 and the quitting Esc; F7 does nothing with no applications.
  EXPECT_EQ(fake.keys.reads, 3);  // no notice took a key
}

TEST(KeyLoopMoveMode, ADialogInMoveModeLeavesTheMoveLabels) {
  testing::FakeMachine fake;
  WatchingKeys spy(fake);
  Machine machine{fake.dos, fake.palmtop, fake.screen, spy, fake.clock, fake.memory, fake.console};
  Toolkit toolkit(machine);
  Launcher launcher(toolkit);
  spy.launcher = &launcher;
  fake.dos.AddDirectory("c:\\_dat");
  toolkit.StartGraphics();
  toolkit.ShowLabels(kMainLabels);
  for (const char* name : {"A", "B"}) testing::AddApp(launcher.list, fake.memory, name);
  // The spy sees five reads: F7, Tab, the dialog's own F9, the loop's Esc that cancels the move,
  // and the Esc that quits.
  fake.keys.Push({key::kF7, key::kTab, key::kF9});  // the dialog's F9 cancels the dialog
  RunKeyLoop(launcher);
  ASSERT_EQ(spy.labels_seen.size(), 5u);
  EXPECT_EQ(spy.labels_seen[3], kConfirmLabels);  // the loop's read after the dialog
  EXPECT_EQ(spy.labels_seen[4], kMainLabels);     // after Esc cancelled the move
}

}  // namespace
}  // namespace qel
