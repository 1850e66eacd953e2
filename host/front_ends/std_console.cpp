/*
 * Writes console text straight to the descriptors, flushing stdio's buffer for that stream first
 * so earlier stdio output stays ahead; Out records whether its text ended mid-line so that Err can
 * close that line first.
 */
#include "host/front_ends/std_console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qel {
namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    // Zero bytes written, or an error other than an interrupt, drops the rest of the text.
    if (put <= 0) return;
    text.remove_prefix(static_cast<size_t>(put));
  }
}

}  // namespace

void StdConsole::Out(std::string_view text) {
  std::fflush(stdout);  // anything printed through stdio goes first
  WriteAll(STDOUT_FILENO, text);
  if (!text.empty()) out_mid_line_ = text.back() != '\n';
}

void StdConsole::Err(std::string_view text) {
  if (out_mid_line_ && !text.empty()) {
    WriteAll(STDOUT_FILENO, "\n");
    out_mid_line_ = false;
  }
  std::fflush(stderr);
  WriteAll(STDERR_FILENO, text);
}

void StdConsole::Flush() {
  std::fflush(nullptr);
}

}  // namespace qel
