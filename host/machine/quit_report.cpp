#include "host/machine/quit_report.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qel {
namespace {

constexpr char kQuitByte = 'Q';
constexpr char kStopByte = 'S';
constexpr char kLaunchFailedByte = 'F';

void WriteReport(int fd, std::string_view bytes) {
  ssize_t written;
  do {
    written = write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
}

}  // namespace

ReportPipe::ReportPipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = ends[0];
  write_fd_ = ends[1];
}

ReportPipe::~ReportPipe() {
  if (read_fd_ >= 0) close(read_fd_);
  if (write_fd_ >= 0) close(write_fd_);
}

std::string ReportPipe::Take() {
  std::string taken;
  char bytes[512];
  ssize_t got;
  while ((got = read(read_fd_, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) taken.append(bytes, static_cast<size_t>(got));
  }
  return taken;
}

// A report is one byte, a stop's followed by its message.
QelReport ParseQelReport(std::string_view bytes) {
  QelReport report;
  if (bytes.empty()) return report;
  report.quit = bytes[0] == kQuitByte;
  if (bytes[0] == kStopByte) report.stop_message = std::string(bytes.substr(1));
  return report;
}

bool LaunchFailedIn(std::string_view bytes) {
  return bytes.find(kLaunchFailedByte) != std::string_view::npos;
}

std::optional<int> TakeReportChannel(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return std::nullopt;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  unsetenv(variable);
  if (end == value || *end != '\0' || fd < 0 || fd > 1 << 20) return std::nullopt;
  // Only a pipe is written to: a stale number must not reach some other file.
  struct stat info;
  if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISFIFO(info.st_mode)) return std::nullopt;
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return static_cast<int>(fd);
}

void ReportQuit(int fd) { WriteReport(fd, std::string_view(&kQuitByte, 1)); }

// One write, so that the loader never reads half a report: what a pipe
// takes whole (PIPE_BUF) is far more than a stop's message needs.
void ReportStop(int fd, std::string_view message) {
  std::string report(1, kStopByte);
  report += message.substr(0, PIPE_BUF - 1);
  WriteReport(fd, report);
}

void ReportLaunchFailed(int fd) { WriteReport(fd, std::string_view(&kLaunchFailedByte, 1)); }

bool TakeLaunchFailed() {
  const char* value = std::getenv(kLaunchFailedVariable);
  const bool failed = value != nullptr && std::string_view(value) == "1";
  unsetenv(kLaunchFailedVariable);
  return failed;
}

}  // namespace qel
