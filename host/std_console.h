#pragma once
// Standard output and standard error, written straight to the descriptors
// with nothing held back, so that what QEL prints stays in order with what
// the programs it hands over to print after it.

#include "palmtop/console.h"

namespace qel {

class StdConsole : public Console {
 public:
  void Out(std::string_view text) override;
  void Err(std::string_view text) override;
  void Flush() override;
};

}  // namespace qel
