#include "host/keyboard/key_script_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/keyboard/key_script_line.h"

namespace qel {

std::optional<KeyScriptFault> FirstBadKeyScriptLine(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  off_t offset = lseek(fd, 0, SEEK_CUR);
  if (offset < 0) return std::nullopt;
  // Line by line, so that memory stays that of the longest line.
  int line_number = 0;
  std::string line;
  auto bad = [&]() {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ParseKeyScriptLine(line).kind == KeyScriptLine::Kind::kBad;
  };
  char chunk[8192];
  for (;;) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    offset += got;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] != '\n') {
        line += chunk[i];
        continue;
      }
      if (bad()) return KeyScriptFault{line_number, line};
      line.clear();
    }
  }
  // A last line without its line end still counts, as the reader takes it.
  if (!line.empty() && bad()) return KeyScriptFault{line_number, line};
  return std::nullopt;
}

}  // namespace qel
