#pragma once
// Icons to and from what a PC shows: pictures, and text art with "#" for
// black and "." for white, one line per pixel row, as the demo's icons are
// drawn.

#include <array>
#include <optional>
#include <string>

#include "applist/icon_image.h"
#include "tools/qeltools/picture.h"

namespace qel::tools {

using IconArt = std::array<std::string, icon_image::kHeight_px>;

// Where a smaller picture goes in the 44 x 32 area: its top-left pixel, or
// centred where a coordinate is not given.
struct Placement {
  std::optional<int> x;
  std::optional<int> y;
};

inline constexpr int kDefaultThreshold = 128;

// A pixel darker than `threshold` (0 to 256, against grey levels 0 to 255)
// is black; padding bits are 0 and the header is 1, 1, 44, 32. Throws
// ToolError naming `name` when the picture does not fit at the placement.
IconImage IconOfPicture(const GreyPicture& picture, const std::string& name, int threshold,
                        const Placement& placement);

// The icon's 44 x 32 pixels, each `scale` x `scale` picture pixels.
GreyPicture PictureOfIcon(const IconImage& icon, int scale);

bool IconPixel(const IconImage& icon, int x, int y);
IconArt ArtOfIcon(const IconImage& icon);

}  // namespace qel::tools
