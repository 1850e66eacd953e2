#pragma once
// A DOS program's window taken into QEL's own, on X11. DOSBox cannot draw
// into another program's window and still read the keys typed there, so its
// own window comes in whole: the watcher sees a window created on the
// desktop, takes it in (XReparentWindow) before it is shown, and, once its
// program has begun, gives it the keyboard focus. Inside it stays out of
// sight, beyond QEL's area, with the X server keeping its pixels
// (Composite); they are read back whenever they change (Damage), so that
// the loader shows the picture in the palmtop's look at QEL's own scale.
// When DOSBox ends, or dies, its window goes with it and the focus comes
// back to QEL's.
//
// Only the windows of the processes the machine admits come in (the
// DOSBoxes it started or a launch of its own told it of), and the X server
// itself says which process made a window (the X-Resource extension, from
// the connection's credentials): a class name, a title or _NET_WM_PID are
// the window's own word and any client can copy them. Without that
// extension nothing comes in.
//
// It talks to the X server over a connection of its own, so that none of
// this mixes with SDL's events; the window itself stays SDL's.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "host/machine/machine_window.h"

union _XEvent;  // Xlib's XEvent, kept out of this header

namespace qel {

class X11GuestWindow {
 public:
  // Watches for windows to take into `host_window`; nothing, with the
  // reason, without an X server that keeps hidden windows' pixels and
  // tells a window's process.
  static std::unique_ptr<X11GuestWindow> Open(unsigned long host_window, std::string& error);
  ~X11GuestWindow();
  X11GuestWindow(const X11GuestWindow&) = delete;
  X11GuestWindow& operator=(const X11GuestWindow&) = delete;

  // The class name DOSBox's window is given, so that its interpreter
  // knows this window takes it in; it admits nothing.
  const std::string& class_name() const { return class_name_; }
  // The processes whose new top-level windows are taken in, hidden; a window
  // of one already on the desktop comes in now.
  void Admit(const std::vector<pid_t>& owners);
  // The process whose window shows and gets the keys; 0: none.
  void Show(pid_t owner);
  // Turns readable when the X server has sent something.
  int fd() const;

  // Reads what the X server sent: windows created on the desktop, the
  // guest's map, its damage, the focus, keys grabbed for QEL.
  void ReadEvents();
  // True once for each Print Screen pressed while the guest had the keys:
  // DOSBox has no use for it, so it stays QEL's screenshot key (see
  // GrabKeys).
  bool TakeScreenshotRequest();
  // Whether a guest shows, and its picture when it changed.
  GuestUpdate Update(GuestPicture& picture);

 private:
  struct State;
  explicit X11GuestWindow(std::unique_ptr<State> state);
  void Handle(const ::_XEvent& event);
  void TakeAdmitted(const std::vector<unsigned long>& windows);
  void Take(unsigned long window, pid_t owner);
  void Release(unsigned long window);
  void ChooseShown();
  void Focus();
  void GrabKeys(bool grab);
  bool Capture(GuestPicture& picture);

  std::unique_ptr<State> state_;
  std::string class_name_;
};

}  // namespace qel
