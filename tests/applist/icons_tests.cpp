/*
 * Tests for listing the icon files offered for an application, for the browser that steps through
 * them and returns the chosen image, and for changing and extracting a record's icon. WatchingKeys
 * takes the browser's keys. At each read it notes which fill pattern stands in the picture area
 * and keeps a copy of the screen. IconsTest builds a fake machine around that keyboard, with drive
 * A holding the default icon directory and an AppList to add records to.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "applist/icon_image.h"
#include "applist/icons.h"
#include "palmtop/bytes.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using testing::AddApp;
using testing::FakeMachine;

// Top-left corner where the browser draws the 44×32 picture.
constexpr int kImageX = 275;
constexpr int kImageY = 65;

// An icon file: the header 1, 1, 44, 32 and every pixel byte `fill`.
std::vector<uint8_t> IconFile(uint8_t fill, size_t size = 200) {
  std::vector<uint8_t> bytes(size, fill);
  const uint8_t header[8] = {1, 0, 1, 0, 44, 0, 32, 0};
  std::copy(header, header + 8, bytes.begin());
  return bytes;
}

// The fill byte whose picture stands in the browser's image place, or -1.
int ShownFill(const Framebuffer& frame) {
  // Every pixel byte of a test icon has the same fill, so column x shows bit 7 - x%8 of it. For
  // example, fill 0x11 blackens columns 3 and 7 of every 8. The search starts at 1, so a blank
  // picture gives -1.
  for (int fill = 1; fill < 256; ++fill) {
    bool match = true;
    for (int y = 0; y < 32 && match; ++y) {
      for (int x = 0; x < 44 && match; ++x) {
        match = frame.Get(kImageX + x, kImageY + y) == ((fill & (0x80 >> (x % 8))) != 0);
      }
    }
    if (match) return fill;
  }
  return -1;
}

// Keys in order (Esc once they run out) that note what the browser showed
// each time it waited for one.
class WatchingKeys : public Keyboard {
 public:
  explicit WatchingKeys(Framebuffer& frame) : frame_(frame) {}
  // The screen is noted before the key is given. Once the queue is empty, Esc ends the browser
  // instead of leaving it waiting.
  KeyCode ReadKey() override {
    shown.push_back(ShownFill(frame_));
    screens.push_back(frame_);
    if (keys.empty()) return key::kEsc;
    const KeyCode code = keys.front();
    keys.pop_front();
    return code;
  }
  std::deque<KeyCode> keys;
  std::vector<int> shown;
  std::vector<Framebuffer> screens;

 private:
  Framebuffer& frame_;
};

class IconsTest : public ::testing::Test {
 protected:
  IconsTest() {
    m.dos.AddDrive('A');
    m.dos.AddDirectory("a:\\system\\icons");
  }
  AppRecord& Add(std::string_view name, std::string_view path = "c:\\bin\\calc.exe") {
    return AddApp(list, m.memory, name, path);
  }
  std::vector<std::string> Listed(int index = 0) {
    std::vector<std::string> paths;
    // ListIconFiles returns heap blocks holding path text; each one is read back as a string.
    for (const HeapBlock& block : ListIconFiles(machine, list.at(index).path(), icon_directory)) {
      paths.emplace_back(GetText(block.bytes()));
    }
    return paths;
  }

  FakeMachine m;
  WatchingKeys keys{m.screen.frame};
  // The machine takes the watching keyboard in place of the fake machine's own.
  Machine machine{m.dos, m.palmtop, m.screen, keys, m.clock, m.memory, m.console};
  Toolkit toolkit{machine};
  AppList list;
  std::string icon_directory = "a:\\system\\icons\\";
};

// The application's own icon comes first, then the directory's .icn files with their extension in
// any case. The entry ".hidden.icn", notes.txt and the directory dir.icn are left out. c.Icn is
// listed even though it holds only 150 bytes.
TEST_F(IconsTest, OwnIconFirstThenTheDirectorysIcnFilesInSearchOrder) {
  m.dos.SetFile("c:\\bin\\calc.icn", IconFile(0x11));
  m.dos.SetFile("a:\\system\\icons\\b.icn", IconFile(0x22));
  m.dos.SetFile("a:\\system\\icons\\A.ICN", IconFile(0x44));
  m.dos.SetFile("a:\\system\\icons\\c.Icn", IconFile(0x88, 150));
  m.dos.SetFile("a:\\system\\icons\\.hidden.icn", IconFile(0x11));
  m.dos.SetFile("a:\\system\\icons\\notes.txt", "x");
  m.dos.AddDirectory("a:\\system\\icons\\dir.icn");
  Add("Calc");
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"c:\\bin\\calc.icn", "a:\\system\\icons\\A.ICN",
                                      "a:\\system\\icons\\b.icn", "a:\\system\\icons\\c.Icn"}));
}

TEST_F(IconsTest, OwnIconPathReplacesOrAddsTheExtension) {
  struct Case {
    const char* program;
    const char* own;  // "" when nothing is offered
  };
  // The extension of the file name is replaced, or added when there is none. A dot in a directory
  // name is not taken as an extension. The own icon is offered only when that file exists.
  const Case cases[] = {
      {"c:\\bin\\calc.exe", "c:\\bin\\calc.icn"},
      {"c:\\bin\\calc", "c:\\bin\\calc.icn"},
      {"c:\\bin.d\\calc", "c:\\bin.d\\calc.icn"},
      {"c:\\bin.d\\calc.com", "c:\\bin.d\\calc.icn"},
      {"c:\\bin\\other.exe", ""},
      {"", ""},
  };
  m.dos.SetFile("c:\\bin\\calc.icn", IconFile(0x11));
  m.dos.SetFile("c:\\bin.d\\calc.icn", IconFile(0x11));
  for (const Case& c : cases) {
    list = AppList{};
    Add("App", c.program);
    const std::vector<std::string> listed = Listed();
    if (*c.own == 0) {
      EXPECT_TRUE(listed.empty()) << c.program;
    } else {
      EXPECT_EQ(listed, std::vector<std::string>{c.own}) << c.program;
    }
  }
}

// With an empty directory the root is searched, and the listed path begins with a bare backslash.
TEST_F(IconsTest, IconDirectoryWithOrWithoutBackslashAndEmpty) {
  m.dos.SetFile("a:\\icons\\x.icn", IconFile(0x11));
  m.dos.SetFile("c:\\root.icn", IconFile(0x11));
  Add("App", "c:\\bin\\app.exe");
  const std::pair<const char*, const char*> cases[] = {
      {"a:\\icons", "a:\\icons\\x.icn"},
      {"a:\\icons\\", "a:\\icons\\x.icn"},
      {"", "\\root.icn"},
  };
  for (auto [directory, path] : cases) {
    icon_directory = directory;
    EXPECT_EQ(Listed(), std::vector<std::string>{path}) << directory;
  }
}

// Nothing removes duplicates, so the own icon shows up again when the directory is its folder.
TEST_F(IconsTest, SameFolderListsTheOwnIconTwice) {
  m.dos.SetFile("c:\\bin\\calc.icn", IconFile(0x11));
  icon_directory = "c:\\bin";
  Add("Calc");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"c:\\bin\\calc.icn", "c:\\bin\\calc.icn"}));
}

// There are 250 files, i1000 to i1249, and the list is capped at 200 entries. Without an own icon
// the last entry is i1199. Adding the own icon pushes that out, so the last becomes i1198.
TEST_F(IconsTest, AtMost200EntriesOwnIconIncluded) {
  for (int i = 0; i < 250; ++i) {
    m.dos.SetFile("a:\\system\\icons\\i" + std::to_string(1000 + i) + ".icn", IconFile(0x11));
  }
  Add("Calc");
  std::vector<std::string> listed = Listed();
  ASSERT_EQ(listed.size(), 200u);
  EXPECT_EQ(listed.back(), "a:\\system\\icons\\i1199.icn");
  m.dos.SetFile("c:\\bin\\calc.icn", IconFile(0x11));
  listed = Listed();
  ASSERT_EQ(listed.size(), 200u);
  EXPECT_EQ(listed.front(), "c:\\bin\\calc.icn");
  EXPECT_EQ(listed.back(), "a:\\system\\icons\\i1198.icn");
}

// Three files: a (fill 0x11), b (150 bytes, unreadable), c (fill 0x44).
struct BrowseCase {
  const char* what;
  std::vector<KeyCode> keys;
  // The field shown holds the fill seen at each key read, in order.
  int chosen;  // fill of the returned image, 0 for nothing
  std::vector<int> shown;
};

// b.icn is only 150 bytes and cannot be read. Stepping onto it leaves the previous picture (0x11)
// on screen, and Enter on it does nothing. The last case shows that the raw character codes 0x0D
// and 0x1B do not equal the browser's Enter and Esc key codes.
const BrowseCase kBrowseCases[] = {
    {"Enter takes the first", {key::kEnter}, 0x11, {0x11}},
    {"F10 as Enter", {key::kDown, key::kDown, key::kF10}, 0x44, {0x11, 0x11, 0x44}},
    {"Esc cancels", {key::kEsc}, 0, {0x11}},
    {"F9 cancels", {key::kDown, key::kDown, key::kF9}, 0, {0x11, 0x11, 0x44}},
    {"Up wraps from first to last", {key::kUp, key::kEnter}, 0x44, {0x11, 0x44}},
    {"Down wraps from last to first",
     {key::kEnd, key::kDown, key::kEnter},
     0x11,
     {0x11, 0x44, 0x11}},
    {"Home", {key::kDown, key::kDown, key::kHome, key::kEnter}, 0x11, {0x11, 0x11, 0x44, 0x11}},
    {"Enter on an unreadable file is ignored",
     {key::kDown, key::kEnter, key::kF10, key::kDown, key::kEnter},
     0x44,
     {0x11, 0x11, 0x11, 0x11, 0x44}},
    {"other keys read and draw again", {key::kF1, 'x', key::kEnter}, 0x11, {0x11, 0x11, 0x11}},
    {"codes compare whole: a bare CR or ESC character is no key of the browser",
     {0x000D, 0x001B, key::kDown, key::kDown, key::kEnter},
     0x44,
     {0x11, 0x11, 0x11, 0x11, 0x44}},
};

TEST_F(IconsTest, BrowserKeysStepWithWrapAndChoose) {
  m.dos.SetFile("a:\\system\\icons\\a.icn", IconFile(0x11));
  m.dos.SetFile("a:\\system\\icons\\b.icn", IconFile(0x22, 150));
  m.dos.SetFile("a:\\system\\icons\\c.icn", IconFile(0x44, 300));
  Add("Calc");
  // Baseline after the record is added. Every browse must free its list and image buffer and
  // return to it.
  const uint32_t used = m.memory.UsedBytes();
  for (const BrowseCase& c : kBrowseCases) {
    keys.keys.assign(c.keys.begin(), c.keys.end());
    keys.shown.clear();
    // The browser must put back the screen it covered, whatever key ended it.
    const Framebuffer before = m.screen.frame;
    std::optional<HeapBlock> image = BrowseIcons(toolkit, list.at(0).path(), icon_directory);
    EXPECT_EQ(keys.shown, c.shown) << c.what;
    EXPECT_EQ(m.screen.frame, before) << c.what << ": the screen beneath comes back";
    if (c.chosen == 0) {
      EXPECT_FALSE(image) << c.what;
    } else {
      ASSERT_TRUE(image) << c.what;
      EXPECT_EQ(std::vector<uint8_t>(image->bytes().begin(), image->bytes().end()),
                IconFile(static_cast<uint8_t>(c.chosen)))
          << c.what;
    }
    image.reset();
    EXPECT_EQ(m.memory.UsedBytes(), used) << c.what << ": list and buffer freed";
  }
}

// With one entry, Up and Down both wrap onto that same entry.
TEST_F(IconsTest, OneEntryShowsItselfOnUpAndDown) {
  m.dos.SetFile("a:\\system\\icons\\only.icn", IconFile(0x88));
  Add("Calc");
  keys.keys = {key::kUp, key::kDown, key::kEnter};
  ASSERT_TRUE(BrowseIcons(toolkit, list.at(0).path(), icon_directory));
  EXPECT_EQ(keys.shown, (std::vector<int>{0x88, 0x88, 0x88}));
}

TEST_F(IconsTest, BrowserWindowAndHelpTextsStandWhereTheyBelong) {
  m.dos.SetFile("a:\\system\\icons\\a.icn", IconFile(0xFF));
  Add("Calc");
  keys.keys = {key::kEsc};
  BrowseIcons(toolkit, list.at(0).path(), icon_directory);
  ASSERT_EQ(keys.screens.size(), 1u);
  const Framebuffer& shown = keys.screens[0];
  // Window corners at (200,40) and (400,150). The help lines are compared pixel by pixel with the
  // same text drawn on a blank frame.
  EXPECT_TRUE(shown.Get(200, 40)) << "frame corner";
  EXPECT_TRUE(shown.Get(400, 150)) << "frame corner";
  EXPECT_FALSE(shown.Get(199, 95)) << "nothing left of the window";
  // The two help lines have ink in their rows and columns.
  Framebuffer expected;
  Graphics gfx(expected);
  gfx.Text(210, 120, "Press F9 to cancel");
  gfx.Text(212, 132, " or F10 to accept.");
  for (int y = 120; y < 143; ++y) {
    for (int x = 210; x < 395; ++x) {
      ASSERT_EQ(shown.Get(x, y), expected.Get(x, y)) << x << "," << y;
    }
  }
}

TEST_F(IconsTest, NoIconFileShowsNothingAndReturnsNothing) {
  Add("Calc");
  icon_directory = "a:\\missing\\";
  EXPECT_FALSE(BrowseIcons(toolkit, list.at(0).path(), icon_directory));
  EXPECT_TRUE(keys.shown.empty()) << "no window, no key read";
  // Without a window only the application's record stays allocated.
  EXPECT_EQ(m.memory.UsedBytes(), Memory::CostOf(record::kSize));
}

TEST_F(IconsTest, NoMemoryForTheImageBufferIsFatal) {
  m.dos.SetFile("a:\\system\\icons\\a.icn", IconFile(0x11));
  Add("Calc");
  // The filler leaves at most 192 bytes free, less than the 200-byte image buffer needs. The
  // browser must stop the program with code 99 and name itself in the error.
  std::optional<HeapBlock> filler =
      m.memory.Allocate(m.memory.LimitBytes() - m.memory.UsedBytes() - 192);
  ASSERT_TRUE(filler);
  try {
    BrowseIcons(toolkit, list.at(0).path(), icon_directory);
    FAIL() << "no fatal stop";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 99);
  }
  EXPECT_NE(m.console.err.find("BROWSER: Out of memory."), std::string::npos) << m.console.err;
}

TEST_F(IconsTest, ChangeIconTakesTheChosenImageOrLeavesNone) {
  // The file is 300 bytes, and the record must take only its first 200.
  m.dos.SetFile("a:\\system\\icons\\a.icn", IconFile(0x11, 300));
  AppRecord& app = Add("Calc");
  const uint32_t used = m.memory.UsedBytes();

  keys.keys = {key::kEnter};
  ChangeIcon(toolkit, list.at(0), icon_directory);
  EXPECT_TRUE(app.has_icon());
  EXPECT_EQ(app.option(record::kHasIcon), 1);
  EXPECT_EQ(std::vector<uint8_t>(app.icon().begin(), app.icon().end()), IconFile(0x11));
  EXPECT_EQ(m.memory.UsedBytes(), used);

  // F9 cancels, which clears the icon flag and zeroes all 200 stored bytes. A directory with no
  // icon files does the same.
  keys.keys = {key::kF9};
  ChangeIcon(toolkit, list.at(0), icon_directory);
  EXPECT_EQ(app.option(record::kHasIcon), 0);
  EXPECT_EQ(std::vector<uint8_t>(app.icon().begin(), app.icon().end()),
            std::vector<uint8_t>(200, 0));

  m.dos.Delete("a:\\system\\icons\\a.icn");
  app.set_option(record::kHasIcon, 1);
  app.icon()[10] = 0x55;
  ChangeIcon(toolkit, list.at(0), icon_directory);
  EXPECT_EQ(app.option(record::kHasIcon), 0) << "no icon file at all";
  EXPECT_EQ(app.icon()[10], 0);
  EXPECT_EQ(m.memory.UsedBytes(), used);
}

TEST_F(IconsTest, ExtractWritesTheStoredBytesUnderTheFirstEightCharacters) {
  // The name of the written file is the first eight characters of the record name, kept as they
  // are, '&' and spaces included, followed by ".icn" in the root of C:.
  const std::pair<const char*, const char*> cases[] = {
      {"&Calculator", "c:\\&Calcula.icn"},
      {"Memo", "c:\\Memo.icn"},
      {"Word Processor", "c:\\Word Pro.icn"},
      {"12345678", "c:\\12345678.icn"},
  };
  for (auto [name, path] : cases) {
    EXPECT_EQ(ExtractedIconPath(name), path);
    list = AppList{};
    AppRecord& app = Add(name);
    for (size_t i = 0; i < 200; ++i) app.icon()[i] = static_cast<uint8_t>(i + 3);
    keys.screens.clear();
    const Framebuffer before = m.screen.frame;
    ExtractIcon(toolkit, list, 0);
    EXPECT_EQ(m.dos.File(path), std::vector<uint8_t>(app.icon().begin(), app.icon().end())) << name;
    // One screen copy means the success box waited for exactly one key. It must differ from the
    // screen before, and the screen must be restored afterwards.
    EXPECT_EQ(keys.screens.size(), 1u) << name << ": the message box waits for its key";
    EXPECT_FALSE(keys.screens.empty() || keys.screens[0] == before) << name;
    EXPECT_EQ(m.screen.frame, before) << name;
  }
}

TEST_F(IconsTest, ExtractWithoutOwnIconWritesTheStoredZeros) {
  Add("Memo");
  ExtractIcon(toolkit, list, 0);
  // A record without its own icon still writes its 200 stored bytes, all zero.
  EXPECT_EQ(m.dos.File("c:\\Memo.icn"), std::vector<uint8_t>(200, 0));
}

TEST_F(IconsTest, ExtractThatCannotWriteShowsNothing) {
  Add("Memo");
  // A refused create and a refused write both end without a message box. The write leaves no file.
  m.dos.FailCreates(true);
  ExtractIcon(toolkit, list, 0);
  EXPECT_TRUE(keys.screens.empty());
  m.dos.FailCreates(false);
  m.dos.FailWrites(true);
  ExtractIcon(toolkit, list, 0);
  EXPECT_TRUE(keys.screens.empty()) << "no success message for a failed write";
  EXPECT_FALSE(m.dos.HasFile("c:\\Memo.icn"));
}

TEST_F(IconsTest, ExtractWritesAndShowsNothingForANameDosCannotTake) {
  m.dos.AddDirectory("c:\\_dat");
  // A separator would leave the root of C:; the rest DOS refuses as names.
  for (const char* name : {"_dat\\app", "..\\x", "d:x", "a/b", "a*b?", "v1.2", "x<y>"}) {
    list = AppList{};
    Add(name);
    ExtractIcon(toolkit, list, 0);
    EXPECT_FALSE(m.dos.HasFile(ExtractedIconPath(name))) << name;
  }
  EXPECT_TRUE(keys.screens.empty());
}

}  // namespace
}  // namespace qel
