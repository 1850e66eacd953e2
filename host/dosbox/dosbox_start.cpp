#include "host/dosbox/dosbox_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/dosbox/bwrap_info.h"
#include "host/dosbox/dosbox_config.h"
#include "host/dosbox/run_folder.h"
#include "host/dosbox/dosbox_sandbox.h"
#include "host/dosbox/signal_forwarding.h"

namespace qel {
namespace {

// The one place where DOSBox's command line is made: DOSBox with its
// arguments, inside the sandbox when there is one. `info_fd` is where bwrap
// tells DOSBox's process id; `options_fd` comes back as the file bwrap reads
// the sandbox's options from (-1: none). Nothing when that file cannot be made.
std::optional<std::vector<std::string>> DosboxCommand(
    const DosboxLaunch& launch, const std::string& folder,
    const std::vector<std::string>& dosbox_arguments, int info_fd, int& options_fd) {
  options_fd = -1;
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
  plan.read_only_files = launch.host_programs;
  options_fd = ArgumentsFile(SandboxOptions(plan));
  if (options_fd < 0) return std::nullopt;
  // DOSBox's command stays on bwrap's own command line, where a look at the
  // processes finds the run folder it names.
  std::vector<std::string> command = {*launch.bwrap, "--args", std::to_string(options_fd), "--"};
  command.insert(command.end(), dosbox.begin(), dosbox.end());
  return command;
}

[[noreturn]] void ExecDosbox(std::vector<std::string> command, const std::string& folder,
                             bool headless, pid_t interpreter, int info_fd, int options_fd,
                             const sigset_t& signal_mask) {
  // Gone with the interpreter, however it ends.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != interpreter) _exit(127);
  sigprocmask(SIG_SETMASK, &signal_mask, nullptr);
  const int null_in = open("/dev/null", O_RDONLY);
  const int log = open((folder + "/dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (null_in < 0 || log < 0 || dup2(null_in, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0 ||
      chdir(folder.c_str()) != 0 || (info_fd >= 0 && fcntl(info_fd, F_SETFD, 0) != 0) ||
      (options_fd >= 0 && fcntl(options_fd, F_SETFD, 0) != 0)) {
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

}  // namespace

std::optional<int> StartAndWait(const DosboxLaunch& launch, const std::string& folder,
                                const std::vector<std::string>& dosbox_arguments,
                                const RunObserver& observer) {
  int info[2] = {-1, -1};
  if (launch.bwrap && pipe2(info, O_CLOEXEC) != 0) return std::nullopt;
  int options = -1;
  const std::optional<std::vector<std::string>> command =
      DosboxCommand(launch, folder, dosbox_arguments, info[1], options);
  if (!command) {
    close(info[0]);
    close(info[1]);
    return std::nullopt;
  }
  SignalsForwarded forwarded;
  // A signal between the fork and the note of the child's id waits for it.
  sigset_t forwarded_signals, mask;
  sigemptyset(&forwarded_signals);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&forwarded_signals, signal_number);
  sigprocmask(SIG_BLOCK, &forwarded_signals, &mask);
  const pid_t interpreter = getpid();
  const pid_t pid = fork();
  if (pid == 0) ExecDosbox(*command, folder, launch.headless, interpreter, info[1], options, mask);
  if (info[1] >= 0) close(info[1]);
  if (options >= 0) close(options);
  if (pid > 0) {
    forwarded.Waiting(pid);
    if (!launch.bwrap) forwarded.Adopt(pid);
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (pid < 0) {
    if (info[0] >= 0) close(info[0]);
    return std::nullopt;
  }
  pid_t dosbox = launch.bwrap ? 0 : pid;
  if (info[0] >= 0) {
    dosbox = ReadSandboxChildPid(info[0]);
    forwarded.Adopt(dosbox);
    close(info[0]);
  }
  if (dosbox > 0 && observer.started) observer.started(dosbox);
  int status = 0;
  if (observer.begun) {
    // A look at the status file now and then, until the program begins: a
    // sleep, which the loader does not take for a wait for keys.
    const std::string status_file = folder + "/own/" + kErrorlevelFile;
    for (;;) {
      const pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid || (ended < 0 && errno != EINTR)) return status;
      const RunOutcome outcome = ParseRunStatus(ReadRunFile(status_file)).outcome;
      if (outcome == RunOutcome::kStarted || outcome == RunOutcome::kEnded) break;
      usleep(10 * 1000);
    }
    observer.begun();
  }
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::optional<StartedDosbox> StartDosbox(const DosboxLaunch& launch, const std::string& folder,
                                         const std::vector<std::string>& dosbox_arguments) {
  int info[2] = {-1, -1};
  if (launch.bwrap && pipe2(info, O_CLOEXEC) != 0) return std::nullopt;
  int options = -1;
  const std::optional<std::vector<std::string>> command =
      DosboxCommand(launch, folder, dosbox_arguments, info[1], options);
  if (!command) {
    if (info[0] >= 0) close(info[0]);
    if (info[1] >= 0) close(info[1]);
    return std::nullopt;
  }
  // DOSBox runs with no signal held back, whatever its starter holds.
  sigset_t none;
  sigemptyset(&none);
  const pid_t starter = getpid();
  const pid_t pid = fork();
  if (pid == 0) ExecDosbox(*command, folder, launch.headless, starter, info[1], options, none);
  if (info[1] >= 0) close(info[1]);
  if (options >= 0) close(options);
  if (pid < 0) {
    if (info[0] >= 0) close(info[0]);
    return std::nullopt;
  }
  StartedDosbox started{pid, launch.bwrap ? 0 : pid};
  if (info[0] >= 0) {
    started.dosbox = ReadSandboxChildPid(info[0]);
    close(info[0]);
  }
  return started;
}

}  // namespace qel
