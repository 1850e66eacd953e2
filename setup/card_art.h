#pragma once
// The demo palmtop's TopCard is kept as a readable text source and turned
// into a picture by a few drawing commands, one a line:
//
//   ; a comment                       (blank lines are skipped too)
//   box X0 Y0 X1 Y1 [white]           outline, corners inclusive
//   fill X0 Y0 X1 Y1 [white]          filled rectangle
//   text X Y 8x8|10x11 black|white TEXT...   text, top-left at (X, Y)
//   art X Y SCALE                     the lines up to "end" are blocks of
//   ...                               SCALE x SCALE pixels: "#" black,
//   end                               "." white, a blank leaves what is there
//
// Everything is drawn in order on a white 640 x 200 screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// The picture in the image form (1, 1, 640, 200, then the rows), or nothing
// with a message naming the line that could not be read.
std::optional<std::vector<uint8_t>> DrawCardArt(std::string_view source, std::string& error);

}  // namespace qel
