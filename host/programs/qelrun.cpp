// qelrun: the loader. Starts "qel ~qelrun [LIST-FILE]" from its own folder
// again and again, because every launch ends QEL's process, until QEL ends
// with 99. The settings go to every process of the chain through the
// environment; standard input (a key script) flows through unread. Its exit
// status tells a script whether QEL quit (0) or stopped (1).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/crash_guard.h"
#include "host/host_environment.h"
#include "host/quit_report.h"
#include "host/std_console.h"
#include "host/window_scale.h"
#include "palmtop/machine.h"

namespace {

// QEL did not quit: a fatal stop (its message is on standard error), or qel
// could not be started or kept dying.
constexpr int kStoppedStatus = 1;
constexpr int kUsageStatus = 2;
constexpr const char* kUsage =
    "usage: qelrun [--root DIR] [--headless] [--scale N] [LIST-FILE]\n"
    "  --root DIR: the palmtop root folder (sets QEL_ROOT)\n"
    "  --headless: no window; keys come from standard input (sets QEL_DISPLAY)\n"
    "  --scale N: window pixels to a palmtop pixel, 1 to 8 (sets QEL_SCALE)\n"
    "  LIST-FILE: the DOS path of the list file, at most 79 characters\n"
    "exit status: 0 QEL quit, 1 QEL stopped (fatal error, or qel could not run),\n"
    "  2 a wrong option, 99 an unusable setting\n";

struct LoaderOptions {
  bool help = false;
  std::optional<std::string> root;
  bool headless = false;
  std::optional<std::string> scale;
  std::optional<std::string> list_file;
};

std::optional<LoaderOptions> ParseOptions(const std::vector<std::string>& arguments) {
  LoaderOptions options;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--root" && i + 1 < arguments.size()) {
      options.root = arguments[++i];
    } else if (argument.rfind("--root=", 0) == 0) {
      options.root = argument.substr(7);
    } else if (argument == "--scale" && i + 1 < arguments.size()) {
      options.scale = arguments[++i];
    } else if (argument.rfind("--scale=", 0) == 0) {
      options.scale = argument.substr(8);
    } else if (argument == "--headless") {
      options.headless = true;
    } else if (argument.rfind("--", 0) == 0 || options.list_file) {
      return std::nullopt;
    } else {
      options.list_file = argument;
    }
  }
  return options;
}

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/'));
}

// Runs the program to its end, handing it `inherited_fd` (or none: -1).
// Nothing when it could not be started, with the reason in `failure`; a
// child that cannot exec reports its errno through a pipe that a successful
// exec closes.
std::optional<int> RunToEnd(const std::vector<std::string>& argv, int inherited_fd,
                            std::string& failure) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    failure = std::strerror(errno);
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
      pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    if (inherited_fd >= 0) fcntl(inherited_fd, F_SETFD, 0);
    execv(pointers[0], pointers.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (child < 0 || got > 0) failure = std::strerror(child < 0 ? errno : error);
  int status = 0;
  if (child > 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (child < 0 || got > 0) return std::nullopt;
  return status;
}

void ExportSettings(const qel::HostEnvironment& environment, const std::string& folder) {
  setenv("QEL_BIN", folder.c_str(), 1);
  setenv("QEL_ROOT", environment.root.c_str(), 1);
  if (!environment.service_log.empty()) {
    setenv("QEL_SERVICE_LOG", environment.service_log.c_str(), 1);
  }
}

int RunLoader(const std::vector<std::string>& arguments, qel::StdConsole& console) {
  const std::optional<LoaderOptions> options = ParseOptions(arguments);
  if (options && options->help) {
    console.Out(kUsage);
    return 0;
  }
  if (!options || (options->scale && !qel::ParseWindowScale(*options->scale))) {
    console.Err(kUsage);
    return kUsageStatus;
  }
  if (options->root) setenv("QEL_ROOT", options->root->c_str(), 1);
  if (options->headless) setenv("QEL_DISPLAY", "headless", 1);
  if (options->scale) setenv("QEL_SCALE", options->scale->c_str(), 1);
  const qel::HostEnvironment environment = qel::ReadHostEnvironment(console);
  const std::string folder = ProgramFolder();
  ExportSettings(environment, folder);

  std::vector<std::string> qel_argv = {folder + "/qel", "~qelrun"};
  if (options->list_file) qel_argv.push_back(*options->list_file);
  qel::QuitReportPipe quit_report;
  if (quit_report.ok()) {
    setenv(qel::kQuitReportVariable, std::to_string(quit_report.write_fd()).c_str(), 1);
  }
  qel::CrashGuard guard;
  for (;;) {
    std::string failure;
    const std::optional<int> status = RunToEnd(qel_argv, quit_report.write_fd(), failure);
    if (!status) {
      console.Err("qelrun: cannot start " + qel_argv[0] + ": " + failure + "\n");
      return kStoppedStatus;
    }
    // Read after every run, so a report never lingers into the next one.
    const bool quit = quit_report.TakeQuit() || !quit_report.ok();
    if (WIFEXITED(*status)) {
      if (WEXITSTATUS(*status) == qel::kQuitCode) return quit ? 0 : kStoppedStatus;
      guard.NoteExit();
    } else if (WIFSIGNALED(*status) && guard.NoteCrash(qel::CrashGuard::Clock::now())) {
      console.Err("qelrun: qel was killed by signal " + std::to_string(WTERMSIG(*status)) + " (" +
                  strsignal(WTERMSIG(*status)) + ") three times in a row; stopping\n");
      return kStoppedStatus;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  qel::StdConsole console;
  try {
    return RunLoader(std::vector<std::string>(argv, argv + argc), console);
  } catch (const qel::ProgramExit& exit) {
    return exit.code;
  }
}
