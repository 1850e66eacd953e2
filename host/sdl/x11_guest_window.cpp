#include "host/sdl/x11_guest_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <set>

namespace qel {
namespace {

// Where the guest stands inside QEL's window: beyond any size that window
// can have, so that it never covers what the loader draws and the pointer
// never reaches it. It is viewable all the same, so it can have the focus.
constexpr int kAway = -16384;

// Xlib reports errors to one handler for the whole process. This
// connection's are expected (a window that vanished between two requests,
// a DOSBox killed at any moment) and are dropped; SDL's go on to whatever
// handler was there before.
Display* g_guest_display = nullptr;
XErrorHandler g_previous_handler = nullptr;
int g_own_errors = 0;  // counted, so that a request can be seen to have failed

int DropOwnErrors(Display* display, XErrorEvent* error) {
  if (display == g_guest_display) {
    ++g_own_errors;
    return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(display, error) : 0;
}

// The guest's picture read through memory shared with the X server (MIT-SHM)
// rather than through the connection: a megabyte a frame costs the server
// and the loader a copy each instead of a transfer. Where the server cannot
// share (another machine's), nothing, and the plain request reads it.
class SharedImage {
 public:
  explicit SharedImage(Display* display) : display_(display) {}
  ~SharedImage() { Free(); }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  XImage* Read(Window window, const XWindowAttributes& attributes) {
    if (broken_) return nullptr;
    if (image_ == nullptr || image_->width != attributes.width ||
        image_->height != attributes.height || depth_ != attributes.depth) {
      Free();
      if (!Make(attributes)) {
        broken_ = true;
        return nullptr;
      }
    }
    if (!XShmGetImage(display_, window, image_, 0, 0, AllPlanes)) return nullptr;
    return image_;
  }

 private:
  bool Make(const XWindowAttributes& attributes) {
    if (!XShmQueryExtension(display_)) return false;
    image_ = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &segment_, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height));
    if (image_ == nullptr) return false;
    depth_ = attributes.depth;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) *
                                             static_cast<size_t>(image_->height),
                            IPC_CREAT | 0600);
    if (segment_.shmid < 0) return false;
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    // Gone with the last detach, whatever ends this process.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
      segment_.shmaddr = nullptr;
      return false;
    }
    image_->data = segment_.shmaddr;
    segment_.readOnly = False;
    const int errors = g_own_errors;
    XShmAttach(display_, &segment_);
    XSync(display_, False);
    attached_ = g_own_errors == errors;
    return attached_;
  }

  void Free() {
    if (attached_) XShmDetach(display_, &segment_);
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    image_ = nullptr;
    segment_ = {};
    attached_ = false;
  }

  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  int depth_ = 0;
  bool attached_ = false;
  bool broken_ = false;
};

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// One channel of a pixel, scaled to 0..255 whatever its width.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = ShiftOf(mask);
  const unsigned long most = mask >> shift;
  return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / most);
}

}  // namespace

struct X11GuestWindow::State {
  Display* display = nullptr;
  Window root = 0;
  Window host = 0;
  int damage_event_base = 0;
  KeyCode print_key = 0;
  std::set<Window> candidates;  // new top-level windows not yet known to be ours or not
  Window guest = 0;
  Damage damage = 0;
  bool mapped = false;
  bool dirty = false;
  int screenshot_requests = 0;
  std::unique_ptr<SharedImage> shared;
};

X11GuestWindow::X11GuestWindow(std::unique_ptr<State> state) : state_(std::move(state)) {
  class_name_ = "qel-dos-" + std::to_string(state_->host);
}

std::unique_ptr<X11GuestWindow> X11GuestWindow::Open(unsigned long host_window,
                                                     std::string& error) {
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(nullptr);
  if (state->display == nullptr) {
    error = "cannot open the X display";
    return nullptr;
  }
  Display* display = state->display;
  int composite_event = 0, composite_error = 0, damage_error = 0;
  int major = 0, minor = 2;
  if (!XCompositeQueryExtension(display, &composite_event, &composite_error) ||
      !XCompositeQueryVersion(display, &major, &minor) ||
      !XDamageQueryExtension(display, &state->damage_event_base, &damage_error)) {
    XCloseDisplay(display);
    error = "the X server lacks the Composite or the Damage extension";
    return nullptr;
  }
  g_guest_display = display;
  g_previous_handler = XSetErrorHandler(DropOwnErrors);
  state->root = DefaultRootWindow(display);
  state->host = host_window;
  state->shared = std::make_unique<SharedImage>(display);
  state->print_key = XKeysymToKeycode(display, XK_Print);
  // Every window created on the desktop, and the focus reaching QEL's.
  XSelectInput(display, state->root, SubstructureNotifyMask);
  XSelectInput(display, state->host, FocusChangeMask);
  XFlush(display);
  return std::unique_ptr<X11GuestWindow>(new X11GuestWindow(std::move(state)));
}

X11GuestWindow::~X11GuestWindow() {
  Release();
  state_->shared.reset();
  XCloseDisplay(state_->display);
  if (g_guest_display == state_->display) {
    g_guest_display = nullptr;
    XSetErrorHandler(g_previous_handler);
  }
}

int X11GuestWindow::fd() const { return ConnectionNumber(state_->display); }

void X11GuestWindow::ReadEvents() {
  while (XPending(state_->display) > 0) {
    XEvent event;
    XNextEvent(state_->display, &event);
    Handle(event);
  }
  XFlush(state_->display);
}

bool X11GuestWindow::TakeScreenshotRequest() {
  if (state_->screenshot_requests == 0) return false;
  --state_->screenshot_requests;
  return true;
}

void X11GuestWindow::Handle(const XEvent& event) {
  State& s = *state_;
  if (event.type == s.damage_event_base + XDamageNotify) {
    XDamageSubtract(s.display, s.damage, None, None);
    s.dirty = true;
    return;
  }
  switch (event.type) {
    case CreateNotify: {
      const XCreateWindowEvent& created = event.xcreatewindow;
      // A window manager's own and menus (override-redirect) are never DOSBox's.
      if (created.parent != s.root || created.override_redirect) return;
      s.candidates.insert(created.window);
      XSelectInput(s.display, created.window, PropertyChangeMask | StructureNotifyMask);
      Check(created.window);  // its class may have come before the selection
      return;
    }
    case PropertyNotify:
      if (event.xproperty.atom == XA_WM_CLASS) Check(event.xproperty.window);
      return;
    case MapNotify:
      if (event.xmap.window == s.guest) {
        s.mapped = s.dirty = true;
        Focus();
      } else if (s.candidates.count(event.xmap.window) != 0) {
        // Shown without our class: not DOSBox's. It is left alone from now on.
        Check(event.xmap.window);
        if (s.candidates.erase(event.xmap.window) != 0) {
          XSelectInput(s.display, event.xmap.window, NoEventMask);
        }
      }
      return;
    case UnmapNotify:
      if (event.xunmap.window == s.guest) s.mapped = false;
      return;
    case ConfigureNotify:
      if (event.xconfigure.window == s.guest) s.dirty = true;  // a new video mode, a new size
      return;
    case ReparentNotify:
      if (event.xreparent.window == s.guest && event.xreparent.parent != s.host) Release();
      return;
    case DestroyNotify:
      s.candidates.erase(event.xdestroywindow.window);
      if (event.xdestroywindow.window == s.guest) Release();
      return;
    case FocusIn:
      // The desktop gave QEL's window the focus (a click on it, a switch
      // back to it): while a guest is in, the keys are the guest's.
      if (event.xfocus.window == s.host && event.xfocus.detail != NotifyVirtual &&
          event.xfocus.detail != NotifyNonlinearVirtual && event.xfocus.detail != NotifyPointer) {
        Focus();
      }
      return;
    case KeyPress:
    case KeyRelease:
      if (event.xkey.keycode == s.print_key) {
        if (event.type == KeyPress) ++s.screenshot_requests;
      } else if (s.guest != 0) {
        // Another key pressed or let go while Print Screen is held: it comes
        // to us, and the guest would never know (a key held down forever).
        XEvent forwarded = event;
        forwarded.xkey.window = s.guest;
        XSendEvent(s.display, s.guest, False, KeyPressMask | KeyReleaseMask, &forwarded);
      }
      return;
    default:
      return;
  }
}

void X11GuestWindow::Check(unsigned long window) {
  State& s = *state_;
  if (s.candidates.count(window) == 0) return;
  XClassHint hint{};
  if (XGetClassHint(s.display, window, &hint) == 0) return;
  const bool ours = hint.res_class != nullptr && class_name_ == hint.res_class;
  XFree(hint.res_name);
  XFree(hint.res_class);
  if (!ours) return;
  s.candidates.erase(window);
  // One DOS program at a time: a second window of the class stays outside.
  if (s.guest == 0) Take(window);
}

void X11GuestWindow::Take(unsigned long window) {
  State& s = *state_;
  s.guest = window;
  s.mapped = false;
  XSelectInput(s.display, window, StructureNotifyMask);
  XReparentWindow(s.display, window, s.host, kAway, kAway);
  // Only now: a compositing desktop redirects the windows on the desktop
  // itself, and a window has one such keeper at a time.
  XCompositeRedirectWindow(s.display, window, CompositeRedirectManual);
  s.damage = XDamageCreate(s.display, window, XDamageReportNonEmpty);
  GrabKeys(true);
  // Taken late, after it was shown: it is shown again inside ours at once.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(s.display, window, &attributes) != 0 &&
      attributes.map_state == IsViewable) {
    s.mapped = true;
    Focus();
  }
  s.dirty = true;
  XFlush(s.display);
}

// Print Screen stays QEL's screenshot key while the guest has the others,
// pressed alone (with any lock key on): DOSBox has no use for it, and Shift
// or Ctrl with it still go to DOSBox. While it is held every key comes to
// QEL's window, so the grab is kept to the one key.
void X11GuestWindow::GrabKeys(bool grab) {
  State& s = *state_;
  const unsigned locks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
  for (const unsigned lock : locks) {
    if (grab) {
      XGrabKey(s.display, s.print_key, lock, s.host, False, GrabModeAsync, GrabModeAsync);
    } else {
      XUngrabKey(s.display, s.print_key, lock, s.host);
    }
  }
}

// The guest's window is gone (or was taken elsewhere): QEL's window has
// the keys again, unless the user had gone to another window meanwhile.
void X11GuestWindow::Release() {
  State& s = *state_;
  if (s.guest == 0) return;
  GrabKeys(false);
  XDamageDestroy(s.display, s.damage);  // already gone with a destroyed window
  const Window guest = s.guest;
  s.guest = 0;
  s.damage = 0;
  s.mapped = s.dirty = false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(s.display, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == s.host || focus == guest) {
    XSetInputFocus(s.display, s.host, RevertToParent, CurrentTime);
  }
  XFlush(s.display);
}

// The guest takes the keys, but only from QEL's own window: DOSBox's
// starting does not take them from another window the user went to.
void X11GuestWindow::Focus() {
  State& s = *state_;
  if (s.guest == 0 || !s.mapped) return;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(s.display, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == s.host) {
    // When the guest goes, the focus falls back to QEL's window.
    XSetInputFocus(s.display, s.guest, RevertToParent, CurrentTime);
  }
}

GuestUpdate X11GuestWindow::Update(GuestPicture& picture) {
  ReadEvents();
  State& s = *state_;
  if (s.guest == 0) return GuestUpdate::kNone;
  if (!s.mapped || !s.dirty) return GuestUpdate::kUnchanged;
  s.dirty = false;
  if (Capture(picture)) return GuestUpdate::kChanged;
  // Unreadable: vanished meanwhile (its DestroyNotify is on its way), or
  // not yet drawable. Tried again at its next damage.
  return GuestUpdate::kUnchanged;
}

bool X11GuestWindow::Capture(GuestPicture& picture) {
  State& s = *state_;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(s.display, s.guest, &attributes) == 0 || attributes.width <= 0 ||
      attributes.height <= 0) {
    return false;
  }
  XImage* shared = s.shared->Read(s.guest, attributes);
  XImage* image = shared != nullptr
                      ? shared
                      : XGetImage(s.display, s.guest, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  picture.width = image->width;
  picture.height = image->height;
  picture.pixels.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
  const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                     image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                     image->byte_order == LSBFirst && std::endian::native == std::endian::little;
  size_t at = 0;
  for (int y = 0; y < image->height; ++y) {
    const char* row = image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < image->width; ++x, ++at) {
      if (plain) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, sizeof pixel);
        picture.pixels[at] = pixel & 0xFFFFFF;
      } else {
        const unsigned long pixel = XGetPixel(image, x, y);
        picture.pixels[at] = Channel(pixel, image->red_mask) << 16 |
                             Channel(pixel, image->green_mask) << 8 |
                             Channel(pixel, image->blue_mask);
      }
    }
  }
  if (image != shared) XDestroyImage(image);
  return true;
}

}  // namespace qel
