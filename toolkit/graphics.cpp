#include "toolkit/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "palmtop/bytes.h"
#include "toolkit/fonts/font_data.h"

namespace qel {
namespace {

// Offsets of the image header words.
constexpr size_t kImageWidth = 4;
constexpr size_t kImageHeight = 6;
constexpr size_t kImageHeaderBytes = 8;

struct Span {
  int low, high;  // inclusive; empty when low > high
};

// The part of [a, b] (in either order) that lies within [0, limit).
Span Clip(int a, int b, int limit) {
  if (a > b) std::swap(a, b);
  return {std::max(a, 0), std::min(b, limit - 1)};
}

}  // namespace

void Graphics::Plot(int x, int y) {
  if (!Framebuffer::Contains(x, y)) return;
  if (rule_ == Rule::kXor) {
    if (color_) frame_.Set(x, y, !frame_.Get(x, y));
  } else {
    frame_.Set(x, y, color_ != 0);
  }
}

void Graphics::Line(int x0, int y0, int x1, int y1) {
  // Bresenham: every pixel of the line exactly once, so a line in exclusive
  // or drawn twice leaves the screen as it was.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int step_x = x0 < x1 ? 1 : -1, step_y = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Plot(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x0 += step_x;
    if (twice <= dx) error += dx, y0 += step_y;
  }
}

void Graphics::Rectangle(int x0, int y0, int x1, int y1) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // Each pixel once, so the corners survive exclusive or.
  for (int x = x0; x <= x1; ++x) Plot(x, y0);
  if (y1 != y0) {
    for (int x = x0; x <= x1; ++x) Plot(x, y1);
  }
  for (int y = y0 + 1; y < y1; ++y) {
    Plot(x0, y);
    if (x1 != x0) Plot(x1, y);
  }
}

void Graphics::FillRectangle(int x0, int y0, int x1, int y1) {
  const Span xs = Clip(x0, x1, Framebuffer::kWidth);
  const Span ys = Clip(y0, y1, Framebuffer::kHeight);
  for (int y = ys.low; y <= ys.high; ++y) {
    for (int x = xs.low; x <= xs.high; ++x) Plot(x, y);
  }
}

void Graphics::XorRectangle(int x0, int y0, int x1, int y1) {
  const Span xs = Clip(x0, x1, Framebuffer::kWidth);
  const Span ys = Clip(y0, y1, Framebuffer::kHeight);
  for (int y = ys.low; y <= ys.high; ++y) {
    for (int x = xs.low; x <= xs.high; ++x) frame_.Set(x, y, !frame_.Get(x, y));
  }
}

void Graphics::PutImage(int x, int y, std::span<const uint8_t> image) {
  if (image.size() < kImageHeaderBytes) return;
  const int width = GetU16(image, kImageWidth);
  const int height = GetU16(image, kImageHeight);
  const size_t stride = (static_cast<size_t>(width) + 7) / 8;
  const std::span<const uint8_t> rows = image.subspan(kImageHeaderBytes);
  for (int row = 0; row < height; ++row) {
    if ((row + 1) * stride > rows.size()) return;  // a short image: draw what is there
    const int screen_y = y + row;
    if (screen_y < 0 || screen_y >= Framebuffer::kHeight) continue;
    for (int column = 0; column < width; ++column) {
      const int screen_x = x + column;
      if (screen_x < 0 || screen_x >= Framebuffer::kWidth) continue;
      const bool black = (rows[row * stride + column / 8] & (0x80 >> (column % 8))) != 0;
      if (rule_ == Rule::kReplace) {
        frame_.Set(screen_x, screen_y, black);
      } else if (black && rule_ == Rule::kXor) {
        frame_.Set(screen_x, screen_y, !frame_.Get(screen_x, screen_y));
      } else if (black) {
        frame_.Set(screen_x, screen_y, color_ != 0);
      }
    }
  }
}

void Graphics::Text(int x, int y, std::string_view text) {
  const bool small = font_ == kFont8x8;
  const int width = small ? 8 : 10;
  const int height = small ? 8 : 11;
  for (const char c : text) {
    const auto code = static_cast<uint8_t>(c);
    const uint16_t* glyph = small ? kGlyphs8x8[code] : kGlyphs10x11[code];
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const int px = x + column, py = y + row;
        if (!Framebuffer::Contains(px, py)) continue;
        const bool ink = (glyph[row] & (0x8000 >> column)) != 0;
        if (rule_ == Rule::kReplace) {
          frame_.Set(px, py, ink ? color_ != 0 : color_ == 0);
        } else if (ink && rule_ == Rule::kXor) {
          if (color_) frame_.Set(px, py, !frame_.Get(px, py));
        } else if (ink) {
          frame_.Set(px, py, color_ != 0);
        }
      }
    }
    x += width;
  }
}

void RestoreArea(const Framebuffer& saved, Framebuffer& frame, int x0, int y0, int x1, int y1) {
  const Span xs = Clip(x0, x1, Framebuffer::kWidth);
  const Span ys = Clip(y0, y1, Framebuffer::kHeight);
  for (int y = ys.low; y <= ys.high; ++y) {
    for (int x = xs.low; x <= xs.high; ++x) frame.Set(x, y, saved.Get(x, y));
  }
}

}  // namespace qel
