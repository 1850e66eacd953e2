#pragma once
// Small drawing aids of the widgets. Widgets draw with their own colour, rule
// and font and must leave the caller's as they were: a Pen puts them back
// when it goes out of scope.

#include "toolkit/graphics.h"

namespace qel {

class Pen {
 public:
  explicit Pen(Graphics& gfx)
      : gfx_(gfx), color_(gfx.color()), rule_(gfx.rule()), font_(gfx.font()) {}
  ~Pen() {
    gfx_.SetColor(color_);
    gfx_.SetRule(rule_);
    gfx_.SetFont(font_);
  }
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;

  Graphics& Use(int color, Rule rule) {
    gfx_.SetColor(color);
    gfx_.SetRule(rule);
    return gfx_;
  }

 private:
  Graphics& gfx_;
  int color_;
  Rule rule_;
  FontCode font_;
};

// A screen area by two inclusive corners.
struct ScreenBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool Intersects(const ScreenBox& other) const {
    return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
  }
};

// The part of a framebuffer inside two inclusive corners, copied from `from`.
inline void CopyArea(const Framebuffer& from, Framebuffer& to, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (Framebuffer::Contains(x, y)) to.Set(x, y, from.Get(x, y));
    }
  }
}

}  // namespace qel
