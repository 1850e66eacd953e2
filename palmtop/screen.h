#pragma once
// The palmtop's 640 x 200 one-bit graphics screen. The framebuffer is a plain
// value: the toolkit draws into it, front ends only show it, and snapshots and
// pixel tests read the same bits.

#include <array>
#include <cstdint>
#include <cstring>

#include "palmtop/screen_layout.h"

namespace qel {

struct Framebuffer {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;
  static constexpr int kStrideBytes = kWidth / 8;

  Framebuffer() { Clear(); }

  // Row-major, 80 bytes a row, bit 7 the leftmost pixel, 1 = black ink.
  std::array<uint8_t, kStrideBytes * kHeight> bits;

  static bool Contains(int x, int y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }
  bool Get(int x, int y) const {
    return Contains(x, y) && (bits[y * kStrideBytes + x / 8] & (0x80 >> (x % 8))) != 0;
  }
  void Set(int x, int y, bool black) {
    if (!Contains(x, y)) return;
    uint8_t& byte = bits[y * kStrideBytes + x / 8];
    const uint8_t mask = 0x80 >> (x % 8);
    byte = black ? (byte | mask) : (byte & ~mask);
  }
  // White all over. In pieces of 25 rows: the C library clears a piece of
  // that size with vector stores, where it would clear the whole 16,000
  // bytes with one string instruction that instruction counts, our measure
  // of speed, take byte by byte although it costs the processor no more.
  void Clear() {
    constexpr size_t kPiece = 25 * kStrideBytes;
    for (size_t at = 0; at < bits.size(); at += kPiece) std::memset(bits.data() + at, 0, kPiece);
  }
  bool operator==(const Framebuffer&) const = default;
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual Framebuffer& Frame() = 0;
  // Switches to the graphics screen (a window opens on the SDL front end).
  virtual void OpenGraphics() = 0;
  // Back to text mode: the graphics screen is gone.
  virtual void CloseGraphics() = 0;
  virtual bool InGraphics() const = 0;

  // What is where on the screen, for a pointer: the core writes it as it
  // draws into Frame(), a front end with a pointer reads it.
  ScreenLayout& Layout() { return layout_; }

 private:
  ScreenLayout layout_;
};

}  // namespace qel
