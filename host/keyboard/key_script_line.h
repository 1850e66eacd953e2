#pragma once
// One line of a key script: the keys it stands for, a snapshot to take, or
// nothing. Scripts name keys as people write them ("Enter", "Alt+F3",
// "type:report.txt"); this turns them into the BIOS key codes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palmtop/keyboard.h"

namespace qel {

struct KeyScriptLine {
  enum class Kind { kNothing, kKeys, kSnap, kBad };
  Kind kind = Kind::kNothing;
  std::vector<KeyCode> keys;  // kKeys: in order
  std::string snap_path;      // kSnap: an absolute host path
};

// `line` without its line end.
KeyScriptLine ParseKeyScriptLine(std::string_view line);
// The key of a line that names one key, as most lines do: what
// ParseKeyScriptLine gives as its only key, without building the list.
std::optional<KeyCode> SingleKeyOf(std::string_view line);

}  // namespace qel
