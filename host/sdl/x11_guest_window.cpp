#include "host/sdl/x11_guest_window.h"

#include "host/sdl/x11_shared_image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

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

// The process that made `window`, by the X server's own record of its
// client's connection; 0 where it cannot say (a client over the network,
// a window already gone).
pid_t OwnerOf(Display* display, Window window) {
  XResClientIdSpec asked{window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* ids = nullptr;
  if (XResQueryClientIds(display, 1, &asked, &count, &ids) != Success) return 0;
  pid_t owner = 0;
  for (long i = 0; i < count; ++i) {
    if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID) owner = XResGetClientPid(&ids[i]);
  }
  XResClientIdsDestroy(count, ids);
  return owner > 0 ? owner : 0;
}

}  // namespace

struct X11GuestWindow::State {
  struct Guest {
    pid_t owner = 0;
    Damage damage = 0;
    bool mapped = false;
    bool dirty = false;
  };

  Display* display = nullptr;
  Window root = 0;
  Window host = 0;
  int damage_event_base = 0;
  KeyCode print_key = 0;
  // Top-level windows made on the desktop since the watch began, by their
  // process: one admitted later comes in then.
  std::map<Window, pid_t> made;
  std::vector<pid_t> admitted;
  std::map<Window, Guest> guests;  // taken in
  pid_t shown_owner = 0;
  Window shown = 0;  // the guest whose picture shows and has the keys, or 0
  int screenshot_requests = 0;
  std::unique_ptr<SharedImage> shared;

  Guest* ShownGuest() {
    const auto guest = guests.find(shown);
    return guest == guests.end() ? nullptr : &guest->second;
  }
  bool Admitted(pid_t owner) const {
    return owner > 0 && std::find(admitted.begin(), admitted.end(), owner) != admitted.end();
  }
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
  int composite_event = 0, composite_error = 0, damage_error = 0, resource_event = 0,
      resource_error = 0;
  int major = 0, minor = 2;
  if (!XCompositeQueryExtension(display, &composite_event, &composite_error) ||
      !XCompositeQueryVersion(display, &major, &minor) ||
      !XDamageQueryExtension(display, &state->damage_event_base, &damage_error)) {
    XCloseDisplay(display);
    error = "the X server lacks the Composite or the Damage extension";
    return nullptr;
  }
  // Client ids (the process behind a window) came with version 1.2.
  int resource_major = 0, resource_minor = 0;
  if (!XResQueryExtension(display, &resource_event, &resource_error) ||
      !XResQueryVersion(display, &resource_major, &resource_minor) ||
      (resource_major == 1 && resource_minor < 2) || resource_major < 1) {
    XCloseDisplay(display);
    error = "the X server cannot tell which process made a window (no X-Resource 1.2)";
    return nullptr;
  }
  g_guest_display = display;
  g_previous_handler = XSetErrorHandler(DropOwnErrors);
  state->root = DefaultRootWindow(display);
  state->host = host_window;
  state->shared = std::make_unique<SharedImage>(display, g_own_errors);
  state->print_key = XKeysymToKeycode(display, XK_Print);
  // Every window created on the desktop, and the focus reaching QEL's.
  XSelectInput(display, state->root, SubstructureNotifyMask);
  XSelectInput(display, state->host, FocusChangeMask);
  XFlush(display);
  return std::unique_ptr<X11GuestWindow>(new X11GuestWindow(std::move(state)));
}

X11GuestWindow::~X11GuestWindow() {
  while (!state_->guests.empty()) Release(state_->guests.begin()->first);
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

void X11GuestWindow::Admit(const std::vector<pid_t>& owners) {
  State& s = *state_;
  if (owners == s.admitted) return;
  s.admitted = owners;
  std::vector<unsigned long> windows;
  for (const auto& [window, owner] : s.made) {
    if (s.Admitted(owner) && s.guests.count(window) == 0) windows.push_back(window);
  }
  TakeAdmitted(windows);
}

void X11GuestWindow::Show(pid_t owner) {
  State& s = *state_;
  if (owner == s.shown_owner) return;
  s.shown_owner = owner;
  ChooseShown();
}

void X11GuestWindow::TakeAdmitted(const std::vector<unsigned long>& windows) {
  for (const unsigned long window : windows) {
    const auto made = state_->made.find(window);
    if (made != state_->made.end()) Take(window, made->second);
  }
  XFlush(state_->display);
}

void X11GuestWindow::Handle(const XEvent& event) {
  State& s = *state_;
  if (event.type == s.damage_event_base + XDamageNotify) {
    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
    XDamageSubtract(s.display, damage.damage, None, None);
    const auto guest = s.guests.find(damage.drawable);
    if (guest != s.guests.end()) guest->second.dirty = true;
    return;
  }
  switch (event.type) {
    case CreateNotify: {
      const XCreateWindowEvent& created = event.xcreatewindow;
      // A window manager's own and menus (override-redirect) are never DOSBox's.
      if (created.parent != s.root || created.override_redirect) return;
      // Its end, even once a window manager has framed it.
      XSelectInput(s.display, created.window, StructureNotifyMask);
      const pid_t owner = OwnerOf(s.display, created.window);
      s.made[created.window] = owner;
      if (s.Admitted(owner)) Take(created.window, owner);
      return;
    }
    case MapNotify: {
      const auto guest = s.guests.find(event.xmap.window);
      if (guest == s.guests.end()) return;
      guest->second.mapped = guest->second.dirty = true;
      if (event.xmap.window == s.shown) Focus();
      return;
    }
    case UnmapNotify: {
      const auto guest = s.guests.find(event.xunmap.window);
      if (guest != s.guests.end()) guest->second.mapped = false;
      return;
    }
    case ConfigureNotify: {
      // A new video mode, a new size.
      const auto guest = s.guests.find(event.xconfigure.window);
      if (guest != s.guests.end()) guest->second.dirty = true;
      return;
    }
    case ReparentNotify:
      if (s.guests.count(event.xreparent.window) != 0 && event.xreparent.parent != s.host) {
        Release(event.xreparent.window);
      }
      return;
    case DestroyNotify:
      s.made.erase(event.xdestroywindow.window);
      if (s.guests.count(event.xdestroywindow.window) != 0) Release(event.xdestroywindow.window);
      return;
    case FocusIn:
      // The desktop gave QEL's window the focus (a click on it, a switch
      // back to it): while a guest shows, the keys are the guest's.
      if (event.xfocus.window == s.host && event.xfocus.detail != NotifyVirtual &&
          event.xfocus.detail != NotifyNonlinearVirtual && event.xfocus.detail != NotifyPointer) {
        Focus();
      }
      return;
    case KeyPress:
    case KeyRelease:
      if (event.xkey.keycode == s.print_key) {
        if (event.type == KeyPress) ++s.screenshot_requests;
      } else if (s.shown != 0) {
        // Another key pressed or let go while Print Screen is held: it comes
        // to us, and the guest would never know (a key held down forever).
        XEvent forwarded = event;
        forwarded.xkey.window = s.shown;
        XSendEvent(s.display, s.shown, False, KeyPressMask | KeyReleaseMask, &forwarded);
      }
      return;
    default:
      return;
  }
}

// Into QEL's window, out of sight, its pixels kept: hidden until its
// program's picture is wanted (ChooseShown).
void X11GuestWindow::Take(unsigned long window, pid_t owner) {
  State& s = *state_;
  if (s.guests.count(window) != 0) return;
  State::Guest& guest = s.guests[window];
  guest.owner = owner;
  XSelectInput(s.display, window, StructureNotifyMask);
  XReparentWindow(s.display, window, s.host, kAway, kAway);
  // Only now: a compositing desktop redirects the windows on the desktop
  // itself, and a window has one such keeper at a time.
  XCompositeRedirectWindow(s.display, window, CompositeRedirectManual);
  guest.damage = XDamageCreate(s.display, window, XDamageReportNonEmpty);
  // Taken late, after it was shown: it is shown again inside ours at once.
  XWindowAttributes attributes{};
  guest.mapped = XGetWindowAttributes(s.display, window, &attributes) != 0 &&
                 attributes.map_state == IsViewable;
  guest.dirty = true;
  ChooseShown();
  XFlush(s.display);
}

// The guest of the shown process, if it has one in: the keys go to it and
// its picture is read afresh; any other guest loses both.
void X11GuestWindow::ChooseShown() {
  State& s = *state_;
  Window chosen = 0;
  for (const auto& [window, guest] : s.guests) {
    if (s.shown_owner != 0 && guest.owner == s.shown_owner) {
      chosen = window;
      break;
    }
  }
  if (chosen == s.shown) return;
  const Window was = s.shown;
  s.shown = chosen;
  if (was == 0) GrabKeys(true);
  if (chosen == 0) {
    GrabKeys(false);  // was != 0: the grab was on
    // QEL's window has the keys again, unless the user had gone to another
    // window meanwhile.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(s.display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == s.host || focus == was) {
      XSetInputFocus(s.display, s.host, RevertToParent, CurrentTime);
    }
  } else {
    s.guests[chosen].dirty = true;
    Focus();
  }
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

// A guest's window is gone (or was taken elsewhere).
void X11GuestWindow::Release(unsigned long window) {
  State& s = *state_;
  const auto guest = s.guests.find(window);
  if (guest == s.guests.end()) return;
  XDamageDestroy(s.display, guest->second.damage);  // already gone with a destroyed window
  s.guests.erase(guest);
  if (window == s.shown) ChooseShown();
  XFlush(s.display);
}

// The shown guest takes the keys, but only from QEL's own window: DOSBox's
// starting does not take them from another window the user went to.
void X11GuestWindow::Focus() {
  State& s = *state_;
  const State::Guest* guest = s.ShownGuest();
  if (guest == nullptr || !guest->mapped) return;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(s.display, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == s.host) {
    // When the guest goes, the focus falls back to QEL's window.
    XSetInputFocus(s.display, s.shown, RevertToParent, CurrentTime);
  }
}

GuestUpdate X11GuestWindow::Update(GuestPicture& picture) {
  ReadEvents();
  State::Guest* guest = state_->ShownGuest();
  if (guest == nullptr) return GuestUpdate::kNone;
  if (!guest->mapped || !guest->dirty) return GuestUpdate::kUnchanged;
  guest->dirty = false;
  if (Capture(picture)) return GuestUpdate::kChanged;
  // Unreadable: vanished meanwhile (its DestroyNotify is on its way), or
  // not yet drawable. Tried again at its next damage.
  return GuestUpdate::kUnchanged;
}

bool X11GuestWindow::Capture(GuestPicture& picture) {
  State& s = *state_;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(s.display, s.shown, &attributes) == 0 || attributes.width <= 0 ||
      attributes.height <= 0) {
    return false;
  }
  XImage* shared = s.shared->Read(s.shown, attributes);
  XImage* image = shared != nullptr
                      ? shared
                      : XGetImage(s.display, s.shown, 0, 0, static_cast<unsigned>(attributes.width),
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
