#pragma once
// QEL's main routine on a given machine: the marker check, start-up, the key
// loop and the quit. Returns the exit code (0 without the marker, 99 at quit
// and on fatal errors); a launch ends the process inside it.

#include <string>
#include <vector>

#include "palmtop/machine.h"

namespace qel {

// `arguments` holds the command line with the program name first.
int RunQel(Machine& machine, const std::vector<std::string>& arguments);

}  // namespace qel
