#pragma once
// The screen and keyboard a run uses: headless (framebuffer in memory, key
// script on standard input) or the SDL window.
//
// The window lives in a module of its own, qel-sdl.so (beside the programs
// in the build tree, in lib/qel/ when installed), loaded only when a window is wanted: headless
// runs (the tests, scripts) never load the SDL library, and only that module includes SDL.

#include <functional>
#include <memory>
#include <string>

#include "host/settings/host_environment.h"
#include "palmtop/console.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"

namespace qel {

struct FrontEnd {
  std::unique_ptr<Screen> screen;
  std::unique_ptr<Keyboard> keyboard;  // may refer to the screen
  // Called just before qel execs the command interpreter, with the palmtop
  // set up for the application and on the disk; returns when the screen is
  // ready for it. Empty where there is nothing to wait for.
  std::function<void()> hand_over;
};

// What the window module is given.
struct WindowRequest {
  int scale = 0;               // 1..8, or 0 to fit the desktop
  int terminal_fd = 0;         // keys while no graphics screen is open
  Console* console = nullptr;  // messages (screenshots, failures)
};

// The module's one entry point, exported under kWindowModuleEntry: fills
// `front_end`, or gives the reason why no window can be had.
using WindowModuleEntry = bool (*)(const WindowRequest& request, FrontEnd& front_end,
                                   std::string& error);
inline constexpr const char* kWindowModuleEntry = "qel_open_window_front_end";
inline constexpr const char* kWindowModuleName = "qel-sdl.so";

// Where the window module of the programs in `program_folder` is: beside
// them, else in the installed tree's module folder; the first of the two
// when neither exists.
std::string WindowModuleIn(const std::string& program_folder);

// The front end for the environment's display. A build without the window
// module runs headless (with a note on standard error). When the window is
// wanted but cannot be had (no SDL library, no X server), the program ends
// with a one-line message naming QEL_DISPLAY and the quit code.
FrontEnd MakeFrontEnd(const HostEnvironment& environment, Console& console);

}  // namespace qel
