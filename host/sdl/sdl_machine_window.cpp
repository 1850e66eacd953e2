// The loader's window (see host/machine/machine_window.h): one PalmtopWindow
// for the whole session. Keys, screenshot requests and the close come from
// PalmtopWindow::Handle, where each SDL event is turned into the palmtop's
// input; the title follows what runs. On X11 a DOS program's DOSBox window
// comes into it (X11GuestWindow).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/machine/machine_window.h"
#include "host/sdl/palmtop_window.h"
#include "host/sdl/sdl_video.h"
#include "host/sdl/x11_guest_window.h"
#include "host/settings/host_environment.h"

namespace qel {
namespace {

class SdlMachineWindow : public MachineWindow {
 public:
  SdlMachineWindow(std::unique_ptr<SdlVideo> video, std::unique_ptr<PalmtopWindow> window,
                   std::string warning)
      : video_(std::move(video)), window_(std::move(window)), warning_(std::move(warning)) {
    // Without X11, or without the X server's help, DOSBox keeps a window
    // of its own, as the command interpreter then says.
    std::string error;
    if (const std::optional<unsigned long> x11 = window_->X11Window()) {
      guest_ = X11GuestWindow::Open(*x11, error);
      if (!guest_) {
        std::fprintf(stderr, "qelrun: DOS programs show in DOSBox's own window: %s\n",
                     error.c_str());
      }
    }
  }

  void Show(const Framebuffer& frame) override { window_->Show(frame); }
  void SetTitle(const std::string& title) override { window_->SetTitle(title); }
  std::optional<WindowInput> NextInput(const Framebuffer& frame, int wait_ms) override {
    if (guest_) {
      guest_->ReadEvents();
      if (guest_->TakeScreenshotRequest()) return WindowInput{WindowInput::Kind::kScreenshot, 0};
    }
    return window_->NextInput(frame, wait_ms);
  }

  std::string GuestVariable() const override {
    return guest_ ? std::string(kDosWindowVariable) + "=" + guest_->class_name() : "";
  }
  void AdmitGuests(const std::vector<pid_t>& owners) override {
    if (guest_) guest_->Admit(owners);
  }
  void ShowGuest(pid_t owner) override {
    if (guest_) guest_->Show(owner);
  }
  GuestUpdate UpdateGuest(GuestPicture& picture) override {
    return guest_ ? guest_->Update(picture) : GuestUpdate::kNone;
  }
  int EventFd() const override { return guest_ ? guest_->fd() : -1; }
  std::string OpeningWarning() const override { return warning_; }

 private:
  std::unique_ptr<SdlVideo> video_;
  std::unique_ptr<PalmtopWindow> window_;  // after video_: closed before SDL stops
  std::unique_ptr<X11GuestWindow> guest_;  // after window_: lets go before it closes
  std::string warning_;
};

}  // namespace
}  // namespace qel

extern "C" __attribute__((visibility("default"))) qel::MachineWindow* qel_open_machine_window(
    int scale, std::string& error) {
  auto video = std::make_unique<qel::SdlVideo>();
  if (!video->Start(error)) return nullptr;
  std::string warning;
  std::unique_ptr<qel::PalmtopWindow> window =
      qel::PalmtopWindow::Open(qel::kMachineWindowTitle, scale, error, warning);
  if (!window) return nullptr;
  return new qel::SdlMachineWindow(std::move(video), std::move(window), std::move(warning));
}
