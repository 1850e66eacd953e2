#include "host/dosbox/dosbox_runner.h"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "host/dosbox/dosbox_config.h"
#include "host/dosbox/dosbox_sandbox.h"
#include "host/dosbox/dosbox_start.h"
#include "host/dosbox/ready_dosbox.h"
#include "host/dosbox/run_folder.h"
#include "host/dosbox/run_plan.h"
#include "host/dosbox/run_report.h"

namespace qel {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

// Where run folders go: TMPDIR when no character of it could make DOSBox
// read the path another way.
std::string RunFolderBase() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string base = tmpdir != nullptr && SafeForDosbox(tmpdir) ? tmpdir : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// While DOSBox has the program, keys belong to DOSBox's window: what is
// typed on the interpreter's own terminal (the palmtop window's text screen)
// is neither echoed nor kept for the next program, which would otherwise
// find stale keys waiting (QEL's pause prompt among them).
class TerminalKeysIgnored {
 public:
  TerminalKeysIgnored() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
  }
  ~TerminalKeysIgnored() {
    if (!active_) return;
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  TerminalKeysIgnored(const TerminalKeysIgnored&) = delete;
  TerminalKeysIgnored& operator=(const TerminalKeysIgnored&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// From its run folder's making to its removal the interpreter does not die
// of a hang-up, an interrupt or a termination: it notes one (the run's own
// handlers pass it on to DOSBox meanwhile), and dies of it once the folder
// is gone. One that came between the run's end and the removal would
// otherwise leave the folder behind.
volatile sig_atomic_t g_held_signal = 0;
void HoldSignal(int signal_number) { g_held_signal = signal_number; }

class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    struct sigaction hold = {};
    hold.sa_handler = HoldSignal;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &hold, &old_[i]);
  }
  ~EndSignalsHeld() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old_[i], nullptr);
    if (g_held_signal != 0) raise(g_held_signal);
  }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGHUP, SIGINT, SIGTERM};
  struct sigaction old_[3] = {};
};

// The class name by which the loader's window knows DOSBox's window for its
// own (SDL 1.2 gives it to the window), for the DOSBox about to start.
void MarkDosboxWindow(const HostEnvironment& environment) {
  if (InQelWindow(environment)) {
    setenv("SDL_VIDEO_X11_WMCLASS", environment.dos_window_class.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEO_X11_WMCLASS");
  }
}

// The line on the text screen while DOSBox has the program: on a line of
// its own, since QEL leaves "Loading..." open.
std::string WhereItShows(const HostEnvironment& environment, const std::string& program,
                         bool launched) {
  if (environment.display == DisplayKind::kHeadless) {
    return "\n" + program + " runs in DOSBox, headless: it has no window and no keys.\n";
  }
  if (InQelWindow(environment)) {
    if (launched) return "\n" + program + " runs in DOSBox, in this window.\n";
    return "\n" + program +
           " runs in DOSBox's own window: QEL's window takes in only what QEL launches.\n";
  }
  return "\n" + program +
         " runs in DOSBox's own window: this window takes DOS programs in only on X11.\n";
}

// How the sandbox will be made, or why it cannot be: no bwrap, a display
// it cannot hold. Whether this host lets bwrap make a sandbox at all (user
// namespaces) is asked only when the run's own sandbox fails: a trial
// before every launch would cost a second bwrap start each time.
std::optional<std::string> FindSandbox(const HostEnvironment& environment, DosboxLaunch& launch,
                                       std::string& why_not) {
  const std::optional<std::string> bwrap = FindOnPath("bwrap");
  if (!bwrap) {
    why_not = "bwrap is not installed (Debian package \"bubblewrap\")";
    return std::nullopt;
  }
  if (environment.display != DisplayKind::kHeadless) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
      const std::optional<std::string> socket = DisplaySocket(display);
      if (!socket || !Exists(*socket)) {
        why_not = "the display " + std::string(display) + " has no local socket to put in it";
        return std::nullopt;
      }
      launch.display_socket = *socket;
    }
    const char* xauthority = std::getenv("XAUTHORITY");
    const char* home = std::getenv("HOME");
    if (xauthority != nullptr && *xauthority != '\0') {
      launch.xauthority = xauthority;
    } else if (home != nullptr && *home != '\0') {
      launch.xauthority = std::string(home) + "/.Xauthority";
    }
    if (!Exists(launch.xauthority)) launch.xauthority.clear();
  }
  return bwrap;
}

void WarnUnsandboxed(const std::string& why_not, Console& console) {
  console.Err(
      "qelcmd: DOSBox runs without its sandbox, so a DOS program may reach more of "
      "the host than the drives: " +
      why_not + "\n");
}

}  // namespace

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// One run, in the order it goes: DOSBox and the sandbox found, a private
// run folder made and filled (run_plan.cpp), DOSBox started and waited for
// with the interpreter's signals passed on (dosbox_start.cpp), once more
// without the sandbox where this host can make none, and the end reported
// (run_report.cpp).
DosboxEnd RunInDosbox(const HostEnvironment& given, HostDos& dos, DosProgramKind kind,
                      const DosCommandLine& line, DosLink* link, Console& console) {
  const std::string prefix = "qelcmd: " + line.program + ": ";
  // Only the DOSBox of a launch by the loader's qel is taken into the
  // loader's window: another keeps a window of its own.
  HostEnvironment environment = given;
  if (link == nullptr) environment.dos_window_class.clear();
  DosboxLaunch launch;
  launch.headless = environment.display == DisplayKind::kHeadless;
  const std::optional<std::string> dosbox = FindOnPath("dosbox");
  if (!dosbox) {
    console.Err(prefix + kDosboxMissing + "\n");
    return {};
  }
  launch.dosbox = *dosbox;
  std::string why_not;
  launch.bwrap = FindSandbox(environment, launch, why_not);
  if (!launch.bwrap) WarnUnsandboxed(why_not, console);
  const std::string base = RunFolderBase();
  ClearStaleRunFolders(base);
  const EndSignalsHeld held;  // ends after the folder's removal
  RunFolder folder(base);
  if (!folder.made()) {
    console.Err(prefix + "cannot make a private folder for DOSBox\n");
    return {};
  }
  std::vector<std::string> arguments;
  try {
    arguments = WriteRunFiles(environment, dos, kind, line, folder.path(), launch);
  } catch (const RunPlanFailure& failure) {
    console.Err(prefix + failure.message + "\n");
    return {};
  }
  console.Out(WhereItShows(given, line.program, link != nullptr));
  console.Flush();
  TerminalKeysIgnored keys_ignored;
  // The machine's ready DOSBox, when it was made as this run would be.
  if (link != nullptr && launch.bwrap) {
    if (const std::optional<ReadyRequest> request =
            ReadyRequestFor(folder.path(), line.program, RunSetup(launch, folder.path()))) {
      if (const std::optional<ProgramEnd> end = link->RunReady(*request)) {
        console.Err(end->message);
        return DosboxEnd{end->status, end->failed};
      }
    }
  }
  MarkDosboxWindow(environment);
  RunObserver observer;
  if (link != nullptr) {
    observer.started = [link](pid_t dosbox) { link->TellDosbox(dosbox); };
    observer.begun = [link] { link->TellBegun(); };
  }
  std::optional<int> status = StartAndWait(launch, folder.path(), arguments, observer);
  if (status && launch.bwrap && SandboxRefused(folder.path())) {
    // bwrap stopped before DOSBox started. Where no sandbox can be made on
    // this host, DOSBox runs as it would without bwrap, and says so; where
    // only this one failed, the report names bwrap's complaint.
    if (const std::optional<std::string> unavailable = SandboxUnavailable(*launch.bwrap)) {
      WarnUnsandboxed(*unavailable, console);
      launch.bwrap.reset();
      status = StartAndWait(launch, folder.path(), arguments, observer);
    }
  }
  if (!status) {
    console.Err(prefix + "cannot start DOSBox\n");
    return {};
  }
  return ReportRunEnd(prefix, folder.path(), *status, console);
}

// Only in the sandbox: a host where none can be made has no DOSBox kept
// ready, and its launches say so one by one as they start their own.
int KeepDosboxReady(const HostEnvironment& environment, int keeper_fd) {
  DosboxLaunch launch;
  launch.headless = environment.display == DisplayKind::kHeadless;
  const std::optional<std::string> dosbox = FindOnPath("dosbox");
  if (!dosbox) return 1;
  launch.dosbox = *dosbox;
  std::string why_not;
  launch.bwrap = FindSandbox(environment, launch, why_not);
  if (!launch.bwrap || SandboxUnavailable(*launch.bwrap)) return 1;
  const std::string base = RunFolderBase();
  ClearStaleRunFolders(base);
  RunFolder folder(base);
  if (!folder.made()) return 1;
  std::vector<std::string> arguments;
  try {
    arguments = WriteWaitingRunFiles(environment, folder.path(), launch);
  } catch (const RunPlanFailure&) {
    return 1;
  }
  MarkDosboxWindow(environment);
  return ServeReadyDosbox(launch, folder.path(), arguments, keeper_fd);
}

}  // namespace qel
