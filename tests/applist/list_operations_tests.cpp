/*
 * Tests the three list changes (delete, move by exchange, and sort) on a fixture that keeps the
 * list both in memory and as a file on a fake DOS. Each test sets the list with UseList and queues
 * the key answers. It then calls the change and compares the file's records, the names in memory,
 * the letter table, the selection and the screen. The launcher-level calls react themselves with a
 * bell, a message or a selection change. The Toolkit/ListOnFile overloads only return a ListChange
 * and leave the screen and selection to their caller. Failures are forced through the fake DOS
 * with FailCreates, FailWrites and refuse_delete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "applist/list_operations.h"
#include "shell/list_commands.h"
#include "shell/main_screen.h"
#include "tests/applist/list_change_fixture.h"

namespace qel {
namespace {

using testing::kListPath;
using Names = std::vector<std::string>;

// An empty subclass, so these tests run under their own suite name on the shared fixture.
class ListOperationsTest : public testing::ListChangeTest {};

// ---- Delete ----

struct DeleteCase {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* what;
  // Position of the entry to delete.
  int index;
  // Selection set before the delete.
  int selection;
  // Names expected in the file and in memory afterwards.
  Names left;
  // For example, deleting the selected last entry (4 of 5) leaves four entries, so the selection
  // drops to 3.
  int selection_after;
};

TEST_F(ListOperationsTest, DeleteAtEachPositionRewritesTheFileAndKeepsTheSelectionInTheList) {
  // Deleting at 1 with the selection at 3 leaves the number 3 as it is, so the selected index is
  // not shifted toward the gap.
  const DeleteCase cases[] = {
      {"first", 0, 0, {"&Bb", "&Cc", "&Dd", "&Ee"}, 0},
      {"middle", 2, 2, {"&Aa", "&Bb", "&Dd", "&Ee"}, 2},
      {"last, selected", 4, 4, {"&Aa", "&Bb", "&Cc", "&Dd"}, 3},
      {"before the selection", 1, 3, {"&Aa", "&Cc", "&Dd", "&Ee"}, 3},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // UseList resets both file and memory, so every case starts again from the same five entries.
    UseList({"&Aa", "&Bb", "&Cc", "&Dd", "&Ee"});
    const auto before = FileRecords();
    launcher.settings.selection = static_cast<int16_t>(c.selection);
    // This key is the answer to the confirmation question that DeleteApplication reads.
    keys.Push(key::kF3);  // Yes

    DeleteApplication(launcher, c.index);

    EXPECT_EQ(FileNames(), c.left);
    EXPECT_EQ(FileCount(), 4);
    // The records that stay are written byte for byte.
    auto expected = before;
    // The expected records are the earlier bytes with only the deleted record taken out, so no
    // other record is rewritten differently.
    expected.erase(expected.begin() + c.index);
    EXPECT_EQ(FileRecords(), expected);
    EXPECT_EQ(MemoryNames(), c.left);
    EXPECT_EQ(launcher.settings.selection, c.selection_after);
    EXPECT_EQ(launcher.letters, ExpectedLetters());
    // The letter table is indexed by letter minus 'A' and holds -1 where no entry starts with that
    // letter. 'A' vanishes only when index 0 goes, and 'E' ends at 3 unless it was the entry
    // deleted.
    EXPECT_EQ(launcher.letters['A' - 'A'], c.index == 0 ? -1 : 0);
    EXPECT_EQ(launcher.letters['E' - 'A'], c.index == 4 ? -1 : 3);
    // A successful delete writes one bell. It is cleared so that the next case starts from an
    // empty console.
    EXPECT_EQ(console.out, "\a");
    console.out.clear();
  }
}

// Removing the last entry deletes the list file instead of writing an empty one. It resets
// selection and first_visible to 0 and sets every letter to -1.
TEST_F(ListOperationsTest, DeletingTheOnlyApplicationRemovesTheListFile) {
  UseList({"&Only"});
  launcher.settings.selection = 0;
  launcher.settings.first_visible = 0;
  keys.Push(key::kEnter);  // Enter answers Yes

  DeleteApplication(launcher, 0);

  EXPECT_FALSE(dos.HasFile(kListPath));
  EXPECT_EQ(launcher.list.count, 0);
  EXPECT_EQ(launcher.settings.selection, 0);
  EXPECT_EQ(launcher.settings.first_visible, 0);
  LetterTable none;
  none.fill(-1);
  EXPECT_EQ(launcher.letters, none);
  // The next save writes a valid list file again.
  ASSERT_EQ(SaveAppList(launcher), ListResult::kDone);
  // The save writes 492 bytes, the size of the header alone, as the empty-sort test below also
  // shows.
  EXPECT_EQ(dos.File(kListPath).size(), 492u);
}

TEST_F(ListOperationsTest, EveryYesAnswerDeletes) {
  // F3, Enter, F10 and 'y' are all taken as Yes.
  for (const KeyCode answer : {key::kF3, key::kEnter, key::kF10, key::OfChar('y')}) {
    UseList({"Aa", "Bb", "Cc"});
    keys.Push(answer);
    DeleteApplication(launcher, 1);
    EXPECT_EQ(FileNames(), (Names{"Aa", "Cc"})) << answer;
  }
}

TEST_F(ListOperationsTest, AnswersOtherThanYesDeleteNothing) {
  // F6, Esc, F9 and 'n' all leave the file bytes and the memory list as they were.
  for (const KeyCode answer : {key::kF6, key::kEsc, key::kF9, key::OfChar('n')}) {
    UseList({"Aa", "Bb", "Cc"});
    const auto before = FileBytes();
    keys.Push(answer);
    DeleteApplication(launcher, 1);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(MemoryNames(), (Names{"Aa", "Bb", "Cc"}));
  }
}

TEST_F(ListOperationsTest, DeleteThatCannotBeSavedBringsTheListBackAndSaysSo) {
  UseList({"Aa", "Bb", "Cc"});
  const auto before = FileBytes();
  // A failing create stops the save, so the deleted entry goes back into memory. A second key is
  // queued to close the message.
  dos.FailCreates(true);
  keys.Push({key::kF3, key::kEnter});  // Yes, then close the message

  DeleteApplication(launcher, 1);

  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(MemoryNames(), (Names{"Aa", "Bb", "Cc"}));
  ASSERT_EQ(keys.reads, 2);               // the question and the message
  // keys.seen[1] is the frame at the second key read. It differs from the final frame, so the
  // message was drawn and then taken away.
  EXPECT_NE(keys.seen[1], screen.frame);  // the message stood on the screen
}

TEST_F(ListOperationsTest, TheOnlyApplicationWhoseFileStaysIsBroughtBackAndReported) {
  UseList({"Aa"});
  // Deleting the only entry needs the file removed. When DOS refuses, the entry is put back and
  // one record stays on file.
  dos.refuse_delete = true;
  keys.Push({key::kF3, key::kEnter});

  DeleteApplication(launcher, 0);

  EXPECT_EQ(MemoryNames(), (Names{"Aa"}));
  EXPECT_EQ(FileCount(), 1);
  EXPECT_EQ(keys.reads, 2);
}

// ---- What a change says ----

// The changes themselves neither draw the grid, nor tell of a file not
// written, nor touch the selection: they say what happened and leave the
// screen as they found it, for the caller to react.
struct OutcomeCase {
  // Trace label for the case.
  const char* what;
  Names names;
  std::vector<KeyCode> answers;
  // Sets the fake DOS failure this case needs.
  std::function<void(testing::StubbornDos&)> break_dos;
  // Calls one of the Toolkit-level changes.
  std::function<ListChange(Toolkit&, ListOnFile)> change;
  // Expected ListChange: default means nothing changed, and changed/saved tell whether the list
  // changed and whether it reached the file.
  ListChange want;
  // Names expected in memory after the call.
  Names left;
};

TEST_F(ListOperationsTest, EachChangeSaysWhatHappenedAndLeavesTheScreenToTheCaller) {
  const auto nothing = [](testing::StubbornDos&) {};
  const auto fail_creates = [](testing::StubbornDos& d) { d.FailCreates(true); };
  const auto fail_writes = [](testing::StubbornDos& d) { d.FailWrites(true); };
  const auto refuse_delete = [](testing::StubbornDos& d) { d.refuse_delete = true; };
  const auto remove = [](int index) {
    return [index](Toolkit& t, ListOnFile f) { return DeleteApplication(t, f, index); };
  };
  const auto move = [](int source, int target) {
    return [=](Toolkit& t, ListOnFile f) { return MoveApplication(t, f, source, target); };
  };
  const auto sort = [](Toolkit& t, ListOnFile f) { return SortApplications(t, f); };
  // "delete past the list" and "move past the list" expect this result with no answers queued, so
  // an index out of range is refused before any question is asked.
  const ListChange unchanged{};
  const ListChange done{.changed = true};
  // The "not saved" cases differ in memory. A failed delete brings the entry back, while a failed
  // move or sort keeps the new order in memory.
  const ListChange not_saved{.changed = true, .saved = false};
  const OutcomeCase cases[] = {
      {"delete, Yes", {"Aa", "Bb"}, {key::kF3}, nothing, remove(0), done, {"Bb"}},
      {"delete, No", {"Aa", "Bb"}, {key::kF9}, nothing, remove(0), unchanged, {"Aa", "Bb"}},
      {"delete past the list", {"Aa"}, {}, nothing, remove(1), unchanged, {"Aa"}},
      {"delete not saved",
       {"Aa", "Bb"},
       {key::kF3},
       fail_creates,
       remove(1),
       not_saved,
       {"Aa", "Bb"}},
      {"only one, file stays", {"Aa"}, {key::kF3}, refuse_delete, remove(0), not_saved, {"Aa"}},
      {"move", {"Aa", "Bb", "Cc"}, {}, nothing, move(0, 2), done, {"Cc", "Bb", "Aa"}},
      {"move not saved", {"Aa", "Bb"}, {}, fail_writes, move(0, 1), not_saved, {"Bb", "Aa"}},
      {"move past the list", {"Aa", "Bb"}, {}, nothing, move(0, 2), unchanged, {"Aa", "Bb"}},
      {"sort, Yes", {"Bb", "Aa"}, {key::kF3}, nothing, sort, done, {"Aa", "Bb"}},
      {"sort, No", {"Bb", "Aa"}, {key::kF9}, nothing, sort, unchanged, {"Bb", "Aa"}},
      {"sort not saved", {"Bb", "Aa"}, {key::kF3}, fail_writes, sort, not_saved, {"Aa", "Bb"}},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The DOS object outlives each case, so every failure switch is reset before the next case
    // sets its own.
    dos.FailCreates(false);
    dos.FailWrites(false);
    dos.refuse_delete = false;
    UseList(c.names);
    launcher.settings.selection = 1;
    launcher.settings.first_visible = 0;
    const Framebuffer before = screen.frame;
    // Counting restarts here, so the check below sees only this case's reads.
    keys.reads = 0;
    for (const KeyCode answer : c.answers) keys.Push(answer);
    c.break_dos(dos);

    // ListOnFile is built from the list, the file path and the letter table, which the change
    // keeps in step with the list.
    const ListChange got = c.change(toolkit, {launcher.list, kListPath, launcher.letters});

    EXPECT_EQ(got, c.want);
    EXPECT_EQ(MemoryNames(), c.left);
    EXPECT_EQ(launcher.letters, ExpectedLetters());
    // The reads match the queued answers exactly, so a failed save reads no key of its own. The
    // frame and the selection (1) are also left unchanged.
    EXPECT_EQ(keys.reads, static_cast<int>(c.answers.size()));  // no message of its own
    EXPECT_EQ(screen.frame, before);
    EXPECT_EQ(launcher.settings.selection, 1);
    console.out.clear();
  }
}

// ---- Move ----

TEST_F(ListOperationsTest, MoveExchangesTheTwoApplications) {
  UseList({"&Aa", "&Bb", "&Cc", "&Dd", "&Ee"});
  const auto before = FileRecords();

  // Entries 0 and 3 are exchanged and the others stay in place. The call returns 5 for this
  // five-entry list.
  EXPECT_EQ(MoveApplication(launcher, 0, 3), 5);

  EXPECT_EQ(MemoryNames(), (Names{"&Dd", "&Bb", "&Cc", "&Aa", "&Ee"}));
  const auto after = FileRecords();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], before[3]);
  EXPECT_EQ(after[3], before[0]);
  EXPECT_EQ(after[1], before[1]);
  // The letter table follows the exchange: 'D' now starts at 0 and 'A' at 3.
  EXPECT_EQ(launcher.letters['D' - 'A'], 0);
  EXPECT_EQ(launcher.letters['A' - 'A'], 3);
  EXPECT_EQ(launcher.letters, ExpectedLetters());
  // A move asks no question and, when the save works, shows no message.
  EXPECT_EQ(keys.reads, 0);  // no question, no message
}

TEST_F(ListOperationsTest, MoveOntoItselfWritesTheFileUnchanged) {
  UseList({"Aa", "Bb", "Cc", "Dd", "Ee"});
  const auto before = FileBytes();
  // The file is deleted first, so equal bytes afterwards show that a move onto itself still writes
  // the whole file.
  dos.Delete(kListPath);

  EXPECT_EQ(MoveApplication(launcher, 2, 2), 5);

  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(MemoryNames(), (Names{"Aa", "Bb", "Cc", "Dd", "Ee"}));
}

TEST_F(ListOperationsTest, MoveThatCannotBeSavedKeepsTheFileAndSaysSo) {
  UseList({"Aa", "Bb", "Cc"});
  const auto before = FileBytes();
  // A failed write leaves the old file bytes. Memory keeps the exchanged order, and one key read
  // closes the message.
  dos.FailWrites(true);

  MoveApplication(launcher, 0, 2);

  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(MemoryNames(), (Names{"Cc", "Bb", "Aa"}));  // holds until the next start
  EXPECT_EQ(keys.reads, 1);
}

// ---- Sort ----

struct SortCase {
  // Trace label for the case.
  const char* what;
  // Names given to UseList.
  Names names;
  // Expected order both in memory and on file.
  Names sorted;
};

// SortKey drops leading spaces and all ampersands and raises letters. So "&Alpha" and "ALPHA"
// share the key "ALPHA" and keep their input order. '9' sorts before letters, bytes above 0x7F
// after them, and a prefix before longer names.
TEST_F(ListOperationsTest, SortOrdersByTheKeyAndKeepsEqualKeysInOrder) {
  const SortCase cases[] = {
      {"spaces and ampersands",
       {" beta", "&Alpha", "gamma", "ALPHA"},
       {"&Alpha", "ALPHA", " beta", "gamma"}},
      {"case", {"Z80", "a1"}, {"a1", "Z80"}},
      {"digits first", {"Zed", "9lives", "abc"}, {"9lives", "abc", "Zed"}},
      {"high bytes after letters", {"\x81x", "Zz", "A\x81", "AZ"}, {"AZ", "A\x81", "Zz", "\x81x"}},
      {"prefix first", {"Abc", "Ab", "A"}, {"A", "Ab", "Abc"}},
      {"already sorted", {"a", "b", "c"}, {"a", "b", "c"}},
      {"one", {"x"}, {"x"}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    UseList(c.names);
    keys.Push(key::kF3);
    SortApplications(launcher);
    EXPECT_EQ(MemoryNames(), c.sorted);
    EXPECT_EQ(FileNames(), c.sorted);
  }
}

// The records move whole: the sorted file is the old records in reverse. The selection number
// stays 1, 'A' moves to 0 and 'G' to 2.
TEST_F(ListOperationsTest, SortMovesWholeRecordsAndLetterTableFollows) {
  UseList({"&gamma", "&beta", "&alpha"});
  const auto before = FileRecords();
  launcher.settings.selection = 1;
  keys.Push(key::kF3);

  SortApplications(launcher);

  EXPECT_EQ(FileRecords(), (std::vector{before[2], before[1], before[0]}));
  EXPECT_EQ(launcher.settings.selection, 1);
  EXPECT_EQ(launcher.letters['A' - 'A'], 0);
  EXPECT_EQ(launcher.letters['G' - 'A'], 2);
  EXPECT_EQ(launcher.letters, ExpectedLetters());
  EXPECT_EQ(console.out, "\a");
}

// Builds 60 names for a stable-sort check. For example, i = 1 gives n = 37 % 23 = 14 and the name
// " &o4". Odd i get the " &" prefix, so names that differ only by it share a key.
TEST_F(ListOperationsTest, SortAgreesWithAStableSortOnAShuffledList) {
  Names names;
  for (int i = 0; i < 60; ++i) {
    const int n = (i * 37) % 23;  // repeats make equal keys
    names.push_back((i % 2 ? " &" : "") + std::string(1, static_cast<char>('a' + n % 26)) +
                    std::to_string(n % 5) + "#" + std::to_string(i));
  }
  // The "#i" suffix makes names unique, so cut it from the key by comparing
  // only the part before it.
  for (auto& name : names) name = name.substr(0, name.find('#'));
  // Each name is cut at '#', so many names repeat and their order after the sort shows whether the
  // sort is stable.
  UseList(names);
  Names expected = names;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::string& a, const std::string& b) {
                     // The order used is "a before b when b's key sorts after a's", so equal keys
                     // compare as not less and std::stable_sort keeps their order.
                     return SortsAfter(SortKey(b), SortKey(a));
                   });
  const auto records = FileRecords();
  keys.Push(key::kF3);

  SortApplications(launcher);

  EXPECT_EQ(MemoryNames(), expected);
  // Equal keys keep their order: compare the marker bytes of equal names.
  const auto after = FileRecords();
  for (size_t i = 1; i < after.size(); ++i) {
    if (SortKey(expected[i]) == SortKey(expected[i - 1])) {
      // The byte at record::kIconOffset is read as a marker of each record's first place. A rising
      // marker between neighbours with equal keys means the sort kept their order.
      EXPECT_LT(after[i - 1][record::kIconOffset], after[i][record::kIconOffset]) << i;
    }
  }
  EXPECT_EQ(records.size(), after.size());
}

// No UseList call is made, so the sort works on an empty list and writes the 492-byte header that
// testing::ListFile({}) produces.
TEST_F(ListOperationsTest, SortingAnEmptyListWritesTheHeaderAlone) {
  keys.Push(key::kF3);
  SortApplications(launcher);
  EXPECT_EQ(FileBytes(), testing::ListFile({}));
  EXPECT_EQ(FileBytes().size(), 492u);
}

// The list is already in order, so the grid drawn before the sort is still the frame afterwards.
TEST_F(ListOperationsTest, SortLeavesTheGridAsDrawnWhenTheOrderStands) {
  UseList({"Aa", "Bb", "Cc"});
  DrawGrid(launcher);
  const Framebuffer before = screen.frame;
  keys.Push(key::kF3);
  SortApplications(launcher);
  EXPECT_EQ(screen.frame, before);
}

// What stands on the screen when the sort hands its list to the save: the
// "Please wait..." window with a plain bar (no percentage) over 0 to count - 1.
// An ordered list of three takes one pass, which ends with the bar at 1.
TEST_F(ListOperationsTest, SortShowsItsWindowAndAPlainBarUntilTheSave) {
  // dos.at_create keeps the frame at the moment the save creates the file, the one point where the
  // sort's window must be seen.
  UseList({"Aa", "Bb", "Cc"});
  DrawGrid(launcher);
  const Framebuffer before = screen.frame;
  keys.Push(key::kF3);

  SortApplications(launcher);

  ASSERT_EQ(dos.at_create.size(), 1u);
  const Framebuffer& shown = dos.at_create[0];
  // Row 50 from x 140 to 470 is the window's top edge, and (140, 120) and (470, 120) are its
  // bottom corners.
  for (int x = 140; x <= 470; ++x) EXPECT_TRUE(shown.Get(x, 50)) << x;
  EXPECT_TRUE(shown.Get(140, 120) && shown.Get(470, 120));
  EXPECT_TRUE(shown.Get(145, 80) && shown.Get(444, 80) && shown.Get(444, 91));
  // Ink is counted above the bar, where the label is drawn. More than 100 lit pixels shows that
  // text is there.
  int label_ink = 0;
  for (int y = 66; y < 80; ++y) {
    for (int x = 145; x < 385; ++x) label_ink += shown.Get(x, y);
  }
  EXPECT_GT(label_ink, 100) << "the bar's label";
  // Half of the 298 pixels inside the outline are filled, and no digits
  // stand in the bar.
  for (int x = 146; x <= 443; ++x) EXPECT_EQ(shown.Get(x, 85), x < 146 + 149) << x;
  // Once the save is done, the frame is exactly what it was before the sort.
  EXPECT_EQ(screen.frame, before);
}

TEST_F(ListOperationsTest, SortAnsweredNoChangesNothing) {
  UseList({"b", "a"});
  const auto before = FileBytes();
  // F6 answers No, so neither memory nor file change.
  keys.Push(key::kF6);
  SortApplications(launcher);
  EXPECT_EQ(MemoryNames(), (Names{"b", "a"}));
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(ListOperationsTest, SortThatCannotBeSavedSaysSo) {
  UseList({"b", "a"});
  const auto before = FileBytes();
  // The create fails, so the old bytes stay. Two keys are read: the question and the message.
  dos.FailCreates(true);
  keys.Push({key::kF3, key::kEnter});
  SortApplications(launcher);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(keys.reads, 2);
}

TEST(SortKeyTest, LeavesOutLeadingSpacesAndAmpersandsAndRaisesLetters) {
  const std::pair<const char*, const char*> cases[] = {
      {" beta", "BETA"}, {"&Al&pha", "ALPHA"}, {"  a b ", "A B "},         {"x&", "X"},
      {"", ""},          {"   ", ""},          {"\xe9t\xe9", "\xe9T\xe9"}, {"[z]{}", "[Z]{}"},
  };
  // Only leading spaces are dropped ("  a b " keeps its inner and trailing ones), while ampersands
  // go anywhere. Bytes above 0x7F and brackets stay as they are, and empty or all-space names give
  // "".
  for (const auto& [name, key] : cases) EXPECT_EQ(SortKey(name), key) << name;
}

}  // namespace
}  // namespace qel
