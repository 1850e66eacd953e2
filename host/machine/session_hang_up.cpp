#include <signal.h>

#include <chrono>

#include "host/machine/session.h"

namespace qel {
namespace {

using std::chrono::milliseconds;

// From a hang-up (or a closed window) to the end by force.
constexpr milliseconds kHangUpGrace{5000};

}  // namespace

// The script's end: the qel started after this hang-up is the last.
void Session::HangUp() {
  ending_ = true;
  HangUpWith(SIGHUP);
}

void Session::HangUpWith(int signal_number) {
  hung_up_ = Clock::now();
  if (chain_ < 0) return;
  const pid_t foreground = terminal_->ForegroundGroup();
  if (foreground > 0 && foreground != chain_) kill(-foreground, signal_number);
  kill(-chain_, signal_number);
  kill(-chain_, SIGCONT);
}

// Closing the window is a hang-up, as closing a terminal is: the program
// on the text screen ends, and qel, at its next key wait, quits. Whatever
// runs has the grace of a hang-up to do so before it is ended by force, so
// that the loader never outlives its window.
void Session::CloseWindow() {
  closing_ = ending_ = true;
  settings_.window.reset();
  guest_shows_ = false;
  hung_up_ = Clock::now();
  if (qel_.key_wanted()) {
    GiveKey(0);
  } else if (!qel_.graphics()) {
    HangUpWith(SIGHUP);
  }
}

// A chain that a hang-up did not end within its grace is ended by force.
void Session::Overtime() {
  if (!hung_up_ || chain_ < 0 || qel_.key_wanted()) return;
  if (Clock::now() - *hung_up_ >= kHangUpGrace) HangUpWith(SIGKILL);
}

}  // namespace qel
