#pragma once
// QEL's own icon, for the desktop: the desktop entry's picture (a PNG made at
// build time) and the window's icon. Drawn as a palmtop icon of 44 x 32
// pixels and shown on a square, as desktops want their icons.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qel {

// One text row a pixel row: "#" black, "." white.
using QelIconRows = std::array<std::string_view, 32>;
const QelIconRows& QelIcon();

// The square picture: each icon pixel a 2 x 2 block, black ink on white
// paper, centred; the rest of the square is transparent. ARGB, row-major.
inline constexpr int kSquareIconScale = 2;
inline constexpr int kSquareIconSide = 96;
std::vector<uint32_t> SquareIconPixels(const QelIconRows& rows);

}  // namespace qel
