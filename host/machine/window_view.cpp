/*
 * Keeps the window's picture and title current with little work: the text screen is drawn again
 * only when its cells, geometry, look or blink phase change, a frame goes to the window only when
 * it differs from the one shown, and a DOS guest's picture is drawn again only on news or a new
 * look. The title is read from the running program's environment under /proc at most every 250 ms,
 * and a timed notice can stand over it.
 */
#include "host/machine/window_view.h"

#include <ctime>
#include <fstream>
#include <optional>

#include "host/screen/png_snapshot.h"
#include "host/screen/screenshot_file.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kBlinkHalf{500};
constexpr std::chrono::milliseconds kTitleReadEvery{250};
constexpr std::chrono::seconds kNoticeFor{5};

// QEL_PROGRAM in the environment the process started with.
std::optional<std::string> ProgramOf(pid_t process) {
  // Each entry of /proc/<pid>/environ ends in a NUL; a process that is gone or unreadable leaves
  // the stream failed, so the loop ends with no value.
  std::ifstream in("/proc/" + std::to_string(process) + "/environ", std::ios::binary);
  std::string variable;
  while (std::getline(in, variable, '\0')) {
    // rfind at position 0 is a prefix test, and 12 is the prefix's length.
    if (variable.rfind("QEL_PROGRAM=", 0) == 0) return variable.substr(12);
  }
  return std::nullopt;
}

}  // namespace

bool WindowView::CursorOn() {
  const auto since_start = Clock::now().time_since_epoch();
  // Counts whole 500 ms halves since the steady clock's epoch, and even counts show the cursor: at
  // 1.2 s the count is 2, so it is on.
  return (since_start / kBlinkHalf) % 2 == 0;
}

bool WindowView::TextToDraw(bool cells_changed, const TextGeometry& geometry,
                            const TextLook& look) {
  const TextDrawn now{geometry, look.display_bits, look.cursor_on};
  if (!cells_changed && text_drawn_ == now) return false;
  text_drawn_ = now;
  return true;
}

void WindowView::Present(MachineWindow& window, const Framebuffer& frame,
                         const std::string& title) {
  if (title != shown_title_) {
    window.SetTitle(title);
    shown_title_ = title;
  }
  // shown_valid_ covers the first call, when shown_ has never been sent to the window.
  if (shown_valid_ && frame == shown_) return;
  window.Show(frame);
  shown_ = frame;
  shown_valid_ = true;
}

bool GuestView::Update(MachineWindow& window, const GuestLook& look) {
  const GuestUpdate update = window.UpdateGuest(picture_);
  if (update == GuestUpdate::kNone) {
    picture_ = GuestPicture{};  // the next guest starts without this one's picture
    return false;
  }
  if (picture_.empty()) return false;
  if (update == GuestUpdate::kChanged || !(look == look_)) {
    DrawGuestPicture(picture_, look, frame_);
    look_ = look;
  }
  return true;
}

const std::string& ProgramTitle::Of(pid_t chain, bool qel_runs) {
  if (qel_runs || chain < 0) {
    title_ = kMachineWindowTitle;
    return title_;
  }
  const Clock::time_point now = Clock::now();
  // Between reads the last title stands, so a change in the program shows at most 250 ms late.
  if (now - read_ < kTitleReadEvery) return title_;
  read_ = now;
  if (std::optional<std::string> program = ProgramOf(chain)) {
    title_ = std::move(*program);
  } else {
    // A DOS program keeps the interpreter as DOSBox's parent: the name is
    // in the environment the interpreter gave its child.
    std::ifstream children("/proc/" + std::to_string(chain) + "/task/" + std::to_string(chain) +
                           "/children");
    pid_t child = 0;
    if (children >> child) {
      if (std::optional<std::string> program = ProgramOf(child)) title_ = std::move(*program);
    }
  }
  return title_;
}

std::string SaveScreenshot(const Framebuffer& frame, Console& console) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string path = FreeScreenshotPath(ScreenshotFolder(), local);
  if (!WritePngSnapshot(frame, path)) {
    console.Err("qelrun: cannot write the screenshot " + path + "\n");
    console.Flush();
    return "QEL · screenshot not saved: cannot write " + path;
  }
  console.Out("qelrun: screenshot saved to " + path + "\n");
  console.Flush();
  return "QEL · screenshot saved to " + path;
}

void TitleNotice::Show(const std::string& text) {
  text_ = text;
  until_ = Clock::now() + kNoticeFor;
}

const std::string& TitleNotice::Over(const std::string& title) {
  // An expired notice is cleared here, on the next call, not by a timer.
  if (!text_.empty() && Clock::now() >= until_) text_.clear();
  return text_.empty() ? title : text_;
}

}  // namespace qel
