/*
 * Scales a DOSBox picture of any size onto the palmtop's framebuffer by sampling one picture pixel
 * per screen pixel. Each sampled colour becomes an ink level from its brightness, then a set or
 * clear pixel through the ink pattern at that position.
 */
#include "host/machine/guest_picture.h"

#include "host/screen/ink_levels.h"
#include "palmtop/services.h"

namespace qel {
namespace {

int LevelOfBrightness(uint32_t rgb) {
  const int red = static_cast<int>(rgb >> 16 & 0xFF);
  const int green = static_cast<int>(rgb >> 8 & 0xFF);
  const int blue = static_cast<int>(rgb & 0xFF);
  const int luminance = (299 * red + 587 * green + 114 * blue) / 1000;
  // Maps luminance 0..255 onto 0..kInkLevel, rounded to the nearest level by adding 127 before the
  // division.
  return (luminance * kInkLevel + 127) / 255;
}

}  // namespace

void DrawGuestPicture(const GuestPicture& picture, const GuestLook& look, Framebuffer& frame) {
  frame.Clear();
  // A pixel vector shorter than width times height would be read past its end, so such a picture
  // is left as blank paper too.
  if (picture.empty() ||
      picture.pixels.size() < static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    return;
  }
  const bool shading =
      (look.display_bits & display_bit::kNoDither) == 0 && !look.black_and_white;
  const bool inverse = (look.display_bits & display_bit::kInverse) != 0;
  for (int y = 0; y < Framebuffer::kHeight; ++y) {
    // The row is found by integer scaling: for a 400-line picture, screen line y reads picture
    // line y * 400 / 200 = 2y, dropping DOSBox's doubled lines.
    const size_t row =
        static_cast<size_t>(y * picture.height / Framebuffer::kHeight) * static_cast<size_t>(picture.width);
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      const uint32_t rgb = picture.pixels[row + static_cast<size_t>(x * picture.width / Framebuffer::kWidth)];
      int level = LevelOfBrightness(rgb);
      if (!shading) level = SolidLevel(level);
      // Comparing with `inverse` flips every pixel under inverse video and leaves it as the
      // pattern gives otherwise.
      frame.Set(x, y, InkPatternPixel(level, x, y) != inverse);
    }
  }
}

}  // namespace qel
