#pragma once
// The settings every host program takes from its environment: the palmtop
// root, the display, a fixed clock and the service log. They are read in one
// place so that every program agrees on defaults and on what is unusable.

#include <functional>
#include <optional>
#include <string>

#include "palmtop/clock.h"
#include "palmtop/console.h"

namespace qel {

enum class DisplayKind { kSdl, kHeadless };

struct HostEnvironment {
  std::string root;  // absolute, an existing folder
  DisplayKind display = DisplayKind::kHeadless;
  std::optional<DateTime> clock;  // nothing: the host clock
  std::string service_log;        // absolute, or empty for none
  int window_scale = 0;           // QEL_SCALE, 1..8; 0: the window picks one
};

// Gives a variable's value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Reads QEL_ROOT, QEL_DISPLAY, QEL_CLOCK, QEL_SERVICE_LOG and QEL_SCALE (an empty value
// counts as unset). A value that cannot be used ends the program: a one-line
// message on `console` naming the variable and the value, then
// ProgramExit{kQuitCode}, so that the loader stops too.
HostEnvironment ReadHostEnvironment(Console& console);
HostEnvironment ReadHostEnvironment(const EnvironmentLookup& lookup, Console& console);

}  // namespace qel
