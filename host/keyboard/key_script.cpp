#include "host/keyboard/key_script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/keyboard/key_script_line.h"
#include "host/screen/png_snapshot.h"
#include "palmtop/machine.h"

namespace qel {

KeyScript::KeyScript(int fd, Screen& screen, Console& console)
    : fd_(fd), screen_(screen), console_(console) {
  struct stat info;
  regular_file_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

bool KeyScript::ReadLine(std::string_view& line) {
  if (regular_file_) return ReadLineAhead(line);
  long_line_.clear();
  while (!ended_) {
    char byte = 0;
    const ssize_t got = read(fd_, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended_ = true;
      break;
    }
    if (byte == '\n') {
      if (!long_line_.empty() && long_line_.back() == '\r') long_line_.pop_back();
      line = long_line_;
      return true;
    }
    long_line_ += byte;
  }
  line = long_line_;
  return !line.empty();  // a last line without its line end still counts
}

// A file can be read a block at a time and its offset set back to just past
// the line's end: the next program finds it where a byte-wise read would
// have left it, at a read and a seek a line instead of a read a byte. A line
// within one block is taken where it lies.
bool KeyScript::ReadLineAhead(std::string_view& line) {
  long_line_.clear();
  while (!ended_) {
    const ssize_t got = read(fd_, block_.data(), block_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended_ = true;
      break;
    }
    const auto* end =
        static_cast<const char*>(std::memchr(block_.data(), '\n', static_cast<size_t>(got)));
    if (end == nullptr) {
      long_line_.append(block_.data(), static_cast<size_t>(got));
      continue;
    }
    const ssize_t used = end - block_.data() + 1;
    if (used < got && lseek(fd_, used - got, SEEK_CUR) < 0) {
      // The file would not go back: the bytes after the line are lost to
      // whatever reads on, so read no further ahead from here.
      console_.Err("qel: cannot set the key script back to its next line\n");
      regular_file_ = false;
    }
    line = std::string_view(block_.data(), static_cast<size_t>(end - block_.data()));
    if (!long_line_.empty()) line = long_line_.append(line);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  line = long_line_;
  return !line.empty();
}

void KeyScript::Snap(const std::string& path) {
  if (!WritePngSnapshot(screen_.Frame(), path)) {
    console_.Err("qel: key script line " + std::to_string(line_number_) + ": cannot write " + path +
                 "\n");
  }
}

KeyCode KeyScript::ReadKey() {
  std::string_view line;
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
                     std::string(line) + "\"\n");
        console_.Flush();
        throw ProgramExit{kQuitCode};
    }
  }
  const KeyCode code = pending_.front();
  pending_.pop_front();
  return code;
}

}  // namespace qel
