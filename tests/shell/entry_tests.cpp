/*
 * Drives the whole launcher program on a FakeMachine and checks what it leaves behind: console
 * text, the palmtop service log, the screen, the settings and list files and the exit code. Some
 * tests go through RunQel or RunQelToEnd with a command line. Others call StartUp on a Toolkit and
 * Launcher built by hand. Each test builds its own fake state, so nothing carries from one test to
 * the next except where one test runs twice on purpose. Helpers build list and settings files byte
 * by byte so that start-up reads known contents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applist/list_file.h"
#include "shell/entry.h"
#include "shell/main_screen.h"
#include "shell/startup.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using Args = std::vector<std::string>;

constexpr const char* kSettings = "c:\\_dat\\applst.env";
constexpr const char* kList = "c:\\_dat\\applst.dat";

std::vector<uint8_t> ListFile(int count) {
  // A list file is a 492-byte header followed by 409 bytes per application, all zero except the
  // magic at the start, the count in byte 10 and an 'A' opening each record. ListFile(2) is 492 +
  // 818 = 1310 bytes. The count is cast to one byte, so only counts up to 255 come through
  // unchanged.
  std::vector<uint8_t> bytes(492 + 409 * static_cast<size_t>(count), 0);
  std::string_view magic = "QEL240";
  std::copy(magic.begin(), magic.end(), bytes.begin());
  bytes[10] = static_cast<uint8_t>(count);
  for (int i = 0; i < count; ++i) bytes[492 + 409 * static_cast<size_t>(i)] = 'A';
  return bytes;
}

// Five fixed text lines come first, then the caller's CRLF-separated numbers. The tests show the
// order of the numbers: selection and first_visible first, pause_on_return fourth, the saved zoom
// in decimal seventh and fresh_start eighth.
std::string SettingsFile(const char* numbers) {
  return std::string(
             "OWNER: \r\nTITLE: \r\nCOMPANY: \r\nICONS: a:\\system\\icons\\\r\n"
             "TOPCARD: d:\\_sys\\topcard.pcx\r\n") +
         numbers;
}

class EntryTest : public ::testing::Test {
 protected:
  // The settings folder exists by default so that writes to it can succeed; tests that need it
  // absent build a separate FakeMachine.
  EntryTest() { fake.dos.AddDirectory("c:\\_dat"); }

  int Run(const Args& args) { return RunQel(fake.machine, args); }

  // Leaves `room` bytes of the arena free.
  void LeaveRoom(size_t room) {
    // Everything but `room` bytes goes into one block held in `filler`, which keeps it allocated
    // until the test ends. `room` must not exceed the free space, or the unsigned size wraps
    // around.
    filler = fake.memory.Allocate(fake.memory.LimitBytes() - fake.memory.UsedBytes() - room);
    ASSERT_TRUE(filler);
  }

  testing::FakeMachine fake;
  std::optional<HeapBlock> filler;
};

class NoMarker : public EntryTest, public ::testing::WithParamInterface<Args> {};

TEST_P(NoMarker, PrintsTheMessageAndTouchesNothing) {
  // A list file is present, so an empty log, no screen, no key reads and no settings file show
  // that the run stopped at the marker check.
  fake.dos.SetFile(kList, ListFile(2));
  EXPECT_EQ(Run(GetParam()), 0);
  EXPECT_EQ(fake.console.out, "\n!QEL: Must run QELRUN.EXE to start QEL...\n");
  EXPECT_EQ(fake.console.err, "");
  EXPECT_TRUE(fake.palmtop.log.empty());
  EXPECT_FALSE(fake.dos.HasFile(kSettings));
  EXPECT_EQ(fake.screen.opened, 0);
  EXPECT_EQ(fake.keys.reads, 0);
}

// Only a second argument beginning with '~' counts as the marker. An empty one, a '~' after
// another character, or a '~' in the third place are all refused.
INSTANTIATE_TEST_SUITE_P(CommandLines, NoMarker,
                         ::testing::Values(Args{}, Args{"qel"}, Args{"qel", ""}, Args{"qel", "x~"},
                                           Args{"qel", "-qelrun"}, Args{"qel", "qelrun", "~"}));

// A path is used only when there are exactly three arguments and the third is non-empty and at
// most 79 characters. Every other case falls back to the default list.
TEST(ListPathFrom, TakesThePathOnlyFromExactlyTwoArguments) {
  EXPECT_EQ(ListPathFrom({"qel", "~"}), kList);
  EXPECT_EQ(ListPathFrom({"qel", "~qelrun", "a:\\my.dat"}), "a:\\my.dat");
  EXPECT_EQ(ListPathFrom({"qel", "~qelrun", "a:\\my.dat", "x"}), kList);
  EXPECT_EQ(ListPathFrom({"qel", "~", ""}), kList);
  EXPECT_EQ(ListPathFrom({"qel", "~", std::string(79, 'p')}), std::string(79, 'p'));
  // Too long for the field: refused rather than cut into another file's name.
  EXPECT_EQ(ListPathFrom({"qel", "~", std::string(80, 'p')}), kList);
}

// Which list a start-up reads for a command line.
struct ListChoiceCase {
  Args args;
  int count;
};

class ListChoice : public EntryTest, public ::testing::WithParamInterface<ListChoiceCase> {};

TEST_P(ListChoice, ReadsTheListTheCommandLineNames) {
  // The two files hold different counts, 3 and 2, so the loaded count tells which file StartUp
  // read.
  fake.dos.SetFile(kList, ListFile(3));
  fake.dos.SetFile("c:\\other\\l.dat", ListFile(2));
  Toolkit toolkit(fake.machine);
  Launcher launcher(toolkit);
  launcher.list_path = ListPathFrom(GetParam().args);
  StartUp(launcher);
  EXPECT_EQ(launcher.list.count, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ListChoice,
                         ::testing::Values(ListChoiceCase{{"qel", "~"}, 3},
                                           ListChoiceCase{{"qel", "~", "c:\\other\\l.dat"}, 2},
                                           ListChoiceCase{{"qel", "~", "c:\\other\\l.dat", "x"},
                                                          3}));

// With no settings file this is a fresh start: the zoom 0x81 is saved as 129 in the seventh
// number, and fresh_start is written as 0 during StartUp.
TEST_F(EntryTest, FreshStartRecordsTheZoomAndWritesTheSettingsAtOnce) {
  fake.palmtop.zoom_number = 0x81;
  Toolkit toolkit(fake.machine);
  Launcher launcher(toolkit);
  StartUp(launcher);
  EXPECT_EQ(fake.dos.FileText(kSettings),
            SettingsFile("0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n129\r\n0\r\n"));
  EXPECT_EQ(fake.console.out, "\nQEL Vr.2.4 - HP200LX Tavolette.\nLoading...");
  EXPECT_TRUE(fake.screen.graphics);
}

// Reports whether any pixel in the rectangle is set, its edges included.
bool AnyInk(const Framebuffer& frame, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (frame.Get(x, y)) return true;
    }
  }
  return false;
}

TEST_F(EntryTest, StartUpBuildsTheMainScreen) {
  fake.dos.SetFile(kList, ListFile(1));
  Toolkit toolkit(fake.machine);
  Launcher launcher(toolkit);
  StartUp(launcher);
  EXPECT_TRUE(fake.screen.frame.Get(320, 2));  // the black title band
  EXPECT_EQ(toolkit.labels(), kMainLabels);
  // Cells are 78 pixels wide from x = 10, so the first lies within 10..87 and the second within
  // 88..165; rows start at y = 11.
  EXPECT_TRUE(AnyInk(fake.screen.frame, 10, 11, 87, 69));    // the one application's cell
  EXPECT_FALSE(AnyInk(fake.screen.frame, 88, 11, 165, 69));  // the empty cell beside it
}

TEST_F(EntryTest, FreshStartAndQuitCallTheServicesInOrder) {
  fake.palmtop.zoom_number = 0x81;
  fake.dos.SetFile(kList, ListFile(2));
  // The log fixes the order. The zoom is read first, then come the graphics check and the setup
  // calls. On quit, graphics are closed before the zoom is set back.
  EXPECT_EQ(Run({"qel", "~qelrun"}), kQuitCode);
  EXPECT_EQ(fake.palmtop.log,
            (std::vector<std::string>{"zoom_get 81", "graphics_check ok", "machine_type 200lx",
                                      "service61 6120", "service4e 1", "serial_port 0",
                                      "display_bits 02 02", "service61 6160", "graphics_close",
                                      "zoom_set 81"}));
  // The quit prepares the next fresh start.
  EXPECT_EQ(fake.dos.FileText(kSettings),
            SettingsFile("0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n129\r\n1\r\n"));
  EXPECT_FALSE(fake.screen.graphics);
  EXPECT_TRUE(fake.console.out.ends_with("\nQEL has ended.\n"));
}

TEST_F(EntryTest, ResumeShowsThePausePromptAndKeepsThePlace) {
  fake.dos.SetFile(kList, ListFile(30));
  // The last number, fresh_start, is 0, so this is a resume; with 30 applications, selection 26
  // stays on the page starting at 8.
  fake.dos.SetFile(kSettings, SettingsFile("26\r\n8\r\n1\r\n1\r\n0\r\n1\r\n133\r\n0\r\n"));
  fake.palmtop.zoom_number = 0x03;  // as the application left it
  fake.keys.Type("x");
  Toolkit toolkit(fake.machine);
  Launcher launcher(toolkit);
  StartUp(launcher);
  EXPECT_EQ(fake.console.out, "\nPress any key to return to QEL...");
  EXPECT_EQ(fake.keys.reads, 1);
  EXPECT_TRUE(fake.keys.keys.empty());
  // Not a fresh start: the zoom is not taken again and the file stays as it was.
  EXPECT_EQ(fake.palmtop.log.front(), "graphics_check ok");
  EXPECT_EQ(fake.dos.FileText(kSettings),
            SettingsFile("26\r\n8\r\n1\r\n1\r\n0\r\n1\r\n133\r\n0\r\n"));
  EXPECT_EQ(launcher.settings.selection, 26);
  EXPECT_EQ(launcher.settings.first_visible, 8);

  // The quit restores the saved zoom 133, that is 0x85, not the 0x03 the application left. It also
  // writes the third and fourth numbers as 0 and fresh_start as 1.
  EXPECT_EQ(QuitQel(launcher), kQuitCode);
  EXPECT_EQ(fake.palmtop.log.back(), "zoom_set 85");
  EXPECT_EQ(fake.dos.FileText(kSettings),
            SettingsFile("26\r\n8\r\n0\r\n0\r\n0\r\n1\r\n133\r\n1\r\n"));
}

// A program that could not run left its reason on the text screen: the
// start after it pauses whether or not the application asked to, and leaves
// the settings file's pause as it was.
TEST_F(EntryTest, AFailedLaunchPausesWhateverThePauseSetting) {
  // Each pass builds its own FakeMachine so the first pass's key reads and files do not leak into
  // the second. pause[0] - '0' turns the character into the expected 0 or 1.
  for (const char* pause : {"0", "1"}) {
    SCOPED_TRACE(std::string("pauseOnReturn ") + pause);
    const std::string settings = SettingsFile(
        (std::string("3\r\n0\r\n1\r\n") + pause + "\r\n0\r\n1\r\n3\r\n0\r\n").c_str());
    testing::FakeMachine machine;
    machine.dos.AddDirectory("c:\\_dat");
    machine.dos.SetFile(kList, ListFile(5));
    machine.dos.SetFile(kSettings, settings);
    machine.dos.last_launch_failed = true;
    machine.keys.Type("x");
    Toolkit toolkit(machine.machine);
    Launcher launcher(toolkit);
    StartUp(launcher);
    EXPECT_EQ(machine.console.out, "\nPress any key to return to QEL...");
    EXPECT_EQ(machine.keys.reads, 1);
    EXPECT_EQ(machine.dos.FileText(kSettings), settings);
    EXPECT_EQ(launcher.settings.pause_on_return, pause[0] - '0');
  }
}

TEST_F(EntryTest, SecondRunReadsTheSettingsTheFirstWrote) {
  // The first run starts without a settings file, records 0x85 and quits. Clearing the log keeps
  // only the second run's calls for the checks below.
  fake.palmtop.zoom_number = 0x85;
  EXPECT_EQ(Run({"qel", "~"}), kQuitCode);
  fake.palmtop.zoom_number = 0x03;
  fake.palmtop.log.clear();
  EXPECT_EQ(Run({"qel", "~"}), kQuitCode);
  // The quit left fresh_start 1, so the second run records the zoom anew.
  EXPECT_EQ(fake.palmtop.log.front(), "zoom_get 03");
  EXPECT_EQ(fake.palmtop.log.back(), "zoom_set 03");
}

TEST_F(EntryTest, KeysOtherThanEscDoNotQuit) {
  // No list file is set, so the list is empty and Enter has nothing to launch. The fourth read
  // comes after the queue is empty and gets Esc, which ends the run.
  fake.keys.Push({key::kDown, key::kEnter, key::OfChar('q')});
  EXPECT_EQ(Run({"qel", "~"}), kQuitCode);
  EXPECT_EQ(fake.keys.reads, 4);
  EXPECT_EQ(fake.keys.reads_after_end, 1);
}

struct DisplayCase {
  uint8_t before, after;
};

class PalmtopReset : public EntryTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(PalmtopReset, TurnsOffInverseVideoAndTheSerialPortOnly) {
  // Bit 0x01 is cleared and 0x02 is kept: 0x03 becomes 0x02 and 0x01 becomes 0x00. The serial port
  // is switched off in every case.
  fake.palmtop.display_bits = GetParam().before;
  fake.palmtop.serial_port = true;
  Toolkit toolkit(fake.machine);
  Launcher launcher(toolkit);
  StartUp(launcher);
  EXPECT_EQ(fake.palmtop.display_bits, GetParam().after);
  EXPECT_FALSE(fake.palmtop.serial_port);
}

INSTANTIATE_TEST_SUITE_P(Bits, PalmtopReset,
                         ::testing::Values(DisplayCase{0x03, 0x02}, DisplayCase{0x01, 0x00},
                                           DisplayCase{0x02, 0x02}, DisplayCase{0x00, 0x00}));

struct SelectionCase {
  const char* numbers;
  int count;
  int selection, first_visible;
};

class StartSelection : public EntryTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(StartSelection, IsInRangeBeforeTheGrid) {
  fake.dos.SetFile(kList, ListFile(GetParam().count));
  fake.dos.SetFile(kSettings, SettingsFile(GetParam().numbers));
  Toolkit toolkit(fake.machine);
  Launcher launcher(toolkit);
  StartUp(launcher);
  EXPECT_EQ(launcher.settings.selection, GetParam().selection);
  EXPECT_EQ(launcher.settings.first_visible, GetParam().first_visible);
}

// A saved selection must be below the count, or both numbers reset to 0 (30 of 30, and 65535 of
// 10). A kept selection keeps a first_visible that shows it. First_visible 3 is rounded down to 0,
// and 16, a page past selection 2, is pulled back to 0.
INSTANTIATE_TEST_SUITE_P(Files, StartSelection,
                         ::testing::Values(SelectionCase{"30\r\n24\r\n", 30, 0, 0},
                                           SelectionCase{"30\r\n24\r\n", 31, 30, 24},
                                           SelectionCase{"3\r\n0\r\n", 0, 0, 0},
                                           SelectionCase{"65535\r\n0\r\n", 10, 0, 0},
                                           SelectionCase{"12\r\n3\r\n", 20, 12, 0},
                                           SelectionCase{"2\r\n16\r\n", 20, 2, 0}));

TEST_F(EntryTest, WrongListGivesAnEmptyListWithAValidMagic) {
  // Only the magic changes, so the count byte still says 2. The load still yields count 0 and a
  // header whose first ten bytes read QEL240.
  std::vector<uint8_t> old = ListFile(2);
  std::string_view magic = "QEL.DATA";
  std::copy(magic.begin(), magic.end(), old.begin());
  fake.dos.SetFile(kList, old);
  Toolkit toolkit(fake.machine);
  Launcher launcher(toolkit);
  StartUp(launcher);
  EXPECT_EQ(launcher.list.count, 0);
  EXPECT_EQ(GetText(launcher.list.header.bytes().first(10)), "QEL240");
}

TEST_F(EntryTest, WithoutTheSettingsFolderItStillRuns) {
  // Unlike the fixture's machine, this one has no c:\_dat folder, so no settings file appears. The
  // run still ends with the quit code.
  testing::FakeMachine bare;
  EXPECT_EQ(RunQel(bare.machine, {"qel", "~"}), kQuitCode);
  EXPECT_FALSE(bare.dos.HasFile(kSettings));
}

TEST_F(EntryTest, NoGraphicsServiceIsFatal) {
  fake.palmtop.graphics = false;
  EXPECT_EQ(Run({"qel", "~"}), kQuitCode);
  EXPECT_EQ(fake.console.err, "Fatal error: Runs only on HP100/200LX...\n");
  EXPECT_EQ(fake.keys.reads, 0);
}

TEST_F(EntryTest, NoMemoryForTheHeaderIsFatal) {
  // 480 bytes is less than the 492-byte list header, so the header cannot be allocated.
  LeaveRoom(480);
  EXPECT_EQ(Run({"qel", "~"}), kQuitCode);
  EXPECT_EQ(fake.console.err, "Fatal error: \a\nINIT: Failed to initialize QEL.\n\n");
  EXPECT_EQ(fake.keys.reads, 0);
}

TEST_F(EntryTest, NoMemoryForARecordIsFatal) {
  fake.dos.SetFile(kList, ListFile(3));
  // This leaves room for the header and two records, but the list has three, so the third record's
  // allocation fails.
  LeaveRoom(Memory::CostOf(492) + 2 * Memory::CostOf(409));
  EXPECT_EQ(Run({"qel", "~"}), kQuitCode);
  EXPECT_EQ(fake.console.err, "Fatal error: \a\nLoadDAT: Out of memory.\n\n");
  EXPECT_EQ(fake.keys.reads, 0);
}

// A quit and a fatal stop both end with 99; the end says which, so that the
// host can tell its loader.
TEST_F(EntryTest, TheEndTellsAQuitFromAStop) {
  struct EndCase {
    const char* what;
    Args args;
    bool graphics;
    size_t room;  // bytes left free in the heap; 0: all of it
    QelEnd end;
  };
  // Of these cases, only Esc sets quit; the no-marker case ends with 0 rather than kQuitCode.
  const EndCase cases[] = {
      {"Esc", {"qel", "~"}, true, 0, {kQuitCode, true}},
      {"no marker", {"qel"}, true, 0, {0, false}},
      {"no graphics service", {"qel", "~"}, false, 0, {kQuitCode, false}},
      {"no memory for the list", {"qel", "~"}, true, 480, {kQuitCode, false}},
  };
  for (const EndCase& c : cases) {
    testing::FakeMachine machine;
    machine.dos.AddDirectory("c:\\_dat");
    machine.palmtop.graphics = c.graphics;
    std::optional<HeapBlock> filler;
    // A room of 0 means no filler at all, not a filler that leaves zero bytes free.
    if (c.room > 0) {
      filler = machine.memory.Allocate(machine.memory.LimitBytes() - machine.memory.UsedBytes() -
                                       c.room);
    }
    const QelEnd end = RunQelToEnd(machine.machine, c.args);
    EXPECT_EQ(end.exit_code, c.end.exit_code) << c.what;
    EXPECT_EQ(end.quit, c.end.quit) << c.what;
  }
}

}  // namespace
}  // namespace qel
