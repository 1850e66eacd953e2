#pragma once
// The screen with no window: the framebuffer lives in memory, where key
// script snapshots and tests read it.

#include "palmtop/screen.h"

namespace qel {

class HeadlessScreen : public Screen {
 public:
  // Its own constructor, so that making one does not first zero its whole
  // frame, which the frame's own constructor clears anyway.
  HeadlessScreen() {}  // NOLINT(modernize-use-equals-default)
  Framebuffer& Frame() override { return frame_; }
  void OpenGraphics() override { graphics_ = true; }
  void CloseGraphics() override { graphics_ = false; }
  bool InGraphics() const override { return graphics_; }

 private:
  Framebuffer frame_;
  bool graphics_ = false;
};

}  // namespace qel
