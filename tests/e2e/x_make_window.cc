// Test helper for the window tests: a plain X client's top-level window,
// shown on the desktop, with the class and the title given, and as much
// of a DOSBox's look as another client can copy (its class, its title,
// _NET_WM_PID naming another process). It prints the window's id once the
// window is shown, then waits until it is ended; with "focus" it takes the
// keyboard focus first, as a window the user went to.
//
//   x_make_window CLASS TITLE [PID-TO-CLAIM] [focus]
//
// (A .cc file so that the unit-test glob does not take it in.)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x_make_window CLASS TITLE [PID-TO-CLAIM] [focus]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_make_window: cannot open the display\n");
    return 1;
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 320, 200,
                                            0, 0, WhitePixel(display, DefaultScreen(display)));
  XClassHint hint{argv[1], argv[1]};
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, argv[2]);
  if (argc > 3 && std::strcmp(argv[3], "focus") != 0) {
    const long claimed = std::strtol(argv[3], nullptr, 10);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&claimed), 1);
  }
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  if (std::strcmp(argv[argc - 1], "focus") == 0) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
  }
  XSync(display, False);
  std::printf("%lu\n", window);
  std::fflush(stdout);
  for (;;) pause();
}
