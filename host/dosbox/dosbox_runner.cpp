#include "host/dosbox/dosbox_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "host/bios/host_palmtop.h"
#include "host/dosbox/dosbox_config.h"
#include "host/dosbox/dosbox_sandbox.h"
#include "host/dosbox/drive_check.h"
#include "host/dosbox/run_folder.h"
#include "host/drives/root_files.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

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

bool Exists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string DosPathText(char letter, const std::vector<std::string>& names) {
  std::string text(1, letter);
  text += ":";
  for (const std::string& name : names) text += "\\" + name;
  if (names.empty()) text += "\\";
  return text;
}

// The names under the drive's root of an existing host file, as stored.
std::optional<DosPath> DosPathOfFile(const DriveFolders& folders, const std::string& host_path) {
  const size_t slash = host_path.rfind('/');
  std::optional<DosPath> path = folders.DosPathOf(host_path.substr(0, slash));
  if (path) path->names.push_back(host_path.substr(slash + 1));
  return path;
}

// Where run folders go: TMPDIR when no character of it could make DOSBox
// read the path another way.
std::string RunFolderBase() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string base = tmpdir != nullptr && SafeForDosbox(tmpdir) ? tmpdir : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

char PrivateDriveLetter(const std::vector<DosboxMount>& drives) {
  for (char letter = 'Y'; letter >= 'C'; --letter) {
    bool taken = false;
    for (const DosboxMount& drive : drives) taken = taken || drive.letter == letter;
    if (!taken) return letter;
  }
  return 0;
}

// DOSBox has a Z: of its own, for its programs; the palmtop's z/ cannot be
// mounted over it.
constexpr char kDosboxOwnDrive = 'Z';

// The process that stands for DOSBox: the one the interpreter waits for
// (bwrap, or DOSBox itself without the sandbox) and DOSBox's own, once
// known, which the display's window names and signals go to.
volatile sig_atomic_t g_waited_pid = 0;
volatile sig_atomic_t g_dosbox_pid = 0;
volatile sig_atomic_t g_grace_running = 0;

// How long DOSBox has to end after a signal before it is killed: one stuck
// in a loop of its own (a device read forever) polls no signal.
constexpr unsigned kGraceSeconds = 5;

// Ending the interpreter ends its DOSBox too (a hang-up when the palmtop's
// window closes, Ctrl+C on a terminal), so the private folder is removed.
void ForwardSignal(int signal_number) {
  const pid_t target = g_dosbox_pid > 0 ? g_dosbox_pid : g_waited_pid;
  if (target > 0) kill(target, signal_number);
  if (!g_grace_running) {
    g_grace_running = 1;
    alarm(kGraceSeconds);
  }
}

void KillAfterGrace(int) {
  if (g_dosbox_pid > 0) kill(g_dosbox_pid, SIGKILL);
  if (g_waited_pid > 0) kill(g_waited_pid, SIGKILL);
}

// The signal handlers for the length of one DOSBox run.
class SignalsForwarded {
 public:
  SignalsForwarded() {
    struct sigaction forward = {};
    forward.sa_handler = ForwardSignal;
    struct sigaction grace = {};
    grace.sa_handler = KillAfterGrace;
    sigaction(SIGINT, &forward, &old_int_);
    sigaction(SIGTERM, &forward, &old_term_);
    sigaction(SIGHUP, &forward, &old_hup_);
    sigaction(SIGALRM, &grace, &old_alarm_);
  }
  ~SignalsForwarded() {
    alarm(0);
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
    sigaction(SIGHUP, &old_hup_, nullptr);
    sigaction(SIGALRM, &old_alarm_, nullptr);
    g_waited_pid = 0;
    g_dosbox_pid = 0;
    g_grace_running = 0;
  }
  SignalsForwarded(const SignalsForwarded&) = delete;
  SignalsForwarded& operator=(const SignalsForwarded&) = delete;

 private:
  struct sigaction old_int_ = {}, old_term_ = {}, old_hup_ = {}, old_alarm_ = {};
};

// bwrap tells the sandboxed process's id as a small JSON object on the info
// pipe ("child-pid": N), and keeps the pipe open: read up to its end brace.
pid_t ReadChildPid(int fd) {
  std::string text;
  char buffer[256];
  while (text.find('}') == std::string::npos && text.size() < 4096) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  const size_t key = text.find("\"child-pid\"");
  if (key == std::string::npos) return 0;
  const size_t digits = text.find_first_of("0123456789", key);
  if (digits == std::string::npos) return 0;
  return static_cast<pid_t>(std::strtol(text.c_str() + digits, nullptr, 10));
}

// The line DOSBox leaves in its log when it gives up ("Exit to error: ...").
std::string DosboxError(const std::string& log) {
  std::istringstream lines(log);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Exit to error:", 0) == 0) found = line;
  }
  return found;
}

// bwrap's own complaint when it could not make this sandbox.
std::string SandboxError(const std::string& log) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("bwrap: ", 0) == 0) return line;
  }
  return "";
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

struct Failure {
  std::string message;
};

// Refuses a DOS path that DOSBox would not take as the host has it.
void CheckDosboxNames(char letter, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string problem = DosboxNameProblem(name);
    if (!problem.empty()) throw Failure{DosPathText(letter, names) + ": " + problem};
  }
}

// How DOSBox is started for one run: its own program, the sandbox's when
// there is one, and what the sandbox needs to know of the host.
struct DosboxLaunch {
  std::string dosbox;
  std::optional<std::string> bwrap;  // nothing: no sandbox
  std::vector<std::string> drive_folders;
  bool headless = true;
  std::string display_socket;
  std::string xauthority;
};

// Where DOSBox's window shows: inside the loader's when the loader said it
// takes it in (on X11), else on the desktop as a window of its own.
bool InQelWindow(const HostEnvironment& environment) {
  return environment.display == DisplayKind::kSdl && !environment.dos_window_class.empty();
}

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
std::string WhereItShows(const HostEnvironment& environment, const std::string& program) {
  if (environment.display == DisplayKind::kHeadless) {
    return "\n" + program + " runs in DOSBox, headless: it has no window and no keys.\n";
  }
  if (InQelWindow(environment)) return "\n" + program + " runs in DOSBox, in this window.\n";
  return "\n" + program +
         " runs in DOSBox's own window: this window takes DOS programs in only on X11.\n";
}

DosboxRun PlanRun(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                  const DosCommandLine& line, const std::string& folder, DosboxLaunch& launch) {
  const DriveFolders folders(environment.root);
  DosboxRun run;
  std::vector<CheckedDrive> checked;
  std::error_code error;
  fs::create_directory(folder + "/drives", error);
  for (int drive = 0; drive < 26; ++drive) {
    const char letter = static_cast<char>('A' + drive);
    const std::optional<std::string> host = folders.DriveFolder(drive);
    if (!host || letter == kDosboxOwnDrive) continue;
    const std::string real = fs::canonical(*host, error).string();
    // DOSBox reads the mount through a link of the run's own, so that no
    // character of the root's path has a meaning in a DOS command.
    const std::string mount = folder + "/drives/" + static_cast<char>('a' + drive);
    if (!error) fs::create_directory_symlink(real, mount, error);
    if (error) throw Failure{"cannot prepare drive " + std::string(1, letter) + ":"};
    run.drives.push_back(DosboxMount{letter, mount});
    checked.push_back(CheckedDrive{letter, real});
    launch.drive_folders.push_back(real);
  }
  if (const std::optional<std::string> refusal = RefusedDriveEntry(checked)) {
    throw Failure{*refusal};
  }
  run.private_drive = DosboxMount{PrivateDriveLetter(run.drives), folder + "/own"};
  if (run.private_drive.letter == 0) throw Failure{"no drive letter is left for DOSBox's own use"};
  fs::create_directory(run.private_drive.host_folder, error);

  const std::optional<std::string> host = dos.HostPathOf(line.program);
  const std::optional<DosPath> program = host ? DosPathOfFile(folders, *host) : std::nullopt;
  if (!program) throw Failure{"cannot find " + line.program};
  const char program_letter = static_cast<char>('A' + program->drive);
  const int drive = dos.CurrentDrive();
  run.current_drive = static_cast<char>('A' + drive);
  for (const char letter : {program_letter, run.current_drive}) {
    if (letter == kDosboxOwnDrive) {
      throw Failure{
          "DOSBox keeps drive Z: for its own programs, so the palmtop's Z: is not "
          "mounted in it"};
    }
  }
  CheckDosboxNames(program_letter, program->names);
  run.program = DosPathText(program_letter, program->names);
  run.current_directory = dos.CurrentDirectory(drive);
  std::vector<std::string> directory;
  std::istringstream parts(run.current_directory);
  for (std::string name; std::getline(parts, name, '\\');) {
    if (!name.empty()) directory.push_back(name);
  }
  CheckDosboxNames(run.current_drive, directory);
  run.tail = line.tail.substr(0, line.tail.find_first_of("\r\n"));
  run.batch = kind == DosProgramKind::kBatch;

  const PalmtopState state = HostPalmtop::ReadState(environment.root);
  run.video_mode = DosVideoModeFor(state.zoom, state.text_mode == 0x02);
  run.in_qel_window = InQelWindow(environment);
  return run;
}

// Writes the configuration, the user's settings and the private drive's
// files; gives DOSBox's arguments.
std::vector<std::string> WriteRunFiles(const HostEnvironment& environment, HostDos& dos,
                                       DosProgramKind kind, const DosCommandLine& line,
                                       const std::string& folder, DosboxLaunch& launch) {
  std::vector<std::string> arguments = {"-conf", folder + "/dosbox.conf"};
  DosboxRun run = PlanRun(environment, dos, kind, line, folder, launch);
  const std::string additions_path = environment.root + "/" + kDosboxAdditionsFile;
  bool written = true;
  // Read by the root's rules: a link out of the root counts as no file.
  constexpr size_t kMaxAdditionsBytes = 1 << 20;
  if (const std::optional<std::string> text =
          RootFiles(environment.root).ReadWhole(additions_path, kMaxAdditionsBytes)) {
    const DosboxAdditions additions = SplitDosboxAdditions(*text);
    run.user_autoexec = additions.autoexec;
    written = WriteWhole(folder + "/additions.conf", additions.settings);
    arguments.push_back("-conf");
    arguments.push_back(folder + "/additions.conf");
  }
  const std::string own = run.private_drive.host_folder + "/";
  written = written && WriteWhole(folder + "/dosbox.conf", DosboxConfigText(run)) &&
            WriteWhole(own + kRunBatch, DosboxRunBatch(run)) &&
            WriteWhole(own + kUserBatch, DosboxUserBatch(run)) &&
            WriteWhole(own + kModeProgram, ModeProgramBytes(run.video_mode));
  if (!written) throw Failure{"cannot write DOSBox's configuration"};
  return arguments;
}

// The one place where DOSBox's command line is made: DOSBox with its
// arguments, inside the sandbox when there is one. `info_fd` is where bwrap
// tells DOSBox's process id.
std::vector<std::string> DosboxCommand(const DosboxLaunch& launch, const std::string& folder,
                                       const std::vector<std::string>& dosbox_arguments,
                                       int info_fd) {
  std::vector<std::string> dosbox = {launch.dosbox};
  dosbox.insert(dosbox.end(), dosbox_arguments.begin(), dosbox_arguments.end());
  if (!launch.bwrap) return dosbox;
  SandboxPlan plan;
  plan.system = HostSystemEntries();
  plan.dosbox = launch.dosbox;
  plan.drive_folders = launch.drive_folders;
  plan.run_folder = folder;
  plan.private_drive = folder + "/own";
  plan.display_socket = launch.display_socket;
  plan.xauthority = launch.xauthority;
  plan.info_fd = info_fd;
  std::vector<std::string> command = {*launch.bwrap};
  const std::vector<std::string> sandbox = SandboxArguments(plan, dosbox);
  command.insert(command.end(), sandbox.begin(), sandbox.end());
  return command;
}

[[noreturn]] void ExecDosbox(std::vector<std::string> command, const std::string& folder,
                             bool headless, pid_t interpreter, int info_fd,
                             const sigset_t& signal_mask) {
  // Gone with the interpreter, however it ends.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != interpreter) _exit(127);
  sigprocmask(SIG_SETMASK, &signal_mask, nullptr);
  const int null_in = open("/dev/null", O_RDONLY);
  const int log = open((folder + "/dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (null_in < 0 || log < 0 || dup2(null_in, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0 ||
      chdir(folder.c_str()) != 0 || (info_fd >= 0 && fcntl(info_fd, F_SETFD, 0) != 0)) {
    _exit(127);
  }
  // The palmtop's DOSBox has no sound (nosound), and no sound device is in
  // the sandbox: SDL would give up looking for one.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  } else if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    // Without a driver named, SDL 1.2 falls back to drawing on the terminal.
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  std::vector<char*> argv;
  for (std::string& text : command) argv.push_back(text.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Starts DOSBox and waits for it; gives the wait status of the process
// waited for (bwrap's is DOSBox's), or nothing when it could not start.
std::optional<int> StartAndWait(const DosboxLaunch& launch, const std::string& folder,
                                const std::vector<std::string>& dosbox_arguments) {
  int info[2] = {-1, -1};
  if (launch.bwrap && pipe2(info, O_CLOEXEC) != 0) return std::nullopt;
  const std::vector<std::string> command = DosboxCommand(launch, folder, dosbox_arguments, info[1]);
  SignalsForwarded forwarded;
  // A signal between the fork and the note of the child's id waits for it.
  sigset_t forwarded_signals, mask;
  sigemptyset(&forwarded_signals);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&forwarded_signals, signal_number);
  sigprocmask(SIG_BLOCK, &forwarded_signals, &mask);
  const pid_t interpreter = getpid();
  const pid_t pid = fork();
  if (pid == 0) ExecDosbox(command, folder, launch.headless, interpreter, info[1], mask);
  if (info[1] >= 0) close(info[1]);
  if (pid > 0) {
    g_waited_pid = pid;
    if (!launch.bwrap) g_dosbox_pid = pid;
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (pid < 0) {
    if (info[0] >= 0) close(info[0]);
    return std::nullopt;
  }
  if (info[0] >= 0) {
    g_dosbox_pid = ReadChildPid(info[0]);
    close(info[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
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

// Whether bwrap gave up on the sandbox before DOSBox came to the program.
bool SandboxRefused(const std::string& folder) {
  return ParseRunStatus(ReadWhole(folder + "/own/" + kErrorlevelFile)).outcome ==
             RunOutcome::kNotReached &&
         !SandboxError(ReadWhole(folder + "/dosbox.log")).empty();
}

// What the run came to, for the interpreter's exit status: the errorlevel,
// or one line why there is none and 1.
DosboxEnd Outcome(const std::string& prefix, const std::string& folder, int wait_status,
                  Console& console) {
  const RunStatus status = ParseRunStatus(ReadWhole(folder + "/own/" + kErrorlevelFile));
  const std::string log = ReadWhole(folder + "/dosbox.log");
  const std::string error = DosboxError(log);
  const bool clean_end = error.empty() && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
  std::string why;
  // A program that began has run, however DOSBox then ended.
  bool failed = true;
  switch (status.outcome) {
    case RunOutcome::kEnded:
      return {status.errorlevel, false};
    case RunOutcome::kStarted:
      // DOSBox ended before the program did (its window was closed).
      if (clean_end) return {0, false};
      why = "DOSBox stopped while it ran";
      failed = false;
      break;
    case RunOutcome::kProgramMissing:
      why = "DOSBox does not see the program where the host has it";
      break;
    case RunOutcome::kDriveMissing:
      why = "DOSBox could not mount the program's drive or the current one";
      break;
    case RunOutcome::kNotReached:
      if (const std::string sandbox = SandboxError(log); !sandbox.empty()) {
        console.Err(prefix + "DOSBox's sandbox could not be made: " + sandbox + "\n");
        return {};
      }
      why = "DOSBox ended before it started the program";
      break;
  }
  if (!error.empty()) {
    why += ": " + error;
  } else if (WIFSIGNALED(wait_status)) {
    why += ": ended by signal " + std::to_string(WTERMSIG(wait_status));
  } else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) != 0) {
    why += ": exit status " + std::to_string(WEXITSTATUS(wait_status));
  }
  console.Err(prefix + why + "\n");
  return {1, failed};
}

}  // namespace

DosboxEnd RunInDosbox(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                      const DosCommandLine& line, Console& console) {
  const std::string prefix = "qelcmd: " + line.program + ": ";
  DosboxLaunch launch;
  launch.headless = environment.display == DisplayKind::kHeadless;
  const std::optional<std::string> dosbox = FindOnPath("dosbox");
  if (!dosbox) {
    console.Err(prefix +
                "DOS programs run in DOSBox, and dosbox is not installed (Debian package "
                "\"dosbox\")\n");
    return {};
  }
  launch.dosbox = *dosbox;
  std::string why_not;
  launch.bwrap = FindSandbox(environment, launch, why_not);
  if (!launch.bwrap) WarnUnsandboxed(why_not, console);
  const std::string base = RunFolderBase();
  ClearStaleRunFolders(base);
  RunFolder folder(base);
  if (!folder.made()) {
    console.Err(prefix + "cannot make a private folder for DOSBox\n");
    return {};
  }
  std::vector<std::string> arguments;
  try {
    arguments = WriteRunFiles(environment, dos, kind, line, folder.path(), launch);
  } catch (const Failure& failure) {
    console.Err(prefix + failure.message + "\n");
    return {};
  }
  console.Out(WhereItShows(environment, line.program));
  console.Flush();
  MarkDosboxWindow(environment);
  TerminalKeysIgnored keys_ignored;
  std::optional<int> status = StartAndWait(launch, folder.path(), arguments);
  if (status && launch.bwrap && SandboxRefused(folder.path())) {
    // bwrap stopped before DOSBox started. Where no sandbox can be made on
    // this host, DOSBox runs as it would without bwrap, and says so; where
    // only this one failed, Outcome names bwrap's complaint.
    if (const std::optional<std::string> unavailable = SandboxUnavailable(*launch.bwrap)) {
      WarnUnsandboxed(*unavailable, console);
      launch.bwrap.reset();
      status = StartAndWait(launch, folder.path(), arguments);
    }
  }
  if (!status) {
    console.Err(prefix + "cannot start DOSBox\n");
    return {};
  }
  return Outcome(prefix, folder.path(), *status, console);
}

}  // namespace qel
