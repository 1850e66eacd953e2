#include "host/sdl/palmtop_window.h"

#include <SDL_syswm.h>

#include "host/keyboard/pc_keys.h"
#include "host/desktop/qel_icon.h"
#include "host/sdl/sdl_key_press.h"
#include "host/settings/window_scale.h"

namespace qel {
namespace {

constexpr uint32_t kInk = 0xFF000000;    // black
constexpr uint32_t kPaper = 0xFFFFFFFF;  // white
constexpr uint8_t kMarginGrey = 0x40;    // around the screen when the window is larger

// Before SDL starts: leave Ctrl+C to the terminal (it ends the program as
// it always does), take pixels as they are, and keep the desktop's
// compositor on.
void SetHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

int ChooseScale(int requested) {
  if (requested >= 1 && requested <= kMaxWindowScale) return requested;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return DefaultWindowScale(0, 0);
  return DefaultWindowScale(usable.w, usable.h);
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

}  // namespace

std::unique_ptr<PalmtopWindow> PalmtopWindow::Open(const std::string& title, int scale,
                                                   std::string& error) {
  std::unique_ptr<PalmtopWindow> window(new PalmtopWindow);
  SetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  window->video_ = true;
  window->scale_ = ChooseScale(scale);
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
  window->renderer_ = SDL_CreateRenderer(window->window_, -1, 0);
  if (window->renderer_ == nullptr) {
    window->renderer_ = SDL_CreateRenderer(window->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  // Shown only now: an accelerated renderer may replace the X window with
  // one of another visual, and nobody should see (or grab) the first one.
  SDL_ShowWindow(window->window_);
  if (window->renderer_ != nullptr) {
    // A larger window (maximised) shows the screen at the largest whole
    // scale that fits, centred.
    SDL_RenderSetLogicalSize(window->renderer_, Framebuffer::kWidth, Framebuffer::kHeight);
    SDL_RenderSetIntegerScale(window->renderer_, SDL_TRUE);
    window->texture_ =
        SDL_CreateTexture(window->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          Framebuffer::kWidth, Framebuffer::kHeight);
  }
  if (window->texture_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  // Keys are read as keys, not as text: no input method gets in between.
  SDL_StopTextInput();
  return window;
}

PalmtopWindow::~PalmtopWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_) {
    // Let the desktop take the window away now, not at the next event.
    SDL_PumpEvents();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void PalmtopWindow::Show(const Framebuffer& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < Framebuffer::kHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < Framebuffer::kWidth; ++x) row[x] = frame.Get(x, y) ? kInk : kPaper;
  }
  SDL_UnlockTexture(texture_);
  SDL_SetRenderDrawColor(renderer_, kMarginGrey, kMarginGrey, kMarginGrey, 0xFF);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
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
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        return WindowInput{WindowInput::Kind::kClose, 0};
      }
      Show(frame);  // exposed, resized, restored: paint again
      return std::nullopt;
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
      const int away = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                        : event.wheel.y;
      return WindowInput::Wheel(away);
    }
    default:
      return std::nullopt;
  }
}

// With the renderer's logical size set, SDL gives a button's place in
// palmtop pixels already; the grey margin of a larger window lies outside
// them.
std::optional<WindowInput> PalmtopWindow::Pointer(const SDL_MouseButtonEvent& button) {
  if (button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
  if (button.button == SDL_BUTTON_RIGHT) return WindowInput::Key(key::kEsc);
  if (button.button != SDL_BUTTON_LEFT) return std::nullopt;
  if (button.x < 0 || button.y < 0 || button.x >= Framebuffer::kWidth ||
      button.y >= Framebuffer::kHeight) {
    return std::nullopt;
  }
  // Every other click of a quick run is the second of a double-click, so a
  // triple click is a double-click and a fresh click, not two launches.
  return WindowInput::Click(button.x, button.y, button.clicks >= 2 && button.clicks % 2 == 0);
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
