#include "host/screen/screenshot_file.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace qel {

std::string ScreenshotName(const std::tm& local_time) {
  char name[32];
  std::strftime(name, sizeof name, "qel-%Y%m%d-%H%M%S.png", &local_time);
  return name;
}

std::string FreeScreenshotPath(const std::string& folder, const std::tm& local_time) {
  const std::string name = ScreenshotName(local_time);
  const std::string stem = folder + "/" + name.substr(0, name.size() - 4);
  std::string path = stem + ".png";
  std::error_code error;
  for (int n = 2; std::filesystem::exists(path, error); ++n) {
    path = stem + "-" + std::to_string(n) + ".png";
  }
  return path;
}

std::string ScreenshotFolder() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (!error && access(current.c_str(), W_OK) == 0) return current.string();
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? home : "/tmp";
}

}  // namespace qel
