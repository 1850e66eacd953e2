#include "host/machine/quit_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace qel {
namespace {

constexpr char kQuitByte = 'Q';

}  // namespace

QuitReportPipe::QuitReportPipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = ends[0];
  write_fd_ = ends[1];
}

QuitReportPipe::~QuitReportPipe() {
  if (read_fd_ >= 0) close(read_fd_);
  if (write_fd_ >= 0) close(write_fd_);
}

bool QuitReportPipe::TakeQuit() {
  bool quit = false;
  char bytes[64];
  ssize_t got;
  while ((got = read(read_fd_, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR)) {
    for (ssize_t i = 0; i < got; ++i) quit = quit || bytes[i] == kQuitByte;
  }
  return quit;
}

std::optional<int> TakeQuitReportChannel() {
  const char* value = std::getenv(kQuitReportVariable);
  if (value == nullptr) return std::nullopt;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  unsetenv(kQuitReportVariable);
  if (end == value || *end != '\0' || fd < 0 || fd > 1 << 20) return std::nullopt;
  // Only a pipe is written to: a stale number must not reach some other file.
  struct stat info;
  if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISFIFO(info.st_mode)) return std::nullopt;
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return static_cast<int>(fd);
}

void ReportQuit(int fd) {
  ssize_t written;
  do {
    written = write(fd, &kQuitByte, 1);
  } while (written < 0 && errno == EINTR);
}

}  // namespace qel
