#pragma once
// A DOS path taken apart: its drive and the names under the drive's root,
// with "." and ".." already applied. Working on names rather than host paths
// keeps ".." from ever climbing above a drive's folder.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct DosPath {
  int drive = 2;                   // 0 for A:
  std::vector<std::string> names;  // from the drive's root down, as written
};

// The current directory of each drive, A: to Z:, as names from its root.
using DriveDirectories = std::array<std::vector<std::string>, 26>;

// Splits `path` at "\" and "/"; a path without a drive letter is on
// `current_drive`, and one that does not start at the root continues from its
// drive's current directory. Nothing when the drive letter is not A to Z.
std::optional<DosPath> ParseDosPath(std::string_view path, int current_drive,
                                    const DriveDirectories& current_directories);

// The directory part of a DOS path as DOS reports it: "\" or "\APPS\EDIT".
std::string FormatDosDirectory(const std::vector<std::string>& names);

// True when DOS would create a file or directory of this name: not empty,
// no wildcard ("*", "?"), none of the characters DOS forbids in names
// (" / \ [ ] : | < > + = ; , and control characters) and at most one dot.
// Names longer than 8.3 pass: the host palmtop keeps them.
bool IsCreatableDosName(std::string_view name);

// Drive number of a letter (either case), or -1.
int DriveOfLetter(char letter);

}  // namespace qel
