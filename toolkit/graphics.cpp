#include "toolkit/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "palmtop/bytes.h"
#include "toolkit/fonts/font_data.h"

namespace qel {
namespace {

// Offsets of the image header words.
constexpr size_t kImageWidth = 4;
constexpr size_t kImageHeight = 6;
constexpr size_t kImageHeaderBytes = 8;

constexpr int kStride = Framebuffer::kStrideBytes;

struct Span {
  int low, high;  // inclusive; empty when low > high
};

// The part of [a, b] (in either order) that lies within [0, limit).
Span Clip(int a, int b, int limit) {
  if (a > b) std::swap(a, b);
  return {std::max(a, 0), std::min(b, limit - 1)};
}

// Every shape ends as source bits put into screen bytes under a mask of the
// pixels it covers; the colour and the rule only choose how.
enum class Op : uint8_t {
  kNone,    // exclusive or in colour 0 changes nothing
  kCopy,    // the pixel takes the source bit
  kOr,      // source 1 makes it black
  kAndNot,  // source 1 makes it white
  kXor,     // source 1 inverts it
};

inline void Apply(uint8_t& byte, uint8_t bits, uint8_t mask, Op op) {
  switch (op) {
    case Op::kNone:
      break;
    case Op::kCopy:
      byte = static_cast<uint8_t>((byte & ~mask) | (bits & mask));
      break;
    case Op::kOr:
      byte |= bits & mask;
      break;
    case Op::kAndNot:
      byte &= static_cast<uint8_t>(~(bits & mask));
      break;
    case Op::kXor:
      byte ^= bits & mask;
      break;
  }
}

// The pixels from x (inclusive) to the end of its byte, and from the start of
// its byte to x.
inline uint8_t MaskFrom(int x) {
  return static_cast<uint8_t>(0xFF >> (x & 7));
}
inline uint8_t MaskTo(int x) {
  return static_cast<uint8_t>(0xFF << (7 - (x & 7)));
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

// A whole screen byte under an operation: what Apply does with a full mask.
template <Op kOp>
inline void ApplyWhole(uint8_t& byte, unsigned bits) {
  if constexpr (kOp == Op::kCopy) byte = static_cast<uint8_t>(bits);
  if constexpr (kOp == Op::kOr) byte |= static_cast<uint8_t>(bits);
  if constexpr (kOp == Op::kAndNot) byte &= static_cast<uint8_t>(~bits);
  if constexpr (kOp == Op::kXor) byte ^= static_cast<uint8_t>(bits);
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
      ApplyWhole<kOp>(row[b], (previous << (8 - shift)) | (current >> shift));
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

// One column of rows [y0, y1] at x, clipped to the screen.
template <Op kOp>
void PutColumnAs(uint8_t* byte, uint8_t mask, int rows) {
  for (int i = 0; i < rows; ++i, byte += kStride) ApplyWhole<kOp>(*byte, mask);
}

void PutColumn(Framebuffer& frame, int x, int y0, int y1, Op op) {
  if (x < 0 || x >= Framebuffer::kWidth) return;
  const Span ys = Clip(y0, y1, Framebuffer::kHeight);
  const int rows = ys.high - ys.low + 1;
  if (rows <= 0) return;
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
  uint8_t* byte = &frame.bits[ys.low * kStride + (x >> 3)];
  switch (op) {
    case Op::kCopy:
    case Op::kOr:
      return PutColumnAs<Op::kOr>(byte, mask, rows);
    case Op::kAndNot:
      return PutColumnAs<Op::kAndNot>(byte, mask, rows);
    case Op::kXor:
      return PutColumnAs<Op::kXor>(byte, mask, rows);
    case Op::kNone:
      return;
  }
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
  PutColumn(frame_, x0, y0 + 1, y1 - 1, op);
  if (x1 != x0) PutColumn(frame_, x1, y0 + 1, y1 - 1, op);
}

void Graphics::FillRectangle(int x0, int y0, int x1, int y1) {
  FillBox(frame_, Clip(x0, x1, Framebuffer::kWidth), Clip(y0, y1, Framebuffer::kHeight),
          ShapeOp(color_, rule_));
}

void Graphics::XorRectangle(int x0, int y0, int x1, int y1) {
  FillBox(frame_, Clip(x0, x1, Framebuffer::kWidth), Clip(y0, y1, Framebuffer::kHeight), Op::kXor);
}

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
  if (xs.low > xs.high) return;
  Op op = Op::kCopy;  // replace: the image's white pixels too
  if (rule_ == Rule::kXor) op = Op::kXor;
  if (rule_ == Rule::kGlyph) op = color_ ? Op::kOr : Op::kAndNot;
  for (int screen_y = ys.low; screen_y <= ys.high; ++screen_y) {
    PutBits(&frame_.bits[screen_y * kStride], x, &rows[(screen_y - y) * stride], stride, xs.low,
            xs.high, op);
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

  const unsigned cell_mask = 0xFFFFu << (16 - width) & 0xFFFFu;  // a glyph's bits past its cell
  // One row of the whole text at a time, its glyph rows side by side.
  constexpr int kMaxRowBytes = (Framebuffer::kWidth / 8 + 2) * 10 / 8 + 2;
  std::array<uint8_t, kMaxRowBytes> bits;
  const int row_bytes = (text_width + 7) / 8;
  for (int row = 0; row < height; ++row) {
    const int screen_y = y + row;
    if (screen_y < 0 || screen_y >= Framebuffer::kHeight) continue;
    if (small) {  // whole bytes side by side
      for (size_t i = 0; i < text.size(); ++i) {
        bits[i] = static_cast<uint8_t>(kGlyphs8x8[static_cast<uint8_t>(text[i])][row] >> 8);
      }
    } else {
      std::fill_n(bits.begin(), row_bytes + 2, 0);
      int column = 0;
      for (const char c : text) {
        const unsigned glyph = kGlyphs10x11[static_cast<uint8_t>(c)][row] & cell_mask;
        // Columns column .. column + 9; glyph bit 15 is the leftmost.
        const unsigned placed = (glyph << 8) >> (column & 7);  // 24 bits, from byte column / 8
        const int byte = column >> 3;
        bits[byte] |= static_cast<uint8_t>(placed >> 16);
        bits[byte + 1] |= static_cast<uint8_t>(placed >> 8);
        bits[byte + 2] |= static_cast<uint8_t>(placed);
        column += width;
      }
    }
    if (paper) {
      for (int i = 0; i < row_bytes; ++i) bits[i] = static_cast<uint8_t>(~bits[i]);
    }
    PutBits(&frame_.bits[screen_y * kStride], x, bits.data(), row_bytes, xs.low, xs.high, op);
  }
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
