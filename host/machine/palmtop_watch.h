#pragma once
// The machine follows the palmtop's state as qel and the programs change it:
// the zoom sizes the text screen and the terminal, the display register
// decides how the text screen looks. This reads that state from palmtop.ini
// and applies it, and watches the file's arrivals in the root, so that the
// text screen follows a change as it comes. (That an application starts at
// the size of the zoom its launch set does not rest on this watch: qel
// hands over only once the machine has sized the terminal, see
// machine_channel.h.)

#include <cstdint>
#include <string>

#include "host/terminal/pseudo_terminal.h"
#include "host/terminal/text_geometry.h"
#include "host/terminal/text_screen.h"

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

  // The state as last read.
  const TextGeometry& geometry() const { return geometry_; }
  uint8_t display_bits() const { return display_bits_; }
  // Reads palmtop.ini; a new zoom resizes `text` and `terminal`.
  void Follow(TextScreen& text, PseudoTerminal& terminal);
  // The same, and the terminal gets the zoom's size even when the zoom has
  // not changed: every program of the chain starts with it, whatever the
  // one before it set (stty).
  void SizeForAProgram(TextScreen& text, PseudoTerminal& terminal);

 private:
  std::string root_;
  int fd_ = -1;
  TextGeometry geometry_;
  uint8_t display_bits_ = 0x02;
};

}  // namespace qel
