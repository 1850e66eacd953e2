#pragma once
// Pictures as people draw them on a PC: PNG files from any image editor and
// PBM files from the netpbm tools, read into grey levels, and PNG written
// back. PNG goes through libpng's simplified interface, which turns every
// colour type, bit depth and palette into grey for us.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qel::tools {

// Grey levels, 0 black to 255 white, row by row from the top.
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> levels;

  uint8_t at(int x, int y) const {
    return levels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// Reads a PNG or a PBM (plain or raw) by its first bytes. Transparent PNG
// pixels count as paper (white). A picture wider or taller than
// `max_width` x `max_height` is refused before its pixels are decoded.
// Throws ToolError naming `name`.
GreyPicture ReadPicture(std::span<const uint8_t> bytes, const std::string& name, int max_width,
                        int max_height);

// An 8-bit grey PNG of the picture.
std::vector<uint8_t> EncodePng(const GreyPicture& picture);

}  // namespace qel::tools
