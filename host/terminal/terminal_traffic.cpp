#include "host/terminal/terminal_traffic.h"

#include <unistd.h>

#include <cerrno>

namespace qel {

bool TerminalTraffic::Read() {
  char buffer[65536];
  bool any = false;
  for (int turn = 0; turn < 16; ++turn) {
    const ssize_t got = read(terminal_.master_fd(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const std::string_view bytes(buffer, static_cast<size_t>(got));
    text_.Feed(bytes);
    CopyOut(bytes);
    any = true;
  }
  return any;
}

// What the terminal has not taken yet keeps the text screen's next bytes
// with the text screen, which stops answering a program that asks and never
// reads: neither grows without bound.
bool TerminalTraffic::Write() {
  if (to_terminal_.empty()) to_terminal_ = text_.TakeInput();
  if (to_terminal_.empty()) return false;
  const ssize_t put = write(terminal_.master_fd(), to_terminal_.data(), to_terminal_.size());
  if (put <= 0) return false;
  to_terminal_.erase(0, static_cast<size_t>(put));
  return true;
}

void TerminalTraffic::StartBlankScreen() {
  text_.Clear();
  if (copy_mid_line_) CopyOut("\n");
}

// The copy is for a log or a pipe: line ends come as LF alone, and a CR that
// returns over a line is kept.
void TerminalTraffic::CopyOut(std::string_view bytes) {
  if (copy_ == nullptr) return;
  std::string copy;
  copy.reserve(bytes.size());
  for (const char c : bytes) {
    if (c == '\r') {
      ++carriage_returns_;
      continue;
    }
    if (c != '\n') copy.append(carriage_returns_, '\r');
    carriage_returns_ = 0;
    copy += c;
  }
  if (!copy.empty()) copy_mid_line_ = copy.back() != '\n';
  copy_->Add(copy);
}

}  // namespace qel
