#pragma once
// The palmtop's drives as host folders: drive X: is the folder "x" under the
// palmtop root. This is the one place where DOS names meet host names: names
// match in either case (an exact match wins), and no path, by ".." or by a
// link, reaches a host file outside the root.

#include <optional>
#include <string>
#include <vector>

#include "host/drives/root_files.h"
#include "palmtop/dos.h"
#include "palmtop/dos_path.h"

namespace qel {

// A DOS path found on the host.
struct HostEntry {
  std::string host_path;
  std::vector<std::string> stored_names;  // the names as the drive holds them
  bool exists = true;                     // false: a new last name, as written
};

class DriveFolders {
 public:
  explicit DriveFolders(const std::string& root);

  const std::string& root() const { return files_.root(); }
  // Where every host file under the root is opened.
  const RootFiles& files() const { return files_; }

  // The host folder of a drive, when it is a directory inside the root.
  std::optional<std::string> DriveFolder(int drive) const;

  // Every name of `path` must exist.
  std::optional<HostEntry> FindExisting(const DosPath& path) const;
  // Every name but the last must exist; a missing last name is taken as written.
  std::optional<HostEntry> FindForCreate(const DosPath& path) const;

  // The drive and directory names of a host directory inside a drive folder.
  std::optional<DosPath> DosPathOf(const std::string& host_directory) const;

  // The entries of a host directory, in name order, with their DOS
  // attributes; links that lead outside the root are left out.
  std::vector<FoundFile> Entries(const std::string& host_directory) const;

 private:
  std::optional<HostEntry> Find(const DosPath& path, bool allow_new_last) const;
  // `plain`: the folder is no link, so it lies inside the root as it is named.
  std::optional<std::string> DriveFolder(int drive, bool& plain) const;
  bool InsideRoot(const std::string& host_path) const;
  bool Reachable(const HostEntry& entry) const;

  RootFiles files_;
};

}  // namespace qel
