#pragma once
// Where a screenshot from the window goes: a new PNG named after the moment,
// "qel-20261212-093005.png", in the folder QEL_SCREENSHOT_DIR names, else
// where pictures go on the desktop (the XDG pictures folder), else the home
// folder. A name already taken gets "-2", "-3"... so that no screenshot ever
// replaces another file.

#include <ctime>
#include <string>

namespace qel {

// "qel-YYYYMMDD-HHMMSS.png" for a local time.
std::string ScreenshotName(const std::tm& local_time);

// A path in `folder` that does not exist yet, from the name for `local_time`.
std::string FreeScreenshotPath(const std::string& folder, const std::tm& local_time);

// What decides the folder, as the environment gives it (empty when unset).
struct ScreenshotPlaces {
  std::string chosen;       // QEL_SCREENSHOT_DIR: the user's own choice
  std::string pictures;     // XDG_PICTURES_DIR, when the environment has it
  std::string config_home;  // XDG_CONFIG_HOME, where user-dirs.dirs names it
  std::string home;         // HOME
};
ScreenshotPlaces ScreenshotPlacesFromEnvironment();

// The folder screenshots go to: the chosen one, whether or not it exists
// (a save then says it cannot write there); else the pictures folder when
// it exists, from the environment or from user-dirs.dirs in the config home
// (~/.config by default); else the home folder; else /tmp.
std::string ScreenshotFolder(const ScreenshotPlaces& places);
std::string ScreenshotFolder();

}  // namespace qel
