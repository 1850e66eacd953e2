/*
 * Keeps the zoom geometry and display bits last read from palmtop.ini in the root, with an inotify
 * watch on the root that fires when a file there is closed after writing or moved in. The caller
 * polls fd and asks Changed. It then calls Follow, which rereads the state and resizes the text
 * screen and terminal only when the geometry differs. SizeForAProgram also sets the terminal size
 * unconditionally.
 */
#include "host/machine/palmtop_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

#include "host/bios/host_palmtop.h"
#include "host/bios/palmtop_state.h"

namespace qel {

PalmtopWatch::PalmtopWatch(const std::string& root) : root_(root) {
  const PalmtopState state = HostPalmtop::ReadState(root_);
  geometry_ = GeometryOfZoom(state.zoom, state.text_mode);
  display_bits_ = state.display_bits;
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // When inotify_init1 fails, fd_ stays negative and Changed answers false from then on.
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
  // The descriptor is non-blocking, so the loop drains every queued event and stops when read
  // returns no more.
  for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_Q_OVERFLOW) != 0 ||
          (event->len > 0 && std::strcmp(event->name, "palmtop.ini") == 0)) {
        changed = true;
      }
      // Each record is the fixed header plus len bytes of name, so this steps to the next record
      // in the buffer.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return changed;
}

void PalmtopWatch::Follow(TextScreen& text, PseudoTerminal& terminal) {
  const PalmtopState state = HostPalmtop::ReadState(root_);
  const TextGeometry geometry = GeometryOfZoom(state.zoom, state.text_mode);
  if (!(geometry == geometry_)) {
    geometry_ = geometry;
    text.Resize(geometry.columns, geometry.rows);
    terminal.SetSize(geometry.columns, geometry.rows);
  }
  display_bits_ = state.display_bits;
}

void PalmtopWatch::SizeForAProgram(TextScreen& text, PseudoTerminal& terminal) {
  Follow(text, terminal);
  // Set again even when Follow saw no change, so a size that the previous program set is
  // overwritten.
  terminal.SetSize(geometry_.columns, geometry_.rows);
}

}  // namespace qel
