#pragma once
// A DOS program's picture as DOSBox draws it, and that picture on the
// palmtop's screen. DOSBox runs a CGA machine, whose every mode is 640 or
// 320 pixels wide and 200 lines high, which DOSBox draws with its lines (and
// the narrow modes' pixels) doubled; the palmtop's screen takes back one
// pixel of each: a 640 x 200 picture, whatever DOSBox made of it.

#include <cstdint>
#include <vector>

#include "palmtop/screen.h"

namespace qel {

struct GuestPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
  bool empty() const { return width <= 0 || height <= 0; }
};

// How the palmtop's display register shows it: inverse video, and shading
// (dithered greys) unless switched off or in the black-and-white text mode.
struct GuestLook {
  uint8_t display_bits = 0x02;
  bool black_and_white = false;
  bool operator==(const GuestLook&) const = default;
};

// Puts the picture on the palmtop's 640 x 200 screen, each screen pixel from
// the picture's pixel under its top-left corner. As on the palmtop's own
// display, what a PC monitor would light is ink: the two-colour mode's set
// pixels and the text are black on white paper; a colour is the grey of its
// brightness. An empty picture leaves blank paper.
void DrawGuestPicture(const GuestPicture& picture, const GuestLook& look, Framebuffer& frame);

}  // namespace qel
