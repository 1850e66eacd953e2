#include <cctype>
#include <string>

#include "shell/launch.h"

namespace qel {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The drives a launch may make current; B and any other letter leave the
// current drive as it is.
int DriveToSelect(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'A':
      return 0;
    case 'C':
      return 2;
    case 'D':
      return 3;
    case 'E':
      return 4;
    case 'F':
      return 5;
    default:
      return -1;
  }
}

}  // namespace

void ChangeToAppDirectory(Dos& dos, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (const int drive = DriveToSelect(path[0]); drive >= 0) dos.SelectDrive(drive);
    path.remove_prefix(2);
  }
  size_t last = path.size();
  while (last > 0 && !IsSeparator(path[last - 1])) --last;
  if (last == 0) return;  // no directory part
  std::string directory(path.substr(0, last));
  if (directory.size() > 1) directory.pop_back();  // the root "\" keeps its backslash
  dos.ChangeDirectory(directory);
}

}  // namespace qel
