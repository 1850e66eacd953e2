#include "host/machine/session.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

#include "palmtop/machine.h"

namespace qel {
namespace {

using std::chrono::milliseconds;

// At the session's end, what waits in the copy of the output goes to a
// reader that takes it within this time.
constexpr milliseconds kCopyGrace{2000};

}  // namespace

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

int RunScreenMachine(MachineSettings settings) {
  // A reader of the copy that went away must not end the machine.
  signal(SIGPIPE, SIG_IGN);
  Session session(std::move(settings));
  return session.Run();
}

}  // namespace qel
