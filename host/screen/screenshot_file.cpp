/*
 * Finds a folder and a new file name for a window screenshot. ScreenshotFolder tries
 * QEL_SCREENSHOT_DIR without checking it, then each pictures candidate only if it is a real
 * folder, then HOME, then /tmp. FreeScreenshotPath then adds a counter to the timestamped name
 * until no file has that path.
 */
#include "host/screen/screenshot_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qel {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as empty, which ScreenshotFolder treats as absent.
  return value != nullptr ? value : "";
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// XDG_PICTURES_DIR as user-dirs.dirs writes it: a shell assignment of a
// quoted path that is absolute or starts with "$HOME".
std::string PicturesFromUserDirs(const std::string& config_home, const std::string& home) {
  std::ifstream in(config_home + "/user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=";
  std::string line;
  std::string value;
  // The last matching line wins; a missing file gives no lines and leaves value empty.
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) value = line.substr(key.size());
  }
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  if (value.rfind("$HOME", 0) == 0) {
    if (home.empty()) return "";
    // substr(5) drops "$HOME": "$HOME/Pictures" with home /home/a becomes /home/a/Pictures.
    value = home + value.substr(5);
  }
  // A relative or empty result is refused.
  return !value.empty() && value.front() == '/' ? value : "";
}

}  // namespace

std::string ScreenshotName(const std::tm& local_time) {
  char name[32];
  // The 23-character name and its terminator fit in 32 bytes.
  std::strftime(name, sizeof name, "qel-%Y%m%d-%H%M%S.png", &local_time);
  return name;
}

std::string FreeScreenshotPath(const std::string& folder, const std::tm& local_time) {
  const std::string name = ScreenshotName(local_time);
  // Dropping ".png" lets the counter go before the extension, as in name-2.png.
  const std::string stem = folder + "/" + name.substr(0, name.size() - 4);
  std::string path = stem + ".png";
  std::error_code error;
  // A failed existence check counts as free; the bare name is the first try, so numbering starts
  // at 2.
  for (int n = 2; std::filesystem::exists(path, error); ++n) {
    path = stem + "-" + std::to_string(n) + ".png";
  }
  return path;
}

ScreenshotPlaces ScreenshotPlacesFromEnvironment() {
  return {Environment("QEL_SCREENSHOT_DIR"), Environment("XDG_PICTURES_DIR"),
          Environment("XDG_CONFIG_HOME"), Environment("HOME")};
}

std::string ScreenshotFolder(const ScreenshotPlaces& places) {
  if (!places.chosen.empty()) return places.chosen;
  if (IsFolder(places.pictures)) return places.pictures;
  const std::string config_home = !places.config_home.empty() ? places.config_home
                                  : !places.home.empty()      ? places.home + "/.config"
                                                              : "";
  if (!config_home.empty()) {
    const std::string pictures = PicturesFromUserDirs(config_home, places.home);
    if (IsFolder(pictures)) return pictures;
  }
  return IsFolder(places.home) ? places.home : "/tmp";
}

std::string ScreenshotFolder() {
  return ScreenshotFolder(ScreenshotPlacesFromEnvironment());
}

}  // namespace qel
