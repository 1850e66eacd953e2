#include "host/terminal/output_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qel {

OutputCopy::OutputCopy(int fd) {
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return;
  // A file takes what comes without a reader; a socket has a send that
  // does not wait.
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
    fd_ = fd;
    way_ = Way::kWrite;
    return;
  }
  if (S_ISSOCK(info.st_mode)) {
    fd_ = fd;
    way_ = Way::kSend;
    return;
  }
  // A pipe, a FIFO or a terminal: opened again, it gives a description of
  // our own, whose flags no one else sees.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own >= 0) {
    fd_ = own;
    own_ = true;
    way_ = Way::kWrite;
  } else if (errno != ENXIO) {  // ENXIO: a pipe whose reader has gone
    // Without /proc: a write no larger than a pipe takes at once, and only
    // when the pipe says it has room.
    fd_ = fd;
    way_ = Way::kWhenPolled;
  }
}

OutputCopy::~OutputCopy() {
  if (own_) close(fd_);
}

std::string OutputCopy::DropNote(size_t bytes) {
  return "qelrun: " + std::to_string(bytes) +
         " bytes of the programs' output dropped here: the reader of this copy fell behind\n";
}

ssize_t OutputCopy::Put(std::string_view bytes) {
  for (;;) {
    ssize_t put = -1;
    switch (way_) {
      case Way::kNone:
        return -1;
      case Way::kWrite:
        put = write(fd_, bytes.data(), bytes.size());
        break;
      case Way::kSend:
        put = send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        break;
      case Way::kWhenPolled: {
        pollfd room{fd_, POLLOUT, 0};
        if (poll(&room, 1, 0) != 1) return -1;
        put = write(fd_, bytes.data(), std::min<size_t>(bytes.size(), PIPE_BUF));
        break;
      }
    }
    if (put >= 0) return put;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
    // The reader went away, or the copy cannot be written at all (a full
    // disk): there is no copy from now on.
    way_ = Way::kNone;
    waiting_.clear();
    dropped_ = 0;
    return -1;
  }
}

void OutputCopy::Write() {
  while (way_ != Way::kNone) {
    if (waiting_.empty()) {
      if (dropped_ == 0) return;
      // The reader has taken all that waited: the gap gets its note, on a
      // line of its own.
      if (mid_line_) waiting_ = "\n";
      waiting_ += DropNote(dropped_);
      dropped_ = 0;
      mid_line_ = false;
    }
    const ssize_t put = Put(waiting_);
    if (put <= 0) return;
    waiting_.erase(0, static_cast<size_t>(put));
  }
}

void OutputCopy::Add(std::string_view bytes) {
  if (way_ == Way::kNone || bytes.empty()) return;
  Write();
  if (waiting_.empty() && dropped_ == 0) {
    const ssize_t put = Put(bytes);
    if (put > 0) {
      mid_line_ = bytes[static_cast<size_t>(put) - 1] != '\n';
      bytes.remove_prefix(static_cast<size_t>(put));
    }
    if (way_ == Way::kNone || bytes.empty()) return;
  }
  // While output is being dropped, all of it is, so that nothing comes
  // between the text before the gap and its note.
  const size_t room = dropped_ > 0 ? 0 : kMostWaiting - std::min(kMostWaiting, waiting_.size());
  const size_t kept = std::min(room, bytes.size());
  if (kept > 0) {
    waiting_.append(bytes.substr(0, kept));
    mid_line_ = bytes[kept - 1] != '\n';
  }
  dropped_ += bytes.size() - kept;
}

void OutputCopy::Finish(std::chrono::milliseconds most) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + most;
  for (;;) {
    Write();
    if (way_ == Way::kNone || !Waiting()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return;
    pollfd room{fd_, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(left.count()));
  }
}

}  // namespace qel
