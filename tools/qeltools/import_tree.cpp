/*
 * Plans and performs the copy of a host folder tree into a palmtop drive folder. ListSource walks
 * the source through descriptors. Each file or folder it can take becomes an ImportEntry, listed
 * depth first in name order, and each one it refuses goes to source.skipped with a reason.
 * PlanSource then compares every entry with the drive folder under the root and chooses new,
 * merge, replace or keep. WriteSource makes the folders and copies files through temporaries that
 * are renamed into place, and sets folder dates last. Both later steps rely on the listing order,
 * in which a folder comes before everything it holds.
 */
#include "tools/qeltools/import_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>
#include <string_view>

#include "tools/qeltools/import_names.h"
#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

// Owns one descriptor and closes it on destruction. Copying is deleted so that no descriptor is
// closed twice. Code that closes fd by hand sets it to -1 afterwards so the destructor skips it.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// The names of a folder, in name order, without "." and "..".
std::optional<std::vector<std::string>> FolderNames(int folder_fd) {
  // fdopendir takes over the descriptor it is given and closedir closes it. A duplicate is handed
  // over so that the caller's folder_fd stays open.
  const int own = fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return std::nullopt;
  DIR* folder = fdopendir(own);
  if (folder == nullptr) {
    close(own);
    return std::nullopt;
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error. errno is cleared first so that a nonzero
  // value afterwards means the listing was cut short.
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const bool complete = errno == 0;
  closedir(folder);
  if (!complete) return std::nullopt;
  // Sorted by byte value. DriveName's binary_search depends on this order, and so does the name
  // order of the listing.
  std::sort(names.begin(), names.end());
  return names;
}

std::string KindOfSpecial(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a file or folder";
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "/") + name;
  return text;
}

// umask can only be read by setting it, so it is set to 0 and the old mask is put straight back.
mode_t Umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A DOS path holds at most 64 characters, so no folder lies deeper than
// this below a drive's root; and the listing keeps one descriptor a level.
constexpr size_t kDeepestFolder = 32;

// Whether the file starts as the host runs a program (a script's "#!", an
// ELF header); never following a link, never waiting on a special file.
bool StartsAsHostProgram(int folder_fd, const std::string& name) {
  // O_NONBLOCK keeps a FIFO's open from waiting for a writer, and O_NOFOLLOW makes a link fail to
  // open. Any failure, or a short read, counts as not a host program.
  const int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char bytes[4] = {};
  const ssize_t got = read(fd, bytes, sizeof bytes);
  close(fd);
  const std::string_view start(bytes, got > 0 ? static_cast<size_t>(got) : 0);
  return start.starts_with("#!") || start.starts_with("\x7f" "ELF");
}

// Lists the folder at `names` of the tree and goes down into each folder
// that can be taken.
void ListFolder(ImportSource& source, int folder_fd, const std::vector<std::string>& names,
                const std::set<std::string>& twice, mode_t mask) {
  // An unreadable source root is fatal. A deeper folder is only skipped, together with everything
  // it holds.
  const std::optional<std::vector<std::string>> found = FolderNames(folder_fd);
  if (!found) {
    if (names.empty()) throw ToolError(source.given + ": cannot be read (" + std::strerror(errno) + ")");
    source.skipped.push_back({DosPathText(source.letter, names),
                              std::string("a folder that cannot be read (") + std::strerror(errno) +
                                  "); nothing it holds is taken"});
    return;
  }
  // DOS takes names in one case: names that only case tells apart are one
  // name to it, and which of them it would get is anyone's guess.
  std::map<std::string, std::vector<std::string>> by_key;
  // Every name of the folder is grouped before any is examined, so a clash leaves out all its
  // members: "Readme" and "README" are both skipped.
  for (const std::string& name : *found) by_key[DosNameKey(name)].push_back(name);
  for (const std::string& name : *found) {
    std::vector<std::string> path = names;
    path.push_back(name);
    const std::string dos_path = DosPathText(source.letter, path);
    struct stat info;
    if (fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      source.skipped.push_back({dos_path, std::string("cannot be read (") + std::strerror(errno) + ")"});
      continue;
    }
    if (S_ISLNK(info.st_mode)) {
      source.skipped.push_back({dos_path, "a link, which is never followed; DOS has none"});
      continue;
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      source.skipped.push_back({dos_path, KindOfSpecial(info.st_mode) + ", which DOS cannot hold"});
      continue;
    }
    const bool folder = S_ISDIR(info.st_mode);
    const std::string held = folder ? "; nothing it holds is taken" : "";
    if (const std::string problem = ImportNameProblem(name); !problem.empty()) {
      source.skipped.push_back({dos_path, problem + held});
      continue;
    }
    const std::vector<std::string>& same = by_key[DosNameKey(name)];
    if (same.size() > 1) {
      std::string others;
      for (const std::string& other : same) {
        if (other != name) others += (others.empty() ? "\"" : ", \"") + other + "\"";
      }
      source.skipped.push_back(
          {dos_path, "differs from " + others +
                         " only in case; DOS takes them for one name, so none is taken" + held});
      continue;
    }
    // twice holds upper-case paths joined by "/" without a drive letter. Joined followed by
    // DosNameKey gives the same form: {"apps", "calc.exe"} becomes "APPS/CALC.EXE".
    if (twice.count(DosNameKey(Joined(path))) != 0) {
      source.skipped.push_back(
          {dos_path,
           "the image's directory holds this name twice (a damaged directory), so neither is "
           "taken" + held});
      continue;
    }
    ImportEntry entry;
    entry.names = path;
    entry.target = path;
    entry.folder = folder;
    entry.size = folder ? 0 : static_cast<uint64_t>(info.st_size);
    entry.modified = info.st_mtim;
    // Only the permission bits are kept, cut by the process umask as a newly created file would
    // be.
    entry.mode = info.st_mode & 0777 & ~mask;
    // DOS has no execute bit, and a file that has one is a host program,
    // which the sandbox keeps read-only to DOS programs: a drive copied from
    // a mounted FAT card, where every file has one, would leave DOS programs
    // nothing to write. Only what starts as a host program keeps it.
    if (!folder && (entry.mode & 0111) != 0 && !StartsAsHostProgram(folder_fd, name)) {
      // Example: a data file of mode 0755 is taken as 0644.
      entry.mode &= ~mode_t{0111};
    }
    // The entry is pushed before any descent, so a folder precedes everything it holds. If its
    // contents cannot be reached it is popped again, so a folder is taken either with its listing
    // or not at all.
    source.entries.push_back(entry);
    if (!folder) continue;
    // A folder 32 names deep is dropped rather than opened, which bounds both the recursion and
    // the number of open descriptors.
    if (path.size() >= kDeepestFolder) {
      source.entries.pop_back();
      source.skipped.push_back({dos_path, "lies deeper than a DOS path reaches; nothing it holds is taken"});
      continue;
    }
    const int child = openat(folder_fd, name.c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) {
      source.entries.pop_back();
      source.skipped.push_back({dos_path, std::string("a folder that cannot be read (") +
                                              std::strerror(errno) + "); nothing it holds is taken"});
      continue;
    }
    // The child descriptor closes when this iteration ends, after the recursion returns, so one
    // descriptor is open per level.
    const Descriptor own(child);
    ListFolder(source, child, path, twice, mask);
  }
}

// The entry of a drive folder that DOS would take for `name`: the one of
// that exact name, else one that differs only in case.
std::optional<std::string> DriveName(const std::vector<std::string>& names, const std::string& name) {
  // An exact match is found by binary search, which relies on FolderNames' sorting. Otherwise the
  // first case-insensitive match in sorted order is used.
  if (std::binary_search(names.begin(), names.end(), name)) return name;
  const std::string key = DosNameKey(name);
  for (const std::string& candidate : names) {
    if (DosNameKey(candidate) == key) return candidate;
  }
  return std::nullopt;
}

std::string TemporaryName() {
  // The engine is seeded once per process. Each name is a leading dot plus 10 characters drawn
  // from 36 letters and digits.
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = ".qelimport-";
  for (int i = 0; i < 10; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// A write may take fewer bytes than asked, so the loop advances through the rest. EINTR is
// retried, and a write of zero bytes counts as a failure rather than looping forever.
bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(fd, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// Copies one file to a temporary beside its place and renames it there.
// "" when done, else why not.
std::string WriteFile(int source_tree, int folder_fd, const ImportEntry& entry,
                      const ImportProgress& progress, uint64_t& written,
                      const volatile std::sig_atomic_t& stop) {
  // With folder set to false, OpenBelow refuses anything that is not a regular file and follows no
  // link at any level.
  const Descriptor in(OpenBelow(source_tree, entry.names, false));
  if (in.fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  const std::string& name = entry.target.back();
  // A file replaced keeps its mode, as the other tools keep it: a private
  // file stays private.
  mode_t mode = entry.mode;
  if (entry.action == ImportAction::kReplace) {
    struct stat info;
    // The drive's file is checked again at write time. If it has become something other than a
    // regular file since planning, it is left alone. Otherwise its full mode bits (07777) carry
    // over to the copy.
    if (fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
      return "the drive's file changed while the import ran; it is left as it is";
    }
    mode = info.st_mode & 07777;
  }
  std::string temporary;
  int out_fd = -1;
  // O_EXCL makes each attempt claim a fresh name. Only EEXIST leads to another try, up to 20, and
  // any other error stops at once.
  for (int attempt = 0; attempt < 20 && out_fd < 0; ++attempt) {
    temporary = TemporaryName();
    out_fd = openat(folder_fd, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out_fd < 0 && errno != EEXIST) break;
  }
  if (out_fd < 0) return std::string("cannot be written (") + std::strerror(errno) + ")";
  Descriptor out(out_fd);
  std::string failure;
  char buffer[65536];
  while (failure.empty()) {
    // stop is checked before each chunk. A stopped copy removes its temporary, so the name in the
    // drive is untouched.
    if (stop) {
      failure = "stopped before it was complete; nothing of it is written";
      break;
    }
    const ssize_t got = read(in.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = std::string("cannot be read (") + std::strerror(errno) + ")";
    if (got <= 0) break;
    if (!WriteAll(out.fd, buffer, static_cast<size_t>(got))) {
      failure = std::string("cannot be written (") + std::strerror(errno) + ")";
    }
    // written is shared by every file of the run, so progress receives a running total rather than
    // a count for this file.
    written += static_cast<uint64_t>(got);
    if (progress) progress(written);
  }
  // The access time is left as it is (UTIME_OMIT), and the modification time comes from the source
  // entry.
  const timespec times[2] = {{0, UTIME_OMIT}, entry.modified};
  if (failure.empty() && (fchmod(out.fd, mode) != 0 || futimens(out.fd, times) != 0 ||
                          fsync(out.fd) != 0)) {
    failure = std::string("cannot be written (") + std::strerror(errno) + ")";
  }
  if (failure.empty()) {
    // close can report a late write error, so its result is checked. fd is then set to -1 so the
    // Descriptor does not close it again.
    const int closed = close(out.fd);
    out.fd = -1;
    if (closed != 0) failure = std::string("cannot be written (") + std::strerror(errno) + ")";
  }
  if (failure.empty()) {
    // A new file never lands on something that came to its name meanwhile.
    const unsigned flags = entry.action == ImportAction::kReplace ? 0 : RENAME_NOREPLACE;
    if (renameat2(folder_fd, temporary.c_str(), folder_fd, name.c_str(), flags) != 0) {
      failure = errno == EEXIST ? "something came to its name in the drive while the import ran; "
                                  "it is left as it is"
                                : std::string("cannot be written (") + std::strerror(errno) + ")";
    }
  }
  // On any failure the temporary is removed, leaving nothing behind in the drive.
  if (!failure.empty()) unlinkat(folder_fd, temporary.c_str(), 0);
  return failure;
}

}  // namespace

// Example: 'C' with {"APPS", "CALC.EXE"} gives "C:\APPS\CALC.EXE", and an empty list gives "C:\".
std::string DosPathText(char letter, const std::vector<std::string>& names) {
  std::string text(1, letter);
  text += ":";
  for (const std::string& name : names) text += "\\" + name;
  if (names.empty()) text += "\\";
  return text;
}

// Opens a path one name at a time with O_NOFOLLOW, closing each intermediate descriptor as it
// goes; the caller owns the descriptor returned. The last name must be a folder or a regular file,
// as asked, and otherwise errno becomes ENOTDIR or EINVAL. A file is opened non-blocking so that a
// FIFO cannot hang the open.
int OpenBelow(int at, const std::vector<std::string>& names, bool folder) {
  int current = at;
  for (size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC |
                      (last && !folder ? O_NONBLOCK | O_NOCTTY : O_DIRECTORY);
    const int next = openat(current, names[i].c_str(), flags);
    if (current != at) close(current);
    if (next < 0) return -1;
    current = next;
  }
  // An empty path gives a duplicate of `at`, so the caller always receives a descriptor of its own
  // to close.
  if (current == at) return fcntl(at, F_DUPFD_CLOEXEC, 0);
  struct stat info;
  if (fstat(current, &info) != 0 || (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))) {
    close(current);
    errno = folder ? ENOTDIR : EINVAL;
    return -1;
  }
  // Blocking reads are restored once the file is known to be regular.
  if (!folder) fcntl(current, F_SETFL, fcntl(current, F_GETFL) & ~O_NONBLOCK);
  return current;
}

void ListSource(ImportSource& source, const std::set<std::string>& twice) {
  const Descriptor tree(open(source.tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (tree.fd < 0) throw ToolError(source.given + ": cannot be read (" + std::strerror(errno) + ")");
  // The umask is read once for the whole listing.
  ListFolder(source, tree.fd, {}, twice, Umask());
}

void PlanSource(const std::string& root, bool replace, ImportSource& source) {
  const Descriptor root_fd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.fd < 0) throw ToolError(root + ": the palmtop root cannot be read");
  // The drive folder is the lower-case letter under the root: 'C' becomes "c".
  const std::string drive(1, static_cast<char>(std::tolower(source.letter)));
  struct stat info;
  // A missing drive folder is allowed, because WriteSource makes it. Anything else at that name,
  // including a link, throws.
  if (fstatat(root_fd.fd, drive.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode)) {
    throw ToolError(DosPathText(source.letter, {}) + " is " +
                    (S_ISLNK(info.st_mode) ? "a link" : "not a folder") + " in the palmtop root (" +
                    root + "/" + drive + "); qelimport writes only into a drive folder that is one");
  }
  // This may be -1 when the drive folder does not exist yet; every entry is then new.
  const Descriptor drive_fd(openat(root_fd.fd, drive.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Each folder of the drive by the source's names, with what it holds;
  // a folder the drive does not have holds nothing yet.
  std::map<std::vector<std::string>, std::optional<std::vector<std::string>>> listed;
  // names_in lists each drive folder only the first time it is asked for. A missing or unreadable
  // folder gives nullptr, which means no names to compare against.
  auto names_in = [&](const std::vector<std::string>& target) -> const std::vector<std::string>* {
    auto [place, fresh] = listed.try_emplace(target);
    if (fresh && drive_fd.fd >= 0) {
      const Descriptor folder(OpenBelow(drive_fd.fd, target, true));
      if (folder.fd >= 0) place->second = FolderNames(folder.fd);
    }
    return place->second ? &*place->second : nullptr;
  };
  // Folders that stay out, with all they hold: the drive has a file there.
  std::vector<std::vector<std::string>> blocked;
  // The drive's names for each folder of the source that it has already.
  std::map<std::vector<std::string>, std::vector<std::string>> merged;
  for (ImportEntry& entry : source.entries) {
    // Every entry has at least one name, so end() - 1 is valid.
    const std::vector<std::string> parent(entry.names.begin(), entry.names.end() - 1);
    // An entry below a kept folder is kept silently. This relies on the folder appearing earlier
    // in the listing.
    if (std::any_of(blocked.begin(), blocked.end(), [&](const std::vector<std::string>& folder) {
          return parent.size() >= folder.size() &&
                 std::equal(folder.begin(), folder.end(), parent.begin());
        })) {
      entry.action = ImportAction::kKeep;
      entry.why = "";  // told once, at its folder
      continue;
    }
    const auto known = merged.find(parent);
    // Children of a merged folder take the drive's spelling. If the source has "APPS" and the
    // drive has "Apps", its files go under "Apps".
    entry.target = known == merged.end() ? parent : known->second;
    // A parent is known to exist in the drive only when it is the drive root and the drive folder
    // opened, or when it was merged. A folder that is new to the drive holds nothing to compare
    // with.
    const bool parent_exists = parent.empty() ? drive_fd.fd >= 0 : known != merged.end();
    const std::vector<std::string>* existing = parent_exists ? names_in(entry.target) : nullptr;
    const std::optional<std::string> there =
        existing ? DriveName(*existing, entry.names.back()) : std::nullopt;
    // The file name also takes the drive's spelling when a case-insensitive match exists, so a
    // replacement lands on the existing name.
    entry.target.push_back(there ? *there : entry.names.back());
    if (!there) {
      entry.action = ImportAction::kNew;
      continue;
    }
    const Descriptor parent_fd(OpenBelow(drive_fd.fd, std::vector<std::string>(entry.target.begin(), entry.target.end() - 1), true));
    struct stat drive_info;
    if (parent_fd.fd < 0 ||
        fstatat(parent_fd.fd, there->c_str(), &drive_info, AT_SYMLINK_NOFOLLOW) != 0) {
      entry.action = ImportAction::kKeep;
      entry.why = "the drive's entry of this name cannot be looked at";
    } else if (S_ISLNK(drive_info.st_mode)) {
      entry.action = ImportAction::kKeep;
      entry.why = "a link stands at this name in the drive, and qelimport never writes through one";
    } else if (entry.folder && S_ISDIR(drive_info.st_mode)) {
      entry.action = ImportAction::kMerge;
      merged[entry.names] = entry.target;
    } else if (entry.folder || S_ISDIR(drive_info.st_mode)) {
      entry.action = ImportAction::kKeep;
      entry.why = entry.folder ? "the drive has a file of this name; the folder and all it holds stay out"
                               : "the drive has a folder of this name";
    } else if (!S_ISREG(drive_info.st_mode)) {
      entry.action = ImportAction::kKeep;
      entry.why = "the drive has something other than a file at this name";
    } else if (!replace) {
      entry.action = ImportAction::kKeep;
      entry.why = "the drive has it already (--replace replaces it)";
    } else if ((drive_info.st_mode & 0222) == 0) {
      entry.action = ImportAction::kKeep;
      entry.why = "the drive's file is read-only, and stays as it is, as QEL leaves such a file";
    } else {
      entry.action = ImportAction::kReplace;
    }
    // A kept folder blocks everything below it, whatever the reason it was kept.
    if (entry.folder && entry.action == ImportAction::kKeep) blocked.push_back(entry.names);
  }
}

std::vector<std::string> WriteSource(const std::string& root, const ImportSource& source,
                                     const ImportProgress& progress,
                                     const volatile std::sig_atomic_t& stop) {
  std::vector<std::string> failures;
  // The tree and the root are opened again because either may have gone since planning.
  const Descriptor tree(open(source.tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const Descriptor root_fd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (tree.fd < 0 || root_fd.fd < 0) {
    failures.push_back(DosPathText(source.letter, {}) + ": " + source.given + " or the palmtop root cannot be read any more");
    return failures;
  }
  const std::string drive(1, static_cast<char>(std::tolower(source.letter)));
  // An existing drive folder is fine here. The O_NOFOLLOW open that follows refuses it if it has
  // become a link.
  if (mkdirat(root_fd.fd, drive.c_str(), 0777) != 0 && errno != EEXIST) {
    failures.push_back(DosPathText(source.letter, {}) + ": the drive folder cannot be made (" + std::strerror(errno) + ")");
    return failures;
  }
  const Descriptor drive_fd(openat(root_fd.fd, drive.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (drive_fd.fd < 0) {
    failures.push_back(DosPathText(source.letter, {}) + ": the drive folder cannot be opened (" + std::strerror(errno) + ")");
    return failures;
  }
  uint64_t written = 0;
  std::vector<const ImportEntry*> made_folders;
  // The folder last written into, kept open while its files follow.
  std::vector<std::string> open_names;
  Descriptor open_folder(-1);
  bool opened = false;
  for (const ImportEntry& entry : source.entries) {
    if (stop) break;
    // Merged folders exist already, and kept entries stay out.
    if (entry.action == ImportAction::kKeep || entry.action == ImportAction::kMerge) continue;
    const std::vector<std::string> parent(entry.target.begin(), entry.target.end() - 1);
    // Entries come in listing order, so a run of files in one folder reuses one descriptor. The
    // opened flag lets the first entry open even when its parent is the drive root, whose name
    // list is empty.
    if (!opened || open_names != parent) {
      if (open_folder.fd >= 0) close(open_folder.fd);
      open_folder.fd = OpenBelow(drive_fd.fd, parent, true);
      open_names = parent;
      opened = true;
    }
    const std::string dos_path = DosPathText(source.letter, entry.target);
    // Once a folder fails to open, the descriptor stays at -1 for that same parent, so each of its
    // remaining entries is reported without another attempt.
    if (open_folder.fd < 0) {
      failures.push_back(dos_path + ": its folder cannot be opened in the drive (" + std::strerror(errno) + ")");
      continue;
    }
    if (entry.folder) {
      // The folder is made with mode 0777, cut by the umask; entry.mode is not applied to folders.
      if (mkdirat(open_folder.fd, entry.target.back().c_str(), 0777) != 0) {
        failures.push_back(dos_path + ": cannot be made (" + std::strerror(errno) + ")");
      } else {
        // These pointers stay valid because source.entries is const and is not changed during the
        // write.
        made_folders.push_back(&entry);
      }
      continue;
    }
    const std::string why = WriteFile(tree.fd, open_folder.fd, entry, progress, written, stop);
    if (!why.empty()) failures.push_back(dos_path + ": " + why);
  }
  // A folder's date goes last: writing its files changed it.
  for (auto made = made_folders.rbegin(); made != made_folders.rend(); ++made) {
    const ImportEntry& entry = **made;
    const Descriptor parent(OpenBelow(drive_fd.fd, std::vector<std::string>(entry.target.begin(), entry.target.end() - 1), true));
    const timespec times[2] = {{0, UTIME_OMIT}, entry.modified};
    if (parent.fd >= 0) utimensat(parent.fd, entry.target.back().c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  return failures;
}

}  // namespace qel::tools
