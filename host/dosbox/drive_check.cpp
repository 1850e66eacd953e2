/*
 * Walks every drive's host folder before DOSBox gets it, looking for entries that would reach
 * outside the drives and collecting the host files that carry an execute bit. DriveWalk visits
 * folders depth-first from an explicit stack, using lstat so that links are judged and never
 * descended. A link counts only when its end, found through every hop, lies in none of the drives,
 * so links between drives pass. CheckDrives shares one drive list across all walks and stops at
 * the first refusal.
 */
#include "host/dosbox/drive_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace qel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNothingRuns = "; no DOS program runs while it is there";

// Where a link leads, through every link on the way, even when nothing
// stands there yet (DOSBox would create a file there); nothing for a loop,
// which leads nowhere, for DOSBox as for us.
std::optional<fs::path> LinkTarget(fs::path path) {
  std::error_code error;
  // At most 40 hops are followed; a longer chain or a loop gives nothing, and Walk refuses no link
  // that gives nothing.
  for (int hops = 0; hops < 40; ++hops) {
    if (!fs::is_symlink(path, error)) {
      const fs::path target = fs::weakly_canonical(path, error);
      if (error) return std::nullopt;
      return target;
    }
    const fs::path next = fs::read_symlink(path, error);
    if (error) return std::nullopt;
    // A relative target is read from the link's own folder, so "../x" in /d/a/l leads to /d/a/../x
    // before canonicalising.
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return std::nullopt;
}

bool Inside(const fs::path& folder, const fs::path& path) {
  // Compares path components, not characters: folder /d/c holds /d/c and /d/c/x, but not /d/cx
  // ("c" differs from "cx") and not /d, which runs out first.
  const auto [folder_end, path_at] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end();
}

bool InsideDrives(const std::vector<CheckedDrive>& drives, const fs::path& path) {
  return std::any_of(drives.begin(), drives.end(), [&](const CheckedDrive& drive) {
    return Inside(fs::path(drive.host_folder), path);
  });
}

// "C:\apps\x" for the folder's own names under the drive.
std::string DosPathText(const CheckedDrive& drive, const std::string& relative) {
  // Letter 'C' with "apps/x" gives "C:\apps\x"; the drive root, "", gives "C:\".
  std::string text(1, drive.letter);
  text += ":\\";
  for (char c : relative) text += c == '/' ? '\\' : c;
  return text;
}

class DriveWalk {
 public:
  explicit DriveWalk(const std::vector<CheckedDrive>& drives) : drives_(drives) {}

  // Walks one drive, adding its host programs to `host_programs`.
  std::optional<std::string> Walk(const CheckedDrive& drive,
                                  std::vector<std::string>& host_programs) {
    // The empty name stands for the drive's own folder; taking from the back makes the walk
    // depth-first.
    std::vector<std::string> pending = {""};  // folders relative to the drive's
    while (!pending.empty()) {
      const std::string relative = pending.back();
      pending.pop_back();
      std::vector<std::string> names;
      if (std::optional<std::string> refusal = List(drive, relative, names)) return refusal;
      for (const std::string& name : names) {
        const std::string entry = relative.empty() ? name : relative + "/" + name;
        const std::string host = drive.host_folder + "/" + entry;
        struct stat info;
        if (lstat(host.c_str(), &info) != 0) {
          // A name gone since listing is skipped, a refused look names the containing folder as
          // unlisted, and any other error refuses the whole drive.
          if (errno == ENOENT) continue;  // gone since it was listed
          if (errno == EACCES) return Unlisted(drive, relative);
          return CannotLook(drive);
        }
        if (S_ISDIR(info.st_mode)) {
          pending.push_back(entry);
        } else if (S_ISLNK(info.st_mode)) {
          const std::optional<fs::path> target = LinkTarget(host);
          if (target && !InsideDrives(drives_, *target)) {
            return DosPathText(drive, entry) +
                   " is a link that leads outside the palmtop's drives" + kNothingRuns;
          }
        } else if (S_ISREG(info.st_mode)) {
          // Folders are not checked here, since they are pushed above; only a regular file with a
          // second name is refused.
          if (info.st_nlink > 1) {
            return DosPathText(drive, entry) +
                   " has another name on the host (a hard link), through which DOSBox would "
                   "write" +
                   kNothingRuns;
          }
          // Any of the three execute bits makes the file a host program, recorded under the
          // drive's canonical folder.
          if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) host_programs.push_back(host);
        }
      }
    }
    return std::nullopt;
  }

 private:
  std::optional<std::string> List(const CheckedDrive& drive, const std::string& relative,
                                  std::vector<std::string>& names) {
    DIR* folder = opendir((drive.host_folder + "/" + relative).c_str());
    if (folder == nullptr) {
      if (errno == EACCES) return Unlisted(drive, relative);
      return CannotLook(drive);
    }
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    return std::nullopt;
  }

  static std::string CannotLook(const CheckedDrive& drive) {
    return "cannot look through drive " + std::string(1, drive.letter) + ": for links";
  }

  static std::string Unlisted(const CheckedDrive& drive, const std::string& relative) {
    return "cannot look through " + DosPathText(drive, relative) +
           " for links: it may not be listed, and DOSBox may open what it holds by name" +
           kNothingRuns;
  }

  const std::vector<CheckedDrive>& drives_;
};

}  // namespace

DriveCheck CheckDrives(const std::vector<CheckedDrive>& drives) {
  DriveCheck check;
  DriveWalk walk(drives);
  for (const CheckedDrive& drive : drives) {
    // The first refusal ends the check, leaving host_programs holding only what was found before
    // it.
    check.refusal = walk.Walk(drive, check.host_programs);
    if (check.refusal) break;
  }
  return check;
}

std::optional<std::string> RefusedDriveFolder(char letter, const std::string& named_folder) {
  struct stat info;
  // A missing folder or one that is not a link gives nothing; only a link is refused.
  if (lstat(named_folder.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
  return "drive " + std::string(1, letter) +
         ":'s folder is a link, which puts the drive elsewhere than its own folder in the "
         "palmtop root" +
         kNothingRuns;
}

}  // namespace qel
