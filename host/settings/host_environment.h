#pragma once
// The settings every host program takes from its environment: the palmtop
// root, the display, a fixed clock and the service log. They are read in one
// place so that every program agrees on defaults and on what is unusable.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
  std::string dos_window_class;   // QEL_DOS_WINDOW; empty: DOSBox keeps its own window
  std::string screenshot_dir;     // absolute, an existing folder; empty: where pictures go
  bool dos_ready = true;          // QEL_DOS_READY: the loader keeps a DOSBox ready (0: not)
};

// Set by the loader for the chain when its window can take a DOS program's
// window in: the class name DOSBox's window must carry to be taken. Not a
// user's setting, so a value that cannot be a class name counts as unset.
inline constexpr const char* kDosWindowVariable = "QEL_DOS_WINDOW";
bool IsDosWindowClass(std::string_view value);

// The descriptor of a launch's link to the loader's machine, named only in
// the environment of the command interpreter a launch of QEL runs (see
// host/dosbox/dos_link.h). Not a user's setting.
inline constexpr const char* kDosLinkVariable = "QEL_DOS_LINK";

// Gives a variable's value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Where the palmtop root is when QEL_ROOT does not say: under XDG_DATA_HOME,
// else under the home folder's ~/.local/share.
std::string DefaultPalmtopRoot(const EnvironmentLookup& lookup);

// Reads QEL_ROOT, QEL_DISPLAY, QEL_CLOCK, QEL_SERVICE_LOG, QEL_SCALE,
// QEL_SCREENSHOT_DIR, QEL_DOS_READY and QEL_DOS_WINDOW (an empty value
// counts as unset). A value that cannot be used ends the program: a one-line
// message on `console` naming the variable and the value, then
// ProgramExit{kQuitCode}, so that the loader stops too.
HostEnvironment ReadHostEnvironment(Console& console);
HostEnvironment ReadHostEnvironment(const EnvironmentLookup& lookup, Console& console);

}  // namespace qel
