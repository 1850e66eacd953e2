#pragma once
// One session of the machine, shared by the files that tell it: session.cpp
// holds its story (the chains, one chain's turns, what comes in); the stop
// held on the window, the hang-up, the window and the key script's view of
// the machine each have a file of their own. The rest of the host starts a
// session through RunScreenMachine (screen_machine.h) and never sees this.

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/machine/crash_guard.h"
#include "host/machine/key_script_pacer.h"
#include "host/machine/machine_channel.h"
#include "host/machine/machine_window.h"
#include "host/machine/palmtop_watch.h"
#include "host/machine/qel_link.h"
#include "host/machine/quit_report.h"
#include "host/machine/screen_machine.h"
#include "host/machine/settle_watch.h"
#include "host/machine/window_view.h"
#include "host/terminal/output_copy.h"
#include "host/terminal/pseudo_terminal.h"
#include "host/terminal/terminal_traffic.h"
#include "host/terminal/text_screen.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"

namespace qel {

// One session of the machine: qel started again and again on one screen,
// one keyboard and one terminal, until it quits.
class Session : private KeyScriptPacer::Target {
 public:
  explicit Session(MachineSettings settings);
  int Run();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kStoppedStatus = 1;
  static constexpr std::chrono::milliseconds kWindowTick{10};

  // The session's story.
  int RunChains();
  bool Prepare();
  bool StartQel(std::string& failure);
  int RunChain();
  void EndChain();
  int Stopped(const std::string& message, bool loaders_own);
  void HoldStop();

  // What comes in.
  void ReadTerminal();
  void ReadQel();
  void ReadState() { watch_->Follow(*text_, *terminal_); }

  // Where keys go.
  void PumpWindow();
  void GivePointer(const WindowInput& input);
  void TakeScreenshot();

  // How a chain ends.
  void HangUpWith(int signal_number);
  void CloseWindow();
  void Overtime();

  // What shows.
  void Compose(Framebuffer& frame, bool cursor_on) const;
  void Present();

  // The key script's view of the machine.
  bool Settled() override;
  bool QelWaitsForKey() const override { return qel_.key_wanted(); }
  void GiveKey(KeyCode code) override;
  void FlushTerminal() override;
  void EndInput() override;
  void HangUp() override;
  bool HungUp() const override { return hung_up_.has_value(); }
  void Snap(const std::string& path, int line_number) override;
  void Stop(const std::string& message) override;

  MachineSettings settings_;
  std::unique_ptr<PseudoTerminal> terminal_;
  std::unique_ptr<SharedFrame> shared_;
  std::unique_ptr<TextScreen> text_;
  std::unique_ptr<OutputCopy> copy_;
  std::unique_ptr<TerminalTraffic> traffic_;
  std::unique_ptr<PalmtopWatch> watch_;
  std::optional<KeyScriptPacer> script_;
  CrashGuard guard_;
  SettleWatch settle_;

  // The chain now on: qel, then what it launched.
  pid_t chain_ = -1;
  int chain_watch_ = -1;
  QelLink qel_;
  std::optional<Clock::time_point> hung_up_;
  bool closing_ = false;
  // The session is ending: the window closed, or the script's end hung a
  // chain up. The qel started after that is the last: it quits, or the
  // session ends without it.
  bool ending_ = false;
  bool last_qel_ = false;
  int fatal_code_ = 0;
  // The program the last chain launched could not run: the next qel waits
  // for a key on the text screen that says why.
  ReportPipe launch_report_;
  bool launch_failed_ = false;

  // The window.
  std::deque<WindowInput> window_input_;  // keys, clicks and the wheel
  WindowView view_;
  GuestView guest_;  // a DOS program's window in ours
  bool guest_shows_ = false;
  ProgramTitle title_;
  TitleNotice notice_;
  bool holding_ = false;  // stopped, waiting for the user to have read why
};

}  // namespace qel
