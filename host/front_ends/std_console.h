#pragma once
// Standard output and standard error, written straight to the descriptors
// with nothing held back, so that what QEL prints stays in order with what
// the programs it hands over to print after it.

#include "palmtop/console.h"

namespace qel {

// A message on standard error starts on a line of its own: QEL leaves
// "Loading..." open on standard output, and on the palmtop the switch back
// to text mode before a fatal message clears that line away.
class StdConsole : public Console {
 public:
  void Out(std::string_view text) override;
  void Err(std::string_view text) override;
  void Flush() override;

 private:
  bool out_mid_line_ = false;
};

}  // namespace qel
