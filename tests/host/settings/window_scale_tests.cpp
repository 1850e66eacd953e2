#include <gtest/gtest.h>

#include <ctime>

#include "host/settings/host_environment.h"
#include "host/screen/screenshot_file.h"
#include "host/settings/window_scale.h"
#include "palmtop/machine.h"
#include "tests/host/temp_folder.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

TEST(ParseWindowScale, TakesOneToEight) {
  EXPECT_EQ(ParseWindowScale("1"), 1);
  EXPECT_EQ(ParseWindowScale("8"), 8);
  for (const char* bad : {"0", "9", "", "2x", " 2", "-1", "12", "two"}) {
    EXPECT_FALSE(ParseWindowScale(bad)) << bad;
  }
}

struct DesktopCase {
  int width_px, height_px;
  int scale;
};

TEST(DefaultWindowScale, FitsTheDesktop) {
  const DesktopCase cases[] = {
      {1366, 728, 2},  {1920, 1050, 2}, {2560, 1400, 3},
      {3840, 2100, 4}, {7680, 4320, 4},  // never more than 4 on its own
      {800, 600, 1},                     // smaller than the screen: still 1
      {1920, 300, 1},                    // a short desktop limits it too
      {0, 0, 2},                         // unknown
  };
  for (const DesktopCase& c : cases) {
    EXPECT_EQ(DefaultWindowScale(c.width_px, c.height_px), c.scale)
        << c.width_px << " x " << c.height_px;
  }
}

// A scale asked for keeps the window on the desktop: one too large gives way
// to the largest whole scale that fits, however large the one asked for.
TEST(FittingWindowScale, GivesWayToTheLargestThatFits) {
  struct Case {
    int requested, width_px, height_px;
    int scale;
  };
  const Case cases[] = {
      {3, 1600, 870, 2},   // 1920 wide does not fit in 1600
      {2, 1600, 870, 2},   // fits: as asked
      {8, 3840, 2100, 6},  // a large desktop takes a large scale
      {4, 2560, 790, 3},   // the height limits it
      {2, 600, 400, 1},    // not even 1 fits: still 1
      {5, 0, 0, 5},        // unknown desktop: as asked
      {1, 1280, 200, 1},   // exactly the screen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittingWindowScale(c.requested, c.width_px, c.height_px), c.scale)
        << c.requested << " on " << c.width_px << " x " << c.height_px;
  }
}

TEST(Screenshot, NamedAfterTheMomentAndNeverOverAnotherFile) {
  std::tm moment{};
  moment.tm_year = 2026 - 1900;
  moment.tm_mon = 11;
  moment.tm_mday = 12;
  moment.tm_hour = 9;
  moment.tm_min = 30;
  moment.tm_sec = 5;
  EXPECT_EQ(ScreenshotName(moment), "qel-20261212-093005.png");
  testing::TempFolder tmp;
  EXPECT_EQ(FreeScreenshotPath(tmp.path(), moment), tmp / "qel-20261212-093005.png");
  tmp.Write("qel-20261212-093005.png", "taken");
  tmp.Write("qel-20261212-093005-2.png", "taken too");
  EXPECT_EQ(FreeScreenshotPath(tmp.path(), moment), tmp / "qel-20261212-093005-3.png");
}

// Screenshots go where pictures go on a desktop unless the user chose a
// folder: never into the current folder (a checkout, under tools/run-demo).
TEST(Screenshot, GoesToTheChosenFolderElseThePicturesFolderElseHome) {
  testing::TempFolder tmp;
  tmp.MakeFolder("home/Bilder");
  tmp.MakeFolder("home/.config");
  tmp.MakeFolder("shots");
  tmp.MakeFolder("config");
  tmp.Write("home/.config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  tmp.Write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + (tmp / "shots") + "\"\n");
  const std::string home = tmp / "home";
  struct Case {
    const char* what;
    ScreenshotPlaces places;
    std::string folder;
  };
  const Case cases[] = {
      {"chosen", {tmp / "mine", tmp / "shots", "", home}, tmp / "mine"},
      {"pictures from the environment", {"", tmp / "shots", "", home}, tmp / "shots"},
      {"pictures from user-dirs.dirs", {"", "", "", home}, home + "/Bilder"},
      {"user-dirs.dirs of XDG_CONFIG_HOME", {"", "", tmp / "config", home}, tmp / "shots"},
      {"a pictures folder that does not exist", {"", tmp / "gone", tmp / "none", home}, home},
      {"no home", {"", "", "", ""}, "/tmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenshotFolder(c.places), c.folder) << c.what;
  tmp.Write("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"Bilder\"\n");  // not a path
  EXPECT_EQ(ScreenshotFolder({"", "", "", home}), home);
}

TEST(QelScaleSetting, IsReadOrRefusedByName) {
  testing::TempFolder tmp;
  testing::StringConsole console;
  const auto read = [&](const char* scale) {
    return ReadHostEnvironment(
        [&](const char* name) -> const char* {
          if (std::string_view(name) == "QEL_ROOT") return tmp.path().c_str();
          if (std::string_view(name) == "QEL_SCALE") return scale;
          return nullptr;
        },
        console);
  };
  EXPECT_EQ(read(nullptr).window_scale, 0);
  EXPECT_EQ(read("").window_scale, 0);
  EXPECT_EQ(read("3").window_scale, 3);
  try {
    read("huge");
    ADD_FAILURE() << "QEL_SCALE=huge was taken";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, kQuitCode);
    EXPECT_NE(console.err.find("QEL_SCALE=huge"), std::string::npos) << console.err;
  }
}

}  // namespace
}  // namespace qel
