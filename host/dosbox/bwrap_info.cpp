/*
 * Takes the first digits after the child-pid key in bwrap's info text, without parsing the JSON.
 */
#include "host/dosbox/bwrap_info.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace qel {

pid_t ReadSandboxChildPid(int fd) {
  std::string text;
  char buffer[256];
  // Stop at the brace, since bwrap keeps the pipe open and a further read would block; 4096 bytes
  // bounds the text.
  while (text.find('}') == std::string::npos && text.size() < 4096) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  const size_t key = text.find("\"child-pid\"");
  if (key == std::string::npos) return 0;
  const size_t digits = text.find_first_of("0123456789", key);
  if (digits == std::string::npos) return 0;
  return static_cast<pid_t>(std::strtol(text.c_str() + digits, nullptr, 10));
}

}  // namespace qel
