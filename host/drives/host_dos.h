#pragma once
// DOS on the host: drives are the folders under the palmtop root (see
// DriveFolders), handles are host file descriptors the process opened, and
// exec replaces the process as DOS's load-and-run does for QEL.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/drives/drive_folders.h"
#include "palmtop/dos.h"
#include "palmtop/dos_path.h"

namespace qel {

// Free bytes in the units of the DOS free-space answer: 512-byte sectors, 64
// to a cluster, whole clusters only, at most 65535 of them (just under 2 GB,
// as DOS reported big disks).
DiskFree DiskFreeOfBytes(uint64_t free_bytes);

class HostDos : public Dos {
 public:
  // Starts on the drive and directory of the host working directory when it
  // lies inside a drive folder, else on C:\.
  explicit HostDos(const std::string& root);
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  int Open(std::string_view path, OpenMode mode) override;
  int Create(std::string_view path) override;
  int Read(int handle, std::span<uint8_t> buffer) override;
  int32_t Seek(int handle, int32_t offset, SeekFrom from) override;
  int Write(int handle, std::span<const uint8_t> data) override;
  bool Close(int handle) override;
  bool Rename(std::string_view from, std::string_view to) override;
  bool Delete(std::string_view path) override;
  bool ReplaceFile(std::string_view from, std::string_view to) override;
  bool FindFirst(std::string_view pattern, uint8_t attributes, FindState& state) override;
  bool FindNext(FindState& state) override;
  int CurrentDrive() override { return current_drive_; }
  bool SelectDrive(int drive) override;
  bool DriveExists(int drive) override;
  std::string CurrentDirectory(int drive) override;
  bool ChangeDirectory(std::string_view path) override;
  std::optional<DiskFree> FreeSpace(int drive) override;
  bool SetCriticalErrorsFail(bool fail_quietly) override;
  void Exec(std::string_view program, const std::vector<std::string>& arguments,
            std::string_view command_tail) override;
  // Called just before a program found by Exec replaces this one: what the
  // program still has to finish (the palmtop's state on the disk) is done.
  void SetBeforeExec(std::function<void()> before_exec) { before_exec_ = std::move(before_exec); }
  // What the loader said of the launch before this start.
  void SetLastLaunchFailed(bool failed) { last_launch_failed_ = failed; }
  bool LastLaunchFailed() override { return last_launch_failed_; }

  // The existing host file or directory a DOS path names.
  std::optional<std::string> HostPathOf(std::string_view path) const;
  bool critical_errors_fail() const { return critical_errors_fail_; }
  // Where every host file under the palmtop root is opened.
  const RootFiles& root_files() const { return folders_.files(); }

 private:
  const std::string& root() const { return folders_.root(); }
  std::optional<HostEntry> FindExisting(std::string_view path) const;
  std::optional<HostEntry> FindForCreate(std::string_view path) const;
  int Adopt(int fd);

  DriveFolders folders_;
  int current_drive_ = 2;
  DriveDirectories directories_;
  std::set<int> handles_;
  // Files created over an existing one: written beside it, moved into place
  // at the close.
  std::map<int, RootFiles::Replacement> replacements_;
  // Read-only handles read the file ahead in large pieces: a list read record
  // by record would otherwise cost one system call per record. Handles that
  // also write are left unbuffered, so their file position stays the host's.
  struct ReadAhead {
    std::unique_ptr<uint8_t[]> bytes;  // kReadAheadBytes, taken at the first read
    size_t size = 0;
    size_t next = 0;
  };
  std::map<int, ReadAhead> read_ahead_;
  // The handle read last and its read-ahead: a file is read record after
  // record, each read looking up the same handle.
  int last_read_handle_ = -1;
  ReadAhead* last_read_ahead_ = nullptr;
  // The buffer of the last read-only handle closed, for the next one: the
  // files of a start are read one after the other.
  std::unique_ptr<uint8_t[]> spare_buffer_;
  bool critical_errors_fail_ = false;
  std::function<void()> before_exec_;
  bool last_launch_failed_ = false;
};

}  // namespace qel
