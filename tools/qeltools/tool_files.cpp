/*
 * Resolves each path of the tools either as a file of this PC or, when it starts with a letter and
 * colon, as a DOS path under the palmtop root, through a HostDos made on first use. Reads stop
 * past kMaxReadBytes. Every Write first runs CheckWritable, then writes a temporary file in the
 * target's folder. That file replaces the target only after all bytes are written and closed, so a
 * failed write leaves any old file as it was. The static helpers SameFileKey, InFolder and
 * BaseName work on text alone and need no root.
 */
#include "tools/qeltools/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/drives/host_dos.h"
#include "palmtop/dos_path.h"

namespace qel::tools {
namespace {

namespace fs = std::filesystem;

// Writes all of `bytes` to a descriptor; false on a short or failed write.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  // write may take fewer bytes than asked, so the loop resumes from `done`. EINTR is retried, and
  // a zero-byte write counts as failure rather than looping forever.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Read-only as DOS's attribute is: no write bit at all; or a file this user
// cannot write.
bool IsReadOnly(const std::string& host_path) {
  struct stat info;
  // Example: mode 0444 is read-only; 0644 owned by another user fails access() and is read-only
  // too. A file that cannot be stat'ed is not called read-only.
  return stat(host_path.c_str(), &info) == 0 &&
         ((info.st_mode & 0222) == 0 || access(host_path.c_str(), W_OK) != 0);
}

// The mode a new file gets: that of the file it replaces, else the usual one
// under the user's umask.
mode_t ModeFor(const std::string& path) {
  struct stat info;
  // Keeps all permission bits of the file being replaced, including the setuid, setgid and sticky
  // bits.
  if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  // umask can only be read by setting it, so it is set to 0 and restored at once. With umask 022
  // the mode is 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ToolFiles::ToolFiles(std::optional<std::string> root) : root_(std::move(root)) {}
ToolFiles::~ToolFiles() = default;

bool ToolFiles::IsDosPath(const std::string& path) {
  // "c:" and "C:\x" are DOS paths; "./c:x" is not. Any text whose second character is a colon
  // counts.
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The root is checked on every call, but HostDos is made once and reused.
HostDos& ToolFiles::Dos(const std::string& path) const {
  if (!root_) {
    throw ToolError(path + ": a DOS path needs the palmtop root (--root DIR or QEL_ROOT)");
  }
  std::error_code error;
  if (!fs::is_directory(*root_, error)) {
    throw ToolError(*root_ + ": the palmtop root is not a folder");
  }
  if (!dos_) dos_ = std::make_unique<HostDos>(*root_);
  return *dos_;
}

std::vector<uint8_t> ToolFiles::Read(const std::string& path) const {
  std::vector<uint8_t> bytes;
  if (IsDosPath(path)) {
    HostDos& dos = Dos(path);
    if (IsFolder(path)) throw ToolError(path + ": is a folder");
    const int handle = dos.Open(path, OpenMode::kRead);
    if (handle < 0) throw ToolError(path + ": cannot be read (no such file on the palmtop)");
    uint8_t buffer[8192];
    int got = 0;
    // The size test comes before appending, so at most one buffer past kMaxReadBytes is read
    // before the check below throws.
    while ((got = dos.Read(handle, buffer)) > 0 && bytes.size() <= kMaxReadBytes) {
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
    dos.Close(handle);
    // A negative count from the last Read means a read error, not the end of the file.
    if (got < 0) throw ToolError(path + ": cannot be read");
  } else {
    std::error_code error;
    if (fs::is_directory(path, error)) throw ToolError(path + ": is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(path + ": cannot be read (" + std::strerror(errno) + ")");
    char buffer[8192];
    // The last partial chunk is still taken through gcount when read fails at the end of the file.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      bytes.insert(bytes.end(), buffer, buffer + in.gcount());
      if (bytes.size() > kMaxReadBytes) break;
    }
    // Only bad() means an I/O error; reaching the end sets eof and fail.
    if (in.bad()) throw ToolError(path + ": cannot be read");
  }
  if (bytes.size() > kMaxReadBytes) throw ToolError(path + ": too large to be read");
  return bytes;
}

void ToolFiles::CheckWritable(const std::string& path) const {
  std::error_code error;
  const bool dos = IsDosPath(path);
  std::optional<std::string> host = path;
  std::string folder;
  if (dos) {
    host = Dos(path).HostPathOf(path);
    // IsDosPath guarantees a ':' at index 1, so cut is never npos. "c:\apps\top.icn" gives the
    // name "top.icn" and the folder "c:\apps\".
    const size_t cut = path.find_last_of("\\/:");
    if (!IsCreatableDosName(path.substr(cut + 1))) {
      throw ToolError(path + ": not a name DOS would give a file");
    }
    folder = path.substr(0, cut + 1);
  } else {
    const fs::path target(path);
    folder = target.has_parent_path() ? target.parent_path().string() : ".";
  }
  // HostPathOf gives no value for a DOS file that does not exist yet; then only its folder is
  // checked.
  if (host && fs::exists(*host, error)) {
    if (fs::is_directory(*host, error)) throw ToolError(path + ": is a folder");
    if (!fs::is_regular_file(*host, error)) throw ToolError(path + ": is not a file");
    if (IsReadOnly(*host)) {
      throw ToolError(path + ": is read-only; it stays as it is, as QEL leaves such a file");
    }
    return;
  }
  // "c:top.icn" checks the folder "c:" through the palmtop root. A bare host name checks the
  // current folder.
  if (dos ? !IsFolder(folder) : !fs::is_directory(folder, error)) {
    throw ToolError(path + ": cannot be written (no such folder" +
                    (dos ? " on the palmtop)" : ")"));
  }
}

std::string ToolFiles::SameFileKey(const std::string& path) {
  // Host paths are compared exactly as given. "c:/apps/Top.icn" becomes "C:\APPS\TOP.ICN".
  if (!IsDosPath(path)) return path;
  std::string key = path;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::replace(key.begin(), key.end(), '/', '\\');
  return key;
}

void ToolFiles::Write(const std::string& path, std::span<const uint8_t> bytes) const {
  // Checked again at write time, even after a caller's earlier check.
  CheckWritable(path);
  if (IsDosPath(path)) {
    WriteDos(path, bytes);
  } else {
    WriteHost(path, bytes);
  }
}

void ToolFiles::WriteHost(const std::string& path, std::span<const uint8_t> bytes) const {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary file sits in the same folder, so rename stays on one file system and replaces
  // the target in one step: "icons/top.icn" uses "icons/.top.icn.XXXXXX".
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    throw ToolError(path + ": cannot be written (" + std::strerror(errno) + ")");
  }
  // The final mode is set before the rename, so the file never appears under its name with another
  // mode.
  const bool written = WriteAll(fd, bytes) && fchmod(fd, ModeFor(path)) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temp.c_str(), path.c_str()) != 0) {
    // errno is saved before unlink can change it.
    const std::string reason = std::strerror(errno);
    unlink(temp.c_str());
    throw ToolError(path + ": cannot be written (" + reason + ")");
  }
}

void ToolFiles::WriteDos(const std::string& path, std::span<const uint8_t> bytes) const {
  HostDos& dos = Dos(path);
  const size_t cut = path.find_last_of("\\/:");
  const std::string folder = path.substr(0, cut + 1);
  // A name of the palmtop's own kind that no file of the folder has.
  std::string temp;
  // Tries QELTOOL.$$0 to QELTOOL.$$9, then QELTOOL.$10 to QELTOOL.$99; every extension has three
  // characters. A candidate is taken when HostPathOf finds no such file.
  for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
    const std::string candidate =
        folder + "QELTOOL." + (attempt < 10 ? "$$" : "$") + std::to_string(attempt);
    if (!dos.HostPathOf(candidate)) temp = candidate;
  }
  const int handle = temp.empty() ? -1 : dos.Create(temp);
  if (handle < 0) throw ToolError(path + ": cannot be written (no such folder on the palmtop?)");
  // A short write counts as failure.
  const bool written = dos.Write(handle, bytes) == static_cast<int>(bytes.size());
  const bool closed = dos.Close(handle);
  // The temporary file is deleted on any failure, and the target is left to ReplaceFile's outcome.
  if (!written || !closed || !dos.ReplaceFile(temp, path)) {
    dos.Delete(temp);
    throw ToolError(path + ": cannot be written");
  }
}

bool ToolFiles::IsFolder(const std::string& path) const {
  std::error_code error;
  if (!IsDosPath(path)) return fs::is_directory(path, error);
  // Dos throws when there is no root, so a DOS path then throws here instead of returning false.
  const std::optional<std::string> host = Dos(path).HostPathOf(path);
  return host && fs::is_directory(*host, error);
}

std::string ToolFiles::InFolder(const std::string& folder, const std::string& name) {
  // "c:" gives "c:name", "c:\apps" gives "c:\apps\name", "icons/" gives "icons/name", and an empty
  // folder gives the bare name.
  const char separator = IsDosPath(folder) ? '\\' : '/';
  if (folder.empty()) return name;
  if (folder.back() == separator || (IsDosPath(folder) && folder.back() == ':')) {
    return folder + name;
  }
  return folder + separator + name;
}

std::string ToolFiles::BaseName(const std::string& path) {
  // For DOS paths '\', '/' and ':' all cut, so "c:top.icn" gives "top". A leading dot is kept:
  // ".profile" stays, while "a.b.png" gives "a.b".
  const size_t cut = path.find_last_of(IsDosPath(path) ? "\\/:" : "/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace qel::tools
