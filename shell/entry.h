#pragma once
// QEL's main routine on a given machine: the marker check, start-up, the key
// loop and the quit. Returns the exit code (0 without the marker, kQuitCode at quit
// and on fatal errors); a launch ends the process inside it.

#include <string>
#include <vector>

#include "palmtop/machine.h"

namespace qel {

// How one run ended. The exit code alone cannot say: a quit and a fatal
// stop both end with kQuitCode, which is what tells the loader to stop.
struct QelEnd {
  int exit_code = 0;
  bool quit = false;  // the user quit (Esc, the menu, or the window closed)
};

// `arguments` holds the command line with the program name first.
QelEnd RunQelToEnd(Machine& machine, const std::vector<std::string>& arguments);
inline int RunQel(Machine& machine, const std::vector<std::string>& arguments) {
  return RunQelToEnd(machine, arguments).exit_code;
}

}  // namespace qel
