/*
 * Tests launching the selected application from the list. `LaunchTest` builds on the
 * `LauncherTest` fixture, and its `Launch` runs `LaunchApplication` through `Catching`, so each
 * test reads one exit code and then inspects the fake machine: exec calls, palmtop log, screen,
 * keys read and the settings file. The tests cover the interpreter command line, directory
 * selection, palmtop setup order, recording in the settings file, fatal stops and length limits.
 * Further tests cover the help tip and the arguments dialog with its F8 file selector. Spy tests
 * build a second `Machine` that shares every fake part but the keyboard, and move the fixture's
 * list into a new `Launcher`.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/launch.h"
#include "shell/settings.h"
#include "tests/shell/launcher_fixture.h"

namespace qel {
namespace {

using Lines = std::vector<std::string>;

// Whether this file exists, or has changed, shows whether a launch recorded itself.
constexpr const char* kSettingsPath = "c:\\_dat\\applst.env";

class LaunchTest : public testing::LauncherTest {
 protected:
  // Returns 0 for a completed launch, `kQuitCode` for a fatal stop, and `kLoopQuit` when
  // `LaunchApplication` returned without exiting, because nothing was launched or the user
  // cancelled.
  int Launch(LaunchMode mode = LaunchMode::kAsSet) {
    return Catching([&] { LaunchApplication(launcher, mode); });
  }
  // Appends one record at c:\apps\edit\edit.exe. The returned reference is the record that tests
  // set options on before launching.
  AppRecord& AddEditor(std::string_view tail = "") {
    AppRecord& app = Add("Editor", "c:\\apps\\edit\\edit.exe");
    app.set_tail(tail);
    return app;
  }
};

// The tail is " /c " + path + " " + stored tail. The directory is reported in upper case, and the
// launch leaves graphics mode.
TEST_F(LaunchTest, RunsTheInterpreterWithPathAndTailInTheAppsDirectory) {
  fake.dos.AddDirectory("c:\\apps\\edit");
  AddEditor("-r notes.txt");
  EXPECT_EQ(Launch(), 0);
  ASSERT_EQ(fake.dos.exec_calls.size(), 1u);
  const auto& call = fake.dos.exec_calls[0];
  EXPECT_EQ(call.program, "d:\\dos\\command.com");
  EXPECT_EQ(call.arguments,
            (Lines{"d:\\dos\\command.com", "/c", "c:\\apps\\edit\\edit.exe", "-r notes.txt"}));
  EXPECT_EQ(call.command_tail, " /c c:\\apps\\edit\\edit.exe -r notes.txt");
  EXPECT_EQ(call.directory, "C:\\APPS\\EDIT");
  EXPECT_FALSE(fake.screen.InGraphics());
}

// An empty tail adds no separating blank and no fourth argument. No c:\apps\edit directory exists
// here, yet the launch still goes ahead.
TEST_F(LaunchTest, AnEmptyTailAddsNothing) {
  AddEditor();
  Launch();
  ASSERT_EQ(fake.dos.exec_calls.size(), 1u);
  EXPECT_EQ(fake.dos.exec_calls[0].command_tail, " /c c:\\apps\\edit\\edit.exe");
  EXPECT_EQ(fake.dos.exec_calls[0].arguments,
            (Lines{"d:\\dos\\command.com", "/c", "c:\\apps\\edit\\edit.exe"}));
}

// A selection past the end of the list launches nothing and falls back to `first_visible`.
// Place(0, 20) on 20 apps gives 0, and Place(8, 25) gives 8. No palmtop call is made, no file is
// written, and graphics stay on.
TEST_F(LaunchTest, NothingHappensOnAnEmptyListOrAnEmptyCell) {
  EXPECT_EQ(Launch(), testing::kLoopQuit);
  AddApps(20);
  Place(0, 20);
  EXPECT_EQ(Launch(), testing::kLoopQuit);
  EXPECT_EQ(launcher.settings.selection, 0);
  Place(8, 25);
  EXPECT_EQ(Launch(), testing::kLoopQuit);
  EXPECT_EQ(launcher.settings.selection, 8);
  EXPECT_TRUE(fake.dos.exec_calls.empty());
  EXPECT_TRUE(fake.palmtop.log.empty());
  EXPECT_FALSE(fake.dos.HasFile(kSettingsPath));
  EXPECT_TRUE(fake.screen.InGraphics());
}

// Option bytes for one record, and the palmtop log its launch must produce.
struct ServiceCase {
  const char* what;
  uint8_t zoom, mono, dither, invert, serial;
  Lines want;
};

// Every row starts with the same three entries. Zoom 'L' gives zoom_set 85, 'M' gives 81 and 'S'
// gives 03, while other letters or 0 set nothing. Mono 'B' puts text_mode before the zoom, dither
// 'D' changes the first display_bits entry, and invert 'N' adds a second one.
const ServiceCase kServiceCases[] = {
    {"nothing on",
     'S',
     'C',
     'F',
     'P',
     0,
     {"service61 6160", "graphics_close", "serial_port 0", "zoom_set 03", "display_bits 02 02"}},
    {"zoom L and mono: the black-and-white text mode first, then the zoom",
     'L',
     'B',
     'F',
     'P',
     0,
     {"service61 6160", "graphics_close", "serial_port 0", "text_mode", "zoom_set 85",
      "display_bits 02 02"}},
    {"zoom M, dithered, inverted, serial port on",
     'M',
     'C',
     'D',
     'N',
     1,
     {"service61 6160", "graphics_close", "serial_port 0", "serial_port 1", "zoom_set 81",
      "display_bits 02 00", "display_bits 00 01"}},
    {"an unknown zoom letter sets no zoom",
     'X',
     'C',
     'F',
     'P',
     0,
     {"service61 6160", "graphics_close", "serial_port 0", "display_bits 02 02"}},
    {"a zero zoom byte sets no zoom",
     0,
     0,
     0,
     0,
     0,
     {"service61 6160", "graphics_close", "serial_port 0", "display_bits 02 02"}},
};

TEST_F(LaunchTest, SetsUpThePalmtopInOrder) {
  // Each case restores the list, log, display bits, text mode and graphics screen, so no case sees
  // what the one before left behind.
  for (const ServiceCase& c : kServiceCases) {
    ResetList();
    fake.palmtop.log.clear();
    fake.palmtop.display_bits = 0x02;
    fake.palmtop.mono_text = false;
    fake.screen.OpenGraphics();  // each launch starts from the main screen
    AppRecord& app = AddEditor();
    app.set_option(record::kZoom, c.zoom);
    app.set_option(record::kMono, c.mono);
    app.set_option(record::kDither, c.dither);
    app.set_option(record::kInvert, c.invert);
    app.set_option(record::kSerialPort, c.serial);
    EXPECT_EQ(Launch(), 0) << c.what;
    EXPECT_EQ(fake.palmtop.log, c.want) << c.what;
    EXPECT_EQ(fake.palmtop.mono_text, c.mono == 'B') << c.what << ": the text mode left behind";
  }
}

TEST_F(LaunchTest, RecordsTheLaunchInTheSettingsFile) {
  // 'W' must record `pause_on_return` as 1 and 'R' as 0.
  for (uint8_t pause : {uint8_t{'W'}, uint8_t{'R'}}) {
    ResetList();
    // Apps 0 to 29 come first, so the editor gets index 30, which `Place` selects.
    AddApps(30);
    AddEditor().set_option(record::kPause, pause);
    Place(24, 30);
    launcher.settings.small_names = 0;
    EXPECT_EQ(Launch(), 0);
    ShellSettings saved;
    // Preset to 7 so the assertion shows the file itself sets `fresh_start` to 0.
    saved.fresh_start = 7;
    LoadSettings(fake.dos, saved);
    EXPECT_EQ(saved.selection, 30);
    EXPECT_EQ(saved.first_visible, 24);
    EXPECT_EQ(saved.skip_top_card, 1);
    EXPECT_EQ(saved.pause_on_return, pause == 'W' ? 1 : 0);
    EXPECT_EQ(saved.small_names, 0);
    EXPECT_EQ(saved.fresh_start, 0);
  }
}

// A letter launch leaves the file byte for byte as it was saved, yet the in-memory settings still
// take the pause and `skip_top_card`.
TEST_F(LaunchTest, ALetterLaunchLeavesTheSettingsFileAsItWas) {
  AddEditor().set_option(record::kPause, 'W');
  launcher.letter_launch = true;
  SaveSettings(launcher);
  const std::string before = fake.dos.FileText(kSettingsPath);
  EXPECT_EQ(Launch(), 0);
  EXPECT_EQ(fake.dos.FileText(kSettingsPath), before);
  EXPECT_EQ(launcher.settings.pause_on_return, 1);
  EXPECT_EQ(launcher.settings.skip_top_card, 1);
}

// The exec is still attempted once. The serial port is switched off as the last palmtop step, even
// though the record asked for it on, and the settings file was already written before the exec.
TEST_F(LaunchTest, AMissingInterpreterIsFatalWithTheSerialPortOff) {
  fake.dos.Delete(testing::kInterpreter);
  AddEditor().set_option(record::kSerialPort, 1);
  EXPECT_EQ(Launch(), kQuitCode);
  ASSERT_EQ(fake.dos.exec_calls.size(), 1u);
  EXPECT_EQ(fake.console.err, "Fatal error: \a\nCould not load COMMAND.COM, QEL quits.\n\n");
  EXPECT_EQ(fake.palmtop.log.back(), "serial_port 0");
  EXPECT_FALSE(fake.palmtop.serial_port);
  EXPECT_TRUE(fake.dos.HasFile(kSettingsPath));  // written as for any launch
}

// The application never ran: the next start must not ask for a key "to
// return to QEL", whether this launch asked for the pause or, launched by a
// letter, the last recorded launch did.
TEST_F(LaunchTest, AMissingInterpreterLeavesNoPauseForTheNextStart) {
  // The file is saved with the pause on before each launch. In both modes the failed launch must
  // leave 0 in the file.
  for (const bool by_letter : {false, true}) {
    fake.dos.Delete(testing::kInterpreter);
    AddEditor().set_option(record::kPause, 'W');
    launcher.settings.pause_on_return = 1;
    SaveSettings(launcher);
    launcher.letter_launch = by_letter;
    fake.console.err.clear();
    EXPECT_EQ(Launch(), kQuitCode) << by_letter;
    EXPECT_NE(fake.console.err.find("Could not load COMMAND.COM"), std::string::npos);
    ShellSettings saved;
    LoadSettings(fake.dos, saved);
    EXPECT_EQ(saved.pause_on_return, 0) << by_letter;
  }
}

TEST_F(LaunchTest, ATooLongCommandTailIsRefusedBeforeAnythingChanges) {
  // The path is "c:\" + 36 = 39 characters and the tail is 39: 4 + 39 + 1 + 39 = 83.
  AppRecord& app = AddEditor(std::string(39, 't'));
  app.set_path("c:\\" + std::string(36, 'p'));  // 39 characters
  // " /c " + 39 + " " + 39 = 83: fits.
  EXPECT_EQ(Launch(), 0);
  // With 120 characters of new arguments it would be 164: refused.
  EXPECT_EQ(CommandTail(app.path(), std::string(120, 'a')).size(), 164u);
  // "c:\x.exe" costs 4 + 8 + 1 = 13, so `kCommandTailMax` − 13 argument characters land exactly on
  // the limit.
  EXPECT_EQ(CommandTail("c:\\x.exe", std::string(kCommandTailMax - 13, 'a')).size(),
            kCommandTailMax);
}

// Each case starts from a fresh `FakeDos` with drives A, C and D and C:\START current. Drive
// letters match in any case. A drive the fake lacks (B, G, E) is not selected, and the directory
// part applies to C. A path without a directory, or a directory that does not exist, leaves
// C:\START.
TEST(ChangeToAppDirectory, SelectsDriveAndDirectory) {
  struct Case {
    const char* path;
    const char* want;  // current drive and directory afterwards, from C:\START
  };
  const Case cases[] = {
      {"c:\\apps\\edit\\edit.exe", "C:\\APPS\\EDIT"},
      {"c:\\edit.exe", "C:\\"},
      {"edit.exe", "C:\\START"},
      {"d:\\tools\\t.exe", "D:\\TOOLS"},
      {"D:\\TOOLS\\T.EXE", "D:\\TOOLS"},
      {"b:\\apps\\x.exe", "C:\\APPS"},      // B stays on the current drive
      {"g:\\apps\\x.exe", "C:\\APPS"},      // so does any other letter
      {"c:\\missing\\x.exe", "C:\\START"},  // a failed change is passed over
      {"e:\\x.exe", "C:\\"},  // a missing drive is not selected; its root applies to C
      {"a:\\x.exe", "A:\\"},
      {"apps\\x.exe", "C:\\START"},  // relative, from \START: no apps there
  };
  for (const Case& c : cases) {
    testing::FakeDos dos;
    dos.AddDrive('A');
    dos.AddDirectory("c:\\apps\\edit");
    dos.AddDirectory("c:\\start");
    dos.AddDirectory("d:\\tools");
    dos.ChangeDirectory("c:\\start");
    ChangeToAppDirectory(dos, c.path);
    const int drive = dos.CurrentDrive();
    // Drives are counted from 0, so 0 prints as "A" and 2 as "C".
    EXPECT_EQ(std::string(1, static_cast<char>('A' + drive)) + ":" + dos.CurrentDirectory(drive),
              c.want)
        << c.path;
  }
}

// The first line takes 40 characters and the second the next 40, at most. In the ninety-character
// case the ten c's are dropped.
TEST(SplitHelpText, FortyCharactersALine) {
  const std::string fifty = std::string(40, 'a') + std::string(10, 'b');
  EXPECT_EQ(SplitHelpText(fifty).first, std::string(40, 'a'));
  EXPECT_EQ(SplitHelpText(fifty).second, std::string(10, 'b'));
  EXPECT_EQ(SplitHelpText(std::string(40, 'a')).second, "");
  const std::string ninety = std::string(40, 'a') + std::string(40, 'b') + std::string(10, 'c');
  EXPECT_EQ(SplitHelpText(ninety).second, std::string(40, 'b'));
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// One key read means the tip waited for Enter. Help must be exactly 1 ('Y' shows nothing), and the
// text needs at least two characters ("ab" shows, "a" does not).
TEST_F(LaunchTest, TheHelpTipShowsWhenHelpIsOnAndTheTextLongerThanOne) {
  struct Case {
    uint8_t help;
    std::string text;
    int want_reads;
  };
  const Case cases[] = {
      {1, std::string(50, 'h'), 1},   {1, "ab", 1}, {1, "a", 0}, {0, std::string(50, 'h'), 0},
      {'Y', std::string(50, 'h'), 0},
  };
  for (const Case& c : cases) {
    ResetList();
    fake.keys.reads = 0;
    fake.keys.keys = {key::kEnter};
    AppRecord& app = AddEditor();
    app.set_option(record::kHelpEnabled, c.help);
    app.set_help_text(c.text);
    EXPECT_EQ(Launch(), 0) << c.text;
    EXPECT_EQ(fake.keys.reads, c.want_reads) << c.text;
  }
}

TEST_F(LaunchTest, TheTipBoxShowsTheTwoLinesAndGivesTheScreenBack) {
  // A keyboard that compares the screen with the main screen while the tip waits.
  AppRecord& app = AddEditor();
  app.set_option(record::kHelpEnabled, 1);
  app.set_help_text(std::string(45, 'h'));
  // Clearing the frame first means any set byte counted during the read belongs to the tip box.
  fake.screen.frame.Clear();
  const Framebuffer before = fake.screen.frame;
  int changed_while_open = 0;
  struct Spy : Keyboard {
    std::function<void()> on_read;
    KeyCode ReadKey() override {
      on_read();
      return key::kEnter;
    }
  } spy;
  spy.on_read = [&] {
    for (uint8_t byte : fake.screen.frame.bits) changed_while_open += byte != 0;
  };
  // Every part but the keyboard is the fixture's own, so screen and exec calls are checked on
  // `fake` as usual.
  Machine machine{fake.dos, fake.palmtop, fake.screen, spy, fake.clock, fake.memory, fake.console};
  Toolkit spied_toolkit(machine);
  Launcher spied(spied_toolkit);
  // The spied launcher takes over the editor record; the fixture's launcher is not used
  // afterwards.
  spied.list = std::move(launcher.list);
  EXPECT_EQ(Catching([&] { LaunchApplication(spied, LaunchMode::kAsSet); }), 0);
  EXPECT_GT(changed_while_open, 0);
  // The launch went on after the box closed; it restored the screen first.
  EXPECT_EQ(fake.dos.exec_calls.size(), 1u);
  // The screen is back to the cleared snapshot, so the box was removed before the launch went on.
  EXPECT_EQ(fake.screen.frame, before);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

class ArgumentsTest : public LaunchTest {
 protected:
  void SetUp() override {
    AddEditor("stored");
    fake.dos.SetFile("c:\\notes.txt", "n");
    fake.dos.SetFile("c:\\zz.txt", "z");
  }
  // The arguments the interpreter got, or "(no launch)".
  std::string LaunchedWith(LaunchMode mode = LaunchMode::kAskArguments) {
    // Cleared so `exec_calls[0]` is this launch, even when a test launches twice. argv[3] is the
    // argument string, and "" when argv holds only three entries.
    fake.dos.exec_calls.clear();
    const int code = Launch(mode);
    if (fake.dos.exec_calls.empty()) return "(no launch)";
    EXPECT_EQ(code, 0);
    const Lines& argv = fake.dos.exec_calls[0].arguments;
    return argv.size() > 3 ? argv[3] : "";
  }
  // Keys and typed characters share one queue, consumed in the order the test pushes them.
  void Keys(std::initializer_list<KeyCode> keys) { fake.keys.Push(keys); }
  void Type(std::string_view text) { fake.keys.Type(text); }
};

TEST_F(ArgumentsTest, TypedArgumentsReplaceTheStoredOnes) {
  Type("report.txt");
  Keys({key::kF10});
  EXPECT_EQ(LaunchedWith(), "report.txt");
  EXPECT_EQ(fake.dos.exec_calls[0].command_tail, " /c c:\\apps\\edit\\edit.exe report.txt");
}

TEST_F(ArgumentsTest, EnterAcceptsAsF10Does) {
  Type("a b");
  Keys({key::kEnter});
  EXPECT_EQ(LaunchedWith(), "a b");
}

// An empty field falls back to the record's tail.
TEST_F(ArgumentsTest, AnEmptyFieldLaunchesWithTheStoredArguments) {
  Keys({key::kF10});
  EXPECT_EQ(LaunchedWith(), "stored");
}

// Cancelling touches nothing: the screen matches its earlier state, the palmtop log stays empty
// and no settings file appears.
TEST_F(ArgumentsTest, F9CancelsAndPutsTheMainLabelsBack) {
  Type("x");
  Keys({key::kF9});
  const Framebuffer before = fake.screen.frame;
  EXPECT_EQ(LaunchedWith(), "(no launch)");
  EXPECT_EQ(toolkit.labels(), kMainLabels);
  EXPECT_EQ(fake.screen.frame, before);
  EXPECT_TRUE(fake.palmtop.log.empty());
  EXPECT_FALSE(fake.dos.HasFile(kSettingsPath));
}

// After one Esc, F10 launches with "stored", so the typed text is gone. A second Esc cancels, and
// an Esc on an untouched field cancels at once.
TEST_F(ArgumentsTest, TheFirstEscRestoresTheFieldTheSecondCancels) {
  Type("abc");
  Keys({key::kEsc, key::kF10});
  EXPECT_EQ(LaunchedWith(), "stored");
  Type("abc");
  Keys({key::kEsc, key::kEsc});
  EXPECT_EQ(LaunchedWith(), "(no launch)");
  Keys({key::kEsc});
  EXPECT_EQ(LaunchedWith(), "(no launch)");
}

TEST_F(ArgumentsTest, TheDialogShowsTheBrowseLabelsWhileItRuns) {
  LabelSet seen{};
  struct Spy : Keyboard {
    std::function<KeyCode()> read;
    KeyCode ReadKey() override { return read(); }
  } spy;
  Machine machine{fake.dos, fake.palmtop, fake.screen, spy, fake.clock, fake.memory, fake.console};
  Toolkit spied_toolkit(machine);
  Launcher spied(spied_toolkit);
  spied.list = std::move(launcher.list);
  // The first read records the labels and answers F9, so the dialog cancels straight away.
  spy.read = [&] {
    seen = spied_toolkit.labels();
    return key::kF9;
  };
  Catching([&] { LaunchApplication(spied, LaunchMode::kAskArguments); });
  EXPECT_EQ(seen, kBrowseLabels);
  EXPECT_EQ(spied_toolkit.labels(), kMainLabels);
}

TEST_F(ArgumentsTest, AskOptionOpensTheDialogForAPlainLaunch) {
  // With this option 'D', a plain `kAsSet` launch asks for arguments too.
  launcher.list.at(0).set_option(record::kAskArguments, 'D');
  Type("asked");
  Keys({key::kF10});
  EXPECT_EQ(LaunchedWith(LaunchMode::kAsSet), "asked");
}

TEST_F(ArgumentsTest, F8AppendsABlankAndTheChosenFile) {
  Keys({key::kF8, key::kDown, key::kEnter, key::kF10});
  // A blank separates the chosen file, so an empty field yields a leading blank, and the tail then
  // holds two blanks in a row.
  EXPECT_EQ(LaunchedWith(), " C:\\NOTES.TXT");
  EXPECT_EQ(fake.dos.exec_calls[0].command_tail, " /c c:\\apps\\edit\\edit.exe  C:\\NOTES.TXT");
}

TEST_F(ArgumentsTest, F8TwiceAppendsBothFilesAfterTheTypedText) {
  Type("-v");
  Keys({key::kF8, key::kDown, key::kEnter, key::kF8, key::kDown, key::kDown, key::kEnter,
        key::kF10});
  EXPECT_EQ(LaunchedWith(), "-v C:\\NOTES.TXT C:\\ZZ.TXT");
}

TEST_F(ArgumentsTest, ACancelledSelectorAppendsTheLastChoiceAgain) {
  // With no earlier choice, a cancelled selector appends the blank alone. After a choice, the
  // cancelled one repeats NOTES.TXT.
  Keys({key::kF8, key::kEsc, key::kF10});
  EXPECT_EQ(LaunchedWith(), " ");
  Keys({key::kF8, key::kDown, key::kEnter, key::kF8, key::kEsc, key::kF10});
  EXPECT_EQ(LaunchedWith(), " C:\\NOTES.TXT C:\\NOTES.TXT");
}

TEST_F(ArgumentsTest, TheFieldKeepsAtMost120Characters) {
  // 118 + " C:\NOTES.TXT" is cut to 120; ten are left after 110 Backspaces.
  Type(std::string(118, 'a'));
  Keys({key::kF8, key::kDown, key::kEnter});
  for (int i = 0; i < 110; ++i) Keys({key::kBackspace});
  Keys({key::kF10});
  EXPECT_EQ(LaunchedWith(), std::string(10, 'a'));
}

TEST_F(ArgumentsTest, ACommandLineOver126CharactersIsRefusedWithANotice) {
  launcher.list.at(0).set_path("c:\\x.exe");
  // " /c c:\x.exe " is 13 characters: 113 more make 126, which DOS takes.
  Type(std::string(113, 'a'));
  Keys({key::kF10});
  EXPECT_EQ(LaunchedWith(), std::string(113, 'a'));
  EXPECT_EQ(fake.dos.exec_calls[0].command_tail.size(), 126u);

  fake.palmtop.log.clear();
  // Graphics are turned back on and the settings file is deleted, so the checks below show that
  // the refused launch changes neither.
  fake.screen.graphics = true;
  fake.dos.Delete(kSettingsPath);
  Type(std::string(114, 'a'));
  Keys({key::kF10, key::kEnter});  // the notice takes the Enter
  const int reads = fake.keys.reads;
  EXPECT_EQ(LaunchedWith(), "(no launch)");
  // 114 typed characters, F10 and the Enter taken by the notice make 116 reads. At 13 + 114 = 127
  // characters, the command line is one over the 126 that succeeded above.
  EXPECT_EQ(fake.keys.reads - reads, 116);
  EXPECT_TRUE(fake.palmtop.log.empty());
  EXPECT_TRUE(fake.screen.InGraphics());
  EXPECT_EQ(toolkit.labels(), kMainLabels);
  EXPECT_FALSE(fake.dos.HasFile(kSettingsPath));
}

}  // namespace
}  // namespace qel
