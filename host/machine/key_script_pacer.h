#pragma once
// Headless, the machine's keyboard is a key script (see KeyScriptLine): each
// token is given only once the screen it goes to is complete, so that a
// script and its "!snap" see every screen whole; qel takes one key a wait,
// a program on the text screen takes a token's keys at once. At the script's
// end qel reads Esc, and a program on the text screen gets end of input,
// then a hang-up.
//
// The script is read as it comes, without blocking the machine: a pipe may
// feed it in stages.

#include <chrono>
#include <optional>
#include <string>

#include "host/keyboard/key_script_line.h"
#include "palmtop/keyboard.h"

namespace qel {

class KeyScriptPacer {
 public:
  // The machine as the script drives it.
  class Target {
   public:
    virtual ~Target() = default;
    // The screen is complete and someone waits for a key.
    virtual bool Settled() = 0;
    virtual bool QelWaitsForKey() const = 0;
    // A key to whoever takes it: qel at its wait, else the terminal.
    virtual void GiveKey(KeyCode code) = 0;
    // Sends the terminal what was typed.
    virtual void FlushTerminal() = 0;
    virtual void EndInput() = 0;    // Ctrl+D on the terminal
    virtual void HangUp() = 0;      // the chain's hang-up, once
    virtual bool HungUp() const = 0;
    // A "!snap" line: the screen as a PNG.
    virtual void Snap(const std::string& path, int line_number) = 0;
    // The script cannot go on: the machine stops with `message`.
    virtual void Stop(const std::string& message) = 0;
  };

  KeyScriptPacer(int fd, Target& target) : fd_(fd), target_(target) {}

  int fd() const { return fd_; }
  // True when the machine should wait for more of the script.
  bool WantsInput() const { return !ended_ && !action_; }
  // True when a token waits for its screen, or the script's end for the
  // chain: the machine must look again soon, not only on input.
  bool Waiting() const { return action_.has_value() || ended_; }

  // Gives whatever the screen is ready for.
  void Run();
  // A new qel starts: the end of input is owed to the new chain.
  void NewRun() { end_of_input_sent_.reset(); }
  // The machine stops: nothing more of the script is given.
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;

  bool NextLine(std::string& line);
  void EndOfScript();

  int fd_;
  Target& target_;
  std::string buffer_;
  bool ended_ = false;
  bool stopped_ = false;
  int line_number_ = 0;
  std::optional<KeyScriptLine> action_;
  std::optional<Clock::time_point> end_of_input_sent_;
};

}  // namespace qel
