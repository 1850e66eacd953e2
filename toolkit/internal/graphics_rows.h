#pragma once
// The row helpers of graphics.cpp, and for it alone: how its shapes, images
// and texts become bytes of the framebuffer's rows. Solid ink fills boxes
// and runs, puts the two sides of a rectangle down its rows, and frames of
// a few pixels whose bands and sides are worked out once for all the rows;
// source bits go into place a byte at a time. Each loop is made once for
// every operation (WithOp), its masks held in locals so that a write to the
// screen does not make them read again.
//
// They have internal linkage (an unnamed namespace), as if written in
// graphics.cpp: the drawing is measured instruction by instruction, and the
// compiler weighs the inlining of a function only one file sees otherwise
// than that of an inline one every file could share.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "palmtop/screen.h"
#include "toolkit/internal/bit_rows.h"

namespace qel {
namespace {  // one file includes this: see above

using bit_rows::Apply;
using bit_rows::ApplyWhole;
using bit_rows::MaskFrom;
using bit_rows::MaskTo;
using bit_rows::Op;

constexpr int kStride = bit_rows::kStride;

struct Span {
  int low, high;  // inclusive; empty when low > high
};

// The part of [a, b] (in either order) that lies within [0, limit).
Span Clip(int a, int b, int limit) {
  if (a > b) std::swap(a, b);
  return {std::max(a, 0), std::min(b, limit - 1)};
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

// Solid ink, all ones under a mask: a copy is an or.
Op InkOp(Op op) {
  return op == Op::kCopy ? Op::kOr : op;
}

template <Op kOp>
void FillMiddle(uint8_t* middle, size_t count) {
  if constexpr (kOp == Op::kOr) std::memset(middle, 0xFF, count);
  if constexpr (kOp == Op::kAndNot) std::memset(middle, 0x00, count);
  if constexpr (kOp == Op::kXor) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {  // a word at a time; byte order does not matter
      uint64_t word;
      std::memcpy(&word, middle + i, 8);
      word = ~word;
      std::memcpy(middle + i, &word, 8);
    }
    for (; i < count; ++i) middle[i] = static_cast<uint8_t>(~middle[i]);
  }
}

// The bytes of one row that solid ink over [low, high] covers: the edge
// bytes under their masks, the bytes between whole.
struct RowSpan {
  int first, last;
  uint8_t first_mask, last_mask;
  size_t middle;  // bytes between the edges

  explicit RowSpan(Span xs)
      : first(xs.low >> 3),
        last(xs.high >> 3),
        first_mask(MaskFrom(xs.low)),
        last_mask(MaskTo(xs.high)),
        middle(last > first ? static_cast<size_t>(last - first - 1) : 0) {
    if (first == last) first_mask &= last_mask;
  }
};

// The span in locals: a write to the screen could otherwise be taken to
// change it, and have it read again for every byte.
template <Op kOp>
void FillRows(uint8_t* row, const RowSpan& span, int rows) {
  const RowSpan s = span;
  uint8_t* first = row + s.first;
  if (s.last == s.first) {
    for (int i = 0; i < rows; ++i, first += kStride) ApplyWhole<kOp>(*first, s.first_mask);
    return;
  }
  const ptrdiff_t last = s.last - s.first;
  for (int i = 0; i < rows; ++i, first += kStride) {
    ApplyWhole<kOp>(first[0], s.first_mask);
    FillMiddle<kOp>(first + 1, s.middle);
    ApplyWhole<kOp>(first[last], s.last_mask);
  }
}

// Solid ink over [xs.low, xs.high] of the rows [ys.low, ys.high], all on the
// screen, the bytes and masks worked out once for all the rows.
void FillBox(Framebuffer& frame, Span xs, Span ys, Op op) {
  if (xs.low > xs.high || ys.low > ys.high || op == Op::kNone) return;
  const Op ink = InkOp(op);
  if (xs.low == 0 && xs.high == Framebuffer::kWidth - 1 && (ink == Op::kOr || ink == Op::kAndNot)) {
    // Whole rows lie one after the other: filled as one stretch, in pieces
    // that the C library fills with vector stores (see Framebuffer::Clear).
    constexpr size_t kPiece = 25 * kStride;
    const uint8_t value = ink == Op::kOr ? 0xFF : 0x00;
    uint8_t* at = &frame.bits[static_cast<size_t>(ys.low) * kStride];
    for (size_t left = static_cast<size_t>(ys.high - ys.low + 1) * kStride; left > 0;) {
      const size_t piece = std::min(left, kPiece);
      std::memset(at, value, piece);
      at += piece, left -= piece;
    }
    return;
  }
  const RowSpan span(xs);
  WithOp(InkOp(op), [&]<Op kOp>() {
    FillRows<kOp>(&frame.bits[ys.low * kStride], span, ys.high - ys.low + 1);
  });
}

inline void PutPixel(Framebuffer& frame, int x, int y, Op op) {
  if (!Framebuffer::Contains(x, y)) return;
  Apply(frame.bits[y * kStride + (x >> 3)], 0xFF, static_cast<uint8_t>(0x80 >> (x & 7)), op);
}

// A horizontal run of one row, clipped to the screen.
void PutRun(Framebuffer& frame, int x0, int x1, int y, Op op) {
  if (y < 0 || y >= Framebuffer::kHeight) return;
  FillBox(frame, Clip(x0, x1, Framebuffer::kWidth), {y, y}, op);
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
  if (shift == 0) {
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

// One screen byte of a row and the pixels of it that a shape covers.
struct ByteMask {
  int at = 0;
  uint8_t mask = 0;
};

// Two short runs of a row, [a.low, a.high] and [b.low, b.high], on the
// screen: the sides of a rectangle, a pixel or a few wide. A run may be
// empty, and one of up to nine pixels takes at most two bytes; the bytes
// past `count` have no pixels.
struct SideBytes {
  std::array<ByteMask, 4> bytes;
  size_t count = 0;

  SideBytes(Span a, Span b) {
    Add(a);
    Add(b);
    for (size_t i = count; i < bytes.size(); ++i) bytes[i] = {bytes[0].at, 0};
  }
  void Add(Span run) {
    if (run.low > run.high) return;
    const int first = run.low >> 3, last = run.high >> 3;
    if (first == last) {
      Add(first, MaskFrom(run.low) & MaskTo(run.high));
    } else {
      Add(first, MaskFrom(run.low));
      Add(last, MaskTo(run.high));
    }
  }
  void Add(int at, uint8_t mask) {
    if (count > 0 && bytes[count - 1].at == at) {
      bytes[count - 1].mask |= mask;
    } else {
      bytes[count++] = {at, mask};
    }
  }
};

// Two bytes of each row, four rows a turn; the masks are held apart from
// the screen bytes, in locals, so that a write to the screen does not make
// them read again.
template <Op kOp>
void PutByteColumns(uint8_t* row, ByteMask one, ByteMask two, int rows) {
  uint8_t* at = row + one.at;
  const ptrdiff_t apart = two.at - one.at;
  const uint8_t mask_one = one.mask, mask_two = two.mask;
  int i = 0;
  for (; i + 4 <= rows; i += 4, at += 4 * kStride) {
    ApplyWhole<kOp>(at[0], mask_one);
    ApplyWhole<kOp>(at[apart], mask_two);
    ApplyWhole<kOp>(at[kStride], mask_one);
    ApplyWhole<kOp>(at[kStride + apart], mask_two);
    ApplyWhole<kOp>(at[2 * kStride], mask_one);
    ApplyWhole<kOp>(at[2 * kStride + apart], mask_two);
    ApplyWhole<kOp>(at[3 * kStride], mask_one);
    ApplyWhole<kOp>(at[3 * kStride + apart], mask_two);
  }
  for (; i < rows; ++i, at += kStride) {
    ApplyWhole<kOp>(at[0], mask_one);
    ApplyWhole<kOp>(at[apart], mask_two);
  }
}

template <Op kOp>
void PutSideRows(uint8_t* row, const SideBytes& sides, int rows) {
  if (sides.count == 0 || rows <= 0) return;
  PutByteColumns<kOp>(row, sides.bytes[0], sides.bytes[1], rows);
  if (sides.count > 2) PutByteColumns<kOp>(row, sides.bytes[2], sides.bytes[3], rows);
}

// A frame whose sides lie each in a byte of its own, the first and the last
// byte of its bands.
struct FrameBytes {
  int first;
  ptrdiff_t last;  // from the first
  uint8_t first_mask, last_mask;  // of the bands
  uint8_t left, right;            // of the sides
};

// Bands of `thickness` rows from `top` down and from the sides' end, the
// sides between them: all in one go, with its masks in locals.
template <Op kOp>
void PutFrame(uint8_t* top, FrameBytes bytes, int thickness, int side_rows) {
  uint8_t* at = top + bytes.first;
  const ptrdiff_t last = bytes.last;
  const size_t middle = static_cast<size_t>(last - 1);
  const uint8_t first_mask = bytes.first_mask, last_mask = bytes.last_mask;
  const auto band = [&] {
    for (int i = 0; i < thickness; ++i, at += kStride) {
      ApplyWhole<kOp>(at[0], first_mask);
      FillMiddle<kOp>(at + 1, middle);
      ApplyWhole<kOp>(at[last], last_mask);
    }
  };
  band();
  const uint8_t left = bytes.left, right = bytes.right;
  int i = 0;
  for (; i + 4 <= side_rows; i += 4, at += 4 * kStride) {
    ApplyWhole<kOp>(at[0], left);
    ApplyWhole<kOp>(at[last], right);
    ApplyWhole<kOp>(at[kStride], left);
    ApplyWhole<kOp>(at[kStride + last], right);
    ApplyWhole<kOp>(at[2 * kStride], left);
    ApplyWhole<kOp>(at[2 * kStride + last], right);
    ApplyWhole<kOp>(at[3 * kStride], left);
    ApplyWhole<kOp>(at[3 * kStride + last], right);
  }
  for (; i < side_rows; ++i, at += kStride) {
    ApplyWhole<kOp>(at[0], left);
    ApplyWhole<kOp>(at[last], right);
  }
  band();
}

// A frame whose rows span nine to sixteen bytes (the selection frame of a
// cell among them): every row is two words, one from its first byte and one
// ending at its last, which may share bytes; each column belongs to the
// first word that holds it. Masks are in the screen's byte order.
struct FrameWords {
  ptrdiff_t second;           // the second word's offset from the first
  uint64_t band_a, band_b;    // the rows of the bands
  uint64_t sides_a, sides_b;  // the rows between them
};

// The columns [low, high] of the word of 64 columns that starts at column 0,
// as that word's mask in memory (0 <= low <= high <= 63).
uint64_t WordMask(int low, int high) {
  uint64_t mask = (~uint64_t{0} >> low) & (~uint64_t{0} << (63 - high));
  if constexpr (std::endian::native == std::endian::little) mask = __builtin_bswap64(mask);
  return mask;
}

template <Op kOp>
inline void ApplyWord(uint8_t* at, uint64_t mask) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  ApplyWhole<kOp>(word, mask);
  std::memcpy(at, &word, sizeof word);
}

template <Op kOp>
void PutFrameWords(uint8_t* at, const FrameWords& words, int thickness, int side_rows) {
  const ptrdiff_t second = words.second;
  const auto band = [&] {
    for (int i = 0; i < thickness; ++i, at += kStride) {
      ApplyWord<kOp>(at, words.band_a);
      ApplyWord<kOp>(at + second, words.band_b);
    }
  };
  band();
  const uint64_t sides_a = words.sides_a, sides_b = words.sides_b;
  const auto side_row = [&](int row) {
    ApplyWord<kOp>(at + row * kStride, sides_a);
    ApplyWord<kOp>(at + row * kStride + second, sides_b);
  };
  // Eight rows a turn, and the rest in one jump into the run of them: the
  // side rows are most of a frame's work, and the loop's own steps most of
  // what is left.
  int rows = side_rows;
  for (; rows >= 8; rows -= 8, at += 8 * kStride) {
    side_row(0), side_row(1), side_row(2), side_row(3);
    side_row(4), side_row(5), side_row(6), side_row(7);
  }
  switch (rows) {
    case 7: side_row(6); [[fallthrough]];
    case 6: side_row(5); [[fallthrough]];
    case 5: side_row(4); [[fallthrough]];
    case 4: side_row(3); [[fallthrough]];
    case 3: side_row(2); [[fallthrough]];
    case 2: side_row(1); [[fallthrough]];
    case 1: side_row(0); [[fallthrough]];
    default: break;
  }
  at += rows * kStride;
  band();
}

// The same two runs in each of the rows [ys.low, ys.high], in one pass down
// the rows; solid ink.
void PutSides(Framebuffer& frame, Span a, Span b, Span ys, Op op) {
  // Rows all above or below the screen clip to none, and have no first row.
  if (ys.low > ys.high) return;
  const SideBytes sides(a, b);
  WithOp(InkOp(op), [&]<Op kOp>() {
    PutSideRows<kOp>(&frame.bits[ys.low * kStride], sides, ys.high - ys.low + 1);
  });
}

}  // namespace
}  // namespace qel
