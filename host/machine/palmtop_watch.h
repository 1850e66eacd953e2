#pragma once
// The machine follows the palmtop's state as qel and the programs change it:
// the zoom sizes the text screen and the terminal, the display register
// decides how the text screen looks. This watches palmtop.ini's arrivals in
// the root, so that the text screen follows a change as it comes. (That an
// application starts at the size of the zoom its launch set does not rest
// on this watch: qel hands over only once the machine has sized the
// terminal, see machine_channel.h.)

#include <string>

namespace qel {

class PalmtopWatch {
 public:
  explicit PalmtopWatch(const std::string& root);
  ~PalmtopWatch();
  PalmtopWatch(const PalmtopWatch&) = delete;
  PalmtopWatch& operator=(const PalmtopWatch&) = delete;

  // To poll; -1 when the system gives no watch (the state is then read when
  // the text screen comes back only).
  int fd() const { return fd_; }
  // True when palmtop.ini arrived since the last call (or the watch lost
  // count).
  bool Changed();

 private:
  int fd_ = -1;
};

}  // namespace qel
