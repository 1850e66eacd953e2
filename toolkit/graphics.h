#pragma once
// Drawing into the 640 x 200 framebuffer with the toolkit's current colour,
// drawing rule and font. Rectangles take two inclusive corners; everything is
// clipped to the screen. Replace sets each pixel drawn to the colour;
// exclusive or combines it with the colour (colour 1 inverts, colour 0 leaves
// it); the glyph rule sets only the pixels a shape or glyph inks.

#include <cstdint>
#include <span>
#include <string_view>

#include "palmtop/screen.h"

namespace qel {

// The drawing rules, numbered as the palmtop's toolkit numbers them.
enum class Rule : uint8_t { kReplace = 0, kXor = 3, kGlyph = 8 };

// Character width in the high byte, height in the low byte.
using FontCode = uint16_t;
inline constexpr FontCode kFont8x8 = 0x0808;
inline constexpr FontCode kFont10x11 = 0x0A0B;
inline int FontWidth(FontCode font) {
  return font >> 8;
}
inline int FontHeight(FontCode font) {
  return font & 0xFF;
}

class Graphics {
 public:
  explicit Graphics(Framebuffer& frame) : frame_(frame) {}

  Framebuffer& frame() { return frame_; }

  void SetColor(int color) { color_ = color ? 1 : 0; }
  int color() const { return color_; }
  void SetRule(Rule rule) { rule_ = rule; }
  Rule rule() const { return rule_; }
  void SetFont(FontCode font) { font_ = font; }
  FontCode font() const { return font_; }

  // One pixel with the current colour and rule.
  void Plot(int x, int y);
  void Line(int x0, int y0, int x1, int y1);
  void Rectangle(int x0, int y0, int x1, int y1);      // outline
  // An outline `thickness` pixels wide inside the corners: the same pixels
  // as that many rectangles, each one pixel inside the one before.
  void ThickRectangle(int x0, int y0, int x1, int y1, int thickness);
  void FillRectangle(int x0, int y0, int x1, int y1);  // with the current rule
  void XorRectangle(int x0, int y0, int x1, int y1);   // inverts, whatever the rule
  // An image in the IconImage form: words 1, 1, width, height, then rows of
  // (width + 7) / 8 bytes, bit 7 leftmost, 1 = black. With kReplace every
  // pixel takes the image's value; with kXor black pixels invert; with kGlyph
  // black pixels are drawn in the current colour.
  void PutImage(int x, int y, std::span<const uint8_t> image);
  // Text in the current font with its top-left corner at (x, y). With
  // kReplace the character cells are filled with the other colour first.
  void Text(int x, int y, std::string_view text);

 private:
  Framebuffer& frame_;
  int color_ = 1;
  Rule rule_ = Rule::kReplace;
  FontCode font_ = kFont10x11;
};

// Drawing code keeps the caller's colour, rule and font: this puts them back
// when it goes out of scope.
class KeepDrawingState {
 public:
  explicit KeepDrawingState(Graphics& gfx)
      : gfx_(gfx), color_(gfx.color()), rule_(gfx.rule()), font_(gfx.font()) {}
  ~KeepDrawingState() {
    gfx_.SetColor(color_);
    gfx_.SetRule(rule_);
    gfx_.SetFont(font_);
  }
  KeepDrawingState(const KeepDrawingState&) = delete;
  KeepDrawingState& operator=(const KeepDrawingState&) = delete;

  // Sets the colour and rule to draw with now; both go back at scope end.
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

// Copies the pixels inside two inclusive corners from `saved` back to
// `frame`, clipped to the screen: how windows give back what they covered.
void RestoreArea(const Framebuffer& saved, Framebuffer& frame, int x0, int y0, int x1, int y1);

}  // namespace qel
