/*
 * Confines host file access to one root folder. Every path is resolved to its real form and
 * accepted only if it is the root itself or lies below it. Opens accept regular files only and
 * never follow a link at the last name. A whole-file write goes to a hidden temporary file in the
 * target's folder, which is synced and then renamed over the target, so readers see either the old
 * contents or the new. One Replacement runs BeginReplacing, then FinishReplacing or
 * AbandonReplacing; both set fd to -1, so a second call does nothing.
 */
#include "host/root_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace qel {
namespace {

// An embedded NUL would silently cut the path at c_str, so such a path is refused. Any realpath
// failure, such as a missing file, also gives nullopt. realpath allocates the result, and free
// releases it.
std::optional<std::string> RealPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// Examples: "a/b" gives {"a","b"}, "/x" gives {"/","x"}, and "x" gives {".","x"}.
std::pair<std::string, std::string> SplitLast(const std::string& host_path) {
  const size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return {".", host_path};
  return {slash == 0 ? "/" : host_path.substr(0, slash), host_path.substr(slash + 1)};
}

// The permission bits a new file gets: those of the process's umask.
mode_t NewFileMode() {
  // The umask can be read only by setting it, so it is set to 0 and restored at once. For example,
  // umask 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A regular file opened without following a link at its last name and
// without waiting on a FIFO someone put there.
int OpenRegular(const std::string& real_path, int access) {
  // O_NONBLOCK keeps the open of a FIFO from blocking. It is cleared again at the end, after the
  // regular-file check, so later reads and writes block as usual.
  const int fd = open(real_path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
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

// The root is resolved once; if realpath fails, the given string is kept. Trailing slashes are
// trimmed, but "/" stays "/".
RootFiles::RootFiles(const std::string& root) : root_(RealPath(root).value_or(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

namespace {

// A plain path below the (already resolved) root whose every name below the
// root is no link resolves to itself: one failed readlink a name instead of
// one for every name from "/" down. A link, an odd spelling or any error
// falls back to the full resolution, so the answer is always realpath's.
bool ResolvesToItselfBelow(const std::string& root, const std::string& path) {
  // The shortcut applies only to a path strictly below a root other than "/", with no trailing
  // slash and no NUL.
  if (root == "/" || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
      path[root.size()] != '/' || path.back() == '/' || path.find('\0') != std::string::npos) {
    return false;
  }
  size_t start = root.size() + 1;
  char target[1];
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name(path.data() + start, end - start);
    if (name.empty() || name == "." || name == "..") return false;
    const std::string prefix = path.substr(0, end);
    // readlink on an existing non-link fails with EINVAL. Success (a link) or any other errno,
    // such as ENOENT, sends the path to realpath. A one-byte buffer is enough, because only the
    // outcome matters.
    if (readlink(prefix.c_str(), target, sizeof target) >= 0 || errno != EINVAL) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> RootFiles::Resolved(const std::string& host_path) const {
  if (ResolvesToItselfBelow(root_, host_path)) return host_path;
  std::optional<std::string> real = RealPath(host_path);
  if (!real) return std::nullopt;
  // Comparing against root_ + "/" keeps "/rootx" from passing as inside "/root". A root of "/"
  // admits every path.
  if (root_ == "/" || *real == root_ || real->rfind(root_ + "/", 0) == 0) return real;
  return std::nullopt;
}

bool RootFiles::Inside(const std::string& host_path) const {
  return Resolved(host_path).has_value();
}

int RootFiles::OpenForReading(const std::string& host_path) const {
  const std::optional<std::string> real = Resolved(host_path);
  return real ? OpenRegular(*real, O_RDONLY) : -1;
}

int RootFiles::OpenForWriting(const std::string& host_path, bool also_read) const {
  const std::optional<std::string> real = Resolved(host_path);
  if (!real) return -1;
  const int fd = OpenRegular(*real, also_read ? O_RDWR : O_WRONLY);
  struct stat info;
  // A file with more than one hard link is refused, since another of its names may lie outside the
  // root.
  if (fd >= 0 && (fstat(fd, &info) != 0 || info.st_nlink > 1)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Only the folder is resolved. The last name must be a plain name, and O_EXCL fails if anything,
// even a link, already has that name.
int RootFiles::CreateNew(const std::string& host_path) const {
  const auto [directory, name] = SplitLast(host_path);
  const std::optional<std::string> real_directory = Resolved(directory);
  if (!real_directory || name.empty() || name == "." || name == "..") return -1;
  const std::string path = *real_directory + "/" + name;
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::optional<RootFiles::Replacement> RootFiles::BeginReplacing(
    const std::string& host_path) const {
  Replacement replacement;
  mode_t mode = NewFileMode();
  struct stat info;
  const bool exists = lstat(host_path.c_str(), &info) == 0;
  // errno is saved at once, because the Resolved calls below may change it. Only ENOENT means
  // "create new"; any other lstat error refuses.
  const int lstat_error = errno;
  if (exists) {
    const std::optional<std::string> real = Resolved(host_path);
    if (!real || stat(real->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // A file this user could not write in place stays as it is.
    if (faccessat(AT_FDCWD, real->c_str(), W_OK, AT_EACCESS) != 0) return std::nullopt;
    // The target is the real path, so replacing through a link rewrites the file it points to and
    // keeps the link.
    replacement.target = *real;
    // An existing file keeps its permission bits; a new one gets the umask's mode.
    mode = info.st_mode & 07777;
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
  // The temporary file sits in the target's own folder, so the rename stays within one filesystem.
  replacement.fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (replacement.fd < 0) return std::nullopt;
  replacement.temporary = pattern;
  fchmod(replacement.fd, mode);
  return replacement;
}

bool RootFiles::FinishReplacing(Replacement& replacement) const {
  if (replacement.fd < 0) return false;
  // The data is synced before the rename, so the target name never points at unwritten data. On
  // any failure the temporary file is removed and the target is left untouched.
  const bool synced = fsync(replacement.fd) == 0;
  const bool closed = close(replacement.fd) == 0;
  replacement.fd = -1;
  if (!synced || !closed ||
      std::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) {
    unlink(replacement.temporary.c_str());
    return false;
  }
  // The rename has already succeeded, so a failed directory sync does not change the result.
  SyncDirectory(SplitLast(replacement.target).first);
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
  // At most max_bytes are read; for example, 4 reads a file's first four bytes. A read error
  // partway returns the bytes read so far, not nullopt.
  while (text.size() < max_bytes) {
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, max_bytes - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

// All or nothing: the target either gets the full text or keeps its old contents.
bool RootFiles::WriteWhole(const std::string& host_path, std::string_view text) const {
  std::optional<Replacement> replacement = BeginReplacing(host_path);
  if (!replacement) return false;
  if (!WriteAll(replacement->fd, text)) {
    AbandonReplacing(*replacement);
    return false;
  }
  return FinishReplacing(*replacement);
}

}  // namespace qel
