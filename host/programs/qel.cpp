// qel: the launcher on the host palmtop. Wires the host's DOS, palmtop,
// screen, keys, clock, heap and console into one machine and runs QEL on it.

#include <cstdlib>
#include <optional>
#include <string>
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
}

qel::QelEnd RunOnHost(const std::vector<std::string>& arguments, qel::StdConsole& console) {
  const qel::HostEnvironment environment = qel::ReadHostEnvironment(console);
  ExportAbsoluteSettings(environment);
  qel::HostDos dos(environment.root);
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
  qel::StdConsole console;
  const std::vector<std::string> arguments(argv, argv + argc);
  // Started by hand: say so and touch nothing, before any host setting is
  // judged or a display is opened.
  if (!qel::HasLoaderMarker(arguments)) {
    console.Out(qel::kNoMarkerMessage);
    console.Flush();
    return 0;
  }
  const std::optional<int> quit_report = qel::TakeQuitReportChannel();
  try {
    const qel::QelEnd end = RunOnHost(arguments, console);
    if (end.quit && quit_report) qel::ReportQuit(*quit_report);
    return end.exit_code;
  } catch (const qel::ProgramExit& exit) {
    console.Flush();
    return exit.code;
  }
}
