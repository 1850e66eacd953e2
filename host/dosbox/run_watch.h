#pragma once
// What the DOS side of a run does on its private drive, as it happens: the
// status file written (the program has begun, or ended) and the launch pipe
// opened (a ready DOSBox is waiting). The host hears it from the kernel
// (inotify on the drive's folder), so neither side polls.

#include <string>

namespace qel {

class RunWatch {
 public:
  // Watches `private_drive`, the host folder; `pipe_name` is the launch
  // pipe's name in it, if the run has one.
  RunWatch(const std::string& private_drive, const std::string& pipe_name);
  ~RunWatch();
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;

  // Readable when something happened; -1 when the kernel gives no watch
  // (then the caller looks at the status file now and then).
  int fd() const { return fd_; }

  struct Seen {
    bool status_written = false;  // the status file was written and closed
    bool pipe_opened = false;     // the launch pipe was opened (by DOSBox)
  };
  // Takes what happened since the last call, without waiting.
  Seen Take();

 private:
  int fd_ = -1;
  std::string pipe_name_;
};

}  // namespace qel
