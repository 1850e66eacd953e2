#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "host/dosbox/dosbox_config.h"

namespace qel {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of the [autoexec] section, in order.
std::vector<std::string> Autoexec(const std::string& config) {
  const std::vector<std::string> lines = Lines(config);
  const auto start = std::find(lines.begin(), lines.end(), "[autoexec]");
  return start == lines.end() ? std::vector<std::string>{}
                              : std::vector<std::string>(start + 1, lines.end());
}

DosboxRun SampleRun() {
  DosboxRun run;
  run.drives = {{'A', "/tmp/qelcmd-x/drives/a"}, {'C', "/tmp/qelcmd-x/drives/c"}};
  run.private_drive = {'Y', "/tmp/qelcmd-x/own"};
  run.current_drive = 'C';
  run.current_directory = "\\APPS";
  run.program = "C:\\APPS\\REPORT.COM";
  run.tail = "  7  50% x";
  return run;
}

TEST(DosboxConfig, TheAutoexecMountsTheDrivesLocksThemAndCallsTheRunBatch) {
  DosboxRun run = SampleRun();
  run.user_autoexec = {"keyb gr"};
  EXPECT_EQ(Autoexec(DosboxConfigText(run)),
            (std::vector<std::string>{
                "@echo off", "mount A /tmp/qelcmd-x/drives/a", "mount C /tmp/qelcmd-x/drives/c",
                "mount Y /tmp/qelcmd-x/own", "call Y:\\QELUSER.BAT", "config -securemode",
                "Y:\\QELMODE.COM", "C:", "cd \\APPS", "call Y:\\QELRUN.BAT", "exit"}));
}

// A DOSBox kept ready runs everything a launch's would up to the lock, then
// its waiting program; what follows comes with the launch.
TEST(DosboxConfig, AReadyDosboxWaitsAfterTheLock) {
  DosboxRun run = SampleRun();
  run.user_autoexec = {"keyb gr"};
  run.waits = true;
  EXPECT_EQ(Autoexec(DosboxConfigText(run)),
            (std::vector<std::string>{
                "@echo off", "mount A /tmp/qelcmd-x/drives/a", "mount C /tmp/qelcmd-x/drives/c",
                "mount Y /tmp/qelcmd-x/own", "call Y:\\QELUSER.BAT", "config -securemode",
                "Y:\\QELWAIT.COM Y:\\QELCMD", "if errorlevel 1 exit", "call Y:\\QELNEXT.BAT",
                "exit"}));
}

TEST(DosboxConfig, TheUserBatchHoldsTheUsersOwnLines) {
  DosboxRun run = SampleRun();
  run.user_autoexec = {"keyb gr", "echo 100%>c:\\x"};
  EXPECT_EQ(DosboxUserBatch(run), "@echo off\r\nkeyb gr\r\necho 100%>c:\\x\r\n");
  run.user_autoexec.clear();
  const std::vector<std::string> autoexec = Autoexec(DosboxConfigText(run));
  EXPECT_EQ(std::find(autoexec.begin(), autoexec.end(), "call Y:\\QELUSER.BAT"), autoexec.end());
}

TEST(DosboxConfig, DosboxTakesAtMostFourKilobytesOfAutoexec) {
  DosboxRun run = SampleRun();
  run.drives.clear();
  for (char letter = 'A'; letter <= 'X'; ++letter) {
    run.drives.push_back({letter, "/tmp/qelcmd-abcdef/drives/" + std::string(1, letter)});
  }
  const std::string config = DosboxConfigText(run);
  EXPECT_LT(config.size() - config.find("[autoexec]"), 4096u);
}

// A CGA machine like the palmtop's screen, drawn on the plain surface:
// where the loader's window takes DOSBox's in, it samples the picture itself
// (no scaler); in a window of DOSBox's own every mode is doubled to the
// same 640 x 400.
TEST(DosboxConfig, SettingsAskForACgaMachineAndNoSound) {
  for (const bool in_qel_window : {true, false}) {
    DosboxRun run = SampleRun();
    run.in_qel_window = in_qel_window;
    const std::vector<std::string> lines = Lines(DosboxConfigText(run));
    for (const char* wanted :
         {"machine=cga", "output=surface", "aspect=false", "nosound=true", "memsize=4",
          "keyboardlayout=none", "serial1=disabled", "fullscreen=false",
          in_qel_window ? "scaler=none" : "scaler=normal2x"}) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end())
          << wanted << " in_qel_window " << in_qel_window;
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("scaler=", 0) == 0; }),
              1);
  }
}

TEST(DosboxConfig, TheRunBatchKeepsTheTailAndWritesEveryErrorlevel) {
  DosboxRun run = SampleRun();
  const std::vector<std::string> lines = Lines(DosboxRunBatch(run));
  const auto program = std::find(lines.begin(), lines.end(), "C:\\APPS\\REPORT.COM  7  50%% x");
  ASSERT_NE(program, lines.end());  // "%%" is one "%" in a batch
  EXPECT_EQ(lines[0], "@echo off");
  EXPECT_EQ(*(program + 1), "if errorlevel 255 goto qel255");
  // Each level has its label and writes its own number; 0 falls through.
  for (int level : {1, 7, 99, 255}) {
    const std::string label = ":qel" + std::to_string(level);
    const auto at = std::find(lines.begin(), lines.end(), label);
    ASSERT_NE(at, lines.end()) << level;
    EXPECT_EQ(*(at + 1), "echo " + std::to_string(level) + ">Y:\\ERRLEVEL.TXT");
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "echo 0>Y:\\ERRLEVEL.TXT"), lines.end());

  run.batch = true;  // a batch comes back to the run batch only when called
  const std::vector<std::string> batch = Lines(DosboxRunBatch(run));
  EXPECT_NE(std::find(batch.begin(), batch.end(), "call C:\\APPS\\REPORT.COM  7  50%% x"),
            batch.end());
}

// What runs before the program, in order: the drives and the program are
// looked for (each check only jumps: DOSBox opens a redirection even where
// "if" fails), then the start is marked. Each way out leaves its word.
TEST(DosboxConfig, TheRunBatchSaysHowFarItCame) {
  DosboxRun run = SampleRun();
  run.current_drive = 'A';
  run.current_directory = "\\";
  const std::vector<std::string> lines = Lines(DosboxRunBatch(run));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin(), lines.begin() + 6),
      (std::vector<std::string>{"@echo off", "if not exist C:\\NUL goto qelnodrive",
                                "if not exist A:\\NUL goto qelnodrive",
                                "if not exist C:\\APPS\\REPORT.COM goto qelmissing",
                                "echo run>Y:\\ERRLEVEL.TXT", "C:\\APPS\\REPORT.COM  7  50%% x"}));
  for (const auto& [label, word] : {std::pair{":qelnodrive", "echo nodrive>Y:\\ERRLEVEL.TXT"},
                                    std::pair{":qelmissing", "echo missing>Y:\\ERRLEVEL.TXT"}}) {
    const auto at = std::find(lines.begin(), lines.end(), label);
    ASSERT_NE(at, lines.end()) << label;
    EXPECT_EQ(*(at + 1), word) << label;
  }
  EXPECT_EQ(lines.back(), ":qelend");
  // One drive check when the program lies on the current drive.
  run.current_drive = 'C';
  const std::vector<std::string> same = Lines(DosboxRunBatch(run));
  EXPECT_EQ(std::count_if(same.begin(), same.end(),
                          [](const std::string& line) { return line.find("\\NUL") != line.npos; }),
            1);
}

TEST(DosboxConfig, TheStatusFileTellsHowFarTheRunCame) {
  struct Case {
    const char* text;
    RunOutcome outcome;
    int errorlevel;
  };
  const Case cases[] = {
      {"", RunOutcome::kNotReached, 0},
      {"junk\r\n", RunOutcome::kNotReached, 0},
      {"run\r\n", RunOutcome::kStarted, 0},
      {"run", RunOutcome::kStarted, 0},
      {"missing\r\n", RunOutcome::kProgramMissing, 0},
      {"nodrive \r\n", RunOutcome::kDriveMissing, 0},
      {"0\r\n", RunOutcome::kEnded, 0},
      {"42\r\n", RunOutcome::kEnded, 42},
      {"255\r\n", RunOutcome::kEnded, 255},
      {"256\r\n", RunOutcome::kNotReached, 0},
  };
  for (const Case& c : cases) {
    const RunStatus status = ParseRunStatus(c.text);
    EXPECT_EQ(status.outcome, c.outcome) << c.text;
    EXPECT_EQ(status.errorlevel, c.errorlevel) << c.text;
  }
}

TEST(DosboxConfig, VideoModeFollowsTheZoomAndTheBlackAndWhiteTextMode) {
  struct Case {
    uint8_t zoom;
    bool black_and_white;
    uint8_t mode;
  };
  const Case cases[] = {
      {0x03, false, 3}, {0x03, true, 2},  // 80 x 25
      {0x81, false, 3}, {0x81, true, 2},  // 64 x 18: DOSBox has no 64 columns
      {0x85, false, 1}, {0x85, true, 0},  // 40 x 16: 40 columns
      {0x01, false, 1}, {0x00, false, 0}, {0x02, false, 2}, {0x07, false, 2}, {0x84, false, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosVideoModeFor(c.zoom, c.black_and_white), c.mode)
        << std::hex << int{c.zoom} << " " << c.black_and_white;
  }
  EXPECT_EQ(ModeProgramBytes(1), std::string("\xB8\x01\x00\xCD\x10\xC3", 6));
  // mov ax, 0003h / int 10h / mov dx, 3DAh / mov cx, 2 / two retraces / ret
  EXPECT_EQ(ModeProgramBytes(3, true),
            std::string("\xB8\x03\x00\xCD\x10\xBA\xDA\x03\xB9\x02\x00\xEC\xA8\x08\x75\xFB"
                        "\xEC\xA8\x08\x74\xFB\xE2\xF4\xC3",
                        24));
}

TEST(DosboxConfig, ErrorlevelFileReadsOnlyALevel) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"0\r\n", 0},
      {"7\r\n", 7},
      {"255 \r\n", 255},
      {"42", 42},
      {"", std::nullopt},
      {"256\r\n", std::nullopt},
      {"x\r\n", std::nullopt},
      {"1000", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const auto& [text, level] : cases) EXPECT_EQ(ParseErrorlevel(text), level) << text;
}

TEST(DosboxConfig, NamesDosboxShowsAsTheyAre) {
  const std::pair<const char*, bool> cases[] = {
      {"REPORT.COM", true},    {"apps", true},         {"a.b", true},         {"$~1.x_", true},
      {"LONGNAME1", false},    {"x.html", false},      {"two.dots.x", false}, {"a b", false},
      {".hidden", false},      {"trail.", false},      {"", false},           {"a+b", false},
      {"\xC3\xA9.com", false}, {"caf\xE9.exe", false},  // no code page is agreed with the host
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(IsDos83Name(name), ok) << name;
  EXPECT_TRUE(SafeForDosbox("/tmp/qelcmd-aB1_x.y"));
  for (const char* unsafe : {"", "tmp/x", "/tmp/a b", "/tmp/\"x", "/tmp/%x", "/tmp/x;y"}) {
    EXPECT_FALSE(SafeForDosbox(unsafe)) << unsafe;
  }
}

// DOS opens its devices whatever the extension: "NUL.BAT" is NUL, which
// DOSBox's shell reads forever. DOSBox adds devices of its own: its EMS
// driver (where "EMMXXXX0.BAT" made DOSBox spin) and its CD-ROM driver.
TEST(DosboxConfig, DeviceNamesWithAnyExtension) {
  for (const char* device :
       {"NUL", "nul.bat", "CON.COM", "con.bat", "Aux.exe", "PRN.COM", "com1.com", "COM4.EXE",
        "lpt1.bat", "LPT3", "clock$.com", "CLOCK$.EXE", "nul.x", "emmxxxx0.com", "EMMXXXX0.BAT",
        "EmmXXXX0", "mscd001.exe", "MSCD001.BAT"}) {
    EXPECT_TRUE(IsDosDeviceName(device)) << device;
  }
  for (const char* file : {"NULL.COM", "CONS.BAT", "COM5.COM", "COM.COM", "LPT4.EXE", "CLOCK.COM",
                           "XNUL.BAT", "REPORT.COM", "", "NU.L", "EMMXXXX.COM", "EMMXXXX1.COM",
                           "MSCD002.EXE", "MSCD0011.EXE", "MSCD.COM"}) {
    EXPECT_FALSE(IsDosDeviceName(file)) << file;
  }
}

TEST(DosboxConfig, EachNameDosboxCannotTakeHasItsReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"REPORT.COM", ""},
      {"APPS", ""},
      {"nul.bat", "\"nul.bat\" is a DOS device's name"},
      {"CLOCK$.EXE", "\"CLOCK$.EXE\" is a DOS device's name"},
      {"\xC3\xA9.com", "has characters beyond ASCII"},
      {"LongFolder", "DOSBox sees only DOS 8.3 names, and \"LongFolder\" is not one"},
  };
  for (const auto& [name, reason] : cases) {
    const std::string problem = DosboxNameProblem(name);
    if (*reason == '\0') {
      EXPECT_EQ(problem, "") << name;
    } else {
      EXPECT_NE(problem.find(reason), std::string::npos) << name << ": " << problem;
    }
  }
}

TEST(DosboxConfig, AdditionsKeepTheirSettingsAndGiveUpTheirAutoexec) {
  const DosboxAdditions additions = SplitDosboxAdditions(
      "[cpu]\ncycles=max\n[ AutoExec ]\n# a comment\n\n  keyb gr  \nmount e /media\n"
      "[dos]\nems=false\n");
  EXPECT_EQ(additions.settings, "[cpu]\ncycles=max\n[dos]\nems=false\n");
  EXPECT_EQ(additions.autoexec, (std::vector<std::string>{"keyb gr", "mount e /media"}));
}

}  // namespace
}  // namespace qel
