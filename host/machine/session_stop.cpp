#include <string>

#include "host/machine/session.h"

namespace qel {

// The session ends without a quit. Its message goes to standard error; in
// a window it also stands on the text screen (qel's own is there already,
// as it wrote it) until the user has read it, as a fatal message stands on
// the palmtop's screen.
int Session::Stopped(const std::string& message, bool loaders_own) {
  if (!message.empty()) {
    settings_.console->Err(message);
    settings_.console->Flush();
  }
  // A closed window has nothing left to hold the message on.
  if (!settings_.window || closing_) return kStoppedStatus;
  if (loaders_own) {
    std::string lines = "\r\n";
    for (const char c : message) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text_->Feed(lines);
  }
  HoldStop();
  return kStoppedStatus;
}

void Session::HoldStop() {
  holding_ = true;
  while (settings_.window) {
    ReadTerminal();  // the last of what the chain wrote
    Present();
    const std::optional<WindowInput> input =
        settings_.window->NextInput(view_.shown(), static_cast<int>(kWindowTick.count()));
    if (!input) continue;
    if (input->kind == WindowInput::Kind::kKey || input->kind == WindowInput::Kind::kClose) return;
    // The text screen takes no pointer; a screenshot is still one.
    if (input->kind == WindowInput::Kind::kScreenshot) TakeScreenshot();
  }
}

// The machine stops: qel is told at its key wait, a program on the text
// screen is hung up.
void Session::Stop(const std::string& message) {
  settings_.console->Err(message);
  settings_.console->Flush();
  fatal_code_ = kStoppedStatus;
  if (script_) script_->Stop();
  if (qel_.key_wanted()) {
    GiveKey(0);
  } else if (!qel_.graphics()) {
    HangUp();
  }
}

}  // namespace qel
