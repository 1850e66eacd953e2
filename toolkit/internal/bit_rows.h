#pragma once
// The framebuffer's rows as bytes and 64-bit words: what every shape, image
// and text ends as. Source bits go into screen bytes under a mask of the
// pixels they cover; the colour and the drawing rule only choose the
// operation. Words are read and written with their first byte as the most
// significant, so that bit 63 is the leftmost pixel as bit 7 is in a byte.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "palmtop/screen.h"

namespace qel::bit_rows {

enum class Op : uint8_t {
  kNone,    // exclusive or in colour 0 changes nothing
  kCopy,    // the pixel takes the source bit
  kOr,      // source 1 makes it black
  kAndNot,  // source 1 makes it white
  kXor,     // source 1 inverts it
};

inline constexpr int kStride = Framebuffer::kStrideBytes;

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

// A whole unit (byte or word) under an operation: Apply with a full mask.
template <Op kOp, typename Unit>
inline void ApplyWhole(Unit& unit, Unit bits) {
  if constexpr (kOp == Op::kCopy) unit = bits;
  if constexpr (kOp == Op::kOr) unit |= bits;
  if constexpr (kOp == Op::kAndNot) unit &= static_cast<Unit>(~bits);
  if constexpr (kOp == Op::kXor) unit ^= bits;
}

template <Op kOp>
inline uint64_t ApplyMasked(uint64_t word, uint64_t bits, uint64_t mask) {
  if constexpr (kOp == Op::kCopy) return (word & ~mask) | (bits & mask);
  if constexpr (kOp == Op::kOr) return word | (bits & mask);
  if constexpr (kOp == Op::kAndNot) return word & ~(bits & mask);
  if constexpr (kOp == Op::kXor) return word ^ (bits & mask);
  return word;
}

inline uint64_t LoadWord(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}
inline void StoreWord(uint8_t* bytes, uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, sizeof word);
}

// Source bytes already lined up with the screen bytes `to[0..count)`, the
// first and the last only under their masks (count >= 1; with one byte the
// caller gives the same mask twice). The bytes between go whole, eight at a
// time.
template <Op kOp>
void PutAligned(uint8_t* to, const uint8_t* from, int count, uint8_t first_mask,
                uint8_t last_mask) {
  if (count == 1) {
    Apply(to[0], from[0], first_mask & last_mask, kOp);
    return;
  }
  Apply(to[0], from[0], first_mask, kOp);
  Apply(to[count - 1], from[count - 1], last_mask, kOp);
  int i = 1;
  const int end = count - 1;
  if constexpr (kOp == Op::kCopy) {
    std::memcpy(to + i, from + i, static_cast<size_t>(end - i));
  } else {
    // Byte order does not matter to a whole-word operation.
    for (; i + 8 <= end; i += 8) {
      uint64_t word, bits;
      std::memcpy(&word, to + i, 8);
      std::memcpy(&bits, from + i, 8);
      ApplyWhole<kOp>(word, bits);
      std::memcpy(to + i, &word, 8);
    }
    for (; i < end; ++i) ApplyWhole<kOp>(to[i], from[i]);
  }
}

// Where a row of at most 64 source bits goes: `bits` holds source column 0
// at bit 63 and is put with that column at screen x, only over the screen
// columns [low, high]. Those lie on the screen and within the source, so
// they span at most 64 columns from x, and one word of the screen row (the
// eight bytes from `window`, kept inside the row) takes them all. Worked out
// once for all the rows of a shape.
struct WordPlace {
  int window;     // the word's first byte in the row
  int offset;     // source column 0 within the word; below 0 left of it
  uint64_t mask;  // the columns [low, high]
};

inline WordPlace PlaceWord(int x, int low, int high) {
  const int window = std::clamp(x >> 3, 0, kStride - 8);
  return {window, x - 8 * window,
          (~uint64_t{0} >> (low - 8 * window)) & (~uint64_t{0} << (63 - (high - 8 * window)))};
}

template <Op kOp>
inline void PutWord(uint8_t* row, const WordPlace& place, uint64_t bits) {
  bits = place.offset >= 0 ? bits >> place.offset : bits << -place.offset;
  uint8_t* at = row + place.window;
  StoreWord(at, ApplyMasked<kOp>(LoadWord(at), bits, place.mask));
}

}  // namespace qel::bit_rows
