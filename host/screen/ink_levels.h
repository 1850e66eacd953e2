#pragma once
// How the palmtop shows a colour on its one-bit screen: an ink level, 0
// paper to 4 solid ink, and between them its grey patterns (a quarter, half
// and three quarters of the pixels inked). The text screen and a DOS
// program's picture both go through it, so that a grey looks the same on
// either.

namespace qel {

inline constexpr int kPaperLevel = 0;
inline constexpr int kInkLevel = 4;

// Whether screen pixel (x, y) is inked at `level`.
inline bool InkPatternPixel(int level, int x, int y) {
  switch (level) {
    case 0:
      return false;
    case 1:
      return x % 2 == 0 && y % 2 == 0;
    case 2:
      return (x + y) % 2 == 0;
    case 3:
      return !(x % 2 == 1 && y % 2 == 1);
    default:
      return true;
  }
}

// The palmtop without shading: a level is ink from half on.
inline int SolidLevel(int level) { return level >= 2 ? kInkLevel : kPaperLevel; }

}  // namespace qel
