// qelcmd: the host's command interpreter, what "command.com /c" does for a
// launch: finds the program by the drive rules and replaces itself with it,
// so that the loader sees the program's own exit code. A DOS program (.COM,
// .EXE, .BAT) runs in DOSBox instead, and its errorlevel is the exit code.
// A program that cannot run is said on standard error, and the loader is
// told (see host/machine/quit_report.h), so that QEL's next start waits
// until the user has read why.
//
// The loader also starts it as "qelcmd ~ready" (with QEL_DOS_KEEPER) to keep
// a DOSBox ready for its next DOS launch (host/dosbox/ready_dosbox.h).

#include <signal.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dosbox/dos_link.h"
#include "host/dosbox/dos_program.h"
#include "host/dosbox/dosbox_runner.h"
#include "host/drives/host_dos.h"
#include "host/settings/host_environment.h"
#include "host/front_ends/std_console.h"
#include "host/machine/quit_report.h"
#include "palmtop/machine.h"

namespace {

constexpr const char* kBadCommand = "Bad command or file name\n";
constexpr const char* kUsage =
    "usage: qelcmd /c PATH [ARGUMENTS...]\n"
    "  runs the program at the DOS path PATH under the palmtop root (QEL_ROOT),\n"
    "  in place of itself, so its exit status is the program's; a DOS program\n"
    "  (.COM, .EXE, .BAT) runs in DOSBox and its errorlevel is the exit status\n";

bool AsksForHelp(const std::vector<std::string>& arguments) {
  return arguments.size() == 2 && (arguments[1] == "/?" || arguments[1] == "--help");
}

bool IsRunSwitch(const std::string& argument) {
  return argument.size() == 2 && argument[0] == '/' &&
         std::tolower(static_cast<unsigned char>(argument[1])) == 'c';
}

// The words of the command, split at blanks as DOS splits a command tail.
std::vector<std::string> Words(const std::vector<std::string>& pieces) {
  std::vector<std::string> words;
  for (const std::string& piece : pieces) {
    std::string word;
    for (char c : piece + " ") {
      if (c != ' ' && c != '\t') {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
  }
  return words;
}

// The loader's channel for a program that could not run, when it gave one.
std::optional<int> g_launch_report;

void CouldNotRun() {
  if (g_launch_report) qel::ReportLaunchFailed(*g_launch_report);
}

int RunCommand(const std::vector<std::string>& arguments, qel::DosLink* link,
               qel::StdConsole& console) {
  if (AsksForHelp(arguments)) {
    console.Out(kUsage);
    return 0;
  }
  if (arguments.size() < 2 || !IsRunSwitch(arguments[1])) {
    console.Err(kUsage);
    return 1;
  }
  const std::vector<std::string> words =
      Words(std::vector<std::string>(arguments.begin() + 2, arguments.end()));
  // A launch always names a program: "/c" with none is a caller's mistake,
  // and saying nothing would pass it off as a program that ran and ended well.
  if (words.empty()) {
    console.Err("qelcmd: /c needs the path of a program to run\n");
    console.Err(kUsage);
    return 1;
  }
  const qel::HostEnvironment environment = qel::ReadHostEnvironment(console);
  qel::HostDos dos(environment.root);
  // What runs, by its DOS path: the loader's window takes it as its title,
  // from the program's environment (or DOSBox's).
  setenv("QEL_PROGRAM", words[0].c_str(), 1);
  if (const std::optional<std::string> host = dos.HostPathOf(words[0])) {
    // The first bytes tell a DOS program from a host one, read by the root's rules.
    const std::optional<std::string> head = dos.root_files().ReadWhole(*host, 4);
    const qel::DosProgramKind kind =
        head ? qel::DosProgramKindOf(*host, *head) : qel::DosProgramKind::kNotDos;
    if (kind != qel::DosProgramKind::kNotDos) {
      // The line as "/c" got it: DOS hands the program the rest of it as it stands.
      std::string line;
      for (size_t i = 2; i < arguments.size(); ++i) line += (i > 2 ? " " : "") + arguments[i];
      const qel::DosboxEnd end = qel::RunInDosbox(
          environment, dos, kind, qel::SplitDosCommandLine(line), link, console);
      if (end.failed) CouldNotRun();
      return end.status;
    }
  }
  std::string tail;
  for (size_t i = 1; i < words.size(); ++i) tail += " " + words[i];
  dos.Exec(words[0], words, tail);
  console.Err(kBadCommand);
  CouldNotRun();
  return 1;
}

}  // namespace

// The loader's keeper of a ready DOSBox: only with the loader's socket.
// The signals that end it wait from the first moment, so that one coming
// while its run folder is made still lets it remove the folder.
int KeepReady(qel::StdConsole& console) {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&ending, signal_number);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  const int keeper_fd = qel::TakeLinkDescriptor(qel::kDosKeeperVariable);
  if (keeper_fd < 0) {
    console.Err(std::string("qelcmd: ") + qel::kDosKeeperArgument +
                " is the loader's own, for a DOSBox it keeps ready\n");
    return 1;
  }
  return qel::KeepDosboxReady(qel::ReadHostEnvironment(console), keeper_fd);
}

int main(int argc, char** argv) {
  // Taken first: neither the program nor DOSBox may report in its name.
  g_launch_report = qel::TakeReportChannel(qel::kLaunchReportVariable);
  qel::StdConsole console;
  // So is the launch's link: this process's alone, never a program's it runs.
  const std::unique_ptr<qel::DosLink> link = qel::DosLink::Take();
  try {
    if (argc == 2 && std::string(argv[1]) == qel::kDosKeeperArgument) return KeepReady(console);
    return RunCommand(std::vector<std::string>(argv, argv + argc), link.get(), console);
  } catch (const qel::ProgramExit& exit) {
    return exit.code;
  }
}
