#include "host/machine/screen_machine.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string_view>

#include "host/machine/crash_guard.h"
#include "host/machine/key_script_pacer.h"
#include "host/machine/palmtop_watch.h"
#include "host/machine/qel_link.h"
#include "host/machine/settle_watch.h"
#include "host/machine/window_view.h"
#include "host/screen/png_snapshot.h"
#include "host/terminal/output_copy.h"
#include "host/terminal/pseudo_terminal.h"
#include "host/terminal/terminal_traffic.h"
#include "host/terminal/text_screen.h"
#include "palmtop/machine.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kStoppedStatus = 1;
// From a hang-up (or a closed window) to the end by force.
constexpr milliseconds kHangUpGrace{5000};
constexpr milliseconds kWindowTick{10};
// At the session's end, what waits in the copy of the output goes to a
// reader that takes it within this time.
constexpr milliseconds kCopyGrace{2000};

// The loader's own messages while the copy of the output holds its
// standard output: they go in the copy's turn, never waiting for its
// reader either (a screenshot's note must not freeze the window).
class CopiedConsole : public Console {
 public:
  CopiedConsole(Console& console, OutputCopy& copy) : console_(console), copy_(copy) {}
  void Out(std::string_view text) override { copy_.Add(text); }
  void Err(std::string_view text) override { console_.Err(text); }
  void Flush() override { console_.Flush(); }

 private:
  Console& console_;
  OutputCopy& copy_;
};
// The title while a stopped session waits to be read.
const std::string kStoppedTitleText = "QEL stopped · a key or closing the window ends it";

// One session of the machine: qel started again and again on one screen,
// one keyboard and one terminal, until it quits.
class Session : private KeyScriptPacer::Target {
 public:
  explicit Session(MachineSettings settings);
  int Run();

 private:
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

Session::Session(MachineSettings settings) : settings_(std::move(settings)) {
  if (settings_.script_fd >= 0 && !settings_.window) {
    script_.emplace(settings_.script_fd, static_cast<KeyScriptPacer::Target&>(*this));
  }
}

int Session::Run() {
  const int status = RunChains();
  if (copy_) copy_->Finish(kCopyGrace);
  return status;
}

// The loader's whole life: qel again after every exit but its quit, unless
// it keeps dying, or did not quit when the session was ending.
int Session::RunChains() {
  if (!Prepare()) return kStoppedStatus;
  for (;;) {
    std::string failure;
    if (!StartQel(failure)) {
      return Stopped("qelrun: cannot start " + settings_.qel_argv[0] + ": " + failure + "\n",
                     true);
    }
    const int status = RunChain();
    // Read after every run, so a report never lingers into the next one.
    const QelReport report = settings_.quit_report != nullptr
                                 ? ParseQelReport(settings_.quit_report->Take())
                                 : QelReport{true, ""};
    launch_failed_ = LaunchFailedIn(launch_report_.Take()) && qel_.handed_over();
    if (fatal_code_ != 0) return fatal_code_;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kQuitCode) {
      if (report.quit) return 0;
      if (!report.stop_message.empty() || !qel_.handed_over()) {
        return Stopped(report.stop_message, false);
      }
      // Not qel's stop: the program it launched ended with the very code.
      return Stopped("qelrun: the program QEL launched ended with " + std::to_string(kQuitCode) +
                         ", the code that stops QEL\n",
                     true);
    }
    if (last_qel_) {
      settings_.console->Err(closing_ ? "qelrun: qel did not quit after the window closed; stopping\n"
                                      : "qelrun: qel did not quit at the end of the key script; "
                                        "stopping\n");
      return kStoppedStatus;
    }
    if (guard_.NoteChainEnd(status, qel_.handed_over(), CrashGuard::Clock::now())) {
      return Stopped(CrashGuard::StopMessage(status), true);
    }
  }
}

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

bool Session::Prepare() {
  std::string error;
  shared_ = SharedFrame::Create(error);
  watch_ = std::make_unique<PalmtopWatch>(settings_.root);
  const TextGeometry& geometry = watch_->geometry();
  if (shared_) terminal_ = PseudoTerminal::Open(geometry.columns, geometry.rows, error);
  if (!terminal_) {
    settings_.console->Err("qelrun: " + error + "\n");
    return false;
  }
  text_ = std::make_unique<TextScreen>(geometry.columns, geometry.rows, settings_.fonts);
  if (settings_.copy_fd >= 0) copy_ = std::make_unique<OutputCopy>(settings_.copy_fd);
  traffic_ = std::make_unique<TerminalTraffic>(*terminal_, *text_, copy_.get());
  return true;
}

// qel starts on the text screen as the last program left it, sized for the
// zoom and with the terminal's settings as opened, its output flowing (a
// Ctrl+S typed into that program, or its tcflow, must not leave qel's
// title, "Loading..." or pause prompt waiting for ever), but with no
// sequence of that program's open and its cursor showing.
bool Session::StartQel(std::string& failure) {
  watch_->SizeForAProgram(*text_, *terminal_);
  terminal_->RestoreSettings();
  terminal_->StartOutput();
  text_->EndProgram();
  std::vector<std::string> environment = settings_.environment;
  if (settings_.window) {
    // Tells a DOS program's interpreter that its DOSBox window will show in ours.
    const std::string guest = settings_.window->GuestVariable();
    if (!guest.empty()) environment.push_back(guest);
  }
  // Once only: the start after the launch that failed.
  if (launch_failed_) environment.push_back(std::string(kLaunchFailedVariable) + "=1");
  launch_failed_ = false;
  std::vector<int> inherited;
  if (!qel_.Open(*shared_, settings_.quit_report, &launch_report_, environment, inherited,
                 failure)) {
    return false;
  }
  if (settings_.dos) settings_.dos->ChainStarts(environment, inherited);
  chain_ = terminal_->Start(settings_.qel_argv, environment, inherited, failure);
  qel_.Started(chain_ >= 0);
  if (settings_.dos) settings_.dos->ChainStarted(chain_);
  if (chain_ < 0) return false;
  chain_watch_ = static_cast<int>(syscall(SYS_pidfd_open, chain_, 0));
  if (script_) script_->NewRun();
  last_qel_ = ending_;
  // After a close, qel has the grace of a hang-up to reach its key wait,
  // where it quits; at the script's end it is paced as any qel.
  if (closing_) {
    hung_up_ = Clock::now();
  } else {
    hung_up_.reset();
  }
  settle_.TurnStarts();
  return true;
}

// One chain, from qel's start to the end of the last program it led to:
// show what it draws, route the keys, run the terminal.
int Session::RunChain() {
  for (;;) {
    std::vector<pollfd> watched = {{terminal_->master_fd(), POLLIN, 0}};
    if (traffic_->HasPending()) watched[0].events |= POLLOUT;
    if (copy_ && copy_->Waiting()) watched.push_back({copy_->fd(), POLLOUT, 0});
    if (chain_watch_ >= 0) watched.push_back({chain_watch_, POLLIN, 0});
    if (qel_.connected()) watched.push_back({qel_.fd(), POLLIN, 0});
    if (watch_->fd() >= 0) watched.push_back({watch_->fd(), POLLIN, 0});
    if (script_ && script_->WantsInput()) watched.push_back({script_->fd(), POLLIN, 0});
    if (settings_.window && settings_.window->EventFd() >= 0) {
      watched.push_back({settings_.window->EventFd(), POLLIN, 0});
    }
    if (settings_.dos) settings_.dos->AddDescriptors(watched);
    // The window, a key waiting for a settled screen and the grace times
    // need turns of their own.
    const bool ticking =
        settings_.window || (script_ && script_->Waiting()) || hung_up_ || closing_;
    poll(watched.data(), watched.size(), ticking ? static_cast<int>(kWindowTick.count()) : 1000);

    ReadTerminal();
    if (watch_->Changed()) ReadState();
    ReadQel();
    if (settings_.dos) settings_.dos->Turn();
    // A chain that has ended is seen to first: the next qel starts without
    // waiting for a turn of keys and screen checks that no one is left for.
    int status = 0;
    if (waitpid(chain_, &status, WNOHANG) == chain_) {
      ReadTerminal();
      EndChain();
      Present();
      return status;
    }
    if (settings_.window) {
      PumpWindow();
    } else if (script_) {
      script_->Run();
    } else if (qel_.key_wanted()) {
      GiveKey(key::kEsc);  // no keyboard at all: as at the end of a script
    }
    FlushTerminal();
    if (copy_) copy_->Write();
    Overtime();
    Present();
  }
}

void Session::EndChain() {
  if (settings_.dos) settings_.dos->ChainEnded();
  qel_.Close();
  if (chain_watch_ >= 0) close(chain_watch_);
  chain_watch_ = -1;
  chain_ = -1;
}

void Session::ReadTerminal() {
  if (traffic_->Read()) settle_.Touch();
}

void Session::FlushTerminal() {
  if (traffic_->Write()) settle_.Touch();
}

void Session::ReadQel() {
  for (;;) {
    const QelLink::Event event = qel_.Next();
    if (event == QelLink::Event::kNone) return;
    // qel is at work: the turn of the program it leads to starts after it.
    settle_.TurnStarts();
    switch (event) {
      case QelLink::Event::kClosed:
        // Back to text mode is a mode set: the text screen starts blank,
        // after what qel wrote before it, in the state qel left (read here
        // too, for a change the watch cannot see: palmtop.ini a link into
        // a folder).
        ReadTerminal();
        traffic_->StartBlankScreen();
        ReadState();
        // What qel writes next ("Loading...", a fatal message) must not
        // wait on output stopped by a Ctrl+S typed before its screen opened.
        terminal_->StartOutput();
        qel_.TextBack();
        break;
      case QelLink::Event::kKeyWanted:
        if (closing_ || fatal_code_ != 0) GiveKey(0);
        // qel's screen is up: the time to start a DOSBox for the next launch.
        if (settings_.dos) settings_.dos->QelWaits();
        break;
      case QelLink::Event::kHandOver: {
        // qel waits for the answer before it execs: the application starts
        // on a terminal of its zoom's size, never the size before it, and
        // with its output flowing.
        watch_->SizeForAProgram(*text_, *terminal_);
        terminal_->StartOutput();
        const TerminalSize size = terminal_->Size();
        qel_.HandedOver(size.columns, size.rows);
        break;
      }
      case QelLink::Event::kGone:
        // The text screen shows from now on.
        ReadState();
        return;
      default:
        break;
    }
  }
}

// Gives the key to qel when it waits for one, else to the terminal. Key 0
// with a closed window or a stopped machine is qel's end.
void Session::GiveKey(KeyCode code) {
  settle_.TurnStarts();
  if (!qel_.key_wanted()) {
    text_->PressKey(code);
  } else if (fatal_code_ != 0) {
    qel_.GiveQuit();
  } else if (closing_) {
    qel_.GiveClose();
  } else {
    qel_.GiveKey(code);
  }
}

// A click or the wheel goes to qel as it is, for qel to map against what it
// has on its screen.
void Session::GivePointer(const WindowInput& input) {
  const std::optional<std::string> message = PointerMessage(input);
  if (!message) return;
  if (fatal_code_ != 0 || closing_) {
    GiveKey(0);
    return;
  }
  settle_.TurnStarts();
  qel_.GivePointer(*message);
}

void Session::PumpWindow() {
  while (settings_.window) {
    const std::optional<WindowInput> input = settings_.window->NextInput(view_.shown(), 0);
    if (!input) break;
    switch (input->kind) {
      case WindowInput::Kind::kKey:
      case WindowInput::Kind::kClick:
      case WindowInput::Kind::kWheel:
        window_input_.push_back(*input);
        break;
      case WindowInput::Kind::kScreenshot:
        TakeScreenshot();
        break;
      case WindowInput::Kind::kClose:
        CloseWindow();
        return;
    }
  }
  // While qel draws its graphics screen, keys wait for its next request.
  while (!window_input_.empty() && (qel_.key_wanted() || !qel_.graphics())) {
    const WindowInput input = window_input_.front();
    window_input_.pop_front();
    if (input.kind == WindowInput::Kind::kKey) {
      GiveKey(input.code);
    } else if (qel_.graphics()) {
      GivePointer(input);
    }
    // The text screen takes no pointer: a terminal program reads keys only.
  }
}

void Session::TakeScreenshot() {
  Framebuffer frame;
  Compose(frame, true);
  std::optional<CopiedConsole> copied;
  if (copy_) copied.emplace(*settings_.console, *copy_);
  Console& console = copied ? static_cast<Console&>(*copied) : *settings_.console;
  notice_.Show(SaveScreenshot(frame, console));
}

// A program waits for input and its screen is complete.
bool Session::Settled() {
  if (qel_.key_wanted()) return true;
  if (qel_.graphics() || chain_ < 0) return false;
  return settle_.Settled([this] {
    return terminal_->UnreadInput() == 0 && terminal_->SessionWaitsForInput(chain_);
  });
}

void Session::EndInput() {
  traffic_->Queue("\x04");
  FlushTerminal();
}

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

void Session::Snap(const std::string& path, int line_number) {
  Framebuffer frame;
  Compose(frame, true);
  if (!WritePngSnapshot(frame, path)) {
    settings_.console->Err("qelrun: key script line " + std::to_string(line_number) +
                           ": cannot write " + path + "\n");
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

void Session::Compose(Framebuffer& frame, bool cursor_on) const {
  if (guest_shows_) {
    frame = guest_.frame();
  } else if (qel_.graphics()) {
    frame = shared_->frame();
  } else {
    text_->Draw(watch_->geometry(), TextLook{watch_->display_bits(), cursor_on}, frame);
  }
}

// The text screen is drawn again only when its cells, its look or the
// cursor's blink changed, so that a program waiting on it (or a DOS program
// starting) leaves the loader idle.
void Session::Present() {
  if (!settings_.window) return;
  // The program the ready DOSBox runs: no process of the chain names it.
  const std::string ready_program = settings_.dos ? settings_.dos->ReadyProgram() : "";
  const std::string& title = notice_.Over(
      holding_                ? kStoppedTitleText
      : ready_program.empty() ? title_.Of(chain_, qel_.graphics() || qel_.connected())
                              : ready_program);
  const TextGeometry& geometry = watch_->geometry();
  const uint8_t display_bits = watch_->display_bits();
  if (settings_.dos) {
    // Only DOSBoxes of this session come in, and one shows only once its
    // launch's program has begun.
    settings_.window->AdmitGuests(settings_.dos->GuestOwners());
    settings_.window->ShowGuest(settings_.dos->ShownGuest());
  }
  guest_shows_ = guest_.Update(*settings_.window, GuestLook{display_bits, geometry.black_and_white});
  const bool cursor_on = WindowView::CursorOn();
  if (guest_shows_ || qel_.graphics()) {
    view_.OtherShows();
  } else if (!view_.TextToDraw(text_->TakeChanged(), geometry, {display_bits, cursor_on})) {
    view_.Present(*settings_.window, view_.shown(), title);
    return;
  }
  Framebuffer frame;
  Compose(frame, cursor_on);
  view_.Present(*settings_.window, frame, title);
}

}  // namespace

int RunScreenMachine(MachineSettings settings) {
  // A reader of the copy that went away must not end the machine.
  signal(SIGPIPE, SIG_IGN);
  Session session(std::move(settings));
  return session.Run();
}

}  // namespace qel
