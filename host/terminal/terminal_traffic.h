#pragma once
// The pseudo-terminal's traffic as the loader sees it: what the programs
// write goes to the text screen and, as it comes, to a copy on the loader's
// standard output (see OutputCopy); keys typed for the terminal, and the text screen's own
// answers to the programs' queries, wait here until the terminal takes them.

#include <string>
#include <string_view>

#include "host/terminal/output_copy.h"
#include "host/terminal/pseudo_terminal.h"
#include "host/terminal/text_screen.h"

namespace qel {

class TerminalTraffic {
 public:
  // `copy` null: the output goes to the text screen only.
  TerminalTraffic(PseudoTerminal& terminal, TextScreen& text, OutputCopy* copy)
      : terminal_(terminal), text_(text), copy_(copy) {}

  // Takes a bounded amount of output, so that a flood leaves keys and the
  // window their turn. True when any came.
  bool Read();
  // Hands the terminal what waits for it; true when any of it went.
  bool Write();
  // Bytes to type, sent at the next Write.
  void Queue(std::string_view bytes) { to_terminal_ += bytes; }
  bool HasPending() const { return !to_terminal_.empty(); }
  size_t PendingBytes() const { return to_terminal_.size(); }

  // The text screen starts blank, as a mode set leaves it: the copy's open
  // line is ended so that what comes next starts a line of its own.
  void StartBlankScreen();

 private:
  void CopyOut(std::string_view bytes);

  PseudoTerminal& terminal_;
  TextScreen& text_;
  OutputCopy* copy_;
  std::string to_terminal_;
  size_t carriage_returns_ = 0;  // held back from the copy: CR before LF goes
  bool copy_mid_line_ = false;   // the copy's last line is open
};

}  // namespace qel
