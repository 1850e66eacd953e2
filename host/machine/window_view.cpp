#include "host/machine/window_view.h"

#include <ctime>
#include <fstream>

#include "host/screen/png_snapshot.h"
#include "host/screen/screenshot_file.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kBlinkHalf{500};
constexpr std::chrono::milliseconds kTitleReadEvery{250};
constexpr std::chrono::seconds kNoticeFor{5};

}  // namespace

bool WindowView::CursorOn() {
  const auto since_start = Clock::now().time_since_epoch();
  return (since_start / kBlinkHalf) % 2 == 0;
}

void WindowView::Present(MachineWindow& window, const Framebuffer& frame,
                         const std::string& title) {
  if (title != shown_title_) {
    window.SetTitle(title);
    shown_title_ = title;
  }
  if (shown_valid_ && frame == shown_) return;
  window.Show(frame);
  shown_ = frame;
  shown_valid_ = true;
}

const std::string& ProgramTitle::Of(pid_t chain, bool qel_runs) {
  if (qel_runs || chain < 0) {
    title_ = kMachineWindowTitle;
    return title_;
  }
  const Clock::time_point now = Clock::now();
  if (now - read_ < kTitleReadEvery) return title_;
  read_ = now;
  std::ifstream in("/proc/" + std::to_string(chain) + "/environ", std::ios::binary);
  std::string variable;
  while (std::getline(in, variable, '\0')) {
    if (variable.rfind("QEL_PROGRAM=", 0) == 0) {
      title_ = variable.substr(12);
      break;
    }
  }
  return title_;
}

std::optional<std::string> SaveScreenshot(const Framebuffer& frame, Console& console) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string path = FreeScreenshotPath(ScreenshotFolder(), local);
  if (!WritePngSnapshot(frame, path)) {
    console.Err("qelrun: cannot write the screenshot " + path + "\n");
    return std::nullopt;
  }
  console.Out("qelrun: screenshot saved to " + path + "\n");
  console.Flush();
  return path;
}

void TitleNotice::Show(const std::string& text) {
  text_ = text;
  until_ = Clock::now() + kNoticeFor;
}

const std::string& TitleNotice::Over(const std::string& title) {
  if (!text_.empty() && Clock::now() >= until_) text_.clear();
  return text_.empty() ? title : text_;
}

}  // namespace qel
