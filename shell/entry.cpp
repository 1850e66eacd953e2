#include "shell/entry.h"

#include "shell/key_loop.h"
#include "shell/startup.h"

namespace qel {

QelEnd RunQelToEnd(Machine& machine, const std::vector<std::string>& arguments) {
  if (!HasLoaderMarker(arguments)) {
    machine.console.Out(kNoMarkerMessage);
    machine.console.Flush();
    return {0, false};
  }
  Toolkit toolkit(machine);
  Launcher launcher(toolkit);
  launcher.list_path = ListPathFrom(arguments);
  try {
    StartUp(launcher);
    RunKeyLoop(launcher);
    return {QuitQel(launcher), true};
  } catch (const CloseRequested&) {
    // The window was closed: the same quit as Esc, from wherever QEL was.
    return {QuitQel(launcher), true};
  } catch (const ProgramExit& exit) {
    // A fatal stop (or, on the fakes, a launch that replaced the process).
    return {exit.code, false};
  }
}

}  // namespace qel
