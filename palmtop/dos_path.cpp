/*
 * Turns DOS path text into a drive number and a list of names under its root, continuing a
 * relative path from that drive's current directory; also formats such a list back and checks
 * whether a name can be created.
 */
#include "palmtop/dos_path.h"

#include <algorithm>

namespace qel {

int DriveOfLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

bool IsCreatableDosName(std::string_view name) {
  if (name.empty()) return false;
  constexpr std::string_view kForbidden = "*?\"/\\[]:|<>+=;,";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) {
      return false;
    }
  }
  // A.B.C is refused for its second dot.
  return std::count(name.begin(), name.end(), '.') <= 1;
}

std::optional<DosPath> ParseDosPath(std::string_view path, int current_drive,
                                    const DriveDirectories& current_directories) {
  DosPath result;
  result.drive = current_drive;
  // Only a ':' in second place marks a drive; "C:FOO" then continues from C:'s current directory,
  // not its root.
  if (path.size() >= 2 && path[1] == ':') {
    result.drive = DriveOfLetter(path[0]);
    if (result.drive < 0) return std::nullopt;
    path.remove_prefix(2);
  }
  const bool from_root = !path.empty() && (path[0] == '\\' || path[0] == '/');
  // The drive indexes the array, so current_drive must be 0 to 25.
  if (!from_root) result.names = current_directories[static_cast<size_t>(result.drive)];
  result.names.reserve(result.names.size() + 4);  // the most a path of QEL's own has
  size_t start = 0;
  // The <= takes the name after the last separator too; a trailing separator gives an empty name,
  // which is skipped. Example: "..\A" from \X\Y gives \X\A.
  while (start <= path.size()) {
    // By hand: the library's search for either separator looks each
    // character up in the pair.
    size_t end = start;
    while (end < path.size() && path[end] != '\\' && path[end] != '/') ++end;
    const std::string_view name = path.substr(start, end - start);
    if (name == "..") {
      // ".." at the root stays at the root.
      if (!result.names.empty()) result.names.pop_back();
    } else if (!name.empty() && name != ".") {
      result.names.emplace_back(name);
    }
    start = end + 1;
  }
  return result;
}

std::string FormatDosDirectory(const std::vector<std::string>& names) {
  // The root is a lone backslash.
  if (names.empty()) return "\\";
  std::string text;
  for (const std::string& name : names) text += "\\" + name;
  return text;
}

}  // namespace qel
