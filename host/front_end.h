#pragma once
// The screen and keyboard a run uses: headless (framebuffer in memory, key
// script on standard input) or the SDL window.

#include <memory>

#include "host/host_environment.h"
#include "palmtop/console.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"

namespace qel {

struct FrontEnd {
  std::unique_ptr<Screen> screen;
  std::unique_ptr<Keyboard> keyboard;  // may refer to the screen
};

// The display that can actually be shown for the one asked for. The SDL
// window is not built yet, so for now "sdl" runs headless; this is the one
// place that choice is made.
DisplayKind DisplayToRun(DisplayKind requested);

FrontEnd MakeFrontEnd(DisplayKind requested, Console& console);

}  // namespace qel
