#pragma once
// Standard output and standard error of the DOS process: the text-mode
// messages, the fatal-error line and the bell.

#include <string_view>

namespace qel {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Out(std::string_view text) = 0;
  virtual void Err(std::string_view text) = 0;
  virtual void Flush() = 0;
};

}  // namespace qel
