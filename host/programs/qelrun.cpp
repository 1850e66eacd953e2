// qelrun: the loader. Starts "qel ~qelrun [LIST-FILE]" from its own folder
// again and again, because every launch ends QEL's process, until QEL ends
// with the quit code. It is the palmtop's machine for the whole session: one screen (a
// window, or memory with --headless and the key script on standard input),
// one keyboard and the pseudo-terminal the chain runs on (see
// host/screen_machine.h). The settings go to every process of the chain
// through the environment. Its exit status tells a script whether QEL quit
// (0) or stopped (1).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "applist/app_list.h"
#include "applist/app_record.h"
#include "host/dos_ready/dos_keeper.h"
#include "host/dosbox/dos_program.h"
#include "host/drives/host_dos.h"
#include "host/front_ends/std_console.h"
#include "host/keyboard/key_script_check.h"
#include "host/machine/machine_window.h"
#include "host/machine/quit_report.h"
#include "host/machine/screen_machine.h"
#include "host/settings/host_environment.h"
#include "host/settings/window_scale.h"
#include "palmtop/bytes.h"
#include "palmtop/machine.h"
#include "shell/launcher.h"
#include "toolkit/fonts/font_data.h"

namespace {

// QEL did not quit: a fatal stop (its message is on standard error), qel
// could not be started or kept dying, or a key script's bad line stopped
// the run before it began.
constexpr int kStoppedStatus = 1;
constexpr int kUsageStatus = 2;
constexpr const char* kUsage =
    "usage: qelrun [--root DIR] [--headless] [--scale N] [LIST-FILE]\n"
    "  --help, -h, /?: this usage\n"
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
  // What was wrong with the command line, one line; empty when nothing was.
  std::string error;
};

// "/?" asks for the usage as it does on DOS: no DOS name holds a "?", so it
// can be no list file.
bool AsksForHelp(const std::string& argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

LoaderOptions ParseOptions(const std::vector<std::string>& arguments) {
  LoaderOptions options;
  auto value = [&](size_t& i, const std::string& option) -> std::optional<std::string> {
    if (arguments[i].rfind(option + "=", 0) == 0) return arguments[i].substr(option.size() + 1);
    if (i + 1 < arguments.size()) return arguments[++i];
    options.error = option + " needs a value";
    return std::nullopt;
  };
  for (size_t i = 1; i < arguments.size() && options.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    const std::string name = argument.substr(0, argument.find('='));
    if (AsksForHelp(argument)) {
      options.help = true;
    } else if (name == "--root") {
      options.root = value(i, name);
    } else if (name == "--scale") {
      options.scale = value(i, name);
      if (options.scale && !qel::ParseWindowScale(*options.scale)) {
        options.error = "--scale " + *options.scale + ": the scale is a whole number 1 to 8";
      }
    } else if (argument == "--headless") {
      options.headless = true;
    } else if (argument.rfind("--", 0) == 0) {
      options.error = "unknown option " + argument;
    } else if (options.list_file) {
      options.error = "one list file only, not both " + *options.list_file + " and " + argument;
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

// The environment of every program of the chain: the loader's own, with the
// terminal type of the text screen. Whether DOS programs show in the window
// is this loader's word alone, not that of a session it may itself run in.
std::vector<std::string> ChainEnvironment() {
  const std::string dos_window = std::string(qel::kDosWindowVariable) + "=";
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "TERM=", 5) != 0 &&
        std::strncmp(*variable, dos_window.c_str(), dos_window.size()) != 0) {
      variables.emplace_back(*variable);
    }
  }
  variables.emplace_back("TERM=xterm");
  return variables;
}

// Whether the palmtop's list holds a DOS program, one that a launch would
// hand to DOSBox: only then does the machine keep a DOSBox ready. The list
// is read afresh only when its file changed.
class DosProgramInList {
 public:
  DosProgramInList(const std::string& root, const std::string& list_path)
      : dos_(root), list_path_(list_path) {}

  bool operator()() {
    const std::optional<std::string> host = dos_.HostPathOf(list_path_);
    struct stat info {};
    if (!host || stat(host->c_str(), &info) != 0) return false;
    const Stamp stamp{info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    if (!(stamp == stamp_)) {
      stamp_ = stamp;
      holds_ = Holds(*host);
    }
    return holds_;
  }

 private:
  struct Stamp {
    ino_t inode = 0;
    off_t size = -1;
    time_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };

  bool Holds(const std::string& host) const {
    std::ifstream in(host, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < qel::list_header::kSize) return false;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    const int count = std::min<int>(qel::GetI16(data, qel::list_header::kCountOffset),
                                    qel::list_header::kMaxCount);
    for (int i = 0; i < count; ++i) {
      const size_t at = qel::list_header::kSize + static_cast<size_t>(i) * qel::record::kSize;
      if (at + qel::record::kSize > bytes.size()) break;
      const std::string_view path =
          qel::GetText(data.subspan(at + qel::record::kPathOffset, qel::record::kPathSize));
      const std::optional<std::string> program = dos_.HostPathOf(path);
      if (program && qel::DosProgramKindOfFile(*program) != qel::DosProgramKind::kNotDos) {
        return true;
      }
    }
    return false;
  }

  qel::HostDos dos_;
  std::string list_path_;
  Stamp stamp_;
  bool holds_ = false;
};

void ExportSettings(const qel::HostEnvironment& environment, const std::string& folder) {
  setenv("QEL_BIN", folder.c_str(), 1);
  setenv("QEL_ROOT", environment.root.c_str(), 1);
  if (!environment.service_log.empty()) {
    setenv("QEL_SERVICE_LOG", environment.service_log.c_str(), 1);
  }
  if (!environment.screenshot_dir.empty()) {
    setenv("QEL_SCREENSHOT_DIR", environment.screenshot_dir.c_str(), 1);
  }
}

int RunLoader(const std::vector<std::string>& arguments, qel::StdConsole& console) {
  const LoaderOptions options = ParseOptions(arguments);
  if (options.help && options.error.empty()) {
    console.Out(kUsage);
    return 0;
  }
  if (!options.error.empty()) {
    console.Err("qelrun: " + options.error + "\n" + kUsage);
    return kUsageStatus;
  }
  if (options.root) setenv("QEL_ROOT", options.root->c_str(), 1);
  if (options.headless) setenv("QEL_DISPLAY", "headless", 1);
  if (options.scale) setenv("QEL_SCALE", options.scale->c_str(), 1);
  const qel::HostEnvironment environment = qel::ReadHostEnvironment(console);
  const std::string folder = ProgramFolder();
  ExportSettings(environment, folder);

  qel::MachineSettings settings;
  settings.root = environment.root;
  settings.qel_argv = {folder + "/qel", "~qelrun"};
  if (options.list_file) settings.qel_argv.push_back(*options.list_file);
  settings.environment = ChainEnvironment();
  settings.console = &console;
  settings.fonts = {qel::kGlyphs8x8, qel::kGlyphs10x11, qel::kCodePage850Unicode};
  qel::QuitReportPipe quit_report;
  if (quit_report.ok()) settings.quit_report = &quit_report;
  if (environment.display == qel::DisplayKind::kSdl) {
    std::string error;
    // A desktop that is still starting may refuse the first connection.
    for (int attempt = 0; attempt < 3 && !settings.window; ++attempt) {
      if (attempt > 0) usleep(300 * 1000);
      settings.window = qel::OpenMachineWindow(environment.window_scale, error);
    }
    if (!settings.window) {
      console.Err("qelrun: QEL_DISPLAY=sdl: no window: " + error +
                  " (for a run without a window: qelrun --headless)\n");
      return qel::kQuitCode;
    }
    if (const std::string warning = settings.window->OpeningWarning(); !warning.empty()) {
      console.Err("qelrun: " + warning + "\n");
    }
    // A terminal that started the loader keeps its own screen; a pipe or a
    // file still gets the programs' output, as from a terminal.
    if (!isatty(STDOUT_FILENO)) settings.copy_fd = STDOUT_FILENO;
  } else {
    if (const std::optional<qel::KeyScriptFault> fault = qel::FirstBadKeyScriptLine(STDIN_FILENO)) {
      console.Err("qelrun: key script line " + std::to_string(fault->line_number) +
                  ": not a key: \"" + fault->line + "\" (nothing was done)\n");
      return kStoppedStatus;
    }
    settings.script_fd = STDIN_FILENO;
    settings.copy_fd = STDOUT_FILENO;
  }
  // The DOSBox kept ready runs as a launch's would: with the chain's
  // environment, the window's word for DOSBox included.
  qel::DosKeeperSettings dos;
  dos.qelcmd = folder + "/qelcmd";
  dos.environment = settings.environment;
  if (settings.window && !settings.window->GuestVariable().empty()) {
    dos.environment.push_back(settings.window->GuestVariable());
  }
  dos.keep_ready = environment.dos_ready;
  dos.list_holds_dos = [in_list = std::make_shared<DosProgramInList>(
                             environment.root, options.list_file.value_or(qel::kDefaultListPath))] {
    return (*in_list)();
  };
  settings.dos = qel::MakeDosKeeper(std::move(dos));
  return qel::RunScreenMachine(std::move(settings));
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
