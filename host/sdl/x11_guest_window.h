#pragma once
// A DOS program's window taken into QEL's own, on X11. DOSBox cannot draw
// into another program's window and still read the keys typed there, so its
// own window comes in whole: the command interpreter gives DOSBox's window
// a class name of this window's own (QEL_DOS_WINDOW); the watcher sees that
// window created on the desktop, takes it in (XReparentWindow) before it is
// shown, and gives it the keyboard focus. Inside it stays out of sight,
// beyond QEL's area, with the X server keeping its pixels (Composite); they
// are read back whenever they change (Damage), so that the loader shows the
// picture in the palmtop's look at QEL's own scale. When DOSBox ends, or
// dies, its window goes with it and the focus comes back to QEL's.
//
// It talks to the X server over a connection of its own, so that none of
// this mixes with SDL's events; the window itself stays SDL's.

#include <memory>
#include <string>

#include "host/machine/machine_window.h"

union _XEvent;  // Xlib's XEvent, kept out of this header

namespace qel {

class X11GuestWindow {
 public:
  // Watches for windows to take into `host_window`; nothing, with the
  // reason, without an X server that keeps hidden windows' pixels.
  static std::unique_ptr<X11GuestWindow> Open(unsigned long host_window, std::string& error);
  ~X11GuestWindow();
  X11GuestWindow(const X11GuestWindow&) = delete;
  X11GuestWindow& operator=(const X11GuestWindow&) = delete;

  // The class name a window must carry to be taken in.
  const std::string& class_name() const { return class_name_; }
  // Turns readable when the X server has sent something.
  int fd() const;

  // Reads what the X server sent: windows created on the desktop, the
  // guest's map, its damage, the focus, keys grabbed for QEL.
  void ReadEvents();
  // True once for each Print Screen pressed while the guest had the keys:
  // DOSBox has no use for it, so it stays QEL's screenshot key (see
  // GrabKeys).
  bool TakeScreenshotRequest();
  // Whether a guest is in, and its picture when it changed.
  GuestUpdate Update(GuestPicture& picture);

 private:
  struct State;
  explicit X11GuestWindow(std::unique_ptr<State> state);
  void Handle(const ::_XEvent& event);
  void Check(unsigned long window);
  void Take(unsigned long window);
  void Release();
  void Focus();
  void GrabKeys(bool grab);
  bool Capture(GuestPicture& picture);

  std::unique_ptr<State> state_;
  std::string class_name_;
};

}  // namespace qel
