#include "host/keyboard/key_script.h"

#include <unistd.h>

#include <cerrno>

#include "host/keyboard/key_script_line.h"
#include "host/screen/png_snapshot.h"
#include "palmtop/machine.h"

namespace qel {

KeyScript::KeyScript(int fd, Screen& screen, Console& console)
    : fd_(fd), screen_(screen), console_(console) {}

bool KeyScript::ReadLine(std::string& line) {
  line.clear();
  while (!ended_) {
    char byte = 0;
    const ssize_t got = read(fd_, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended_ = true;
      break;
    }
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line += byte;
  }
  return !line.empty();  // a last line without its line end still counts
}

void KeyScript::Snap(const std::string& path) {
  if (!WritePngSnapshot(screen_.Frame(), path)) {
    console_.Err("qel: key script line " + std::to_string(line_number_) + ": cannot write " + path +
                 "\n");
  }
}

KeyCode KeyScript::ReadKey() {
  std::string line;
  while (pending_.empty()) {
    if (!ReadLine(line)) return key::kEsc;
    ++line_number_;
    if (const std::optional<KeyCode> key = SingleKeyOf(line)) return *key;
    const KeyScriptLine parsed = ParseKeyScriptLine(line);
    switch (parsed.kind) {
      case KeyScriptLine::Kind::kNothing:
        break;
      case KeyScriptLine::Kind::kKeys:
        pending_.insert(pending_.end(), parsed.keys.begin(), parsed.keys.end());
        break;
      case KeyScriptLine::Kind::kSnap:
        Snap(parsed.snap_path);
        break;
      case KeyScriptLine::Kind::kBad:
        console_.Err("qel: key script line " + std::to_string(line_number_) + ": not a key: \"" +
                     line + "\"\n");
        console_.Flush();
        throw ProgramExit{kQuitCode};
    }
  }
  const KeyCode code = pending_.front();
  pending_.pop_front();
  return code;
}

}  // namespace qel
