/*
 * Makes, removes and finds again the private folders of DOSBox runs, each named after the process
 * that made it and locked by that process. RunFolder makes one with mkdtemp, takes an exclusive
 * flock on it for its whole life, and removes it before letting the lock go. ClearStaleRunFolders
 * reads a process id back out of each name, and removes only a folder whose process is gone, that
 * this user owns, and whose lock it can take at once. ReadRunFile gives a whole file.
 */
#include "host/dosbox/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel {
namespace {

namespace fs = std::filesystem;

// Names are this prefix, the decimal process id, a dash and mkdtemp's six characters;
// RunFolderProcess reads them back by that layout.
constexpr std::string_view kPrefix = "qelcmd-";

void RemoveFolder(const std::string& path) {
  std::error_code error;
  // The drive links go first, one by one, so nothing can reach into a drive.
  for (const auto& entry : fs::directory_iterator(path + "/drives", error)) {
    fs::remove(entry.path(), error);
  }
  fs::remove_all(path, error);
}

int LockFolder(const std::string& path, int how) {
  // O_NOFOLLOW makes a link in the folder's place fail to open, so no lock is taken through it;
  // O_CLOEXEC keeps the lock's descriptor from programs this process execs.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (flock(fd, how) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool ProcessRuns(pid_t pid) {
  // Signal 0 only tests for the process; EPERM means it exists but belongs to someone else, so it
  // still counts as running.
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

RunFolder::RunFolder(const std::string& base) {
  // For process 4321 this is "<base>/qelcmd-4321-XXXXXX", whose six X's mkdtemp replaces in place.
  std::string pattern = base + "/" + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
  // On failure path_ stays empty, so made() is false and the destructor does nothing.
  if (mkdtemp(pattern.data()) == nullptr) return;
  lock_fd_ = LockFolder(pattern, LOCK_EX);
  if (lock_fd_ < 0) {
    // A folder that could not be locked could be cleared by any other run, so it is not kept.
    RemoveFolder(pattern);
    return;
  }
  path_ = pattern;
}

RunFolder::~RunFolder() {
  if (!made()) return;
  // Removed while the lock is still held, so a clearing run's non-blocking lock fails until the
  // folder is gone.
  RemoveFolder(path_);
  close(lock_fd_);
}

pid_t RunFolderProcess(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return 0;
  const size_t digits = kPrefix.size();
  const size_t dash = name.find('-', digits);
  // mkdtemp's six characters follow the id.
  if (dash == std::string::npos || dash == digits || dash > digits + 9 || name.size() != dash + 7) {
    return 0;
  }
  pid_t pid = 0;
  for (size_t i = digits; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

void ClearStaleRunFolders(const std::string& base) {
  DIR* folder = opendir(base.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    const pid_t pid = RunFolderProcess(name);
    // A live id may be another process's by now: its folder waits for the next run.
    if (pid <= 0 || pid == getpid() || ProcessRuns(pid)) continue;
    const std::string path = base + "/" + name;
    struct stat info;
    // lstat does not follow a link, so only a real directory of this effective user is taken.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
      continue;
    }
    // Held: a process in another process-id space still uses it.
    const int lock = LockFolder(path, LOCK_EX | LOCK_NB);
    if (lock < 0) continue;
    RemoveFolder(path);
    close(lock);
  }
  closedir(folder);
}

std::string ReadRunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened yields no characters, so the result is empty.
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace qel
