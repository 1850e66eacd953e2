#include "host/drives/host_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "palmtop/dos_mask.h"

namespace qel {
namespace {

// Free space is reported as DOS did for big disks: 512-byte sectors, 64 to a
// cluster, and no more clusters than the 16-bit answer holds.
constexpr uint16_t kBytesPerSector = 512;
constexpr uint16_t kSectorsPerCluster = 64;
constexpr uint64_t kBytesPerCluster = uint64_t{kBytesPerSector} * kSectorsPerCluster;

bool IsDirectory(const std::string& host_path) {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& host_path) {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Directory-search filtering as DOS does it: ordinary files always come,
// hidden, system and directory entries only when asked for.
bool Wanted(const FoundFile& entry, uint8_t requested) {
  constexpr uint8_t kSpecial = dos_attr::kHidden | dos_attr::kSystem | dos_attr::kDirectory;
  return (entry.attributes & kSpecial & ~requested) == 0;
}

// rename(2) that leaves an existing target alone, as DOS's rename does.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat info;  // a file system without the flag: check, then rename
  if (lstat(to.c_str(), &info) == 0 || errno != ENOENT) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

DiskFree DiskFreeOfBytes(uint64_t free_bytes) {
  const uint64_t clusters = std::min<uint64_t>(free_bytes / kBytesPerCluster, 65535);
  return DiskFree{static_cast<uint16_t>(clusters), kSectorsPerCluster, kBytesPerSector};
}

HostDos::HostDos(const std::string& root) : folders_(root) {
  std::error_code error;
  const std::filesystem::path working = std::filesystem::current_path(error);
  if (error) return;
  if (const std::optional<DosPath> start = folders_.DosPathOf(working.string())) {
    current_drive_ = start->drive;
    directories_[static_cast<size_t>(start->drive)] = start->names;
  }
}

HostDos::~HostDos() {
  for (auto& [fd, replacement] : replacements_) {
    folders_.files().AbandonReplacing(replacement);
    handles_.erase(fd);
  }
  for (int fd : handles_) close(fd);
}

std::optional<HostEntry> HostDos::FindExisting(std::string_view path) const {
  const std::optional<DosPath> parsed = ParseDosPath(path, current_drive_, directories_);
  if (!parsed) return std::nullopt;
  return folders_.FindExisting(*parsed);
}

std::optional<HostEntry> HostDos::FindForCreate(std::string_view path) const {
  const std::optional<DosPath> parsed = ParseDosPath(path, current_drive_, directories_);
  // A name DOS would refuse is refused here too, so nothing on the palmtop
  // holds a file that DOS could not have made.
  if (!parsed || parsed->names.empty() || !IsCreatableDosName(parsed->names.back())) {
    return std::nullopt;
  }
  return folders_.FindForCreate(*parsed);
}

std::optional<std::string> HostDos::HostPathOf(std::string_view path) const {
  const std::optional<HostEntry> entry = FindExisting(path);
  if (!entry) return std::nullopt;
  return entry->host_path;
}

int HostDos::Adopt(int fd) {
  if (fd < 0) return -1;
  handles_.insert(fd);
  return fd;
}

int HostDos::Open(std::string_view path, OpenMode mode) {
  const RootFiles& files = folders_.files();
  const bool writing = mode != OpenMode::kRead;
  const bool also_read = mode == OpenMode::kReadWrite;
  // A path the drive holds exactly as written, with no link on the way, is
  // what the name search below would find: opened in one go.
  int fd = -1;
  if (const std::optional<DosPath> parsed = ParseDosPath(path, current_drive_, directories_)) {
    if (parsed->drive >= 0 && parsed->drive < 26 && !parsed->names.empty()) {
      std::string host_path;
      host_path.reserve(root().size() + 2 + path.size());
      host_path.append(root()).append(1, '/').append(1, static_cast<char>('a' + parsed->drive));
      for (const std::string& name : parsed->names) host_path.append(1, '/').append(name);
      fd = files.OpenPlain(host_path, writing, also_read);
    }
  }
  if (fd < 0) {
    const std::optional<HostEntry> entry = FindExisting(path);
    if (!entry || !IsRegularFile(entry->host_path)) return -1;
    fd = writing ? files.OpenForWriting(entry->host_path, also_read)
                 : files.OpenForReading(entry->host_path);
  }
  if (Adopt(fd) >= 0 && !writing) {
    read_ahead_[fd] = ReadAhead{};
    if (fd == last_read_handle_) last_read_handle_ = -1;
  }
  return fd;
}

// DOS cuts an existing file to nothing and writes it anew; here the new file
// is written beside the old one and takes its place at the close, so neither a
// hard link nor a crash halfway loses the old contents.
int HostDos::Create(std::string_view path) {
  const std::optional<HostEntry> entry = FindForCreate(path);
  if (!entry || (entry->exists && !IsRegularFile(entry->host_path))) return -1;
  const RootFiles& files = folders_.files();
  if (!entry->exists) return Adopt(files.CreateNew(entry->host_path));
  std::optional<RootFiles::Replacement> replacement = files.BeginReplacing(entry->host_path);
  if (!replacement) return -1;
  const int fd = Adopt(replacement->fd);
  replacements_.emplace(fd, std::move(*replacement));
  return fd;
}

namespace {

// Reads until `buffer` is full or the file ends: the bytes read, or -1.
ssize_t ReadFully(int fd, std::span<uint8_t> buffer) {
  size_t total = 0;
  while (total < buffer.size()) {
    const ssize_t got = read(fd, buffer.data() + total, buffer.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(total);
}

constexpr size_t kReadAheadBytes = 64 * 1024;

}  // namespace

int HostDos::Read(int handle, std::span<uint8_t> buffer) {
  // Only an open handle reads ahead, so finding its buffer finds it open.
  if (handle != last_read_handle_ || handle < 0) {
    const auto ahead = read_ahead_.find(handle);
    if (ahead == read_ahead_.end()) {
      if (handles_.count(handle) == 0) return -1;
      const ssize_t got = ReadFully(handle, buffer);
      return static_cast<int>(got);
    }
    last_read_handle_ = handle;
    last_read_ahead_ = &ahead->second;
  }
  ReadAhead& pending = *last_read_ahead_;
  // The commonest read, a record that was read ahead whole.
  if (!buffer.empty() && buffer.size() <= pending.size - pending.next) {
    std::copy_n(pending.bytes.get() + pending.next, buffer.size(), buffer.begin());
    pending.next += buffer.size();
    return static_cast<int>(buffer.size());
  }
  size_t total = 0;
  while (total < buffer.size()) {
    if (pending.next == pending.size) {
      const size_t wanted = buffer.size() - total;
      if (wanted >= kReadAheadBytes) {
        // Large reads go straight into the caller's buffer.
        const ssize_t got = ReadFully(handle, buffer.subspan(total));
        if (got < 0) return total > 0 ? static_cast<int>(total) : -1;
        return static_cast<int>(total + static_cast<size_t>(got));
      }
      if (!pending.bytes) {
        // A buffer left by a closed handle, else a new one: neither is
        // cleared, since the read fills what is used.
        pending.bytes = spare_buffer_ ? std::move(spare_buffer_)
                                      : std::make_unique_for_overwrite<uint8_t[]>(kReadAheadBytes);
      }
      const ssize_t got = ReadFully(handle, std::span(pending.bytes.get(), kReadAheadBytes));
      pending.size = got > 0 ? static_cast<size_t>(got) : 0;
      pending.next = 0;
      if (got < 0) return total > 0 ? static_cast<int>(total) : -1;
      if (got == 0) break;
    }
    const size_t take = std::min(buffer.size() - total, pending.size - pending.next);
    std::copy_n(pending.bytes.get() + pending.next, take,
                buffer.begin() + static_cast<std::ptrdiff_t>(total));
    pending.next += take;
    total += take;
  }
  return static_cast<int>(total);
}

int HostDos::Write(int handle, std::span<const uint8_t> data) {
  if (handles_.count(handle) == 0) return -1;
  size_t total = 0;
  while (total < data.size()) {
    const ssize_t put = write(handle, data.data() + total, data.size() - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return total > 0 ? static_cast<int>(total) : -1;
    total += static_cast<size_t>(put);
  }
  return static_cast<int>(total);
}

int32_t HostDos::Seek(int handle, int32_t offset, SeekFrom from) {
  if (handles_.count(handle) == 0) return -1;
  // A handle that reads ahead stands, for its caller, before the bytes read
  // ahead and not yet taken.
  const auto ahead = read_ahead_.find(handle);
  ReadAhead* const pending = ahead == read_ahead_.end() ? nullptr : &ahead->second;
  off_t base = 0;
  if (from == SeekFrom::kCurrent) {
    base = lseek(handle, 0, SEEK_CUR);
    if (base < 0) return -1;
    if (pending) base -= static_cast<off_t>(pending->size - pending->next);
  } else if (from == SeekFrom::kEnd) {
    struct stat info;
    if (fstat(handle, &info) != 0) return -1;
    base = info.st_size;
  }
  const off_t target = base + offset;
  if (target < 0 || target > INT32_MAX || lseek(handle, target, SEEK_SET) < 0) return -1;
  if (pending) pending->size = pending->next = 0;
  return static_cast<int32_t>(target);
}

bool HostDos::Close(int handle) {
  if (handles_.erase(handle) == 0) return false;
  if (handle == last_read_handle_) last_read_handle_ = -1;
  if (const auto ahead = read_ahead_.find(handle); ahead != read_ahead_.end()) {
    if (ahead->second.bytes) spare_buffer_ = std::move(ahead->second.bytes);
    read_ahead_.erase(ahead);
  }
  const auto replacement = replacements_.find(handle);
  if (replacement == replacements_.end()) return close(handle) == 0;
  const bool replaced = folders_.files().FinishReplacing(replacement->second);
  replacements_.erase(replacement);
  return replaced;
}

bool HostDos::Rename(std::string_view from, std::string_view to) {
  const std::optional<HostEntry> source = FindExisting(from);
  const std::optional<HostEntry> target = FindForCreate(to);
  if (!source || !target) return false;
  if (!target->exists) return RenameNoReplace(source->host_path, target->host_path);
  // DOS refuses a target that is already there, unless it is the source
  // itself under another case of its name: then the name changes case.
  if (target->host_path != source->host_path) return false;
  const std::string written = target->host_path.substr(0, target->host_path.rfind('/') + 1) +
                              ParseDosPath(to, current_drive_, directories_)->names.back();
  return written == source->host_path || RenameNoReplace(source->host_path, written);
}

bool HostDos::Delete(std::string_view path) {
  const std::optional<HostEntry> entry = FindExisting(path);
  if (!entry || IsDirectory(entry->host_path)) return false;
  return unlink(entry->host_path.c_str()) == 0;
}

bool HostDos::ReplaceFile(std::string_view from, std::string_view to) {
  const std::optional<HostEntry> source = FindExisting(from);
  const std::optional<HostEntry> target = FindForCreate(to);
  if (!source || !target || !IsRegularFile(source->host_path)) return false;
  if (target->exists && IsDirectory(target->host_path)) return false;
  if (target->exists) {
    // The new file takes the old one's place with its mode (a private list
    // stays private), and a file that could not be written in place stays.
    const RootFiles& files = folders_.files();
    const std::optional<unsigned> mode = files.ReplaceableMode(target->host_path);
    if (!mode) return false;
    const int fd = files.OpenForReading(source->host_path);
    if (fd < 0) return false;
    const bool kept = fchmod(fd, static_cast<mode_t>(*mode)) == 0;
    close(fd);
    if (!kept) return false;
  }
  return std::rename(source->host_path.c_str(), target->host_path.c_str()) == 0;
}

bool HostDos::FindFirst(std::string_view pattern, uint8_t attributes, FindState& state) {
  state.pending.clear();
  const size_t split = pattern.find_last_of("\\/:");
  const std::string_view mask =
      split == std::string_view::npos ? pattern : pattern.substr(split + 1);
  const std::string_view directory =
      split == std::string_view::npos ? std::string_view{} : pattern.substr(0, split + 1);
  const std::optional<HostEntry> folder = FindExisting(directory);
  if (!folder || !IsDirectory(folder->host_path)) return false;
  for (const FoundFile& entry : folders_.Entries(folder->host_path)) {
    if (Wanted(entry, attributes) && MatchDosMask(mask, entry.name)) state.pending.push_back(entry);
  }
  return FindNext(state);
}

bool HostDos::FindNext(FindState& state) {
  if (state.pending.empty()) return false;
  state.found = state.pending.front();
  state.pending.erase(state.pending.begin());
  return true;
}

bool HostDos::SelectDrive(int drive) {
  if (!DriveExists(drive)) return false;
  current_drive_ = drive;
  return true;
}

bool HostDos::DriveExists(int drive) {
  return folders_.DriveFolder(drive).has_value();
}

std::string HostDos::CurrentDirectory(int drive) {
  if (drive < 0 || drive >= 26) return "\\";
  return FormatDosDirectory(directories_[static_cast<size_t>(drive)]);
}

bool HostDos::ChangeDirectory(std::string_view path) {
  const std::optional<DosPath> parsed = ParseDosPath(path, current_drive_, directories_);
  if (!parsed) return false;
  const std::optional<HostEntry> entry = folders_.FindExisting(*parsed);
  if (!entry || !IsDirectory(entry->host_path)) return false;
  directories_[static_cast<size_t>(parsed->drive)] = entry->stored_names;
  return true;
}

std::optional<DiskFree> HostDos::FreeSpace(int drive) {
  const std::optional<std::string> folder = folders_.DriveFolder(drive);
  struct statvfs info;
  if (!folder || statvfs(folder->c_str(), &info) != 0) return std::nullopt;
  return DiskFreeOfBytes(uint64_t{info.f_bavail} * info.f_frsize);
}

bool HostDos::SetCriticalErrorsFail(bool fail_quietly) {
  return std::exchange(critical_errors_fail_, fail_quietly);
}

void HostDos::Exec(std::string_view program, const std::vector<std::string>& arguments,
                   std::string_view /*command_tail*/) {
  const std::optional<HostEntry> entry = FindExisting(program);
  if (!entry || !IsRegularFile(entry->host_path)) return;
  const std::optional<HostEntry> directory = folders_.FindExisting(
      DosPath{current_drive_, directories_[static_cast<size_t>(current_drive_)]});
  // A program that cannot be loaded leaves this one where it was, so that
  // what the caller does next (its fatal stop) is not done elsewhere.
  const int return_to = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory && chdir(directory->host_path.c_str()) != 0) {
    if (return_to >= 0) close(return_to);
    return;
  }
  std::vector<std::string> argv_texts = arguments;
  if (argv_texts.empty()) argv_texts.emplace_back(program);
  std::vector<char*> argv;
  for (std::string& text : argv_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  if (before_exec_) before_exec_();
  std::fflush(nullptr);
  execv(entry->host_path.c_str(), argv.data());
  if (return_to >= 0) {
    [[maybe_unused]] const int back = fchdir(return_to);
    close(return_to);
  }
}

}  // namespace qel
