#pragma once
// The machine follows the palmtop's state as qel and the programs change it:
// the zoom sizes the text screen and the terminal, the display register
// decides how the text screen looks. This watches palmtop.ini's arrivals in
// the root, so that a zoom set just before a launch is in place before the
// application asks for its terminal's size.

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
