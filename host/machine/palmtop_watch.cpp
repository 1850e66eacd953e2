#include "host/machine/palmtop_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace qel {

PalmtopWatch::PalmtopWatch(const std::string& root) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0) inotify_add_watch(fd_, root.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
}

PalmtopWatch::~PalmtopWatch() {
  if (fd_ >= 0) close(fd_);
}

// Only the state file's own arrival counts: its temporary being written
// beside it, or a snapshot saved in the root, changes nothing.
bool PalmtopWatch::Changed() {
  if (fd_ < 0) return false;
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_Q_OVERFLOW) != 0 ||
          (event->len > 0 && std::strcmp(event->name, "palmtop.ini") == 0)) {
        changed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return changed;
}

}  // namespace qel
