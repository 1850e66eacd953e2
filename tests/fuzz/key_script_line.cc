// The key-script line reader: whatever the lines say, each is nothing, keys,
// a snapshot to an absolute path, or a line that cannot be read.

#include "host/keyboard/key_script_line.h"

#include <cstdint>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const KeyScriptLine line = ParseKeyScriptLine(text.substr(0, end));
    if (line.kind == KeyScriptLine::Kind::kSnap) {
      FUZZ_CHECK(!line.snap_path.empty() && line.snap_path[0] == '/');
    }
    if (line.kind != KeyScriptLine::Kind::kKeys) FUZZ_CHECK(line.keys.empty());
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
