#pragma once
// The palmtop's screen in an SDL window: shows a framebuffer, every palmtop
// pixel a crisp square of a whole number of window pixels, and turns the
// window's events into the palmtop's keys (see MapPcKey for the key map)
// and the pointer's clicks and wheel, which the caller maps to keys with
// the screen's layout (KeysOfPointer).
// It knows nothing of QEL's processes, so a long-lived program can keep one
// open and call Show and NextInput from its own loop. One thread only.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "host/machine/machine_window.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"

namespace qel {

class PalmtopWindow {
 public:
  // Opens the window, `scale` window pixels to a palmtop pixel (0: fit the
  // desktop). Nothing when it cannot, with SDL's reason in `error`.
  static std::unique_ptr<PalmtopWindow> Open(const std::string& title, int scale,
                                             std::string& error);
  ~PalmtopWindow();
  PalmtopWindow(const PalmtopWindow&) = delete;
  PalmtopWindow& operator=(const PalmtopWindow&) = delete;

  // Puts the framebuffer on the window.
  void Show(const Framebuffer& frame);
  void SetTitle(const std::string& title);
  // The next key, click, turn of the wheel, screenshot request or close, waiting up to `wait_ms`
  // (negative: for ever); nothing when the time ran out. The window repaints
  // itself from `frame` when the desktop asks for it meanwhile.
  std::optional<WindowInput> NextInput(const Framebuffer& frame, int wait_ms);

  int scale() const { return scale_; }
  // The X11 window under it, where SDL draws on X11 (XWayland included);
  // nothing on another desktop.
  std::optional<unsigned long> X11Window() const;

 private:
  PalmtopWindow() = default;
  std::optional<WindowInput> Handle(const SDL_Event& event, const Framebuffer& frame);
  static std::optional<WindowInput> Pointer(const SDL_MouseButtonEvent& button);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int scale_ = 1;
  bool video_ = false;
};

}  // namespace qel
