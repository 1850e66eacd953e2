/*
 * Answers the key script's questions about the machine: whether the screen is settled for the next
 * key, how a program's input is ended, and how a snapshot of what shows is written.
 */
#include <string>

#include "host/machine/session.h"
#include "host/screen/png_snapshot.h"

namespace qel {

// A program waits for input and its screen is complete.
bool Session::Settled() {
  if (qel_.key_wanted()) return true;
  if (qel_.graphics() || chain_ < 0) return false;
  return settle_.Settled([this] {
    return terminal_->UnreadInput() == 0 && terminal_->SessionWaitsForInput(chain_);
  });
}

void Session::EndInput() {
  // Ctrl+D, the terminal's end-of-input character, is queued and flushed at once.
  traffic_->Queue("\x04");
  FlushTerminal();
}

void Session::Snap(const std::string& path, int line_number) {
  Framebuffer frame;
  Compose(frame, true);
  if (!WritePngSnapshot(frame, path)) {
    settings_.console->Err("qelrun: key script line " + std::to_string(line_number) +
                           ": cannot write " + path + "\n");
  }
}

}  // namespace qel
