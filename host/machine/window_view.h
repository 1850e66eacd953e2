#pragma once
// What the loader's window shows of the machine: the screen, drawn again only
// when it changed, the cursor's blink, the title naming what runs, and the
// screenshots the user asks for.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "host/machine/guest_picture.h"
#include "host/machine/machine_window.h"
#include "host/terminal/text_geometry.h"
#include "host/terminal/text_screen.h"
#include "palmtop/console.h"
#include "palmtop/screen.h"

namespace qel {

class WindowView {
 public:
  // The blink's phase now: the text screen's cursor shows in one half.
  static bool CursorOn();

  // Shows `frame` and the title, each only when it changed since last shown.
  void Present(MachineWindow& window, const Framebuffer& frame, const std::string& title);
  // What the window shows now (it draws from this on its own events).
  const Framebuffer& shown() const { return shown_; }

  // Whether the text screen is to be drawn again: its cells changed, or its
  // geometry, its look or the cursor's blink since it was last drawn.
  bool TextToDraw(bool cells_changed, const TextGeometry& geometry, const TextLook& look);
  // Something else shows: the text screen is drawn afresh when it is back.
  void OtherShows() { text_drawn_.reset(); }

 private:
  struct TextDrawn {
    TextGeometry geometry;
    uint8_t display_bits = 0;
    bool cursor_on = false;
    bool operator==(const TextDrawn&) const = default;
  };

  Framebuffer shown_;
  bool shown_valid_ = false;
  std::string shown_title_;
  std::optional<TextDrawn> text_drawn_;
};

// A DOS program's window taken into the loader's: its picture in the
// palmtop's look, drawn again only when the picture or the look changed.
// Until the first picture the loader's own screen shows (the text screen
// saying where the program runs).
class GuestView {
 public:
  // Takes the window's news; true while a guest's picture is to show.
  bool Update(MachineWindow& window, const GuestLook& look);
  const Framebuffer& frame() const { return frame_; }

 private:
  GuestPicture picture_;
  GuestLook look_;
  Framebuffer frame_;
};

// The window's title: "QEL" while qel runs; once it has handed over, the DOS
// path that the command interpreter put in the application's environment
// (QEL_PROGRAM), or for a DOS program in DOSBox's. Read from the program at
// most four times a second.
class ProgramTitle {
 public:
  const std::string& Of(pid_t chain, bool qel_runs);

 private:
  std::string title_ = kMachineWindowTitle;
  std::chrono::steady_clock::time_point read_;
};

// Saves `frame` as a new PNG where screenshots go (see ScreenshotFolder)
// and says where on standard output, or on standard error that it could
// not. What the title is to say of it.
std::string SaveScreenshot(const Framebuffer& frame, Console& console);

// The title that says where a screenshot went, or that it could not be
// saved, shown a few seconds in the place of the usual one: a window
// started from a desktop has no terminal.
class TitleNotice {
 public:
  void Show(const std::string& text);
  // The notice while it lasts, else `title`.
  const std::string& Over(const std::string& title);

 private:
  std::string text_;
  std::chrono::steady_clock::time_point until_;
};

}  // namespace qel
