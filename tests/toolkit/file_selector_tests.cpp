/*
 * Exercises the file selector against a fake machine. The fixture builds a small DOS tree on
 * drives A, C and D and fills the framebuffer with a non-uniform pattern, so a test can compare
 * the screen before and after a selection. The listing and start-place tests call ListPlace,
 * EntryLabel and ResolveStartPlace directly. The other tests queue keys, clicks or wheel turns on
 * the fake keyboard, run SelectFile until it returns, and read the path it writes into its result.
 * The screen tests put in a keyboard that copies the framebuffer at each key read, so the drawing
 * between keys can be checked pixel by pixel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_machine.h"
#include "toolkit/file_selector.h"
#include "toolkit/internal/file_list.h"

namespace qel {
namespace {

class FileSelectorTest : public ::testing::Test {
 protected:
  testing::FakeMachine fake;
  // Members are built in declaration order, so `fake` must stay above this line: the toolkit is
  // built from `fake.machine`.
  Toolkit toolkit{fake.machine};

  void SetUp() override {
    // Drive A gets no files, yet every listing below shows it as [-A-] beside the C and D drives
    // that hold the files.
    fake.dos.AddDrive('A');
    fake.dos.SetFile("C:\\README.TXT", "read me");
    // The lower-case name is listed as NOTES.DOC, so the tests expect labels in upper case.
    fake.dos.SetFile("C:\\notes.doc", "notes");
    fake.dos.SetFile("C:\\APPS\\CALC.EXE", "calc");
    fake.dos.SetFile("C:\\APPS\\CALC.HLP", "help");
    fake.dos.SetFile("C:\\APPS\\EDIT\\EDIT.EXE", "edit");
    // An empty directory: it is listed as [DATA], and opening it shows only [..] and the drives.
    fake.dos.AddDirectory("C:\\DATA");
    fake.dos.SetFile("D:\\DOS\\COMMAND.COM", "shell");
    // The bytes vary across the screen (index 0 gives 7, index 20 gives 267, cut to 11), so a
    // selector that left any of its window behind would make the before-and-after comparisons
    // fail.
    for (size_t i = 0; i < fake.screen.frame.bits.size(); ++i) {
      fake.screen.frame.bits[i] = static_cast<uint8_t>(i * 13 + 7);
    }
  }

  // Returns the display labels of one directory under a mask, in the order the list shows them.
  std::vector<std::string> Labels(const DosPlace& place, std::string_view mask) {
    std::vector<std::string> labels;
    for (const FileEntry& entry : ListPlace(fake.dos, place, mask)) {
      labels.push_back(EntryLabel(entry));
    }
    return labels;
  }
};

TEST_F(FileSelectorTest, ListsTheWayUpDirectoriesMatchingFilesAndDrives) {
  using Labels_ = std::vector<std::string>;
  // The root has no [..]. Directories come first in brackets, then the matching files by name,
  // then one [-X-] entry per drive.
  EXPECT_EQ(Labels({2, "\\"}, "*.*"),
            (Labels_{"[APPS]", "[DATA]", "NOTES.DOC", "README.TXT", "[-A-]", "[-C-]", "[-D-]"}));
  // The mask filters files only. [EDIT] stays, CALC.HLP goes, and the way up is listed first.
  EXPECT_EQ(Labels({2, "\\APPS"}, "*.EXE"),
            (Labels_{"[..]", "[EDIT]", "CALC.EXE", "[-A-]", "[-C-]", "[-D-]"}));
  EXPECT_EQ(Labels({2, "\\DATA"}, "*.*"), (Labels_{"[..]", "[-A-]", "[-C-]", "[-D-]"}));
  EXPECT_FALSE(fake.dos.critical_errors_fail);  // put back after the listing
}

TEST_F(FileSelectorTest, StartDirectoryResolvesToAnExistingPlace) {
  // This leaves D's current directory at \DOS and makes C the current drive, in \APPS. The "edit",
  // "" and "d:" cases depend on that; drive 2 is C and drive 3 is D.
  fake.dos.ChangeDirectory("D:\\DOS");
  fake.dos.ChangeDirectory("C:\\APPS");
  struct Case {
    const char* start;
    DosPlace place;
  };
  // Case is folded, '/', "." and ".." are normalised, and a path that stops existing falls back to
  // its deepest existing directory.
  const Case cases[] = {
      {"c:\\", {2, "\\"}},
      {"c:\\apps\\edit\\", {2, "\\APPS\\EDIT"}},
      {"C:/apps/./edit/../", {2, "\\APPS"}},
      {"c:\\apps\\missing\\deeper", {2, "\\APPS"}},
      {"c:\\readme.txt", {2, "\\"}},  // a file is no directory
      {"edit", {2, "\\APPS\\EDIT"}},  // from the current directory
      {"", {2, "\\APPS"}},
      {"d:", {3, "\\DOS"}},
      {"q:\\apps", {2, "\\"}},  // no such drive: the current drive's root
  };
  for (const Case& test : cases) {
    // Streaming the start string names the failing case in the message.
    EXPECT_EQ(ResolveStartPlace(fake.dos, test.start), test.place) << test.start;
  }
}

TEST_F(FileSelectorTest, KeysWalkTheTreeAndChooseAFile) {
  struct Case {
    const char* what;
    const char* start;
    const char* mask;
    std::vector<KeyCode> keys;
    const char* chosen;
  };
  // Trace of the first case: Enter opens [APPS]. Down moves from [..] to [EDIT], and Enter opens
  // it. Down moves from [..] to EDIT.EXE, and Enter chooses it. In "up to the directory left", the
  // bar lands on [EDIT] after going up, so two Downs reach CALC.HLP, and F10 chooses like Enter.
  const Case cases[] = {
      {"into directories",
       "c:\\",
       "*.*",
       {key::kEnter, key::kDown, key::kEnter, key::kDown, key::kEnter},
       "C:\\APPS\\EDIT\\EDIT.EXE"},
      {"mask", "c:\\apps", "*.exe", {key::kDown, key::kDown, key::kEnter}, "C:\\APPS\\CALC.EXE"},
      {"up to the directory left",
       "c:\\apps\\edit\\",
       "*.*",
       {key::kEnter, key::kDown, key::kDown, key::kF10},
       "C:\\APPS\\CALC.HLP"},
      {"Backspace goes up",
       "c:\\apps",
       "*.*",
       {key::kBackspace, key::kEnd, key::kUp, key::kUp, key::kUp, key::kEnter},
       "C:\\README.TXT"},
      {"another drive",
       "c:\\",
       "*.*",
       {key::kEnd, key::kEnter, key::kEnter, key::kDown, key::kEnter},
       "D:\\DOS\\COMMAND.COM"},
      {"a letter jumps to a name",
       "c:\\",
       "*.*",
       {key::OfChar('r'), key::kEnter},
       "C:\\README.TXT"},
      {"Enter on a directory does not choose",
       "c:\\",
       "*.*",
       {key::OfChar('d'), key::kEnter, key::kEnter, key::OfChar('n'), key::kEnter},
       "C:\\NOTES.DOC"},
  };
  // In "Backspace goes up", the three Ups count back from [-D-] past [-C-] and [-A-] to
  // README.TXT. In "another drive", D opens at its root with the bar on [DOS].
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const Framebuffer before = fake.screen.frame;
    // `assign` replaces the queue, so a case never starts with keys left over from the one before.
    fake.keys.keys.assign(test.keys.begin(), test.keys.end());
    // The non-empty starting value shows that a successful selection overwrites the result.
    std::string result = "old";
    EXPECT_TRUE(SelectFile(toolkit, " Select file ", test.start, test.mask, result));
    EXPECT_EQ(result, test.chosen);
    // An empty queue means the selector returned exactly on the case's last key.
    EXPECT_TRUE(fake.keys.keys.empty());
    EXPECT_EQ(fake.screen.frame, before);
  }
}

TEST_F(FileSelectorTest, CancelLeavesTheResultAlone) {
  for (KeyCode cancel : {key::kEsc, key::kF9}) {
    const Framebuffer before = fake.screen.frame;
    // Enter and Down first open [APPS] and move the bar, so the cancel comes after some
    // navigation.
    fake.keys.Push({key::kEnter, key::kDown, cancel});
    std::string result = "C:\\OLD.TXT";
    EXPECT_FALSE(SelectFile(toolkit, " Select file ", "c:\\", "*.*", result));
    EXPECT_EQ(result, "C:\\OLD.TXT");
    EXPECT_EQ(fake.screen.frame, before);
  }
}

TEST_F(FileSelectorTest, LongListsScrollAndStayInRange) {
  for (int i = 0; i < 25; ++i) {
    // MANY lists 29 entries: [..] at index 0, F100 to F124 at 1 to 25, and the drives at 26 to 28.
    // F119 sits at index 20, so each PgDn here moves ten entries.
    fake.dos.SetFile("C:\\MANY\\F" + std::to_string(100 + i) + ".TXT", "x");
  }
  std::string result;
  // [..], F100 to F124, three drives: PgDn twice from [..] lands on F119.
  fake.keys.Push({key::kPgDn, key::kPgDn, key::kEnter});
  EXPECT_TRUE(SelectFile(toolkit, "t", "c:\\many", "*.txt", result));
  EXPECT_EQ(result, "C:\\MANY\\F119.TXT");
  // Paging stops at the last entry, the third drive.
  fake.keys.Push(
      {key::kPgDn, key::kPgDn, key::kPgDn, key::kPgDn, key::kUp, key::kUp, key::kUp, key::kEnter});
  // Four PgDn go 0, 10, 20 and then stop at 28 twice. Three Ups then reach index 25, F124.
  EXPECT_TRUE(SelectFile(toolkit, "t", "c:\\many", "*.txt", result));
  EXPECT_EQ(result, "C:\\MANY\\F124.TXT");
  // End goes to 28. PgUp goes to 18, then 8, then stops at 0. Down reaches F100 at index 1.
  fake.keys.Push({key::kEnd, key::kPgUp, key::kPgUp, key::kPgUp, key::kDown, key::kEnter});
  EXPECT_TRUE(SelectFile(toolkit, "t", "c:\\many", "*.txt", result));
  EXPECT_EQ(result, "C:\\MANY\\F100.TXT");
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// A keyboard that keeps a copy of the screen at every key read.
struct ScreenAtEachKey : Keyboard {
  testing::FakeMachine& fake;
  std::vector<Framebuffer> screens;
  explicit ScreenAtEachKey(testing::FakeMachine& machine) : fake(machine) {}
  // The copy is taken before the key is handed over, so it shows the screen the selector drew
  // while waiting for that key.
  KeyCode ReadKey() override {
    screens.push_back(fake.screen.frame);
    return fake.keys.ReadKey();
  }
};

TEST(FileSelectorScreen, TheCurrentRowIsInvertedInTheList) {
  testing::FakeMachine fake;
  fake.dos.SetFile("C:\\A.TXT", "a");
  fake.dos.SetFile("C:\\B.TXT", "b");
  ScreenAtEachKey keyboard(fake);
  // The parts are the fake's, except this keyboard, which still takes its keys from `fake.keys`.
  Machine machine{fake.dos,   fake.palmtop, fake.screen, keyboard,
                  fake.clock, fake.memory,  fake.console};
  Toolkit toolkit(machine);
  fake.keys.Push({key::kDown, key::kEsc});
  std::string result;
  EXPECT_FALSE(SelectFile(toolkit, " Select file ", "c:\\", "*.*", result));
  // Two keys give two snapshots. The first shows the bar on row 0 and the second shows it on row
  // 1, after Down.
  ASSERT_EQ(keyboard.screens.size(), 2u);
  // The window's client area starts at (152, 30); the list rows, 12 high,
  // from (158, 48), each highlighted from 2 pixels inside the list frame.
  const Framebuffer& first = keyboard.screens[0];
  EXPECT_TRUE(first.Get(158, 46));  // the list frame
  // Row 0's highlight covers x 160 to 479 and y 48 to 59. Row 1's starts 12 pixels lower, at y 60.
  EXPECT_TRUE(first.Get(160, 48));
  EXPECT_TRUE(first.Get(479, 59));
  EXPECT_FALSE(first.Get(480, 59));
  EXPECT_FALSE(first.Get(160, 60));
  const Framebuffer& second = keyboard.screens[1];
  EXPECT_FALSE(second.Get(160, 48));
  EXPECT_TRUE(second.Get(160, 60));
  EXPECT_TRUE(second.Get(479, 71));
}

// A host name longer than the row is cut so that a blank cell separates it
// from its size, which stands right-aligned before the scroll marks.
// Rows of 12 pixels from y 48 in the window at (150, 18); x 320 lies in the
// list whatever the frame.
int RowY(int row) {
  // The middle of a 12-pixel row, so a click lands inside it: row 3 gives 48 + 36 + 6 = 90.
  return 48 + 12 * row + 6;
}

TEST_F(FileSelectorTest, ClicksMoveTheBarADoubleClickOpensTheWheelScrolls) {
  // All four events are queued before SelectFile starts, and it consumes them in order.
  fake.keys.Click(320, RowY(3));        // [-A-]: the bar moves, nothing opens
  fake.keys.Click(10, 100);             // outside the list: nothing
  fake.keys.DoubleClick(320, RowY(0));  // [APPS]
  // After the double click opens [APPS], the *.EXE list there is [..], [EDIT], CALC.EXE, so row 2
  // is the file that gets chosen.
  fake.keys.DoubleClick(320, RowY(2));  // [..] [EDIT] CALC.EXE
  std::string chosen;
  ASSERT_TRUE(SelectFile(toolkit, "Pick", "c:\\", "*.EXE", chosen));
  EXPECT_EQ(chosen, "C:\\APPS\\CALC.EXE");
  EXPECT_EQ(fake.screen.Layout().depth(), 0) << "the list's layer went with its window";

  // The bar starts on row 0 ([APPS]). Three rows down it passes [DATA] and NOTES.DOC and stops on
  // README.TXT.
  fake.keys.Wheel(-1);  // three rows down: README.TXT
  fake.keys.Push(key::kEnter);
  ASSERT_TRUE(SelectFile(toolkit, "Pick", "c:\\", "*.*", chosen));
  EXPECT_EQ(chosen, "C:\\README.TXT");
}

TEST(FileSelectorScreen, ALongNameStopsABlankBeforeItsSize) {
  testing::FakeMachine fake;
  fake.dos.SetFile("C:\\A.TXT", "a");
  // A 1234-byte file gives a four-digit size, to be found in four cells.
  fake.dos.SetFile("C:\\B_REALLY_LONG_FILE_NAME_WITH7MANY.TXT", std::string(1234, 'x'));
  ScreenAtEachKey keyboard(fake);
  Machine machine{fake.dos,   fake.palmtop, fake.screen, keyboard,
                  fake.clock, fake.memory,  fake.console};
  Toolkit toolkit(machine);
  fake.keys.Push(key::kEsc);
  std::string result;
  // Only the drawing matters here, so the result is ignored.
  SelectFile(toolkit, " Select file ", "c:\\", "*.*", result);
  ASSERT_EQ(keyboard.screens.size(), 1u);
  const Framebuffer& screen = keyboard.screens[0];
  // The second row's text cells start at (164, 61), 10 pixels apart; the
  // four digits of "1234" take the cells 25 to 28.
  const auto cell_inked = [&](int cell) {
    // One text cell is 10 pixels wide and the 12-pixel band of the second list row.
    for (int y = 60; y < 72; ++y) {
      for (int x = 164 + cell * 10; x < 174 + cell * 10; ++x) {
        if (screen.Get(x, y)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(cell_inked(0)) << "the name";
  EXPECT_TRUE(cell_inked(23)) << "the name, cut";
  EXPECT_FALSE(cell_inked(24)) << "the blank between name and size";
  for (int cell = 25; cell < 29; ++cell) EXPECT_TRUE(cell_inked(cell)) << "size digit " << cell;
  EXPECT_FALSE(cell_inked(29)) << "nothing after the size";
}

}  // namespace
}  // namespace qel
