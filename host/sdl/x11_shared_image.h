#pragma once
// Reading a guest window's pixels: through memory shared with the X server,
// and each pixel's channels whatever the visual's masks.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>

namespace qel {

// The guest's picture read through memory shared with the X server (MIT-SHM)
// rather than through the connection: a megabyte a frame costs the server
// and the loader a copy each instead of a transfer. Where the server cannot
// share (another machine's), nothing, and the plain request reads it.
class SharedImage {
 public:
  // `errors` counts the connection's errors, so that an attach refused by
  // the server is seen.
  SharedImage(Display* display, const int& errors) : display_(display), errors_(errors) {}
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
    const int errors = errors_;
    XShmAttach(display_, &segment_);
    XSync(display_, False);
    attached_ = errors_ == errors;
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
  const int& errors_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  int depth_ = 0;
  bool attached_ = false;
  bool broken_ = false;
};

inline int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// One channel of a pixel, scaled to 0..255 whatever its width.
inline uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = ShiftOf(mask);
  const unsigned long most = mask >> shift;
  return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / most);
}

}  // namespace qel
