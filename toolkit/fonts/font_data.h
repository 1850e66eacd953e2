#pragma once
// The glyphs of the toolkit's two fonts in the palmtop's character set (code
// page 850 order), generated at build time from Debian's console fonts. Each
// row is 16 bits wide, bit 15 the leftmost pixel of the character cell.

#include <cstdint>

namespace qel {

extern const uint16_t kGlyphs8x8[256][8];
extern const uint16_t kGlyphs10x11[256][11];
// The Unicode value of each code page 850 position (0 where it has none).
extern const uint16_t kCodePage850Unicode[256];

}  // namespace qel
