#include "host/machine/screen_machine.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <optional>

#include "host/machine/crash_guard.h"
#include "host/machine/guest_picture.h"
#include "host/bios/host_palmtop.h"
#include "host/keyboard/key_script_line.h"
#include "host/machine/machine_channel.h"
#include "host/bios/palmtop_state.h"
#include "host/screen/png_snapshot.h"
#include "host/machine/pseudo_terminal.h"
#include "host/screen/screenshot_file.h"
#include "host/machine/text_screen.h"
#include "palmtop/machine.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kStoppedStatus = 1;
// Output that has stopped this long, with a program seen waiting for input
// as long, is a complete screen.
constexpr milliseconds kSettleTime{50};
// A program that never waits for input counts as waiting after this long
// without output, so that a script goes on.
constexpr milliseconds kBusyTime{10000};
// At the end of the script: from Ctrl+D to the hang-up, and from a hang-up
// (or a closed window) to the end by force.
constexpr milliseconds kEndOfInputGrace{1000};
constexpr milliseconds kHangUpGrace{5000};
constexpr milliseconds kWindowTick{10};
constexpr milliseconds kBlinkHalf{500};

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text.remove_prefix(static_cast<size_t>(put));
  }
}

class Session {
 public:
  explicit Session(MachineSettings settings) : settings_(std::move(settings)) {}
  ~Session() {
    if (inotify_ >= 0) close(inotify_);
  }

  int Run();

 private:
  // The session.
  bool Prepare();
  bool StartQel(std::string& failure);
  int RunUntilEnd();
  void EndRun();
  void ReloadState();
  void HangUp(int signal_number);

  // What comes in.
  void ReadTerminal();
  void ReadChannel();
  void ReadStateChanges();
  void CopyOut(std::string_view bytes);
  void WriteTerminal();

  // Keys.
  bool Settled();
  void GiveKey(KeyCode code);
  void GivePointer(const WindowInput& input);
  void PumpWindow();
  void RunScript();
  bool NextScriptLine(std::string& line);
  void EndOfScript();
  void Fatal(const std::string& message);
  void CloseWindow();
  void Overtime();

  // What shows.
  void Compose(Framebuffer& frame, bool cursor_on) const;
  void RefreshGuest();
  void Present();
  void UpdateTitle();
  void SaveScreenshot();

  MachineSettings settings_;
  std::unique_ptr<PseudoTerminal> terminal_;
  std::unique_ptr<SharedFrame> shared_;
  std::unique_ptr<TextScreen> text_;
  TextGeometry geometry_;
  uint8_t display_bits_ = 0x02;
  int inotify_ = -1;
  CrashGuard guard_;

  // The run of the chain now on.
  pid_t child_ = -1;
  int child_watch_ = -1;
  int channel_ = -1;
  bool graphics_ = false;
  bool key_wanted_ = false;
  std::string to_terminal_;
  Clock::time_point last_activity_ = Clock::now();
  size_t carriage_returns_ = 0;  // held back from the copy: CR before LF goes
  bool copy_mid_line_ = false;   // the copy's last line is open

  // Keys and the script.
  std::deque<WindowInput> window_input_;  // keys, clicks and the wheel
  std::string script_buffer_;
  bool script_ended_ = false;
  int line_number_ = 0;
  std::optional<KeyScriptLine> action_;
  std::optional<Clock::time_point> waiting_since_;
  std::optional<Clock::time_point> end_of_input_sent_;
  std::optional<Clock::time_point> hung_up_;
  bool closing_ = false;
  int fatal_code_ = 0;

  // The window.
  GuestPicture guest_;  // a DOS program's picture, while its window is in ours
  bool guest_in_ = false;
  GuestLook guest_look_;
  Framebuffer guest_frame_;
  Framebuffer shown_;
  bool shown_valid_ = false;
  std::string title_ = kMachineWindowTitle;
  std::string shown_title_;
  Clock::time_point title_read_;
};

bool Session::Prepare() {
  std::string error;
  shared_ = SharedFrame::Create(error);
  if (shared_) {
    const PalmtopState state = HostPalmtop::ReadState(settings_.root);
    geometry_ = GeometryOfZoom(state.zoom, state.text_mode);
    display_bits_ = state.display_bits;
    terminal_ = PseudoTerminal::Open(geometry_.columns, geometry_.rows, error);
  }
  if (!terminal_) {
    settings_.console->Err("qelrun: " + error + "\n");
    return false;
  }
  text_ = std::make_unique<TextScreen>(geometry_.columns, geometry_.rows, settings_.fonts);
  // The zoom changes just before a launch: watching palmtop.ini sizes the
  // terminal before the application starts and asks for its size.
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ >= 0)
    inotify_add_watch(inotify_, settings_.root.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  return true;
}

void Session::ReloadState() {
  const PalmtopState state = HostPalmtop::ReadState(settings_.root);
  const TextGeometry geometry = GeometryOfZoom(state.zoom, state.text_mode);
  if (!(geometry == geometry_)) {
    geometry_ = geometry;
    text_->Resize(geometry.columns, geometry.rows);
    terminal_->SetSize(geometry.columns, geometry.rows);
  }
  display_bits_ = state.display_bits;
}

bool Session::StartQel(std::string& failure) {
  ReloadState();
  terminal_->RestoreSettings();
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    failure = std::strerror(errno);
    return false;
  }
  std::vector<std::string> environment = settings_.environment;
  if (settings_.window) {
    // Tells a DOS program's interpreter that its DOSBox window will show in ours.
    const std::string guest = settings_.window->GuestVariable();
    if (!guest.empty()) environment.push_back(guest);
  }
  environment.push_back(std::string(kMachineScreenVariable) + "=3");
  environment.push_back(std::string(kMachineChannelVariable) + "=4");
  std::vector<int> inherited = {shared_->fd(), pair[1]};
  if (settings_.quit_report != nullptr) {
    environment.push_back(std::string(kQuitReportVariable) + "=5");
    inherited.push_back(settings_.quit_report->write_fd());
  }
  child_ = terminal_->Start(settings_.qel_argv, environment, inherited, failure);
  close(pair[1]);
  if (child_ < 0) {
    close(pair[0]);
    return false;
  }
  channel_ = pair[0];
  child_watch_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
  graphics_ = false;
  key_wanted_ = false;
  end_of_input_sent_.reset();
  hung_up_.reset();
  last_activity_ = Clock::now();
  return true;
}

void Session::EndRun() {
  if (channel_ >= 0) close(channel_);
  if (child_watch_ >= 0) close(child_watch_);
  channel_ = child_watch_ = -1;
  child_ = -1;
  graphics_ = key_wanted_ = false;
}

void Session::HangUp(int signal_number) {
  if (child_ < 0) return;
  const pid_t foreground = terminal_->ForegroundGroup();
  if (foreground > 0 && foreground != child_) kill(-foreground, signal_number);
  kill(-child_, signal_number);
  kill(-child_, SIGCONT);
}

void Session::CopyOut(std::string_view bytes) {
  if (settings_.copy_fd < 0) return;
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
  WriteAll(settings_.copy_fd, copy);
}

void Session::ReadTerminal() {
  char buffer[65536];
  // A bounded amount a turn, so that a flood of output leaves keys and the
  // window their turn.
  for (int turn = 0; turn < 16; ++turn) {
    const ssize_t got = read(terminal_->master_fd(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    const std::string_view bytes(buffer, static_cast<size_t>(got));
    text_->Feed(bytes);
    CopyOut(bytes);
    last_activity_ = Clock::now();
  }
}

void Session::WriteTerminal() {
  to_terminal_ += text_->TakeInput();
  if (to_terminal_.empty()) return;
  const ssize_t put = write(terminal_->master_fd(), to_terminal_.data(), to_terminal_.size());
  if (put > 0) {
    to_terminal_.erase(0, static_cast<size_t>(put));
    last_activity_ = Clock::now();
  }
}

void Session::ReadChannel() {
  while (channel_ >= 0) {
    char buffer[channel::kLongestMessage];
    const ssize_t got = recv(channel_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // qel handed over to the command interpreter (its end closes at exec)
      // or died: the text screen shows from now on.
      close(channel_);
      channel_ = -1;
      graphics_ = key_wanted_ = false;
      last_activity_ = Clock::now();
      ReloadState();
      return;
    }
    // qel is at work: the quiet that makes a busy program count as
    // waiting starts again.
    last_activity_ = Clock::now();
    switch (buffer[0]) {
      case channel::kOpenGraphics:
        graphics_ = true;
        break;
      case channel::kCloseGraphics:
        // Back to text mode is a mode set: the text screen starts blank,
        // after what qel wrote before it.
        ReadTerminal();
        text_->Clear();
        if (copy_mid_line_) CopyOut("\n");
        graphics_ = false;
        // The text screen shows in the state qel left; a change that the
        // watch on the root cannot see (palmtop.ini a link into a folder)
        // is read here all the same.
        ReloadState();
        SendChannelMessage(channel_, std::string(1, channel::kTextBack));
        break;
      case channel::kReadKey:
        key_wanted_ = true;
        if (closing_ || fatal_code_ != 0) GiveKey(0);
        break;
      default:
        break;
    }
  }
}

void Session::ReadStateChanges() {
  if (inotify_ < 0) return;
  // Only the state file's own arrival counts: its temporary being written
  // beside it, or a snapshot saved in the root, changes nothing.
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (ssize_t got; (got = read(inotify_, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_Q_OVERFLOW) != 0 ||
          (event->len > 0 && std::strcmp(event->name, "palmtop.ini") == 0)) {
        changed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (changed) ReloadState();
}

// A program waits for input and its screen is complete: it has been seen
// waiting, with no output, for a while, because its last output may still be
// on its way through the terminal when it already waits.
bool Session::Settled() {
  if (key_wanted_) return true;
  if (graphics_ || child_ < 0) return false;
  const Clock::time_point now = Clock::now();
  const auto quiet = now - last_activity_;
  if (quiet >= kBusyTime) return true;
  if (terminal_->UnreadInput() > 0 || !terminal_->SessionWaitsForInput(child_)) {
    waiting_since_.reset();
    return false;
  }
  if (!waiting_since_ || *waiting_since_ < last_activity_) waiting_since_ = now;
  return quiet >= kSettleTime && now - *waiting_since_ >= kSettleTime;
}

// Gives the key to qel when it waits for one, else to the terminal. Key 0
// with a closed window or a stopped script is qel's end.
void Session::GiveKey(KeyCode code) {
  last_activity_ = Clock::now();
  if (key_wanted_) {
    key_wanted_ = false;
    std::string message = KeyMessage(code);
    if (fatal_code_ != 0) {
      message = std::string(1, channel::kQuit);
    } else if (closing_) {
      message = std::string(1, channel::kClose);
    }
    SendChannelMessage(channel_, message);
    return;
  }
  text_->PressKey(code);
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
  last_activity_ = Clock::now();
  key_wanted_ = false;
  SendChannelMessage(channel_, *message);
}

void Session::Fatal(const std::string& message) {
  settings_.console->Err(message);
  settings_.console->Flush();
  fatal_code_ = kStoppedStatus;
  script_ended_ = true;
  if (key_wanted_) {
    GiveKey(0);
  } else if (!graphics_) {
    HangUp(SIGHUP);
    hung_up_ = Clock::now();
  }
}

bool Session::NextScriptLine(std::string& line) {
  for (;;) {
    const size_t end = script_buffer_.find('\n');
    if (end != std::string::npos) {
      line = script_buffer_.substr(0, end);
      script_buffer_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (script_ended_) {
      if (script_buffer_.empty()) return false;
      line.swap(script_buffer_);  // a last line without its line end still counts
      script_buffer_.clear();
      return true;
    }
    pollfd ready{settings_.script_fd, POLLIN, 0};
    if (poll(&ready, 1, 0) != 1) return false;
    char buffer[4096];
    const ssize_t got = read(settings_.script_fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      script_ended_ = true;
    } else {
      script_buffer_.append(buffer, static_cast<size_t>(got));
    }
  }
}

void Session::RunScript() {
  for (;;) {
    if (!action_) {
      std::string line;
      if (!NextScriptLine(line)) {
        if (script_ended_ && fatal_code_ == 0) EndOfScript();
        return;
      }
      ++line_number_;
      KeyScriptLine parsed = ParseKeyScriptLine(line);
      if (parsed.kind == KeyScriptLine::Kind::kNothing) continue;
      if (parsed.kind == KeyScriptLine::Kind::kBad) {
        Fatal("qelrun: key script line " + std::to_string(line_number_) + ": not a key: \"" + line +
              "\"\n");
        return;
      }
      action_ = std::move(parsed);
    }
    if (!Settled()) return;
    if (action_->kind == KeyScriptLine::Kind::kSnap) {
      Framebuffer frame;
      Compose(frame, true);
      if (!WritePngSnapshot(frame, action_->snap_path)) {
        settings_.console->Err("qelrun: key script line " + std::to_string(line_number_) +
                               ": cannot write " + action_->snap_path + "\n");
      }
      action_.reset();
      continue;
    }
    if (key_wanted_) {
      // qel takes one key a wait.
      GiveKey(action_->keys.front());
      action_->keys.erase(action_->keys.begin());
    } else {
      for (const KeyCode code : action_->keys) GiveKey(code);
      action_->keys.clear();
      WriteTerminal();
    }
    if (action_->keys.empty()) action_.reset();
  }
}

// The script is over: qel reads Esc; a program in text mode gets end of
// input, then a hang-up.
void Session::EndOfScript() {
  if (key_wanted_) {
    GiveKey(key::kEsc);
    return;
  }
  if (hung_up_ || !Settled()) return;
  const Clock::time_point now = Clock::now();
  if (!end_of_input_sent_) {
    to_terminal_ += '\x04';
    end_of_input_sent_ = now;
    WriteTerminal();
  } else if (now - *end_of_input_sent_ >= kEndOfInputGrace) {
    HangUp(SIGHUP);
    hung_up_ = now;
  }
}

// Closing the window is a hang-up, as closing a terminal is: the program
// on the text screen ends, and qel, at its next key wait, quits.
void Session::CloseWindow() {
  closing_ = true;
  settings_.window.reset();
  guest_in_ = false;
  if (key_wanted_) {
    GiveKey(0);
  } else if (!graphics_) {
    HangUp(SIGHUP);
    hung_up_ = Clock::now();
  }
}

// A chain that a hang-up did not end within its grace is ended by force.
void Session::Overtime() {
  if (!hung_up_ || child_ < 0 || key_wanted_) return;
  if (Clock::now() - *hung_up_ >= kHangUpGrace) {
    HangUp(SIGKILL);
    hung_up_ = Clock::now();
  }
}

void Session::PumpWindow() {
  while (settings_.window) {
    const std::optional<WindowInput> input = settings_.window->NextInput(shown_, 0);
    if (!input) break;
    switch (input->kind) {
      case WindowInput::Kind::kKey:
      case WindowInput::Kind::kClick:
      case WindowInput::Kind::kWheel:
        window_input_.push_back(*input);
        break;
      case WindowInput::Kind::kScreenshot:
        SaveScreenshot();
        break;
      case WindowInput::Kind::kClose:
        CloseWindow();
        return;
    }
  }
  // While qel draws its graphics screen, keys wait for its next request.
  while (!window_input_.empty() && (key_wanted_ || !graphics_)) {
    const WindowInput input = window_input_.front();
    window_input_.pop_front();
    if (input.kind == WindowInput::Kind::kKey) {
      GiveKey(input.code);
    } else if (graphics_) {
      GivePointer(input);
    }
    // The text screen takes no pointer: a terminal program reads keys only.
  }
  WriteTerminal();
}

void Session::Compose(Framebuffer& frame, bool cursor_on) const {
  if (guest_in_) {
    frame = guest_frame_;
  } else if (graphics_) {
    frame = shared_->frame();
  } else {
    text_->Draw(geometry_, TextLook{display_bits_, cursor_on}, frame);
  }
}

// A DOS program's window in ours shows its picture in the palmtop's look,
// drawn again only when the picture or the look changed.
void Session::RefreshGuest() {
  const GuestUpdate update = settings_.window->UpdateGuest(guest_);
  // Until its first picture, the text screen says where the program runs.
  if (update == GuestUpdate::kNone) guest_ = GuestPicture{};
  guest_in_ = update != GuestUpdate::kNone && !guest_.empty();
  const GuestLook look{display_bits_, geometry_.black_and_white};
  if (guest_in_ && (update == GuestUpdate::kChanged || !(look == guest_look_))) {
    DrawGuestPicture(guest_, look, guest_frame_);
    guest_look_ = look;
  }
}

void Session::Present() {
  if (!settings_.window) return;
  RefreshGuest();
  UpdateTitle();
  if (title_ != shown_title_) {
    settings_.window->SetTitle(title_);
    shown_title_ = title_;
  }
  const auto since_start = Clock::now().time_since_epoch();
  const bool cursor_on = (since_start / kBlinkHalf) % 2 == 0;
  Framebuffer frame;
  Compose(frame, cursor_on);
  if (shown_valid_ && frame == shown_) return;
  settings_.window->Show(frame);
  shown_ = frame;
  shown_valid_ = true;
}

// "QEL" while qel runs; once it has handed over, the DOS path that the
// command interpreter put in the application's environment (QEL_PROGRAM).
void Session::UpdateTitle() {
  if (graphics_ || channel_ >= 0 || child_ < 0) {
    title_ = kMachineWindowTitle;
    return;
  }
  const Clock::time_point now = Clock::now();
  if (now - title_read_ < milliseconds(250)) return;
  title_read_ = now;
  std::ifstream in("/proc/" + std::to_string(child_) + "/environ", std::ios::binary);
  std::string variable;
  while (std::getline(in, variable, '\0')) {
    if (variable.rfind("QEL_PROGRAM=", 0) == 0) {
      title_ = variable.substr(12);
      return;
    }
  }
}

void Session::SaveScreenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string path = FreeScreenshotPath(ScreenshotFolder(), local);
  Framebuffer frame;
  Compose(frame, true);
  if (WritePngSnapshot(frame, path)) {
    settings_.console->Err("qelrun: screenshot saved to " + path + "\n");
  } else {
    settings_.console->Err("qelrun: cannot write the screenshot " + path + "\n");
  }
}

int Session::RunUntilEnd() {
  for (;;) {
    std::vector<pollfd> watched = {{terminal_->master_fd(), POLLIN, 0}};
    if (!to_terminal_.empty()) watched[0].events |= POLLOUT;
    if (child_watch_ >= 0) watched.push_back({child_watch_, POLLIN, 0});
    if (channel_ >= 0) watched.push_back({channel_, POLLIN, 0});
    if (inotify_ >= 0) watched.push_back({inotify_, POLLIN, 0});
    if (settings_.window && settings_.window->EventFd() >= 0) {
      watched.push_back({settings_.window->EventFd(), POLLIN, 0});
    }
    const bool scripted = settings_.script_fd >= 0 && !settings_.window;
    if (scripted && !script_ended_ && !action_) {
      watched.push_back({settings_.script_fd, POLLIN, 0});
    }
    // The window, a key waiting for a settled screen and the grace times
    // need turns of their own.
    const bool ticking = settings_.window || action_ || script_ended_ || hung_up_ || closing_;
    const int timeout = ticking ? static_cast<int>(kWindowTick.count()) : 1000;
    poll(watched.data(), watched.size(), timeout);

    ReadTerminal();
    ReadStateChanges();
    ReadChannel();
    // A chain that has ended is seen to first: the next qel starts without
    // waiting for a turn of keys and screen checks that no one is left for.
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      ReadTerminal();
      EndRun();
      Present();
      return status;
    }
    if (settings_.window) {
      PumpWindow();
    } else if (scripted) {
      RunScript();
    } else if (key_wanted_) {
      GiveKey(key::kEsc);  // no keyboard at all: as at the end of a script
    }
    WriteTerminal();
    Overtime();
    Present();
  }
}

int Session::Run() {
  if (!Prepare()) return kStoppedStatus;
  for (;;) {
    std::string failure;
    if (!StartQel(failure)) {
      settings_.console->Err("qelrun: cannot start " + settings_.qel_argv[0] + ": " + failure +
                             "\n");
      return kStoppedStatus;
    }
    const int status = RunUntilEnd();
    // Read after every run, so a report never lingers into the next one.
    const bool quit = settings_.quit_report == nullptr || settings_.quit_report->TakeQuit();
    if (fatal_code_ != 0) return fatal_code_;
    if (WIFEXITED(status)) {
      if (WEXITSTATUS(status) == kQuitCode) return quit ? 0 : kStoppedStatus;
      guard_.NoteExit();
    } else if (WIFSIGNALED(status) && guard_.NoteCrash(CrashGuard::Clock::now())) {
      settings_.console->Err("qelrun: qel was killed by signal " +
                             std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
                             ") three times in a row; stopping\n");
      return kStoppedStatus;
    }
  }
}

}  // namespace

int RunScreenMachine(MachineSettings settings) {
  // A reader of the copy that went away must not end the machine.
  signal(SIGPIPE, SIG_IGN);
  Session machine(std::move(settings));
  return machine.Run();
}

}  // namespace qel
