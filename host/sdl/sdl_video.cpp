#include "host/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>

namespace qel {
namespace {

// The desktops a window can open on, from the environment: X first (SDL's
// own order), then Wayland. SDL's other video drivers draw on no desktop,
// and one of them would wait for keys that never come. SDL_VIDEODRIVER, when
// set, is taken as it is.
std::string DesktopDrivers() {
  std::string drivers;
  if (std::getenv("DISPLAY") != nullptr) drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY") != nullptr)
    drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

}  // namespace

bool SdlVideo::Start(std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    const std::string drivers = DesktopDrivers();
    if (drivers.empty()) {
      error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!started_) error = SDL_GetError();
  return started_;
}

SdlVideo::~SdlVideo() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace qel
