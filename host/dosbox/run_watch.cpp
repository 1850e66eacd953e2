/*
 * Watches the run's private drive folder through a non-blocking inotify descriptor. Take drains
 * every queued event and reports whether the status file was written or moved in, and whether the
 * launch pipe was opened. If init or the watch fails, fd_ is -1 and Take reports nothing.
 */
#include "host/dosbox/run_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/dosbox/dosbox_config.h"

namespace qel {

RunWatch::RunWatch(const std::string& private_drive, const std::string& pipe_name)
    : pipe_name_(pipe_name) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  if (inotify_add_watch(fd_, private_drive.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

RunWatch::~RunWatch() {
  if (fd_ >= 0) close(fd_);
}

RunWatch::Seen RunWatch::Take() {
  Seen seen;
  if (fd_ < 0) return seen;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // With IN_NONBLOCK, an empty queue fails with EAGAIN, so the drain ends without waiting.
    if (got <= 0) return seen;
    // Each record is a header followed by event.len name bytes, so the step varies from record to
    // record.
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      // The name is NUL-padded up to event.len, and strnlen trims off the padding.
      const std::string file = event.len > 0 ? std::string(name, strnlen(name, event.len)) : "";
      if ((event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0 && file == kErrorlevelFile) {
        seen.status_written = true;
      }
      if ((event.mask & IN_OPEN) != 0 && !pipe_name_.empty() && file == pipe_name_) {
        seen.pipe_opened = true;
      }
      at += static_cast<ssize_t>(sizeof event) + event.len;
    }
  }
}

}  // namespace qel
