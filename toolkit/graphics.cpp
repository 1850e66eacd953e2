#include "toolkit/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "palmtop/bytes.h"
#include "toolkit/fonts/font_data.h"
#include "toolkit/internal/bit_rows.h"
#include "toolkit/internal/graphics_rows.h"

namespace qel {
namespace {

// Offsets of the image header words.
constexpr size_t kImageWidth = 4;
constexpr size_t kImageHeight = 6;
constexpr size_t kImageHeaderBytes = 8;

// Shapes (points, lines, rectangles) in the colour: exclusive or inverts in
// colour 1 and leaves the screen in colour 0; the other rules set the colour.
Op ShapeOp(int color, Rule rule) {
  if (rule == Rule::kXor) return color ? Op::kXor : Op::kNone;
  return color ? Op::kOr : Op::kAndNot;
}

}  // namespace

void Graphics::Plot(int x, int y) {
  PutPixel(frame_, x, y, ShapeOp(color_, rule_));
}

void Graphics::Line(int x0, int y0, int x1, int y1) {
  const Op op = ShapeOp(color_, rule_);
  if (y0 == y1) {  // such as an underline: the one run the steps below would make
    PutRun(frame_, x0, x1, y0, op);
    return;
  }
  // Bresenham: every pixel of the line exactly once, so a line in exclusive
  // or drawn twice leaves the screen as it was. The pixels a step puts on
  // one row go down as one run.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int step_x = x0 < x1 ? 1 : -1, step_y = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  int run_start = x0;
  for (;;) {
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    const int x = x0;
    if (twice >= dy) error += dy, x0 += step_x;
    if (twice <= dx) {
      PutRun(frame_, run_start, x, y0, op);
      error += dx, y0 += step_y;
      run_start = x0;
    }
  }
  PutRun(frame_, run_start, x0, y0, op);
}

void Graphics::Rectangle(int x0, int y0, int x1, int y1) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  const Op op = ShapeOp(color_, rule_);
  // Each pixel once, so the corners survive exclusive or.
  PutRun(frame_, x0, x1, y0, op);
  if (y1 != y0) PutRun(frame_, x0, x1, y1, op);
  if (y1 - y0 < 2) return;
  const auto column = [](int x, bool drawn) {  // empty when off the screen
    return drawn && x >= 0 && x < Framebuffer::kWidth ? Span{x, x} : Span{0, -1};
  };
  const Span left = column(x0, true), right = column(x1, x1 != x0);
  PutSides(frame_, left, right, Clip(y0 + 1, y1 - 1, Framebuffer::kHeight), op);
}

void Graphics::ThickRectangle(int x0, int y0, int x1, int y1, int thickness) {
  if (thickness <= 0) return;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (x1 - x0 < 2 * thickness || y1 - y0 < 2 * thickness) {
    // Outlines that meet or cross, or none.
    for (int i = 0; i < thickness; ++i) Rectangle(x0 + i, y0 + i, x1 - i, y1 - i);
    return;
  }
  // Rings apart from each other: bands at the top and the bottom, and the
  // sides between them.
  const Op op = ShapeOp(color_, rule_);
  if (op == Op::kNone) return;
  if (thickness <= 8 && Framebuffer::Contains(x0, y0) && Framebuffer::Contains(x1, y1)) {
    // Such as the selection frame: all on the screen, its bytes and masks
    // worked out once.
    const int inner_x0 = x0 + thickness - 1, inner_x1 = x1 - thickness + 1;
    uint8_t* top = &frame_.bits[y0 * kStride];
    const int side_rows = y1 - y0 + 1 - 2 * thickness;
    const int first = x0 >> 3, last = x1 >> 3;
    const int from_a = 8 * first, from_b = 8 * (last - 7), own_b = from_a + 64;
    if (last - first >= 8 && last - first <= 15 && inner_x1 >= own_b) {
      // The left side lies in the first word, the right side in the
      // second's own columns.
      const FrameWords words{last - 7 - first,
                             WordMask(x0 - from_a, 63),
                             WordMask(own_b - from_b, x1 - from_b),
                             WordMask(x0 - from_a, inner_x0 - from_a),
                             WordMask(inner_x1 - from_b, x1 - from_b)};
      uint8_t* const at = top + first;
      WithOp(InkOp(op), [&]<Op kOp>() { PutFrameWords<kOp>(at, words, thickness, side_rows); });
      return;
    }
    if (first == inner_x0 >> 3 && inner_x1 >> 3 == last && first + 1 < last) {
      // Each side in a byte of its own, the band's first and last.
      const FrameBytes bytes{first,
                             last - first,
                             MaskFrom(x0),
                             MaskTo(x1),
                             static_cast<uint8_t>(MaskFrom(x0) & MaskTo(inner_x0)),
                             static_cast<uint8_t>(MaskFrom(inner_x1) & MaskTo(x1))};
      WithOp(InkOp(op), [&]<Op kOp>() { PutFrame<kOp>(top, bytes, thickness, side_rows); });
      return;
    }
    const RowSpan band({x0, x1});
    const SideBytes sides({x0, inner_x0}, {inner_x1, x1});
    WithOp(InkOp(op), [&]<Op kOp>() {
      FillRows<kOp>(top, band, thickness);
      PutSideRows<kOp>(top + thickness * kStride, sides, side_rows);
      FillRows<kOp>(top + (thickness + side_rows) * kStride, band, thickness);
    });
    return;
  }
  const Span xs = Clip(x0, x1, Framebuffer::kWidth);
  FillBox(frame_, xs, Clip(y0, y0 + thickness - 1, Framebuffer::kHeight), op);
  FillBox(frame_, xs, Clip(y1 - thickness + 1, y1, Framebuffer::kHeight), op);
  const int sides = std::min(thickness, 9);  // a few pixels a side at a time
  for (int i = 0; i < thickness; i += sides) {
    const int n = std::min(sides, thickness - i);
    const Span left = {std::max(x0 + i, 0), std::min(x0 + i + n - 1, Framebuffer::kWidth - 1)};
    const Span right = {std::max(x1 - i - n + 1, 0), std::min(x1 - i, Framebuffer::kWidth - 1)};
    PutSides(frame_, left, right, Clip(y0 + thickness, y1 - thickness, Framebuffer::kHeight), op);
  }
}

void Graphics::FillRectangle(int x0, int y0, int x1, int y1) {
  FillBox(frame_, Clip(x0, x1, Framebuffer::kWidth), Clip(y0, y1, Framebuffer::kHeight),
          ShapeOp(color_, rule_));
}

void Graphics::XorRectangle(int x0, int y0, int x1, int y1) {
  FillBox(frame_, Clip(x0, x1, Framebuffer::kWidth), Clip(y0, y1, Framebuffer::kHeight), Op::kXor);
}

namespace {

// An image row of at most 64 columns as one word, column 0 at bit 63. The
// last row of an image may end before a whole word.
inline uint64_t RowWord(const uint8_t* source, int stride, const uint8_t* end) {
  if (end - source >= 8) return bit_rows::LoadWord(source);
  uint64_t word = 0;
  for (int i = 0; i < stride; ++i) word |= uint64_t{source[i]} << (56 - 8 * i);
  return word;
}

}  // namespace

void Graphics::PutImage(int x, int y, std::span<const uint8_t> image) {
  if (image.size() < kImageHeaderBytes) return;
  const int width = GetU16(image, kImageWidth);
  const int height = GetU16(image, kImageHeight);
  const int stride = (width + 7) / 8;
  const std::span<const uint8_t> rows = image.subspan(kImageHeaderBytes);
  // A short image draws the rows it has.
  const int whole_rows = stride == 0 ? height : std::min<int>(height, rows.size() / stride);
  const Span xs = {std::max(x, 0), std::min(x + width - 1, Framebuffer::kWidth - 1)};
  const Span ys = {std::max(y, 0), std::min(y + whole_rows - 1, Framebuffer::kHeight - 1)};
  if (xs.low > xs.high || ys.low > ys.high) return;
  Op op = Op::kCopy;  // replace: the image's white pixels too
  if (rule_ == Rule::kXor) op = Op::kXor;
  if (rule_ == Rule::kGlyph) op = color_ ? Op::kOr : Op::kAndNot;
  uint8_t* row = &frame_.bits[ys.low * kStride];
  const uint8_t* source = rows.data() + static_cast<size_t>(ys.low - y) * stride;
  if ((x & 7) + width <= 64) {
    // Narrow images, icons among them: a row is one word of the screen.
    const uint8_t* end = rows.data() + rows.size();
    const bit_rows::WordPlace place = bit_rows::PlaceWord(x, xs.low, xs.high);
    WithOp(op, [&]<Op kOp>() {
      for (int screen_y = ys.low; screen_y <= ys.high; ++screen_y) {
        bit_rows::PutWord<kOp>(row, place, RowWord(source, stride, end));
        row += kStride, source += stride;
      }
    });
    return;
  }
  if ((x & 7) == 0) {
    // On byte bounds, such as the TopCard: source bytes go straight down.
    const int first = xs.low >> 3, count = (xs.high >> 3) - first + 1;
    const uint8_t first_mask = MaskFrom(xs.low), last_mask = MaskTo(xs.high);
    source += first - (x >> 3);
    WithOp(op, [&]<Op kOp>() {
      for (int screen_y = ys.low; screen_y <= ys.high; ++screen_y) {
        bit_rows::PutAligned<kOp>(row + first, source, count, first_mask, last_mask);
        row += kStride, source += stride;
      }
    });
    return;
  }
  for (int screen_y = ys.low; screen_y <= ys.high; ++screen_y) {
    PutBits(row, x, source, stride, xs.low, xs.high, op);
    row += kStride, source += stride;
  }
}

namespace {

// A text in one of the two fonts, a few characters at a time: as many as
// one word of the screen holds from where they start. Each character's
// glyph rows are shifted into the rows of the word, which then go down
// like a narrow image; the blank cell pixels too when `paper` is set.
template <int kWidth, int kHeight, Op kOp>
void PutText(Framebuffer& frame, int x, int y, std::string_view text, Span xs, bool paper,
             const uint16_t (&glyphs)[256][kHeight]) {
  const int rows_from = std::max(0, -y), rows_to = std::min(kHeight, Framebuffer::kHeight - y);
  for (size_t done = 0; done < text.size();) {
    const int chunk_x = x + static_cast<int>(done) * kWidth;
    const size_t chars = std::min<size_t>((64 - (chunk_x & 7)) / kWidth, text.size() - done);
    const int chunk_width = static_cast<int>(chars) * kWidth;
    const Span columns = {std::max(xs.low, chunk_x), std::min(xs.high, chunk_x + chunk_width - 1)};
    if (columns.low <= columns.high) {
      std::array<uint64_t, kHeight> rows{};
      for (const char c : text.substr(done, chars)) {
        const uint16_t(&glyph)[kHeight] = glyphs[static_cast<uint8_t>(c)];
        // Glyph rows are 16 bits, bit 15 leftmost; what lies past the cell
        // is dropped.
        for (int row = 0; row < kHeight; ++row) rows[row] = rows[row] << kWidth | glyph[row] >> (16 - kWidth);
      }
      const bit_rows::WordPlace place = bit_rows::PlaceWord(chunk_x, columns.low, columns.high);
      for (int row = rows_from; row < rows_to; ++row) {
        const uint64_t bits = rows[row] << (64 - chunk_width);
        bit_rows::PutWord<kOp>(&frame.bits[(y + row) * kStride], place, paper ? ~bits : bits);
      }
    }
    done += chars;
  }
}

}  // namespace

void Graphics::Text(int x, int y, std::string_view text) {
  const bool small = font_ == kFont8x8;
  const int width = small ? 8 : 10;
  // Only the characters that reach the screen are laid out.
  const int first = x < 0 ? -x / width : 0;
  const int visible_chars = (Framebuffer::kWidth - std::max(x, 0)) / width + 2;
  if (first >= static_cast<int>(text.size()) || x + first * width >= Framebuffer::kWidth) return;
  text = text.substr(first, std::min<size_t>(text.size() - first, visible_chars));
  x += first * width;
  const int text_width = static_cast<int>(text.size()) * width;
  const Span xs = {std::max(x, 0), std::min(x + text_width - 1, Framebuffer::kWidth - 1)};

  Op op = color_ ? Op::kOr : Op::kAndNot;  // glyph: only the ink
  bool paper = false;  // replace draws the cells' blank pixels in the other colour
  if (rule_ == Rule::kReplace) op = Op::kCopy, paper = color_ == 0;
  if (rule_ == Rule::kXor) op = color_ ? Op::kXor : Op::kNone;
  WithOp(op, [&]<Op kOp>() {
    if (small) {
      PutText<8, 8, kOp>(frame_, x, y, text, xs, paper, kGlyphs8x8);
    } else {
      PutText<10, 11, kOp>(frame_, x, y, text, xs, paper, kGlyphs10x11);
    }
  });
}

void RestoreArea(const Framebuffer& saved, Framebuffer& frame, int x0, int y0, int x1, int y1) {
  const Span xs = Clip(x0, x1, Framebuffer::kWidth);
  const Span ys = Clip(y0, y1, Framebuffer::kHeight);
  if (xs.low > xs.high) return;
  const int first = xs.low >> 3, last = xs.high >> 3;
  for (int y = ys.low; y <= ys.high; ++y) {
    const uint8_t* from = &saved.bits[y * kStride];
    uint8_t* to = &frame.bits[y * kStride];
    if (first == last) {
      Apply(to[first], from[first], MaskFrom(xs.low) & MaskTo(xs.high), Op::kCopy);
      continue;
    }
    Apply(to[first], from[first], MaskFrom(xs.low), Op::kCopy);
    std::memcpy(to + first + 1, from + first + 1, static_cast<size_t>(last - first - 1));
    Apply(to[last], from[last], MaskTo(xs.high), Op::kCopy);
  }
}

}  // namespace qel
