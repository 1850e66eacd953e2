#pragma once
// Where a screenshot from the window goes: a new PNG named after the moment,
// "qel-20261212-093005.png", in the current folder, or in $HOME when the
// current folder cannot be written. A name already taken gets "-2", "-3"...
// so that no screenshot ever replaces another file.

#include <ctime>
#include <string>

namespace qel {

// "qel-YYYYMMDD-HHMMSS.png" for a local time.
std::string ScreenshotName(const std::tm& local_time);

// A path in `folder` that does not exist yet, from the name for `local_time`.
std::string FreeScreenshotPath(const std::string& folder, const std::tm& local_time);

// The folder screenshots go to now: the current one if writable, else $HOME.
std::string ScreenshotFolder();

}  // namespace qel
