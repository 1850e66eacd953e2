// The loader's window (see host/machine_window.h): one PalmtopWindow for the
// whole session. Keys, screenshot requests and the close come from
// PalmtopWindow::Handle, where each SDL event is turned into the palmtop's
// input; the title follows what runs.

#include <memory>
#include <string>

#include "host/machine/machine_window.h"
#include "host/sdl/palmtop_window.h"
#include "host/sdl/sdl_video.h"

namespace qel {
namespace {

class SdlMachineWindow : public MachineWindow {
 public:
  SdlMachineWindow(std::unique_ptr<SdlVideo> video, std::unique_ptr<PalmtopWindow> window)
      : video_(std::move(video)), window_(std::move(window)) {}

  void Show(const Framebuffer& frame) override { window_->Show(frame); }
  void SetTitle(const std::string& title) override { window_->SetTitle(title); }
  std::optional<WindowInput> NextInput(const Framebuffer& frame, int wait_ms) override {
    return window_->NextInput(frame, wait_ms);
  }

 private:
  std::unique_ptr<SdlVideo> video_;
  std::unique_ptr<PalmtopWindow> window_;  // after video_: closed before SDL stops
};

}  // namespace
}  // namespace qel

extern "C" __attribute__((visibility("default"))) qel::MachineWindow* qel_open_machine_window(
    int scale, std::string& error) {
  auto video = std::make_unique<qel::SdlVideo>();
  if (!video->Start(error)) return nullptr;
  std::unique_ptr<qel::PalmtopWindow> window =
      qel::PalmtopWindow::Open(qel::kMachineWindowTitle, scale, error);
  if (!window) return nullptr;
  return new qel::SdlMachineWindow(std::move(video), std::move(window));
}
