#pragma once
// The palmtop's screen in an SDL window: shows a framebuffer, every palmtop
// pixel a crisp square of a whole number of window pixels, and turns the
// window's events into the palmtop's keys (see MapPcKey for the key map)
// and the pointer's clicks and wheel, which the caller maps to keys with
// the screen's layout (KeysOfPointer).
// It draws into SDL's window surface, not through a renderer: on X11 the
// pixels go to the X server as they are (shared memory), so that showing a
// one-bit picture loads no OpenGL driver (with Mesa's, some 60 MB).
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
  // desktop). A scale whose window would not fit on the desktop gives way
  // to the largest that fits, and `warning` says so in one line (empty
  // otherwise). Nothing when it cannot open, with SDL's reason in `error`.
  static std::unique_ptr<PalmtopWindow> Open(const std::string& title, int scale,
                                             std::string& error, std::string& warning);
  ~PalmtopWindow();
  PalmtopWindow(const PalmtopWindow&) = delete;
  PalmtopWindow& operator=(const PalmtopWindow&) = delete;

  // Puts the framebuffer on the window: the rows that changed since the
  // last one shown.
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
  // Where the screen lies in the window: the largest whole scale that fits
  // its size, centred, grey around.
  struct Placement {
    int width = 0, height = 0;  // the window surface's
    int scale = 1;
    int left = 0, top = 0;
    bool operator==(const Placement&) const = default;
  };

  PalmtopWindow() = default;
  void Paint(const Framebuffer& frame, bool whole);
  void PaintRows(SDL_Surface& surface, const Framebuffer& frame, int first, int last);
  std::optional<WindowInput> Handle(const SDL_Event& event, const Framebuffer& frame);
  std::optional<WindowInput> Pointer(const SDL_MouseButtonEvent& button) const;

  SDL_Window* window_ = nullptr;
  int scale_ = 1;
  bool video_ = false;
  Placement placement_;
  Framebuffer shown_;         // what the window surface holds
  bool shown_valid_ = false;  // false: paint it whole next time
};

}  // namespace qel
