#pragma once
// The private folder of one DOSBox run: its configuration, its batch files
// and its status, readable by this user only. The interpreter removes it
// when it ends, and ends its DOSBox first; a kill leaves it behind, so its
// name carries the process's id and the process holds a lock on it, and
// the next run clears every folder whose process is gone.

#include <sys/types.h>

#include <string>

namespace qel {

class RunFolder {
 public:
  // Makes the folder under `base` (which must exist); made() tells whether
  // that worked.
  explicit RunFolder(const std::string& base);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int lock_fd_ = -1;
};

// Removes the run folders under `base` that this user made in processes
// that no longer run, and whose lock no one holds.
void ClearStaleRunFolders(const std::string& base);

// The process id a run folder's name carries, or 0 for another name.
pid_t RunFolderProcess(const std::string& name);

// A file of a run folder, whole; empty when it is missing (DOSBox or its
// batch did not get as far as writing it).
std::string ReadRunFile(const std::string& path);

}  // namespace qel
