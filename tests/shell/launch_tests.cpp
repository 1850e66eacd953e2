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

constexpr const char* kSettingsPath = "c:\\_dat\\applst.env";

class LaunchTest : public testing::LauncherTest {
 protected:
  int Launch(int mode = kLaunchAsSet) {
    return Catching([&] { LaunchApplication(launcher, mode); });
  }
  AppRecord& AddEditor(std::string_view tail = "") {
    AppRecord& app = Add("Editor", "c:\\apps\\edit\\edit.exe");
    app.setTail(tail);
    return app;
  }
};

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

TEST_F(LaunchTest, AnEmptyTailAddsNothing) {
  AddEditor();
  Launch();
  ASSERT_EQ(fake.dos.exec_calls.size(), 1u);
  EXPECT_EQ(fake.dos.exec_calls[0].command_tail, " /c c:\\apps\\edit\\edit.exe");
  EXPECT_EQ(fake.dos.exec_calls[0].arguments,
            (Lines{"d:\\dos\\command.com", "/c", "c:\\apps\\edit\\edit.exe"}));
}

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

struct ServiceCase {
  const char* what;
  uint8_t zoom, mono, dither, invert, serial;
  Lines want;
};

const ServiceCase kServiceCases[] = {
    {"nothing on",
     'S',
     'C',
     'F',
     'P',
     0,
     {"service61 6160", "text_mode", "serial_port 0", "zoom_set 03", "display_bits 02 02"}},
    {"zoom L and mono: text mode first, then the zoom",
     'L',
     'B',
     'F',
     'P',
     0,
     {"service61 6160", "text_mode", "serial_port 0", "text_mode", "zoom_set 85",
      "display_bits 02 02"}},
    {"zoom M, dithered, inverted, serial port on",
     'M',
     'C',
     'D',
     'N',
     1,
     {"service61 6160", "text_mode", "serial_port 0", "serial_port 1", "zoom_set 81",
      "display_bits 02 00", "display_bits 00 01"}},
    {"an unknown zoom letter sets no zoom",
     'X',
     'C',
     'F',
     'P',
     0,
     {"service61 6160", "text_mode", "serial_port 0", "display_bits 02 02"}},
    {"a zero zoom byte sets no zoom",
     0,
     0,
     0,
     0,
     0,
     {"service61 6160", "text_mode", "serial_port 0", "display_bits 02 02"}},
};

TEST_F(LaunchTest, SetsUpThePalmtopInOrder) {
  for (const ServiceCase& c : kServiceCases) {
    launcher.list = AppList{};
    fake.palmtop.log.clear();
    fake.palmtop.display_bits = 0x02;
    AppRecord& app = AddEditor();
    app.setOption(record::kZoom, c.zoom);
    app.setOption(record::kMono, c.mono);
    app.setOption(record::kDither, c.dither);
    app.setOption(record::kInvert, c.invert);
    app.setOption(record::kSerialPort, c.serial);
    EXPECT_EQ(Launch(), 0) << c.what;
    EXPECT_EQ(fake.palmtop.log, c.want) << c.what;
  }
}

TEST_F(LaunchTest, RecordsTheLaunchInTheSettingsFile) {
  for (uint8_t pause : {uint8_t{'W'}, uint8_t{'R'}}) {
    launcher.list = AppList{};
    AddApps(30);
    AddEditor().setOption(record::kPause, pause);
    Place(24, 30);
    launcher.settings.smallNames = 0;
    EXPECT_EQ(Launch(), 0);
    ShellSettings saved;
    saved.freshStart = 7;
    LoadSettings(fake.dos, saved);
    EXPECT_EQ(saved.selection, 30);
    EXPECT_EQ(saved.firstVisible, 24);
    EXPECT_EQ(saved.skipTopCard, 1);
    EXPECT_EQ(saved.pauseOnReturn, pause == 'W' ? 1 : 0);
    EXPECT_EQ(saved.smallNames, 0);
    EXPECT_EQ(saved.freshStart, 0);
  }
}

TEST_F(LaunchTest, ALetterLaunchLeavesTheSettingsFileAsItWas) {
  AddEditor().setOption(record::kPause, 'W');
  launcher.letterLaunch = true;
  SaveSettings(launcher);
  const std::string before = fake.dos.FileText(kSettingsPath);
  EXPECT_EQ(Launch(), 0);
  EXPECT_EQ(fake.dos.FileText(kSettingsPath), before);
  EXPECT_EQ(launcher.settings.pauseOnReturn, 1);
  EXPECT_EQ(launcher.settings.skipTopCard, 1);
}

TEST_F(LaunchTest, AMissingInterpreterIsFatalWithTheSerialPortOff) {
  fake.dos.Delete(testing::kInterpreter);
  AddEditor().setOption(record::kSerialPort, 1);
  EXPECT_EQ(Launch(), 99);
  ASSERT_EQ(fake.dos.exec_calls.size(), 1u);
  EXPECT_EQ(fake.console.err, "Fatal error: \a\nCould not load COMMAND.COM, QEL quits.\n\n");
  EXPECT_EQ(fake.palmtop.log.back(), "serial_port 0");
  EXPECT_FALSE(fake.palmtop.serial_port);
  EXPECT_TRUE(fake.dos.HasFile(kSettingsPath));  // written as for any launch
}

TEST_F(LaunchTest, ATooLongCommandTailIsRefusedBeforeAnythingChanges) {
  AppRecord& app = AddEditor(std::string(39, 't'));
  app.setPath("c:\\" + std::string(36, 'p'));  // 39 characters
  // " /c " + 39 + " " + 39 = 83: fits.
  EXPECT_EQ(Launch(), 0);
  // With 120 characters of new arguments it would be 164: refused.
  EXPECT_EQ(CommandTail(app.path(), std::string(120, 'a')).size(), 164u);
  EXPECT_EQ(CommandTail("c:\\x.exe", std::string(kCommandTailMax - 13, 'a')).size(),
            kCommandTailMax);
}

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
    EXPECT_EQ(std::string(1, static_cast<char>('A' + drive)) + ":" + dos.CurrentDirectory(drive),
              c.want)
        << c.path;
  }
}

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
    launcher.list = AppList{};
    fake.keys.reads = 0;
    fake.keys.keys = {key::kEnter};
    AppRecord& app = AddEditor();
    app.setOption(record::kHelpEnabled, c.help);
    app.setHelpText(c.text);
    EXPECT_EQ(Launch(), 0) << c.text;
    EXPECT_EQ(fake.keys.reads, c.want_reads) << c.text;
  }
}

TEST_F(LaunchTest, TheTipBoxShowsTheTwoLinesAndGivesTheScreenBack) {
  // A keyboard that compares the screen with the main screen while the tip waits.
  AppRecord& app = AddEditor();
  app.setOption(record::kHelpEnabled, 1);
  app.setHelpText(std::string(45, 'h'));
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
  Machine machine{fake.dos, fake.palmtop, fake.screen, spy, fake.clock, fake.memory, fake.console};
  Toolkit spied_toolkit(machine);
  Launcher spied(spied_toolkit);
  spied.list = std::move(launcher.list);
  EXPECT_EQ(Catching([&] { LaunchApplication(spied, kLaunchAsSet); }), 0);
  EXPECT_GT(changed_while_open, 0);
  // The launch went on after the box closed; it restored the screen first.
  EXPECT_EQ(fake.dos.exec_calls.size(), 1u);
  EXPECT_EQ(fake.screen.frame, before);
}

}  // namespace
}  // namespace qel
