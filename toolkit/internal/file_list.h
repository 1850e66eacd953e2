#pragma once
// What the file selector lists, apart from its window: a place on a DOS
// drive, the entries there (the way up, subdirectories, the files matching
// the mask, then the drives), and the full DOS paths they stand for. Every
// look at the drives goes through the Dos interface.

#include <string>
#include <string_view>
#include <vector>

#include "palmtop/dos.h"

namespace qel {

// A directory on a drive: drive 0 is A:, the directory "\" or "\APPS\EDIT".
struct DosPlace {
  int drive = 2;
  std::string directory = "\\";
  bool operator==(const DosPlace&) const = default;
};

struct FileEntry {
  enum class Kind { kParent, kDirectory, kFile, kDrive };
  Kind kind = Kind::kFile;
  std::string name;  // upper case, as DOS shows names; empty for the parent and drives
  int drive = 0;     // for drives
  uint32_t size_bytes = 0;
};

// "C:\APPS\" from "C:" and "\APPS"; the text of a place with a trailing
// backslash, ready for a file name.
std::string PlacePrefix(const DosPlace& place);
// The place a start directory names ("c:\", "d:\apps", "apps", ""): relative
// parts start from the drive's current directory, "." and ".." apply, and a
// place that does not exist gives way to its nearest existing parent (or,
// on a missing drive, to the current drive's root).
DosPlace ResolveStartPlace(Dos& dos, std::string_view start_directory);
bool DirectoryExists(Dos& dos, const DosPlace& place);

// The entries of a place, in the order shown: ".." (below the root), the
// subdirectories and the files matching `mask` each sorted by name, then
// every drive that exists.
std::vector<FileEntry> ListPlace(Dos& dos, const DosPlace& place, std::string_view mask);

// The place an entry of kind parent, directory or drive leads to.
DosPlace PlaceOf(Dos& dos, const DosPlace& from, const FileEntry& entry);
// How an entry is shown in the list: "[..]", "[APPS]", "README.TXT", "[-C-]".
std::string EntryLabel(const FileEntry& entry);

}  // namespace qel
