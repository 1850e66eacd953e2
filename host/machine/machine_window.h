#pragma once
// The loader's window: shows a framebuffer and gives the palmtop's keys,
// the pointer's clicks and wheel, screenshot requests and the close. It lives in the window module
// (qel-sdl.so), which only a run with a window loads, so that the loader
// itself never links SDL.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/machine/guest_picture.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"
#include "palmtop/screen_layout.h"

namespace qel {

struct WindowInput {
  enum class Kind { kKey, kClick, kWheel, kScreenshot, kClose };
  Kind kind = Kind::kKey;
  KeyCode code = 0;     // kKey
  int x = 0, y = 0;     // kClick: the palmtop pixel under the pointer
  bool second = false;  // kClick: the second click of a double-click
  int notches = 0;      // kWheel: positive away from the user

  static WindowInput Key(KeyCode code) { return {Kind::kKey, code}; }
  static WindowInput Click(int x, int y, bool second) {
    return {Kind::kClick, 0, x, y, second};
  }
  static WindowInput Wheel(int notches) { return {Kind::kWheel, 0, 0, 0, false, notches}; }
};

// The palmtop keys a click or a turn of the wheel stands for on the screen
// that `layout` describes (nothing for any other input).
KeySequence KeysOfPointer(const ScreenLayout& layout, const WindowInput& input);

enum class GuestUpdate { kNone, kUnchanged, kChanged };

class MachineWindow {
 public:
  virtual ~MachineWindow() = default;
  // Puts the framebuffer on the window.
  virtual void Show(const Framebuffer& frame) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The next input, waiting up to `wait_ms` (0: only what has come); the
  // window repaints itself from `frame` when the desktop asks meanwhile.
  virtual std::optional<WindowInput> NextInput(const Framebuffer& frame, int wait_ms) = 0;

  // A DOS program's own window, taken into this one while the program runs
  // (on X11): the entry for the chain's environment that tells the command
  // interpreter how to mark DOSBox's window ("QEL_DOS_WINDOW=..."), empty
  // where the window cannot take one in.
  virtual std::string GuestVariable() const { return {}; }
  // The processes whose windows are taken in, hidden: the DOSBoxes of this
  // session. A window of any other process stays where it is, whatever its
  // class.
  virtual void AdmitGuests(const std::vector<pid_t>& /*owners*/) {}
  // The one whose picture shows and which has the keys, once its program
  // has begun; 0: none.
  virtual void ShowGuest(pid_t /*owner*/) {}
  // Whether such a window shows now; `picture` gets its picture whenever it
  // changed since the last call.
  virtual GuestUpdate UpdateGuest(GuestPicture& /*picture*/) { return GuestUpdate::kNone; }
  // What the window had to say as it opened (a scale that did not fit the
  // desktop), one line; empty when nothing.
  virtual std::string OpeningWarning() const { return {}; }
  // A descriptor that turns readable when the window has news for
  // NextInput or UpdateGuest that the caller's own wait would not see; -1
  // when there is none.
  virtual int EventFd() const { return -1; }
};

// The window's title while QEL runs: the two keys a PC keyboard lacks.
inline constexpr const char* kMachineWindowTitle = "QEL · F11 menu · F12 zoom";

// The module's entry for the loader, exported under kMachineWindowEntry.
// It gives a window the caller owns (a plain pointer: a C entry point
// cannot return a class), or null.
using MachineWindowEntry = MachineWindow* (*)(int scale, std::string& error);
inline constexpr const char* kMachineWindowEntry = "qel_open_machine_window";

// Loads the module beside the program and opens the window, `scale` window
// pixels to a palmtop pixel (0: fit the desktop); nothing, with the reason.
std::unique_ptr<MachineWindow> OpenMachineWindow(int scale, std::string& error);

}  // namespace qel
