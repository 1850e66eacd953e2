#pragma once
// The DOS services QEL uses: files, directory search, drives, free space and
// exec. The core reaches DOS only through this interface so that the host can
// map drives to folders and tests can run on a small folder tree.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Directory entry attribute bits, as DOS find-first reports and filters them.
namespace dos_attr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolume = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace dos_attr

enum class OpenMode { kRead, kWrite, kReadWrite };

// Where a seek counts from, as int 21h AH=42h takes it in AL (0, 1, 2).
enum class SeekFrom { kStart, kCurrent, kEnd };

struct FoundFile {
  std::string name;  // as stored on the drive, no directory part
  uint8_t attributes = 0;
  uint32_t size_bytes = 0;
};

// What find-first leaves for find-next: the entries not yet returned.
struct FindState {
  std::vector<FoundFile> pending;
  FoundFile found;  // the entry the last successful call returned
};

// int 21h AH=36h answers in these units; callers multiply them in 32 bits.
struct DiskFree {
  uint16_t available_clusters = 0;
  uint16_t sectors_per_cluster = 0;
  uint16_t bytes_per_sector = 0;
};

// Drive numbers count from 0 for A:.
class Dos {
 public:
  virtual ~Dos() = default;

  // Files. A handle is a small non-negative number; -1 means failure.
  virtual int Open(std::string_view path, OpenMode mode) = 0;
  virtual int Create(std::string_view path) = 0;                // creates or cuts to zero length
  virtual int Read(int handle, std::span<uint8_t> buffer) = 0;  // bytes read or -1
  virtual int Write(int handle, std::span<const uint8_t> data) = 0;  // bytes written or -1
  virtual bool Close(int handle) = 0;
  // Moves the handle's position; the new position from the file's start, or
  // -1 (a position before the start is refused and moves nothing).
  virtual int32_t Seek(int handle, int32_t offset, SeekFrom from) = 0;
  virtual bool Rename(std::string_view from, std::string_view to) = 0;
  virtual bool Delete(std::string_view path) = 0;
  // Moves `from` over `to` in one step, replacing `to` if it exists, so a
  // reader sees either the old or the new file, never a half-written one.
  // DOS's own rename refuses an existing target; this is the host's service
  // for writing a file safely beside the old one.
  virtual bool ReplaceFile(std::string_view from, std::string_view to) = 0;

  // Directory search. `attributes` adds hidden, system and directory entries
  // to the ordinary files, as DOS does; the mask may hold ? and *.
  virtual bool FindFirst(std::string_view pattern, uint8_t attributes, FindState& state) = 0;
  virtual bool FindNext(FindState& state) = 0;

  // Drives and directories.
  virtual int CurrentDrive() = 0;
  virtual bool SelectDrive(int drive) = 0;
  virtual bool DriveExists(int drive) = 0;
  // The current directory of a drive, from its root: "\" or "\APPS\EDIT".
  virtual std::string CurrentDirectory(int drive) = 0;
  virtual bool ChangeDirectory(std::string_view path) = 0;
  virtual std::optional<DiskFree> FreeSpace(int drive) = 0;
  // The critical-error handler: with `fail_quietly` an unreadable drive fails
  // the call instead of prompting. Returns the previous setting.
  virtual bool SetCriticalErrorsFail(bool fail_quietly) = 0;

  // Loads `program` in place of the current process with its argument list
  // (argv[0] first) and the command tail DOS would receive. Returns only when
  // the program could not be loaded.
  virtual void Exec(std::string_view program, const std::vector<std::string>& arguments,
                    std::string_view command_tail) = 0;
  // Whether the program that the launch before this start handed to could
  // not run at all: its command interpreter said why on the text screen.
  // DOS keeps no such word; a host whose interpreter gives one passes it on.
  virtual bool LastLaunchFailed() { return false; }
};

}  // namespace qel
