#include "host/drives/drive_folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace qel {
namespace {

std::optional<std::string> RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// Letters of ASCII alone, as the C locale QEL runs in has them.
char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperAscii(x) == UpperAscii(y);
         });
}

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::vector<std::string> DirectoryNames(const std::string& host_directory) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, CloseDir> dir(opendir(host_directory.c_str()));
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

// The name a directory holds for `wanted`: the exact name when it is there,
// else the first (in byte order) that differs only in case. `link` tells
// whether it is a link (or may be one: a name found by case alone).
// `host_path` is the directory and comes back as it was; the exact name is
// looked at by appending it there, which spares a path of its own.
std::optional<std::string> StoredName(std::string& host_path, const std::string& wanted,
                                      bool& link) {
  if (wanted.find('\0') != std::string::npos) return std::nullopt;
  const size_t directory_size = host_path.size();
  host_path.append(1, '/').append(wanted);
  struct stat info;
  const bool exact = lstat(host_path.c_str(), &info) == 0;
  host_path.resize(directory_size);
  if (exact) {
    link = S_ISLNK(info.st_mode);
    return wanted;
  }
  link = true;
  // The entries compared as they are read: only the one taken is kept.
  std::optional<std::string> best;
  std::unique_ptr<DIR, CloseDir> dir(opendir(host_path.c_str()));
  if (!dir) return best;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (SameIgnoringCase(name, wanted) && (!best || name < *best)) best = std::string(name);
  }
  return best;
}

bool NameOrder(const FoundFile& a, const FoundFile& b) {
  std::string upper_a = a.name, upper_b = b.name;
  for (char& c : upper_a) c = UpperAscii(c);
  for (char& c : upper_b) c = UpperAscii(c);
  return upper_a != upper_b ? upper_a < upper_b : a.name < b.name;
}

}  // namespace

DriveFolders::DriveFolders(const std::string& root) : files_(root) {}

bool DriveFolders::InsideRoot(const std::string& host_path) const {
  return files_.Inside(host_path);
}

std::optional<std::string> DriveFolders::DriveFolder(int drive) const {
  bool plain = false;
  return DriveFolder(drive, plain);
}

std::optional<std::string> DriveFolders::DriveFolder(int drive, bool& plain) const {
  if (drive < 0 || drive >= 26) return std::nullopt;
  std::string folder;
  folder.reserve(root().size() + 2);
  folder.append(root()).append(1, '/').append(1, static_cast<char>('a' + drive));
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0) return std::nullopt;
  // A folder that is no link, in the resolved root, is inside it by its name.
  plain = S_ISDIR(info.st_mode) && files_.canonical();
  if (plain) return folder;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  if (!InsideRoot(folder)) return std::nullopt;
  return folder;
}

std::optional<HostEntry> DriveFolders::FindExisting(const DosPath& path) const {
  return Find(path, false);
}

std::optional<HostEntry> DriveFolders::FindForCreate(const DosPath& path) const {
  return Find(path, true);
}

std::optional<HostEntry> DriveFolders::Find(const DosPath& path, bool allow_new_last) const {
  // While every name so far is no link, the path lies inside the root as it
  // is spelled, and the checks that resolve it are not needed.
  bool plain = false;
  std::optional<std::string> folder = DriveFolder(path.drive, plain);
  if (!folder) return std::nullopt;
  HostEntry entry{std::move(*folder), {}, true};
  entry.stored_names.reserve(path.names.size());
  for (size_t i = 0; i < path.names.size(); ++i) {
    // A folder reached through a link out of the root is refused before
    // anything in it is looked at.
    if (i > 0 && !plain && !InsideRoot(entry.host_path)) return std::nullopt;
    bool link = true;
    std::optional<std::string> stored = StoredName(entry.host_path, path.names[i], link);
    if (!stored) {
      const bool last = i + 1 == path.names.size();
      if (!allow_new_last || !last || path.names[i].find('\0') != std::string::npos) {
        return std::nullopt;
      }
      stored = path.names[i];
      entry.exists = false;
      link = false;  // the name is made in the folder reached so far
    }
    plain = plain && !link;
    entry.host_path.append(1, '/').append(*stored);
    entry.stored_names.push_back(std::move(*stored));
  }
  if (!plain && !Reachable(entry)) return std::nullopt;
  return entry;
}

// An existing entry must resolve, links and all, to a place inside the root
// (a dangling link resolves nowhere and is refused); a new one must be made
// in a directory inside the root.
bool DriveFolders::Reachable(const HostEntry& entry) const {
  if (entry.exists) return InsideRoot(entry.host_path);
  const size_t slash = entry.host_path.rfind('/');
  return InsideRoot(entry.host_path.substr(0, slash));
}

std::optional<DosPath> DriveFolders::DosPathOf(const std::string& host_directory) const {
  const std::optional<std::string> real = RealPath(host_directory);
  if (!real) return std::nullopt;
  // Drive folders are inside the root, so a directory outside it is on none.
  if (files_.canonical() && *real != root() && real->rfind(root() + "/", 0) != 0) {
    return std::nullopt;
  }
  std::optional<DosPath> best;
  size_t best_length = 0;
  for (int drive = 0; drive < 26; ++drive) {
    const std::optional<std::string> folder = DriveFolder(drive);
    if (!folder) continue;
    const std::optional<std::string> real_folder = RealPath(*folder);
    if (!real_folder || real_folder->size() <= best_length) continue;
    const bool inside = *real == *real_folder || real->rfind(*real_folder + "/", 0) == 0;
    if (!inside) continue;
    DosPath path{drive, {}};
    size_t start = real_folder->size() + 1;
    while (start < real->size()) {
      const size_t end = std::min(real->find('/', start), real->size());
      path.names.push_back(real->substr(start, end - start));
      start = end + 1;
    }
    best = path;
    best_length = real_folder->size();
  }
  return best;
}

std::vector<FoundFile> DriveFolders::Entries(const std::string& host_directory) const {
  std::vector<FoundFile> entries;
  for (const std::string& name : DirectoryNames(host_directory)) {
    const std::string host_path = host_directory + "/" + name;
    // An entry that is no link lies in the folder, inside the root as it is.
    struct stat info;
    if (lstat(host_path.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode) && (stat(host_path.c_str(), &info) != 0 || !InsideRoot(host_path))) {
      continue;
    }
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) continue;
    FoundFile found{name, 0, 0};
    if (S_ISDIR(info.st_mode)) {
      found.attributes = dos_attr::kDirectory;
    } else {
      found.attributes = dos_attr::kArchive;
      found.size_bytes = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
    }
    if ((info.st_mode & S_IWUSR) == 0) found.attributes |= dos_attr::kReadOnly;
    if (name[0] == '.') found.attributes |= dos_attr::kHidden;
    entries.push_back(found);
  }
  std::sort(entries.begin(), entries.end(), NameOrder);
  return entries;
}

}  // namespace qel
