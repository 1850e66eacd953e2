#include "toolkit/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "palmtop/bytes.h"
#include "toolkit/fonts/font_data.h"
#include "toolkit/internal/bit_rows.h"

namespace qel {
namespace {

using bit_rows::Apply;
using bit_rows::ApplyWhole;
using bit_rows::MaskFrom;
using bit_rows::MaskTo;
using bit_rows::Op;

// Offsets of the image header words.
constexpr size_t kImageWidth = 4;
constexpr size_t kImageHeight = 6;
constexpr size_t kImageHeaderBytes = 8;

constexpr int kStride = bit_rows::kStride;

struct Span {
  int low, high;  // inclusive; empty when low > high
};

// The part of [a, b] (in either order) that lies within [0, limit).
Span Clip(int a, int b, int limit) {
  if (a > b) std::swap(a, b);
  return {std::max(a, 0), std::min(b, limit - 1)};
}

// Solid ink over [x0, x1] of one row, both on the screen and x0 <= x1: the
// edge bytes under a mask, the bytes between whole.
void FillSpan(uint8_t* row, int x0, int x1, Op op) {
  const int first = x0 >> 3, last = x1 >> 3;
  if (first == last) {
    Apply(row[first], 0xFF, MaskFrom(x0) & MaskTo(x1), op);
    return;
  }
  Apply(row[first], 0xFF, MaskFrom(x0), op);
  uint8_t* middle = row + first + 1;
  const size_t count = static_cast<size_t>(last - first - 1);
  switch (op) {
    case Op::kCopy:
    case Op::kOr:
      std::memset(middle, 0xFF, count);
      break;
    case Op::kAndNot:
      std::memset(middle, 0x00, count);
      break;
    case Op::kXor:
      for (size_t i = 0; i < count; ++i) middle[i] = static_cast<uint8_t>(~middle[i]);
      break;
    case Op::kNone:
      break;
  }
  Apply(row[last], 0xFF, MaskTo(x1), op);
}

void FillBox(Framebuffer& frame, Span xs, Span ys, Op op) {
  if (xs.low > xs.high || op == Op::kNone) return;
  for (int y = ys.low; y <= ys.high; ++y) FillSpan(&frame.bits[y * kStride], xs.low, xs.high, op);
}

inline void PutPixel(Framebuffer& frame, int x, int y, Op op) {
  if (!Framebuffer::Contains(x, y)) return;
  Apply(frame.bits[y * kStride + (x >> 3)], 0xFF, static_cast<uint8_t>(0x80 >> (x & 7)), op);
}

// A horizontal run of one row, clipped to the screen.
void PutRun(Framebuffer& frame, int x0, int x1, int y, Op op) {
  if (y < 0 || y >= Framebuffer::kHeight) return;
  const Span xs = Clip(x0, x1, Framebuffer::kWidth);
  if (xs.low <= xs.high) FillSpan(&frame.bits[y * kStride], xs.low, xs.high, op);
}

// One row of source bits (bit 7 of source[0] leftmost) put with its first
// column at screen x, only over the screen columns [low, high], which lie
// inside both the screen and the source's width. Each screen byte takes the
// two source bytes that straddle it, shifted into place; only the two edge
// bytes need a mask and a look at where the source ends.
template <Op kOp>
void PutBitsAs(uint8_t* row, int x, const uint8_t* source, int source_bytes, int low, int high) {
  const int shift = x & 7;             // x = 8 * origin + shift, also for negative x
  const int origin = (x - shift) / 8;  // the screen byte of source column 0
  const auto at = [&](int i) -> unsigned { return i >= 0 && i < source_bytes ? source[i] : 0u; };
  const auto bits_of = [&](int b) -> unsigned {
    const int i = b - origin;
    return shift == 0 ? at(i) : (at(i - 1) << (8 - shift)) | (at(i) >> shift);
  };
  const int first = low >> 3, last = high >> 3;
  if (first == last) {
    Apply(row[first], static_cast<uint8_t>(bits_of(first)), MaskFrom(low) & MaskTo(high), kOp);
    return;
  }
  Apply(row[first], static_cast<uint8_t>(bits_of(first)), MaskFrom(low), kOp);
  // Between the edges both source bytes exist: low >= x puts `first` at or
  // after the source's first byte, high < x + width keeps `last` at most one
  // byte past its end.
  const uint8_t* from = source + (first + 1 - origin);
  if (shift == 0 && kOp == Op::kCopy) {
    // A whole picture on byte bounds, such as the TopCard, is a copy of rows.
    if (last > first + 1) std::memcpy(row + first + 1, from, static_cast<size_t>(last - first - 1));
  } else if (shift == 0) {
    for (int b = first + 1; b < last; ++b) ApplyWhole<kOp>(row[b], *from++);
  } else {
    unsigned previous = from[-1];
    for (int b = first + 1; b < last; ++b) {
      const unsigned current = *from++;
      ApplyWhole<kOp>(row[b], static_cast<uint8_t>((previous << (8 - shift)) | (current >> shift)));
      previous = current;
    }
  }
  Apply(row[last], static_cast<uint8_t>(bits_of(last)), MaskTo(high), kOp);
}

void PutBits(uint8_t* row, int x, const uint8_t* source, int source_bytes, int low, int high,
             Op op) {
  switch (op) {
    case Op::kCopy:
      return PutBitsAs<Op::kCopy>(row, x, source, source_bytes, low, high);
    case Op::kOr:
      return PutBitsAs<Op::kOr>(row, x, source, source_bytes, low, high);
    case Op::kAndNot:
      return PutBitsAs<Op::kAndNot>(row, x, source, source_bytes, low, high);
    case Op::kXor:
      return PutBitsAs<Op::kXor>(row, x, source, source_bytes, low, high);
    case Op::kNone:
      return;
  }
}

// Calls body.template operator()<op>() with the operation as a constant, so
// that the loops inside are made once for each.
template <typename Body>
void WithOp(Op op, Body&& body) {
  switch (op) {
    case Op::kCopy:
      return body.template operator()<Op::kCopy>();
    case Op::kOr:
      return body.template operator()<Op::kOr>();
    case Op::kAndNot:
      return body.template operator()<Op::kAndNot>();
    case Op::kXor:
      return body.template operator()<Op::kXor>();
    case Op::kNone:
      return;
  }
}

// The columns x0 and x1 (x0 < x1, or only x0 when they are equal) over the
// rows [y0, y1], clipped to the screen: a rectangle's sides, both in one pass
// down the rows. Solid ink, so a copy is an or.
void PutColumns(Framebuffer& frame, int x0, int x1, int y0, int y1, Op op) {
  const Span ys = Clip(y0, y1, Framebuffer::kHeight);
  const int rows = ys.high - ys.low + 1;
  if (rows <= 0 || op == Op::kNone) return;
  const bool left = x0 >= 0 && x0 < Framebuffer::kWidth;
  const bool right = x1 != x0 && x1 >= 0 && x1 < Framebuffer::kWidth;
  if (!left && !right) return;
  // One side alone goes down as a pair with itself and no ink on one side.
  const int a = left ? x0 : x1, b = right ? x1 : a;
  uint8_t* first = &frame.bits[ys.low * kStride + (a >> 3)];
  uint8_t* second = &frame.bits[ys.low * kStride + (b >> 3)];
  uint8_t first_mask = static_cast<uint8_t>(0x80 >> (a & 7));
  uint8_t second_mask = a == b ? 0 : static_cast<uint8_t>(0x80 >> (b & 7));
  if (first == second) first_mask |= second_mask, second_mask = 0;
  if (op == Op::kCopy) op = Op::kOr;
  WithOp(op, [&]<Op kOp>() {
    for (int i = 0; i < rows; ++i, first += kStride, second += kStride) {
      ApplyWhole<kOp>(*first, first_mask);
      ApplyWhole<kOp>(*second, second_mask);
    }
  });
}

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
  PutColumns(frame_, x0, x1, y0 + 1, y1 - 1, op);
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
    WithOp(op, [&]<Op kOp>() {
      for (int screen_y = ys.low; screen_y <= ys.high; ++screen_y) {
        bit_rows::PutWord<kOp>(row, x, RowWord(source, stride, end), xs.low, xs.high);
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

void Graphics::Text(int x, int y, std::string_view text) {
  const bool small = font_ == kFont8x8;
  const int width = small ? 8 : 10;
  const int height = small ? 8 : 11;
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
  if (op == Op::kNone) return;

  // Glyph rows are 16 bits, bit 15 leftmost; what lies past the cell is
  // dropped.
  const int drop = 16 - width;
  const auto glyph = [&](char c, int row) -> unsigned {
    const uint8_t code = static_cast<uint8_t>(c);
    return (small ? kGlyphs8x8[code][row] : kGlyphs10x11[code][row]) >> drop;
  };
  const int shift = x & 7;
  const int rows_from = std::max(0, -y), rows_to = std::min(height, Framebuffer::kHeight - y);
  uint8_t* screen_row = &frame_.bits[0];

  if (shift + text_width <= 64) {
    // A short text, such as an icon's name or a label: a row is one word.
    WithOp(op, [&]<Op kOp>() {
      for (int row = rows_from; row < rows_to; ++row) {
        uint64_t bits = 0;
        for (const char c : text) bits = bits << width | glyph(c, row);
        bits <<= 64 - text_width;
        if (paper) bits = ~bits;
        bit_rows::PutWord<kOp>(screen_row + (y + row) * kStride, x, bits, xs.low, xs.high);
      }
    });
    return;
  }

  // One row of the whole text at a time, its glyph rows side by side from
  // the screen byte at x on, so that they go down on byte bounds.
  constexpr int kMaxRowBytes = (Framebuffer::kWidth / 8 + 2) * 10 / 8 + 2;
  std::array<uint8_t, kMaxRowBytes> bits;
  const int origin = x >> 3;
  const int first_byte = xs.low >> 3, last_byte = xs.high >> 3;
  const uint8_t* from = bits.data() + (first_byte - origin);
  WithOp(op, [&]<Op kOp>() {
    for (int row = rows_from; row < rows_to; ++row) {
      uint8_t* out = bits.data();
      uint64_t pending_bits = 0;
      int pending = shift;  // leading columns of the first byte, left of x
      for (const char c : text) {
        pending_bits = pending_bits << width | glyph(c, row);
        for (pending += width; pending >= 8;) {
          pending -= 8;
          *out++ = static_cast<uint8_t>(pending_bits >> pending);
        }
      }
      if (pending > 0) *out++ = static_cast<uint8_t>(pending_bits << (8 - pending));
      if (paper) {
        for (uint8_t* b = bits.data(); b < out; ++b) *b = static_cast<uint8_t>(~*b);
      }
      bit_rows::PutAligned<kOp>(screen_row + (y + row) * kStride + first_byte, from,
                                last_byte - first_byte + 1, MaskFrom(xs.low), MaskTo(xs.high));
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
