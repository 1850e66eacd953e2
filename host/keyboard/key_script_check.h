#pragma once
// A key script that is a regular file (qelrun < tour.keys) is checked whole
// before its first key is given, so that a bad line stops the run before
// anything is done instead of halfway through. A pipe is read as it comes,
// since a script may be fed in stages, and so is not checked ahead.

#include <optional>
#include <string>

namespace qel {

struct KeyScriptFault {
  int line_number = 0;  // counted from where the script is read next
  std::string line;     // without its line end
};

// The first line of the script on `fd` that is no token, read from the
// file's current offset to its end without moving the offset; nothing when
// every line reads or `fd` is not a regular file.
std::optional<KeyScriptFault> FirstBadKeyScriptLine(int fd);

}  // namespace qel
