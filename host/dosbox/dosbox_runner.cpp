#include "host/dosbox/dosbox_runner.h"

#include <fcntl.h>
#include <signal.h>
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

#include "host/dosbox/dosbox_config.h"
#include "host/bios/host_palmtop.h"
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

std::string DosPathText(char letter, const std::vector<std::string>& names) {
  std::string text(1, letter);
  text += ":";
  for (const std::string& name : names) text += "\\" + name;
  if (names.empty()) text += "\\";
  return text;
}

// Where a link leads, even when nothing stands there yet (DOSBox would
// create a file there); nothing for a loop.
std::optional<fs::path> LinkTarget(fs::path path) {
  std::error_code error;
  for (int hops = 0; hops < 40; ++hops) {
    if (!fs::is_symlink(path, error)) {
      const fs::path target = fs::weakly_canonical(path, error);
      if (error) return std::nullopt;
      return target;
    }
    const fs::path next = fs::read_symlink(path, error);
    if (error) return std::nullopt;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return std::nullopt;
}

// DOSBox follows every link inside a mounted folder, wherever it leads, and
// has no setting against it. So the palmtop's promise that nothing outside
// its root is reachable holds only while no such link stands in a drive:
// the first one found is named, and nothing runs. A link that cannot be
// resolved (a loop) leads nowhere, for DOSBox as for us.
std::optional<std::string> LinkLeadingOutside(const std::string& real_root, char letter,
                                              const std::string& folder) {
  const fs::path root(real_root);
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                        error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    std::error_code unresolved;
    if (!walk->is_symlink(unresolved)) continue;
    const std::optional<fs::path> target = LinkTarget(walk->path());
    if (!target) continue;
    const auto [root_end, target_at] =
        std::mismatch(root.begin(), root.end(), target->begin(), target->end());
    if (root_end != root.end()) {
      std::vector<std::string> names;
      for (const fs::path& name : walk->path().lexically_relative(folder)) names.push_back(name);
      return DosPathText(letter, names) +
             " is a link that leads outside the palmtop root; DOSBox would follow it, so no DOS "
             "program runs while it is there";
    }
  }
  if (error) return "cannot look through drive " + std::string(1, letter) + ": for links";
  return std::nullopt;
}

// The names under the drive's root of an existing host file, as stored.
std::optional<DosPath> DosPathOfFile(const DriveFolders& folders, const std::string& host_path) {
  const size_t slash = host_path.rfind('/');
  std::optional<DosPath> path = folders.DosPathOf(host_path.substr(0, slash));
  if (path) path->names.push_back(host_path.substr(slash + 1));
  return path;
}

// A folder of the run's own, readable by this user only, that no character
// of its path could make DOSBox read another way.
std::optional<std::string> MakePrivateFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string base = tmpdir != nullptr && SafeForDosbox(tmpdir) ? tmpdir : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/qelcmd-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return std::nullopt;
  return folder;
}

char PrivateDriveLetter(const std::vector<DosboxMount>& drives) {
  for (char letter = 'Y'; letter >= 'C'; --letter) {
    bool taken = false;
    for (const DosboxMount& drive : drives) taken = taken || drive.letter == letter;
    if (!taken) return letter;
  }
  return 0;
}

// Where DOSBox's window shows: inside the loader's when the loader said it
// takes it in (on X11), else on the desktop as a window of its own.
bool InQelWindow(const HostEnvironment& environment) {
  return environment.display == DisplayKind::kSdl && !environment.dos_window_class.empty();
}

// SDL's drivers for DOSBox, and the class name by which the loader's window
// knows DOSBox's window for its own.
void SetDosboxDisplay(const HostEnvironment& environment) {
  if (environment.display == DisplayKind::kHeadless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return;
  }
  // Without a driver named, SDL 1.2 falls back to drawing on the terminal.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "x11", 1);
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

volatile sig_atomic_t g_dosbox_pid = 0;

// Ending the interpreter ends its DOSBox too (a hang-up when the palmtop's
// window closes, Ctrl+C on a terminal), so the private folder is removed.
void ForwardSignal(int signal_number) {
  if (g_dosbox_pid > 0) kill(g_dosbox_pid, signal_number);
}

int WaitForDosbox(pid_t pid) {
  g_dosbox_pid = pid;
  struct sigaction forward = {};
  forward.sa_handler = ForwardSignal;
  struct sigaction old_int, old_term, old_hup;
  sigaction(SIGINT, &forward, &old_int);
  sigaction(SIGTERM, &forward, &old_term);
  sigaction(SIGHUP, &forward, &old_hup);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  g_dosbox_pid = 0;
  return status;
}

[[noreturn]] void ExecDosbox(const std::string& dosbox, const std::string& folder,
                             const std::vector<std::string>& arguments,
                             const HostEnvironment& environment) {
  const int null_in = open("/dev/null", O_RDONLY);
  const int log = open((folder + "/dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (null_in < 0 || log < 0 || dup2(null_in, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0 ||
      chdir(folder.c_str()) != 0) {
    _exit(127);
  }
  SetDosboxDisplay(environment);
  std::vector<std::string> texts = arguments;
  texts.insert(texts.begin(), dosbox);
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  execv(dosbox.c_str(), argv.data());
  _exit(127);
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

class PrivateFolder {
 public:
  explicit PrivateFolder(std::string path) : path_(std::move(path)) {}
  ~PrivateFolder() {
    std::error_code error;
    // The drive links go first, one by one, so nothing can reach into a drive.
    for (const auto& entry : fs::directory_iterator(path_ + "/drives", error)) {
      fs::remove(entry.path(), error);
    }
    fs::remove_all(path_, error);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct Failure {
  std::string message;
};

DosboxRun PlanRun(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                  const DosCommandLine& line, const std::string& folder) {
  const DriveFolders folders(environment.root);
  DosboxRun run;
  std::error_code error;
  fs::create_directory(folder + "/drives", error);
  for (int drive = 0; drive < 26; ++drive) {
    const std::optional<std::string> host = folders.DriveFolder(drive);
    if (!host) continue;
    const char letter = static_cast<char>('A' + drive);
    if (const std::optional<std::string> refusal =
            LinkLeadingOutside(folders.root(), letter, *host)) {
      throw Failure{*refusal};
    }
    // DOSBox reads the mount through a link of the run's own, so that no
    // character of the root's path has a meaning in a DOS command.
    const std::string mount = folder + "/drives/" + static_cast<char>('a' + drive);
    fs::create_directory_symlink(fs::canonical(*host, error), mount, error);
    if (error) throw Failure{"cannot prepare drive " + std::string(1, letter) + ":"};
    run.drives.push_back(DosboxMount{letter, mount});
  }
  run.private_drive = DosboxMount{PrivateDriveLetter(run.drives), folder + "/own"};
  if (run.private_drive.letter == 0) throw Failure{"no drive letter is left for DOSBox's own use"};
  fs::create_directory(run.private_drive.host_folder, error);

  const std::optional<std::string> host = dos.HostPathOf(line.program);
  const std::optional<DosPath> program = host ? DosPathOfFile(folders, *host) : std::nullopt;
  if (!program) throw Failure{"cannot find " + line.program};
  const int drive = dos.CurrentDrive();
  for (const std::string& name : program->names) {
    if (!IsDos83Name(name)) {
      throw Failure{DosPathText(static_cast<char>('A' + program->drive), program->names) +
                    ": DOSBox sees only DOS 8.3 names, and \"" + name + "\" is not one"};
    }
  }
  run.program = DosPathText(static_cast<char>('A' + program->drive), program->names);
  run.current_drive = static_cast<char>('A' + drive);
  run.current_directory = dos.CurrentDirectory(drive);
  std::string rest = run.current_directory;
  for (size_t start = 1; start < rest.size();) {
    const size_t end = std::min(rest.find('\\', start), rest.size());
    if (!IsDos83Name(rest.substr(start, end - start))) {
      throw Failure{std::string(1, run.current_drive) + ":" + rest +
                    ": DOSBox sees only DOS 8.3 names"};
    }
    start = end + 1;
  }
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
                                       const std::string& folder) {
  std::vector<std::string> arguments = {"-conf", folder + "/dosbox.conf"};
  DosboxRun run = PlanRun(environment, dos, kind, line, folder);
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

}  // namespace

int RunInDosbox(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                const DosCommandLine& line, Console& console) {
  const std::string prefix = "qelcmd: " + line.program + ": ";
  const std::optional<std::string> dosbox = FindOnPath("dosbox");
  if (!dosbox) {
    console.Err(prefix +
                "DOS programs run in DOSBox, and dosbox is not installed (Debian package "
                "\"dosbox\")\n");
    return 1;
  }
  const std::optional<std::string> made = MakePrivateFolder();
  if (!made) {
    console.Err(prefix + "cannot make a private folder for DOSBox\n");
    return 1;
  }
  PrivateFolder folder(*made);
  std::vector<std::string> arguments;
  try {
    arguments = WriteRunFiles(environment, dos, kind, line, folder.path());
  } catch (const Failure& failure) {
    console.Err(prefix + failure.message + "\n");
    return 1;
  }
  console.Out(WhereItShows(environment, line.program));
  console.Flush();
  TerminalKeysIgnored keys_ignored;
  const pid_t pid = fork();
  if (pid < 0) {
    console.Err(prefix + "cannot start DOSBox\n");
    return 1;
  }
  if (pid == 0) {
    ExecDosbox(*dosbox, folder.path(), arguments, environment);
  }
  const int status = WaitForDosbox(pid);
  const std::optional<int> level =
      ParseErrorlevel(ReadWhole(folder.path() + "/own/" + kErrorlevelFile));
  if (level) return *level;
  const std::string error = DosboxError(ReadWhole(folder.path() + "/dosbox.log"));
  if (!error.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    console.Err(prefix + "DOSBox could not run it" + (error.empty() ? "" : ": " + error) + "\n");
    return 1;
  }
  return 0;  // DOSBox ended before the program did (its window was closed)
}

}  // namespace qel
