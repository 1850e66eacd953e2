#pragma once
// The screen with no window: the framebuffer lives in memory, where key
// script snapshots and tests read it.

#include "palmtop/screen.h"

namespace qel {

class HeadlessScreen : public Screen {
 public:
  Framebuffer& Frame() override { return frame_; }
  void OpenGraphics() override { graphics_ = true; }
  void CloseGraphics() override { graphics_ = false; }
  bool InGraphics() const override { return graphics_; }

 private:
  Framebuffer frame_;
  bool graphics_ = false;
};

}  // namespace qel
