#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "host/bios/host_clock.h"
#include "host/settings/host_environment.h"
#include "palmtop/machine.h"
#include "tests/host/temp_folder.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

class HostEnvironmentTest : public ::testing::Test {
 protected:
  HostEnvironment Read() {
    return ReadHostEnvironment(
        [this](const char* name) {
          const auto found = variables.find(name);
          return found == variables.end() ? nullptr : found->second.c_str();
        },
        console);
  }
  // The message of an unusable setting; empty when the settings were read.
  std::string Refusal() {
    try {
      Read();
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, kQuitCode);
      return console.err;
    }
    return "";
  }

  testing::TempFolder tmp;
  std::map<std::string, std::string> variables{{"QEL_ROOT", tmp.path()}};
  testing::StringConsole console;
};

TEST_F(HostEnvironmentTest, DefaultsWithOnlyARoot) {
  const HostEnvironment environment = Read();
  EXPECT_EQ(environment.root, tmp.path());
  EXPECT_EQ(environment.display, DisplayKind::kHeadless);
  EXPECT_FALSE(environment.clock);
  EXPECT_EQ(environment.service_log, "");
  EXPECT_TRUE(environment.dos_ready);
}

TEST_F(HostEnvironmentTest, ADosboxKeptReadyIsTurnedOffByZero) {
  for (const auto& [value, ready] : {std::pair{"0", false}, std::pair{"1", true}}) {
    variables["QEL_DOS_READY"] = value;
    EXPECT_EQ(Read().dos_ready, ready) << value;
  }
}

// However the root is spelt, it is used in its one plain absolute form.
TEST_F(HostEnvironmentTest, RootIsTakenInItsPlainAbsoluteForm) {
  tmp.MakeFolder("sub");
  const std::string root = tmp.path();
  const std::string relative =
      std::filesystem::relative(root, std::filesystem::current_path()).string();
  for (const std::string& given : {root, root + "/", root + "//", root + "/.", root + "/./",
                                   root + "/sub/..", root + "/sub/../", relative}) {
    variables = {{"QEL_ROOT", given}};
    EXPECT_EQ(Read().root, root) << given;
  }
  variables = {{"QEL_ROOT", root + "//sub"}};
  EXPECT_EQ(Read().root, tmp / "sub");
}

TEST_F(HostEnvironmentTest, RootDefaultsToTheUsersDataFolder) {
  variables = {{"XDG_DATA_HOME", tmp / "data"}, {"HOME", tmp / "home"}};
  tmp.MakeFolder("data/qel/palmtop");
  EXPECT_EQ(Read().root, tmp / "data/qel/palmtop");
  variables = {{"HOME", tmp / "home"}};
  tmp.MakeFolder("home/.local/share/qel/palmtop");
  EXPECT_EQ(Read().root, tmp / "home/.local/share/qel/palmtop");
}

TEST_F(HostEnvironmentTest, DisplayFollowsTheDesktop) {
  variables["DISPLAY"] = ":0";
  EXPECT_EQ(Read().display, DisplayKind::kSdl);
  variables.erase("DISPLAY");
  variables["WAYLAND_DISPLAY"] = "wayland-0";
  EXPECT_EQ(Read().display, DisplayKind::kSdl);
  variables["QEL_DISPLAY"] = "headless";
  EXPECT_EQ(Read().display, DisplayKind::kHeadless);
  variables = {{"QEL_ROOT", tmp.path()}, {"QEL_DISPLAY", "sdl"}};
  EXPECT_EQ(Read().display, DisplayKind::kSdl);
}

TEST_F(HostEnvironmentTest, ReadsClockAndLog) {
  variables["QEL_CLOCK"] = "2024-02-29 23:59";
  variables["QEL_SERVICE_LOG"] = tmp / "log/../service.log";
  const HostEnvironment environment = Read();
  ASSERT_TRUE(environment.clock);
  EXPECT_EQ(environment.clock->year, 2024);
  EXPECT_EQ(environment.clock->month, 2);
  EXPECT_EQ(environment.clock->day, 29);
  EXPECT_EQ(environment.clock->hour, 23);
  EXPECT_EQ(environment.clock->minute, 59);
  EXPECT_EQ(environment.service_log, tmp / "service.log");
  EXPECT_EQ(HostClock(environment.clock).Now().minute, 59);
}

// The screenshot folder goes to the programs of the chain in one absolute
// form, since they run in other folders.
TEST_F(HostEnvironmentTest, ReadsTheScreenshotFolderAsAnAbsolutePath) {
  EXPECT_EQ(Read().screenshot_dir, "");
  tmp.MakeFolder("shots");
  variables["QEL_SCREENSHOT_DIR"] = tmp / "shots/../shots";
  EXPECT_EQ(Read().screenshot_dir, tmp / "shots");
}

// The loader's word to the command interpreter: only a plain class name is
// handed to DOSBox; anything else leaves DOSBox its own window, quietly,
// since no user sets it.
TEST_F(HostEnvironmentTest, TakesTheDosWindowClassOnlyWhenItIsAPlainName) {
  EXPECT_EQ(Read().dos_window_class, "");
  const std::pair<std::string, std::string> cases[] = {
      {"qel-dos-2097153", "qel-dos-2097153"},
      {"a.b_c-9", "a.b_c-9"},
      {"", ""},
      {"two words", ""},
      {"x;rm", ""},
      {"name\nnext", ""},
      {std::string(64, 'q'), std::string(64, 'q')},
      {std::string(65, 'q'), ""},
  };
  for (const auto& [value, taken] : cases) {
    variables["QEL_DOS_WINDOW"] = value;
    EXPECT_EQ(Read().dos_window_class, taken) << value;
  }
}

struct RefusalCase {
  const char* variable;
  std::string value;
  const char* named;  // what the message must hold
};

TEST_F(HostEnvironmentTest, UnusableValuesEndTheProgramNamingThem) {
  const RefusalCase cases[] = {
      {"QEL_ROOT", tmp / "missing", "QEL_ROOT="},
      {"QEL_DISPLAY", "x11", "QEL_DISPLAY=x11"},
      {"QEL_CLOCK", "2024-02-30 10:00", "QEL_CLOCK=2024-02-30 10:00"},
      {"QEL_CLOCK", "2024-1-01 10:00", "QEL_CLOCK=2024-1-01 10:00"},
      {"QEL_CLOCK", "2023-02-29 10:00", "QEL_CLOCK="},
      {"QEL_CLOCK", "2024-12-01 24:00", "QEL_CLOCK="},
      {"QEL_CLOCK", "2024-12-01 10:60", "QEL_CLOCK="},
      {"QEL_CLOCK", "2024-12-01T10:00", "QEL_CLOCK="},
      // Service lines that could go nowhere would be lost without a word.
      {"QEL_SERVICE_LOG", tmp / "missing/service.log", "QEL_SERVICE_LOG="},
      {"QEL_SERVICE_LOG", tmp.path(), "QEL_SERVICE_LOG="},
      // So would screenshots, and the user would learn it only at the first.
      {"QEL_SCREENSHOT_DIR", tmp / "missing", "QEL_SCREENSHOT_DIR="},
      {"QEL_SCREENSHOT_DIR", tmp / "a-file", "not a folder"},
      {"QEL_SCREENSHOT_DIR", tmp / "locked", "cannot be written"},
      {"QEL_DOS_READY", "no", "QEL_DOS_READY=no"},
  };
  tmp.Write("a-file", "");
  tmp.MakeFolder("locked");
  std::filesystem::permissions(tmp / "locked", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec);
  for (const RefusalCase& c : cases) {
    // Root may write anywhere: a locked folder stops no one there.
    if (c.value == tmp / "locked" && geteuid() == 0) continue;
    variables = {{"QEL_ROOT", tmp.path()}};
    variables[c.variable] = c.value;
    console.err.clear();
    const std::string message = Refusal();
    EXPECT_NE(message.find(c.named), std::string::npos) << c.value << ": " << message;
    EXPECT_NE(message.find(c.value), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  tmp.Write("plain-file", "");
  variables = {{"QEL_ROOT", tmp / "plain-file"}};
  console.err.clear();
  EXPECT_NE(Refusal(), "");
}

TEST(ParseClockSetting, TakesOnlyRealDatesAndTimes) {
  EXPECT_TRUE(ParseClockSetting("2026-12-12 09:30"));
  EXPECT_TRUE(ParseClockSetting("2000-02-29 00:00"));
  EXPECT_FALSE(ParseClockSetting("1900-02-29 00:00"));
  EXPECT_FALSE(ParseClockSetting("2026-13-01 09:30"));
  EXPECT_FALSE(ParseClockSetting("2026-00-01 09:30"));
  EXPECT_FALSE(ParseClockSetting("2026-04-31 09:30"));
  EXPECT_FALSE(ParseClockSetting("2026-12-12 9:30 "));
  EXPECT_FALSE(ParseClockSetting("2026-12-12  09:30"));
  EXPECT_FALSE(ParseClockSetting("+026-12-12 09:30"));
  EXPECT_FALSE(ParseClockSetting(""));
}

// The date program's reading of the local time, "YYYY-MM-DD HH:MM".
std::string DateProgramNow() {
  std::FILE* date = popen("date '+%Y-%m-%d %H:%M'", "r");
  if (date == nullptr) return "no date program";
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, date) != nullptr;
  pclose(date);
  std::string text = read ? line : "";
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string Text(const DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return text;
}

// Without a fixed time the clock is the local time, as another program
// reads it at the same moment: in a zone 13 hours and 45 minutes ahead of
// UTC, so that universal time, or a zone's hours without its minutes,
// would show. A minute may turn between the readings, so either side counts.
TEST(HostClock, WithoutAFixedTimeGivesTheLocalTime) {
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> saved_zone =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("TZ", "<+1345>-13:45", 1);
  tzset();
  const std::string before = DateProgramNow();
  const std::string now = Text(HostClock().Now());
  const std::string after = DateProgramNow();
  if (saved_zone) {
    setenv("TZ", saved_zone->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_TRUE(now == before || now == after) << now << " between " << before << " and " << after;
}

}  // namespace
}  // namespace qel
