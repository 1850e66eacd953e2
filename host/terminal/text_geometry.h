#pragma once
// How the palmtop lays out its text screen in each zoom: columns, rows and
// the size of a character cell in screen pixels. The cells start at the
// screen's top-left corner; what is left below the last row stays blank.

#include <cstdint>

namespace qel {

enum class TextFont {
  k8x8,    // the small font as it is
  k16x8,   // the small font, every pixel doubled in width
  k10x11,  // the tall font as it is
  k16x12,  // the tall font, every pixel doubled in width
};

struct TextGeometry {
  int columns = 80;
  int rows = 25;
  int cell_width_px = 8;
  int cell_height_px = 8;
  TextFont font = TextFont::k8x8;
  bool black_and_white = false;  // a mode without shades of grey
  bool operator==(const TextGeometry&) const = default;
};

// 03h 80 x 25 of 8 x 8, 81h 64 x 18 of 10 x 11, 85h 40 x 16 of 16 x 12; the
// other zoom numbers as the table in text_geometry.cpp says.
TextGeometry GeometryOfZoom(uint8_t zoom);

// The same, after the Text mode service has put the screen in its
// black-and-white mode (text mode 02h): the zoom keeps its layout, and the
// screen loses its shades of grey, which is what a launch with the B/W
// option asks for.
TextGeometry GeometryOfZoom(uint8_t zoom, uint8_t text_mode);

}  // namespace qel
