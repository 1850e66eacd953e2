// The window front end of a QEL process: the screen is a PalmtopWindow while
// the graphics screen is open, keys (and clicks, mapped with the screen's
// layout) come from it then and from the terminal otherwise. Built as the module qel-sdl.so, which the programs load only
// when a window is wanted.

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <string>

#include "host/front_ends/front_end.h"
#include "host/screen/png_snapshot.h"
#include "host/screen/screenshot_file.h"
#include "host/sdl/palmtop_window.h"
#include "host/sdl/sdl_video.h"
#include "host/terminal/terminal_keys.h"
#include "palmtop/machine.h"

namespace qel {
namespace {

// The title carries the keys that the palmtop's labels do not show.
constexpr const char* kWindowTitle = kMachineWindowTitle;

class WindowScreen : public Screen {
 public:
  WindowScreen(const WindowRequest& request, std::unique_ptr<SdlVideo> video)
      : request_(request), video_(std::move(video)) {}

  Framebuffer& Frame() override { return frame_; }
  void OpenGraphics() override {
    if (window_) return;
    std::string error, warning;
    window_ = PalmtopWindow::Open(kWindowTitle, request_.scale, error, warning);
    if (!window_) {
      request_.console->Err("qel: QEL_DISPLAY=sdl: cannot open a window: " + error + "\n");
      request_.console->Flush();
      throw ProgramExit{kQuitCode};
    }
    // Said once: the window of the next graphics screen is as large.
    if (!warning.empty() && !warned_) request_.console->Err("qel: " + warning + "\n");
    warned_ = warned_ || !warning.empty();
    window_->Show(frame_);
  }
  void CloseGraphics() override { window_.reset(); }
  bool InGraphics() const override { return window_ != nullptr; }

  PalmtopWindow* window() { return window_.get(); }

 private:
  WindowRequest request_;
  std::unique_ptr<SdlVideo> video_;
  Framebuffer frame_;
  std::unique_ptr<PalmtopWindow> window_;  // after video_: closed before SDL stops
  bool warned_ = false;
};

class WindowKeyboard : public Keyboard {
 public:
  WindowKeyboard(const WindowRequest& request, WindowScreen& screen)
      : request_(request), screen_(screen) {}

  KeyCode ReadKey() override {
    if (close_requested_) throw CloseRequested{};
    PalmtopWindow* window = screen_.window();
    if (window == nullptr) {
      pending_.clear();
      return ReadTerminalKey(request_.terminal_fd);
    }
    // The rest of a click's keys come before the window's next input.
    if (!pending_.empty()) {
      const KeyCode code = pending_.front();
      pending_.pop_front();
      return code;
    }
    window->Show(screen_.Frame());
    for (;;) {
      const std::optional<WindowInput> input = window->NextInput(screen_.Frame(), -1);
      if (!input) continue;
      switch (input->kind) {
        case WindowInput::Kind::kKey:
          return input->code;
        case WindowInput::Kind::kClick:
        case WindowInput::Kind::kWheel: {
          const KeySequence keys = KeysOfPointer(screen_.Layout(), *input);
          if (keys.empty()) break;  // a click on nothing
          pending_.assign(keys.begin() + 1, keys.end());
          return keys.front();
        }
        case WindowInput::Kind::kScreenshot:
          SaveScreenshot();
          break;
        case WindowInput::Kind::kClose:
          close_requested_ = true;
          throw CloseRequested{};
      }
    }
  }

 private:
  void SaveScreenshot() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string path = FreeScreenshotPath(ScreenshotFolder(), local);
    Console& console = *request_.console;
    if (WritePngSnapshot(screen_.Frame(), path)) {
      console.Out("qel: screenshot saved to " + path + "\n");
    } else {
      console.Err("qel: cannot write the screenshot " + path + "\n");
    }
    console.Flush();
  }

  WindowRequest request_;
  WindowScreen& screen_;
  std::deque<KeyCode> pending_;
  bool close_requested_ = false;
};

}  // namespace
}  // namespace qel

extern "C" __attribute__((visibility("default"))) bool qel_open_window_front_end(
    const qel::WindowRequest& request, qel::FrontEnd& front_end, std::string& error) {
  auto video = std::make_unique<qel::SdlVideo>();
  if (!video->Start(error)) return false;
  auto screen = std::make_unique<qel::WindowScreen>(request, std::move(video));
  front_end.keyboard = std::make_unique<qel::WindowKeyboard>(request, *screen);
  front_end.screen = std::move(screen);
  return true;
}
