/*
 * Tests the application editor through EditApplication in its Add and Edit modes. Each test queues
 * its whole key sequence on the fixture's fake keyboard before the call, because the editor reads
 * the keys as it runs. The checks cover the list file's bytes, the records in memory, the letter
 * table, the labels and the frame seen at each key read. RecordValues and BytesOf build the exact
 * record bytes a save should produce, and IconFile makes icon files for the fixture's icon
 * directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "applist/editor.h"
#include "shell/list_commands.h"
#include "shell/main_screen.h"
#include "tests/applist/list_change_fixture.h"
#include "tests/support/screen_text.h"
#include "toolkit/toolkit.h"

namespace qel {
namespace {

using testing::kListPath;
using testing::ListFile;
using testing::RecordBytes;
using Names = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// Created in the fake DOS and set as the launcher's icon directory, so the icon browser finds any
// .icn file placed here.
constexpr const char* kIconDirectory = "c:\\icons\\";

// A record as the editor writes it: texts zero-filled to their fields.
struct RecordValues {
  std::string name;
  std::string path;
  std::string tail = "";
  std::string help = "";
  // The option bytes of a new record. Byte 0 is the help switch, which Enable Help sets to 1. Byte
  // 1 is the zoom letter that option(record::kZoom) reads back. The other letters are the off
  // values that the hotkey test turns over and back.
  uint8_t options[8] = {0, 'S', 'C', 'F', 'P', 'R', 'E', 0};
  uint8_t has_icon = 0;
  // Stays all zero unless has_icon is 1; a record without an icon still carries the full kIconSize
  // field.
  Bytes icon = Bytes(record::kIconSize, 0);
};

// Each value is laid out at its offset over a zeroed kSize buffer, so a text shorter than its
// field is followed by zeros. The eight option bytes start at kHelpEnabled, which makes options[0]
// the help flag.
Bytes BytesOf(const RecordValues& v) {
  Bytes bytes(record::kSize, 0);
  std::copy(v.name.begin(), v.name.end(), bytes.begin() + record::kNameOffset);
  std::copy(v.path.begin(), v.path.end(), bytes.begin() + record::kPathOffset);
  std::copy(v.tail.begin(), v.tail.end(), bytes.begin() + record::kTailOffset);
  std::copy(v.help.begin(), v.help.end(), bytes.begin() + record::kHelpTextOffset);
  std::copy(std::begin(v.options), std::end(v.options), bytes.begin() + record::kHelpEnabled);
  bytes[record::kHasIcon] = v.has_icon;
  std::copy(v.icon.begin(), v.icon.end(), bytes.begin() + record::kIconOffset);
  return bytes;
}

// An icon file's 200 bytes: the header and a pattern that shows.
Bytes IconFile(uint8_t fill) {
  // The fill goes into every byte after the eight header bytes, so two icons with different fills
  // differ at index 100, which the icon-answer test reads.
  Bytes icon(record::kIconSize, fill);
  std::fill(icon.begin(), icon.begin() + 8, uint8_t{0});
  icon[0] = 1;
  icon[2] = 1;
  icon[4] = 44;
  icon[6] = 32;
  return icon;
}

// A list fixture with an icon directory and the main labels in place, plus helpers that queue
// keys, load lists and check the screen after a failed save.
class EditorTest : public testing::ListChangeTest {
 protected:
  EditorTest() {
    dos.AddDirectory(kIconDirectory);
    launcher.settings.icon_directory = kIconDirectory;
    // Opening over the main labels lets each test check that exactly those labels are back after
    // the editor closes.
    toolkit.ShowLabels(kMainLabels);  // the editor opens over the main screen
  }

  // Types `text` into the focused field, then moves on with Tab.
  void Field(std::string_view text) {
    keys.Type(text);
    keys.Push(key::kTab);
  }
  // The name, past "Enable Help", the path; the focus stays in the path.
  void NameAndPath(std::string_view name, std::string_view path) {
    // Field already moved past the name with one Tab; the second Tab skips the Enable Help box
    // unchanged, so the path goes into the third field.
    Field(name);
    keys.Push(key::kTab);
    keys.Type(path);
  }
  // Writes the records as the list file and loads them, so memory and file start out equal. The
  // letter table is then rebuilt as the main screen would have it.
  void UseRecords(const std::vector<Bytes>& records) {
    dos.SetFile(kListPath, ListFile(records));
    ASSERT_EQ(LoadAppList(launcher), ListResult::kDone);
    RebuildLetterTable(launcher);
  }
  // Records named App0, App1 and so on, each given its index as the second RecordBytes argument.
  static std::vector<Bytes> Records(int count) {
    std::vector<Bytes> records;
    for (int i = 0; i < count; ++i) {
      records.push_back(RecordBytes("App" + std::to_string(i), static_cast<uint8_t>(i)));
    }
    return records;
  }
  bool BlackAt(const Framebuffer& frame, int x, int y) const { return frame.Get(x, y); }

  // A text may be drawn in either font, so both fonts are searched.
  static bool Shows(const Framebuffer& frame, std::string_view text) {
    return testing::FindText(frame, text, kFont10x11) || testing::FindText(frame, text, kFont8x8);
  }
  // After a save that failed: the message stood on the screen while the last
  // key was read, and the grid drawn afterwards shows the names the file
  // holds, not the one the user gave.
  void ExpectNotSavedShownThenTheGrid(const Names& names, std::string_view lost) {
    // keys.seen holds one frame per key read, so its last frame is the screen under the message.
    // screen.frame is the screen after the editor returned.
    ASSERT_FALSE(keys.seen.empty());
    EXPECT_TRUE(Shows(keys.seen.back(), "The list file could not be written."));
    EXPECT_TRUE(Shows(keys.seen.back(), "The change was not saved."));
    EXPECT_FALSE(Shows(screen.frame, "The change was not saved.")) << "the message stayed";
    for (const std::string& name : names) EXPECT_TRUE(Shows(screen.frame, name)) << name;
    EXPECT_FALSE(Shows(screen.frame, lost)) << lost;
  }
};

// ---- Add ----

TEST_F(EditorTest, AddWritesTheTypedApplicationAtTheEnd) {
  // Selection 1 stays 1 even though the new record lands at index 2. calc.icn is the only icon
  // file, so the browser offers it and Enter takes it.
  UseRecords(Records(2));
  launcher.settings.selection = 1;
  dos.SetFile("c:\\icons\\calc.icn", IconFile(0xA5));
  Field("&Calc");
  keys.Push({key::kSpace, key::kTab});  // Enable Help
  Field("c:\\bin\\calc.exe");
  Field("-x 1");
  keys.Type("Adds numbers.");
  keys.Push({key::kF10, key::kEnter});  // accept, then take the icon shown

  EditApplication(launcher, EditorMode::kAdd);

  RecordValues v{"&Calc", "c:\\bin\\calc.exe", "-x 1", "Adds numbers."};
  v.options[0] = 1;
  v.has_icon = 1;
  v.icon = IconFile(0xA5);
  auto expected = Records(2);
  expected.push_back(BytesOf(v));
  EXPECT_EQ(FileBytes(), ListFile(expected));
  EXPECT_EQ(launcher.list.count, 3);
  EXPECT_EQ(launcher.settings.selection, 1);
  // The name "&Calc" files the new index 2 under C.
  EXPECT_EQ(launcher.letters['C' - 'A'], 2);
  EXPECT_EQ(launcher.letters, ExpectedLetters());
  EXPECT_EQ(toolkit.labels(), kMainLabels);
}

TEST_F(EditorTest, NewApplicationTakesTheDefaultsAndNoIconWhenNoneIsChosen) {
  // Without any keys for Enable Help, tail or help, the record keeps every RecordValues default:
  // unchanged options, has_icon 0 and a zeroed icon.
  NameAndPath("Memo", "d:\\memo.exe");
  keys.Push(key::kF10);  // the browser then shows nothing: no icon files

  EditApplication(launcher, EditorMode::kAdd);

  EXPECT_EQ(FileBytes(), ListFile({BytesOf({"Memo", "d:\\memo.exe"})}));
}

TEST_F(EditorTest, AddingToAFullListShowsTheWarningAndChangesNothing) {
  // 120 records is the limit. The editor beeps and shows the warning until one key is read,
  // without opening the dialog.
  UseRecords(Records(120));
  const Bytes before = FileBytes();
  DrawGrid(launcher);
  const Framebuffer screen_before = screen.frame;

  EditApplication(launcher, EditorMode::kAdd);

  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(launcher.list.count, 120);
  EXPECT_EQ(console.out, "\a");
  ASSERT_EQ(keys.reads, 1);  // any key closes it
  const Framebuffer& shown = keys.seen[0];
  // These two pixels are black only while the warning stands; afterwards the screen equals the
  // frame taken before it.
  EXPECT_TRUE(BlackAt(shown, 140, 50));
  EXPECT_TRUE(BlackAt(shown, 470, 160));
  EXPECT_NE(shown, screen_before);
  EXPECT_EQ(screen.frame, screen_before);
}

TEST_F(EditorTest, The120thApplicationCanBeAdded) {
  UseRecords(Records(119));
  NameAndPath("Last", "c:\\last.exe");
  keys.Push(key::kF10);

  EditApplication(launcher, EditorMode::kAdd);

  EXPECT_EQ(launcher.list.count, 120);
  // A file of 120 records, one more than the 119 it started with.
  EXPECT_EQ(FileBytes().size(), 49572u);
  EXPECT_EQ(launcher.list.at(119).name(), "Last");
}

// The fields take at most 16, 39, 39 and 80 characters. The rest of each 100-character text is
// dropped as it is typed, so the saved record holds exactly those lengths.
TEST_F(EditorTest, TypedTextsAreCutToTheirFields) {
  const std::string long_text(100, 'x');
  Field(long_text);
  keys.Push(key::kTab);  // past Enable Help
  Field(long_text);
  Field(long_text);
  keys.Type(long_text);
  keys.Push(key::kF10);

  EditApplication(launcher, EditorMode::kAdd);

  ASSERT_EQ(launcher.list.count, 1);
  const AppRecord& app = launcher.list.at(0);
  EXPECT_EQ(app.name(), std::string(16, 'x'));
  EXPECT_EQ(app.path(), std::string(39, 'x'));
  EXPECT_EQ(app.tail(), std::string(39, 'x'));
  EXPECT_EQ(app.help_text(), std::string(80, 'x'));
}

TEST_F(EditorTest, AddWithoutNameOrPathOrCancelledChangesNothing) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
  };
  // Builds the name keys, two Tabs past Enable Help to the path, the path keys, and then `last`.
  auto typed = [](std::string_view name, std::string_view path, KeyCode last) {
    std::vector<KeyCode> codes;
    for (char c : name) codes.push_back(key::OfChar(c));
    codes.push_back(key::kTab);
    codes.push_back(key::kTab);
    for (char c : path) codes.push_back(key::OfChar(c));
    codes.push_back(last);
    return codes;
  };
  const Case cases[] = {
      {"no path", typed("Name", "", key::kF10)},
      {"no name", typed("", "c:\\a.exe", key::kF10)},
      {"F9", typed("Name", "c:\\a.exe", key::kF9)},
      {"Esc twice",
       [&] {
         auto codes = typed("Name", "c:\\a.exe", key::kEsc);
         codes.push_back(key::kEsc);
         return codes;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseRecords(Records(2));
    const Bytes before = FileBytes();
    // The cases share one fixture, so each one replaces the key queue and resets the read count.
    keys.keys.assign(c.keys.begin(), c.keys.end());
    keys.reads = 0;

    EditApplication(launcher, EditorMode::kAdd);

    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(launcher.list.count, 2);
    // Reading exactly the queued keys shows that neither the icon question nor the browser came
    // up.
    EXPECT_EQ(static_cast<size_t>(keys.reads), c.keys.size());  // no question, no browser
    EXPECT_EQ(toolkit.labels(), kMainLabels);
  }
}

TEST_F(EditorTest, NoMemoryForTheNewRecordEndsTheProgram) {
  UseRecords(Records(1));
  // Takes all free memory, leaving none for the new record. The editor then ends the program
  // through a ProgramExit with code 99 and writes kSetAppOutOfMemory to the error console.
  auto hog = memory.Allocate(memory.FreeBytes());
  ASSERT_TRUE(hog);
  NameAndPath("Name", "c:\\a.exe");
  keys.Push(key::kF10);

  try {
    EditApplication(launcher, EditorMode::kAdd);
    FAIL() << "no fatal stop";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 99);
  }
  EXPECT_NE(console.err.find(kSetAppOutOfMemory), std::string::npos);
}

TEST_F(EditorTest, AddThatCannotBeSavedSaysSoAndShowsTheFilesList) {
  UseRecords(Records(2));
  const Bytes before = FileBytes();
  // With writes failing, the save fails. Memory still holds only App0 and App1, so the rejected
  // record is not kept in memory either.
  dos.FailWrites(true);
  NameAndPath("Name", "c:\\a.exe");
  keys.Push({key::kF10, key::kEnter});

  EditApplication(launcher, EditorMode::kAdd);

  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(MemoryNames(), (Names{"App0", "App1"}));
  // Enter is the key that closes the message, and reads_after_end 0 shows that nothing was read
  // beyond the queue.
  EXPECT_TRUE(keys.keys.empty());  // the message took the last key
  EXPECT_EQ(keys.reads_after_end, 0);
  ExpectNotSavedShownThenTheGrid({"App0", "App1"}, "Name");
}

// ---- Edit ----

TEST_F(EditorTest, EditingOnAnEmptyListDoesNothing) {
  // With no records, Edit returns before reading a key and creates no list file.
  EditApplication(launcher, EditorMode::kEdit);
  EXPECT_EQ(keys.reads, 0);
  EXPECT_FALSE(dos.HasFile(kListPath));
}

TEST_F(EditorTest, EditAcceptedUnchangedWritesTheSameRecord) {
  // All options on and an icon present: accepting without a change writes identical bytes. F9
  // declines the icon question, which follows the beep.
  RecordValues v{"&Word", "c:\\wp\\wp.exe", "/n", "Writes letters."};
  const uint8_t all_on[8] = {1, 'M', 'B', 'D', 'N', 'W', 'D', 1};
  std::copy(std::begin(all_on), std::end(all_on), v.options);
  v.has_icon = 1;
  v.icon = IconFile(0x3C);
  UseRecords({RecordBytes("First", 0), BytesOf(v)});
  const Bytes before = FileBytes();
  launcher.settings.selection = 1;
  keys.Push({key::kF10, key::kF9});  // accept; F9 answers No

  EditApplication(launcher, EditorMode::kEdit);

  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(console.out, "\a");  // before the icon question
  EXPECT_EQ(launcher.settings.selection, 1);
}

TEST_F(EditorTest, HotkeysTurnEveryOptionOver) {
  UseRecords({BytesOf({"Name", "c:\\a.exe"})});
  // Each Alt letter turns its option over. X chooses the L zoom, which is the 40x16 setting.
  for (const char letter : {'E', 'X', 'B', 'I', 'D', 'S', 'P', 'O'}) {
    keys.Push(key::AltLetter(letter));
  }
  keys.Push({key::kF10, key::kF9});

  EditApplication(launcher, EditorMode::kEdit);

  RecordValues v{"Name", "c:\\a.exe"};
  const uint8_t all_on[8] = {1, 'L', 'B', 'D', 'N', 'W', 'D', 1};
  std::copy(std::begin(all_on), std::end(all_on), v.options);
  EXPECT_EQ(FileBytes(), ListFile({BytesOf(v)}));

  // And back off again; the zoom stays on 40x16.
  for (const char letter : {'E', 'B', 'I', 'D', 'S', 'P', 'O'}) {
    keys.Push(key::AltLetter(letter));
  }
  keys.Push({key::kF10, key::kF9});
  EditApplication(launcher, EditorMode::kEdit);
  RecordValues off{"Name", "c:\\a.exe"};
  off.options[1] = 'L';
  EXPECT_EQ(FileBytes(), ListFile({BytesOf(off)}));
}

TEST_F(EditorTest, AZoomByteOutsideLMSIsKeptUnlessAButtonIsChosen) {
  RecordValues v{"Name", "c:\\a.exe"};
  // 'Q' is none of L, M or S, yet an edit that chooses no zoom keeps it as stored.
  v.options[1] = 'Q';
  UseRecords({BytesOf(v)});
  keys.Push({key::kF10, key::kF9});
  EditApplication(launcher, EditorMode::kEdit);
  EXPECT_EQ(launcher.list.at(0).option(record::kZoom), 'Q');

  keys.Push({key::AltLetter('x'), key::kF10, key::kF9});
  EditApplication(launcher, EditorMode::kEdit);
  EXPECT_EQ(launcher.list.at(0).option(record::kZoom), 'L');
}

TEST_F(EditorTest, LongStoredTextsAreCutWhenTheEditIsAccepted) {
  // Stored texts longer than the editor fields are cut when the edit is accepted: the 19-character
  // name to 16 and the 99-character help to 80. The 39-character path and tail already fit.
  Bytes record = BytesOf(
      {std::string(19, 'n'), std::string(39, 'p'), std::string(39, 't'), std::string(99, 'h')});
  UseRecords({record});
  keys.Push({key::kF10, key::kF9});

  EditApplication(launcher, EditorMode::kEdit);

  EXPECT_EQ(FileRecords().at(0), BytesOf({std::string(16, 'n'), std::string(39, 'p'),
                                          std::string(39, 't'), std::string(80, 'h')}));
}

TEST_F(EditorTest, EditWithThePathEmptiedChangesNothingNotEvenTheName) {
  UseRecords({RecordBytes("Old", 0)});
  const Bytes before = FileBytes();
  keys.Type("New");
  // The two Tabs move from the name past Enable Help to the path, which Backspace is expected to
  // empty.
  keys.Push({key::kTab, key::kTab, key::kBackspace, key::kF10});

  EditApplication(launcher, EditorMode::kEdit);

  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(launcher.list.at(0).name(), "Old");
  // No beep: the empty path stops the edit before the icon question, so even the new name is
  // dropped.
  EXPECT_EQ(console.out, "");  // no icon question
}

TEST_F(EditorTest, CancelledEditLeavesTheFileUntouched) {
  // F9, or Esc twice, cancels the edit; the typed name reaches neither memory nor the file, and
  // every queued key is read.
  for (const std::vector<KeyCode>& ending :
       {std::vector<KeyCode>{key::kF9}, std::vector<KeyCode>{key::kEsc, key::kEsc}}) {
    UseRecords({RecordBytes("Old", 0)});
    const Bytes before = FileBytes();
    keys.Type("New");
    keys.keys.insert(keys.keys.end(), ending.begin(), ending.end());
    EditApplication(launcher, EditorMode::kEdit);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(launcher.list.at(0).name(), "Old");
    EXPECT_TRUE(keys.keys.empty());
  }
}

TEST_F(EditorTest, EditedNameRenamesTheApplicationAndItsLetter) {
  UseRecords({RecordBytes("&Old", 0), RecordBytes("Other", 1)});
  keys.Type("&New");
  keys.Push({key::kF10, key::kF9});

  EditApplication(launcher, EditorMode::kEdit);

  EXPECT_EQ(FileNames(), (Names{"&New", "Other"}));
  // The rename moves index 0 from O to N. O falls to -1 although "Other" begins with O, because
  // only a letter marked with '&' enters the table.
  EXPECT_EQ(launcher.letters['N' - 'A'], 0);
  EXPECT_EQ(launcher.letters['O' - 'A'], -1);
}

TEST_F(EditorTest, EditThatCannotBeSavedSaysSoAndShowsTheFilesList) {
  UseRecords({RecordBytes("Old", 0)});
  const Bytes before = FileBytes();
  // This time creating the file fails instead of writing it, which stops the save at its first
  // step.
  dos.FailCreates(true);
  keys.Type("New");
  keys.Push({key::kF10, key::kF9, key::kEnter});  // accept, keep the icon, close the message

  EditApplication(launcher, EditorMode::kEdit);

  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(launcher.list.at(0).name(), "Old");
  EXPECT_TRUE(keys.keys.empty());
  EXPECT_EQ(keys.reads_after_end, 0);
  ExpectNotSavedShownThenTheGrid({"Old"}, "New");
}

// browses says whether the answer should open the browser; the test tells the two apart by which
// icon the record ends up with.
struct IconAnswer {
  const char* what;
  KeyCode answer;
  bool browses;
};

TEST_F(EditorTest, OnlyYesToChangeIconOpensTheBrowser) {
  const IconAnswer cases[] = {
      {"F9", key::kF9, false},   {"N", key::OfChar('n'), false}, {"Enter", key::kEnter, false},
      {"Esc", key::kEsc, false}, {"F10", key::kF10, true},       {"Y", key::OfChar('y'), true},
  };
  for (const IconAnswer& c : cases) {
    SCOPED_TRACE(c.what);
    RecordValues v{"Name", "c:\\a.exe"};
    v.has_icon = 1;
    v.icon = IconFile(0x11);
    UseRecords({BytesOf(v)});
    dos.SetFile("c:\\icons\\new.icn", IconFile(0x77));
    // When the browser stays closed, the Enter is left in the queue, so the queue is cleared after
    // each case.
    keys.Push({key::kF10, c.answer, key::kEnter});  // Enter takes the browser's icon

    EditApplication(launcher, EditorMode::kEdit);

    // Index 100 lies past the 8-byte header, so it holds the fill: 0x77 from the browser's file,
    // 0x11 from the stored icon.
    EXPECT_EQ(launcher.list.at(0).icon()[100], c.browses ? 0x77 : 0x11);
    keys.keys.clear();
  }
}

TEST_F(EditorTest, YesAndThenNoIconLeavesTheApplicationWithoutOne) {
  RecordValues v{"Name", "c:\\a.exe"};
  v.has_icon = 1;
  v.icon = IconFile(0x11);
  UseRecords({BytesOf(v)});
  // The browser finds no file, so answering Yes removes the icon: the record ends with has_icon 0
  // and zero icon bytes.
  keys.Push({key::kF10, key::kF10});  // Yes; there is no icon file to choose

  EditApplication(launcher, EditorMode::kEdit);

  EXPECT_EQ(FileRecords().at(0), BytesOf({"Name", "c:\\a.exe"}));
}

// The edited application's dialog opens at (10, 10) and stands whole above
// the function-key row; the new application's opens 8 rows lower, at
// (10, 18), and the function-key row, drawn after it, lies over its bottom
// rows. Nothing above the top corner changes, and closing brings the screen
// back.
TEST_F(EditorTest, TheDialogOpensAtItsCornerAndTheScreenComesBack) {
  struct Case {
    EditorMode mode;
    int y;
    const char* title;
  };
  for (const Case c : {Case{EditorMode::kAdd, 18, "New Application"},
                       Case{EditorMode::kEdit, 10, "Edit Application"}}) {
    SCOPED_TRACE(c.title);
    UseRecords(Records(3));
    DrawGrid(launcher);
    toolkit.ShowLabels(kMainLabels);
    const Framebuffer before = screen.frame;
    keys.seen.clear();
    keys.Push(key::kF9);

    EditApplication(launcher, c.mode);

    ASSERT_EQ(keys.seen.size(), 1u);
    const Framebuffer& open = keys.seen[0];
    // The title, white in the black title band at the window's top, centred.
    Framebuffer inverted = open;
    // Inverting every bit turns the white title on black into black on white, the form FindText
    // searches.
    for (uint8_t& bits : inverted.bits) bits = static_cast<uint8_t>(~bits);
    const std::optional<testing::ScreenPoint> title = testing::FindText(inverted, c.title);
    ASSERT_TRUE(title.has_value());
    // The title is centred in a window 603 pixels wide that starts at x 10, using 10-pixel
    // characters. For "New Application", with 15 characters, x = 10 + (603 - 150) / 2 = 236.
    EXPECT_EQ(title->x, 10 + (603 - 10 * static_cast<int>(std::string_view(c.title).size())) / 2);
    EXPECT_EQ(title->y, c.y);
    for (int y = 0; y < c.y; ++y) {
      for (int x = 0; x < Framebuffer::kWidth; ++x) {
        ASSERT_EQ(open.Get(x, y), before.Get(x, y)) << "above the dialog, at " << x << "," << y;
      }
    }
    // The window's left and right edges run down from its top corners to its
    // bottom row, or to the function-key row where that comes first.
    const int bottom = c.y + 175;
    // For Add, 18 + 175 = 193, so the edges are checked only down to the row above kLabelBarTop,
    // where the labels cover the window.
    for (int y = c.y; y <= std::min(bottom, kLabelBarTop - 1); ++y) {
      ASSERT_TRUE(BlackAt(open, 10, y)) << "left edge at y " << y;
      ASSERT_TRUE(BlackAt(open, 10 + 602, y)) << "right edge at y " << y;
    }
    EXPECT_FALSE(BlackAt(open, 9, c.y + 20)) << "left of the window";
    // The function-key row is the confirm labels', whole, whatever it covers.
    testing::FakeScreen label_screen;
    {
      // A second toolkit draws the confirm labels alone on its own fake screen, giving the exact
      // reference for the dialog's bottom rows.
      Machine other{dos, palmtop, label_screen, keys, clock, memory, console};
      Toolkit label_toolkit(other);
      label_toolkit.ShowLabels(kConfirmLabels);
    }
    for (int y = kLabelBarTop; y < Framebuffer::kHeight; ++y) {
      for (int x = 0; x < Framebuffer::kWidth; ++x) {
        ASSERT_EQ(open.Get(x, y), label_screen.frame.Get(x, y)) << "labels at " << x << "," << y;
      }
    }
    // Once the dialog closes, the screen is bit for bit the frame from before it opened.
    EXPECT_EQ(screen.frame, before);
  }
}

}  // namespace
}  // namespace qel
