#include "host/drives/root_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace qel {
namespace {

std::optional<std::string> RealPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::pair<std::string, std::string> SplitLast(const std::string& host_path) {
  const size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return {".", host_path};
  return {slash == 0 ? "/" : host_path.substr(0, slash), host_path.substr(slash + 1)};
}

// The permission bits a new file gets: those of the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// An fd opened with O_NONBLOCK, so that a FIFO someone put at the name does
// not keep the open waiting: kept only when it is a regular file (for
// writing, one with no other link and a write bit, DOS's read-only attribute
// being the lack of it, which root's opens would not heed), then made
// blocking again.
int KeepRegular(int fd, bool for_writing) {
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (for_writing && (info.st_nlink > 1 || (info.st_mode & 0222) == 0))) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, 0);  // the only status flag set was O_NONBLOCK
  return fd;
}

// A regular file opened without following a link at its last name.
int OpenRegular(const std::string& real_path, int access) {
  return KeepRegular(open(real_path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), false);
}

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// A rename is only as lasting as the directory that records it.
void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

RootFiles::RootFiles(const std::string& root) {
  const std::optional<std::string> real = RealPath(root);
  canonical_ = real.has_value();
  root_ = real.value_or(root);
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (canonical_) root_fd_ = open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

RootFiles::~RootFiles() {
  if (root_fd_ >= 0) close(root_fd_);
}

// The names below the root, when `host_path` is the root's own spelling
// followed by plain names ("." and ".." are left to the general way, which
// resolves them as the host does).
const char* RootFiles::PlainBelowRoot(const std::string& host_path) const {
  if (root_fd_ < 0 || root_ == "/" || host_path.size() <= root_.size() + 1 ||
      host_path.compare(0, root_.size(), root_) != 0 || host_path[root_.size()] != '/' ||
      host_path.find('\0') != std::string::npos) {
    return nullptr;
  }
  const std::string_view relative = std::string_view(host_path).substr(root_.size() + 1);
  size_t start = 0;
  while (start <= relative.size()) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    const std::string_view name = relative.substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return nullptr;
    start = end + 1;
  }
  return host_path.c_str() + root_.size() + 1;
}

// One call resolves the whole path from the root's folder and fails on any
// link, the last name's included, or any step above it: what it opens is
// inside the root at the moment it is opened. (No O_NOFOLLOW: with O_PATH it
// would open a link at the last name instead of failing.)
int RootFiles::OpenBeneath(const char* relative, int flags) const {
  if (!beneath_works_) return -1;
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const int fd =
      static_cast<int>(syscall(SYS_openat2, root_fd_, relative, &how, sizeof how));
  // An old kernel, or a sandbox that forbids the call: the general way only.
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) beneath_works_ = false;
  return fd;
}

std::optional<std::string> RootFiles::Resolved(const std::string& host_path) const {
  if (const char* relative = PlainBelowRoot(host_path)) {
    const int fd = OpenBeneath(relative, O_PATH);
    if (fd >= 0) {
      close(fd);
      return host_path;
    }
  }
  std::optional<std::string> real = RealPath(host_path);
  if (!real) return std::nullopt;
  if (root_ == "/" || *real == root_ || real->rfind(root_ + "/", 0) == 0) return real;
  return std::nullopt;
}

bool RootFiles::Inside(const std::string& host_path) const {
  return Resolved(host_path).has_value();
}

int RootFiles::OpenPlain(const std::string& host_path, bool for_writing, bool also_read) const {
  const char* relative = PlainBelowRoot(host_path);
  if (relative == nullptr) return -1;
  const int access = !for_writing ? O_RDONLY : also_read ? O_RDWR : O_WRONLY;
  return KeepRegular(OpenBeneath(relative, access | O_NONBLOCK), for_writing);
}

int RootFiles::OpenForReading(const std::string& host_path) const {
  const int fd = OpenPlain(host_path, false, false);
  if (fd >= 0) return fd;
  const std::optional<std::string> real = Resolved(host_path);
  return real ? OpenRegular(*real, O_RDONLY) : -1;
}

int RootFiles::OpenForWriting(const std::string& host_path, bool also_read) const {
  const int fd = OpenPlain(host_path, true, also_read);
  if (fd >= 0) return fd;
  const std::optional<std::string> real = Resolved(host_path);
  if (!real) return -1;
  const int access = also_read ? O_RDWR : O_WRONLY;
  return KeepRegular(open(real->c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), true);
}

int RootFiles::CreateNew(const std::string& host_path) const {
  const auto [directory, name] = SplitLast(host_path);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) {
    return -1;
  }
  constexpr int kCreate = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  if (const char* relative = PlainBelowRoot(directory)) {
    const int folder = OpenBeneath(relative, O_PATH | O_DIRECTORY);
    if (folder >= 0) {
      const int fd = openat(folder, name.c_str(), kCreate, 0666);
      close(folder);
      return fd;
    }
  }
  const std::optional<std::string> real_directory = Resolved(directory);
  if (!real_directory) return -1;
  return open((*real_directory + "/" + name).c_str(), kCreate, 0666);
}

std::optional<unsigned> RootFiles::ReplaceableMode(const std::string& host_path) const {
  struct stat info;
  if (stat(host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if ((info.st_mode & 0222) == 0) return std::nullopt;
  if (faccessat(AT_FDCWD, host_path.c_str(), W_OK, AT_EACCESS) != 0) return std::nullopt;
  return info.st_mode & 07777;
}

std::optional<RootFiles::Replacement> RootFiles::BeginReplacing(
    const std::string& host_path) const {
  Replacement replacement;
  mode_t mode = NewFileMode();
  struct stat info;
  const bool exists = lstat(host_path.c_str(), &info) == 0;
  const int lstat_error = errno;
  if (exists) {
    const std::optional<std::string> real = Resolved(host_path);
    const std::optional<unsigned> own_mode = real ? ReplaceableMode(*real) : std::nullopt;
    if (!own_mode) return std::nullopt;
    replacement.target = *real;
    mode = static_cast<mode_t>(*own_mode);
  } else {
    const auto [directory, name] = SplitLast(host_path);
    const std::optional<std::string> real_directory = Resolved(directory);
    if (lstat_error != ENOENT || !real_directory || name.empty() || name == "." || name == "..") {
      return std::nullopt;
    }
    replacement.target = *real_directory + "/" + name;
  }
  const auto [directory, name] = SplitLast(replacement.target);
  // A hidden name, so that directory searches do not offer a half-written file.
  std::string pattern = directory + "/." + name + ".qel-XXXXXX";
  replacement.fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (replacement.fd < 0) return std::nullopt;
  replacement.temporary = pattern;
  fchmod(replacement.fd, mode);
  return replacement;
}

bool RootFiles::FinishReplacing(Replacement& replacement, Lasting lasting) const {
  if (replacement.fd < 0) return false;
  const bool synced = lasting == Lasting::kVisible || fsync(replacement.fd) == 0;
  const bool closed = close(replacement.fd) == 0;
  replacement.fd = -1;
  if (!synced || !closed ||
      std::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) {
    unlink(replacement.temporary.c_str());
    return false;
  }
  if (lasting == Lasting::kSynced) SyncDirectory(SplitLast(replacement.target).first);
  return true;
}

void RootFiles::AbandonReplacing(Replacement& replacement) const {
  if (replacement.fd < 0) return;
  close(replacement.fd);
  replacement.fd = -1;
  unlink(replacement.temporary.c_str());
}

std::optional<std::string> RootFiles::ReadWhole(const std::string& host_path,
                                                size_t max_bytes) const {
  const int fd = OpenForReading(host_path);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (text.size() < max_bytes) {
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, max_bytes - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

bool RootFiles::WriteWhole(const std::string& host_path, std::string_view text,
                           Lasting lasting) const {
  std::optional<Replacement> replacement = BeginReplacing(host_path);
  if (!replacement) return false;
  if (!WriteAll(replacement->fd, text)) {
    AbandonReplacing(*replacement);
    return false;
  }
  return FinishReplacing(*replacement, lasting);
}

}  // namespace qel
