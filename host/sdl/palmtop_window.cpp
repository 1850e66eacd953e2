#include "host/sdl/palmtop_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "host/desktop/qel_icon.h"
#include "host/keyboard/pc_keys.h"
#include "host/sdl/sdl_key_press.h"
#include "host/settings/window_scale.h"

namespace qel {
namespace {

constexpr uint8_t kMarginGrey = 0x40;  // around the screen when the window is larger

// Before SDL starts: leave Ctrl+C to the terminal (it ends the program as
// it always does) and keep the desktop's compositor on.
void SetHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// On X11 the window surface goes to the X server as it is. Left to itself
// SDL would put it on an OpenGL texture instead, and OpenGL, even in
// software, costs more memory than the whole of QEL. Where the desktop has
// no surface of its own (Wayland), SDL's texture is the only way.
void DrawWithoutOpenGl() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
}

// The scale asked for, or the desktop's own; one too large for the desktop
// gives way to the largest that fits, which `warning` names.
int ChooseScale(int requested, std::string& warning) {
  SDL_Rect usable{};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (requested < 1 || requested > kMaxWindowScale) {
    return known ? DefaultWindowScale(usable.w, usable.h) : DefaultWindowScale(0, 0);
  }
  if (!known) return requested;
  const int scale = FittingWindowScale(requested, usable.w, usable.h);
  if (scale != requested) {
    warning = "scale " + std::to_string(requested) + " makes a " +
              std::to_string(Framebuffer::kWidth * requested) + " × " +
              std::to_string(Framebuffer::kHeight * requested) +
              " window, larger than the desktop (" + std::to_string(usable.w) + " × " +
              std::to_string(usable.h) + "): scale " + std::to_string(scale) + " instead";
  }
  return scale;
}

// QEL's own icon, for the desktop's task bar and window switcher.
void SetIcon(SDL_Window* window) {
  std::vector<uint32_t> pixels = SquareIconPixels(QelIcon());
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSquareIconSide, kSquareIconSide, 32,
                                         kSquareIconSide * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;  // a window without an icon is still a window
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// Palmtop rows `first` to `last` differ between the two frames; nothing
// when none does.
std::optional<std::pair<int, int>> ChangedRows(const Framebuffer& was, const Framebuffer& now) {
  constexpr int kStride = Framebuffer::kStrideBytes;
  int first = 0;
  while (first < Framebuffer::kHeight &&
         std::memcmp(&was.bits[first * kStride], &now.bits[first * kStride], kStride) == 0) {
    ++first;
  }
  if (first == Framebuffer::kHeight) return std::nullopt;
  int last = Framebuffer::kHeight - 1;
  while (std::memcmp(&was.bits[last * kStride], &now.bits[last * kStride], kStride) == 0) --last;
  return std::pair{first, last};
}

}  // namespace

std::unique_ptr<PalmtopWindow> PalmtopWindow::Open(const std::string& title, int scale,
                                                   std::string& error, std::string& warning) {
  std::unique_ptr<PalmtopWindow> window(new PalmtopWindow);
  SetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  window->video_ = true;
  DrawWithoutOpenGl();
  window->scale_ = ChooseScale(scale, warning);
  const int width = Framebuffer::kWidth * window->scale_;
  const int height = Framebuffer::kHeight * window->scale_;
  window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window->window_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window->window_, Framebuffer::kWidth, Framebuffer::kHeight);
  SetIcon(window->window_);
  // Shown with its icon from the start.
  SDL_ShowWindow(window->window_);
  if (SDL_GetWindowSurface(window->window_) == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  // Keys are read as keys, not as text: no input method gets in between.
  SDL_StopTextInput();
  return window;
}

PalmtopWindow::~PalmtopWindow() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_) {
    // Let the desktop take the window away now, not at the next event.
    SDL_PumpEvents();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void PalmtopWindow::Show(const Framebuffer& frame) {
  Paint(frame, false);
}

// A larger window (maximised) shows the screen at the largest whole scale
// that fits, centred; only what changed goes to the desktop.
void PalmtopWindow::Paint(const Framebuffer& frame, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  Placement placement;
  placement.width = surface->w;
  placement.height = surface->h;
  placement.scale =
      std::max(1, std::min(surface->w / Framebuffer::kWidth, surface->h / Framebuffer::kHeight));
  placement.left = std::max(0, (surface->w - Framebuffer::kWidth * placement.scale) / 2);
  placement.top = std::max(0, (surface->h - Framebuffer::kHeight * placement.scale) / 2);
  if (!(placement == placement_) || !shown_valid_) whole = true;
  placement_ = placement;

  int first = 0, last = Framebuffer::kHeight - 1;
  if (!whole) {
    const std::optional<std::pair<int, int>> changed = ChangedRows(shown_, frame);
    if (!changed) return;
    std::tie(first, last) = *changed;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (whole) {
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGB(surface->format, kMarginGrey, kMarginGrey, kMarginGrey));
  }
  PaintRows(*surface, frame, first, last);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  shown_ = frame;
  shown_valid_ = true;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  const SDL_Rect band{placement.left, placement.top + first * placement.scale,
                      std::min(Framebuffer::kWidth * placement.scale, surface->w - placement.left),
                      (last - first + 1) * placement.scale};
  SDL_UpdateWindowSurfaceRects(window_, &band, 1);
}

// Each palmtop row becomes `scale` rows of squares. A 32-bit surface (every
// X server's usual) is written a window row at a time and the row copied
// down; any other takes SDL's rectangle fill.
void PalmtopWindow::PaintRows(SDL_Surface& surface, const Framebuffer& frame, int first, int last) {
  const Placement& at = placement_;
  const uint32_t ink = SDL_MapRGB(surface.format, 0, 0, 0);
  const uint32_t paper = SDL_MapRGB(surface.format, 0xFF, 0xFF, 0xFF);
  const int columns = std::min(Framebuffer::kWidth, (surface.w - at.left) / at.scale);
  for (int y = first; y <= last; ++y) {
    const int top = at.top + y * at.scale;
    const int rows = std::min(at.scale, surface.h - top);
    if (rows <= 0) break;
    if (surface.format->BytesPerPixel == 4) {
      auto* line =
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface.pixels) + top * surface.pitch) +
          at.left;
      for (int x = 0; x < columns; ++x) {
        std::fill_n(line + x * at.scale, at.scale, frame.Get(x, y) ? ink : paper);
      }
      for (int row = 1; row < rows; ++row) {
        std::memcpy(reinterpret_cast<uint8_t*>(line) + row * surface.pitch, line,
                    static_cast<size_t>(columns * at.scale) * 4);
      }
      continue;
    }
    for (int x = 0; x < columns;) {
      const bool black = frame.Get(x, y);
      int end = x + 1;
      while (end < columns && frame.Get(end, y) == black) ++end;
      SDL_Rect run{at.left + x * at.scale, top, (end - x) * at.scale, rows};
      SDL_FillRect(&surface, &run, black ? ink : paper);
      x = end;
    }
  }
}

std::optional<unsigned long> PalmtopWindow::X11Window() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return static_cast<unsigned long>(info.info.x11.window);
}

void PalmtopWindow::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

std::optional<WindowInput> PalmtopWindow::Handle(const SDL_Event& event, const Framebuffer& frame) {
  switch (event.type) {
    case SDL_QUIT:
      return WindowInput{WindowInput::Kind::kClose, 0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return WindowInput{WindowInput::Kind::kClose, 0};
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          Paint(frame, true);  // paint again, at the window's size now
          return std::nullopt;
        default:
          return std::nullopt;
      }
    case SDL_KEYDOWN: {
      const PcKeyAction action = MapPcKey(PcKeyPressOf(event.key.keysym));
      if (action.kind == PcKeyAction::Kind::kKey) {
        return WindowInput{WindowInput::Kind::kKey, action.code};
      }
      if (action.kind == PcKeyAction::Kind::kScreenshot) {
        return WindowInput{WindowInput::Kind::kScreenshot, 0};
      }
      return std::nullopt;
    }
    case SDL_MOUSEBUTTONDOWN:
      return Pointer(event.button);
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) return std::nullopt;
      const int away =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      return WindowInput::Wheel(away);
    }
    default:
      return std::nullopt;
  }
}

// A button's place in palmtop pixels, from where the screen lies in the
// window; the grey margin of a larger window lies outside them.
std::optional<WindowInput> PalmtopWindow::Pointer(const SDL_MouseButtonEvent& button) const {
  if (button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
  if (button.button == SDL_BUTTON_RIGHT) return WindowInput::Key(key::kEsc);
  if (button.button != SDL_BUTTON_LEFT) return std::nullopt;
  const int dx = button.x - placement_.left;
  const int dy = button.y - placement_.top;
  if (dx < 0 || dy < 0) return std::nullopt;
  const int x = dx / placement_.scale;
  const int y = dy / placement_.scale;
  if (x >= Framebuffer::kWidth || y >= Framebuffer::kHeight) return std::nullopt;
  // Every other click of a quick run is the second of a double-click, so a
  // triple click is a double-click and a fresh click, not two launches.
  return WindowInput::Click(x, y, button.clicks >= 2 && button.clicks % 2 == 0);
}

std::optional<WindowInput> PalmtopWindow::NextInput(const Framebuffer& frame, int wait_ms) {
  SDL_Event event;
  for (;;) {
    const int got = wait_ms < 0    ? SDL_WaitEvent(&event)
                    : wait_ms == 0 ? SDL_PollEvent(&event)
                                   : SDL_WaitEventTimeout(&event, wait_ms);
    // A wait for ever that fails leaves a window that can give nothing more.
    if (got == 0)
      return wait_ms < 0 ? std::optional(WindowInput{WindowInput::Kind::kClose, 0}) : std::nullopt;
    if (const std::optional<WindowInput> input = Handle(event, frame)) return input;
  }
}

}  // namespace qel
