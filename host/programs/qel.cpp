// qel: the launcher on the host palmtop. Wires the host's DOS, palmtop,
// screen, keys, clock, heap and console into one machine and runs QEL on it.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/front_ends/front_end.h"
#include "host/bios/host_clock.h"
#include "host/drives/host_dos.h"
#include "host/settings/host_environment.h"
#include "host/bios/host_palmtop.h"
#include "host/machine/quit_report.h"
#include "host/front_ends/std_console.h"
#include "palmtop/machine.h"
#include "shell/entry.h"
#include "shell/startup.h"

namespace {

// Standard error, remembered: when QEL stops, the loader is told what it said.
class RememberingConsole : public qel::StdConsole {
 public:
  void Err(std::string_view text) override {
    qel::StdConsole::Err(text);
    constexpr size_t kLongest = 2048;  // far more than any stop says
    errors_.append(text.substr(0, kLongest - std::min(kLongest, errors_.size())));
  }
  const std::string& errors() const { return errors_; }

 private:
  std::string errors_;
};

// The programs QEL hands over to run in other folders: they must find the
// same root and log, so relative settings go on as absolute ones.
// A setting given as it is exported already, the common case, stays as it is.
void Export(const char* name, const std::string& value) {
  const char* given = std::getenv(name);
  if (given == nullptr || value != given) setenv(name, value.c_str(), 1);
}

void ExportAbsoluteSettings(const qel::HostEnvironment& environment) {
  Export("QEL_ROOT", environment.root);
  if (!environment.service_log.empty()) Export("QEL_SERVICE_LOG", environment.service_log);
  if (!environment.screenshot_dir.empty()) Export("QEL_SCREENSHOT_DIR", environment.screenshot_dir);
}

qel::QelEnd RunOnHost(const std::vector<std::string>& arguments, bool launch_failed,
                      qel::StdConsole& console) {
  const qel::HostEnvironment environment = qel::ReadHostEnvironment(console);
  ExportAbsoluteSettings(environment);
  qel::HostDos dos(environment.root);
  dos.SetLastLaunchFailed(launch_failed);
  qel::HostPalmtop palmtop(environment.root, environment.service_log);
  qel::FrontEnd front_end = qel::MakeFrontEnd(environment, console);
  // The application runs on the palmtop as this launch left it, on the disk,
  // and on a screen that is ready for it.
  dos.SetBeforeExec([&palmtop, &front_end] {
    palmtop.MakeLasting();
    if (front_end.hand_over) front_end.hand_over();
  });
  qel::HostClock clock(environment.clock);
  qel::Memory memory(palmtop.MemoryLimitBytes());
  qel::Machine machine{dos,    palmtop, *front_end.screen, *front_end.keyboard, clock,
                       memory, console};
  return qel::RunQelToEnd(machine, arguments);
}

}  // namespace

int main(int argc, char** argv) {
  RememberingConsole console;
  const std::vector<std::string> arguments(argv, argv + argc);
  // Started by hand: say so and touch nothing, before any host setting is
  // judged or a display is opened.
  if (!qel::HasLoaderMarker(arguments)) {
    console.Out(qel::kNoMarkerMessage);
    console.Flush();
    return 0;
  }
  const std::optional<int> quit_report = qel::TakeQuitReportChannel();
  const bool launch_failed = qel::TakeLaunchFailed();
  int code = 0;
  bool quit = false;
  try {
    const qel::QelEnd end = RunOnHost(arguments, launch_failed, console);
    code = end.exit_code;
    quit = end.quit;
  } catch (const qel::ProgramExit& exit) {
    console.Flush();
    code = exit.code;
  }
  if (quit_report && quit) {
    qel::ReportQuit(*quit_report);
  } else if (quit_report && code == qel::kQuitCode) {
    qel::ReportStop(*quit_report, console.errors());
  }
  return code;
}
