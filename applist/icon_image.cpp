#include "applist/icon_image.h"

namespace qel {
namespace {

using IconRows = std::array<std::string_view, icon_image::kHeight_px>;

// The default picture as it looks: "#" black, "." white. A black panel with
// rounded corners and, in thin white lines, a program window with a prompt.
constexpr IconRows kDefaultRows = {
    "............................................", "............................................",
    "............................................", "........############################........",
    ".......##############################.......", "......################################......",
    "......################################......", "......#####......................#####......",
    "......#####.####################.#####......", "......#####.####################.#####......",
    "......#####......................#####......", "......#####.####################.#####......",
    "......#####.####################.#####......", "......#####.##.#################.#####......",
    "......#####.###.################.#####......", "......#####.####.###############.#####......",
    "......#####.#####.##############.#####......", "......#####.####.###############.#####......",
    "......#####.###.################.#####......", "......#####.##.####......#######.#####......",
    "......#####.####################.#####......", "......#####.####################.#####......",
    "......#####.####################.#####......", "......#####......................#####......",
    "......################################......", "......################################......",
    ".......##############################.......", "........############################........",
    "............................................", "............................................",
    "............................................", "............................................",
};

constexpr void PutWord(IconImage& image, size_t offset, uint16_t value) {
  image[offset] = static_cast<uint8_t>(value & 0xFF);
  image[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Turns the rows into the image block at compile time; a row of the wrong
// width or a stray character stops the build.
constexpr IconImage IconFromRows(const IconRows& rows) {
  IconImage image{};
  PutWord(image, icon_image::kFormat1Offset, 1);
  PutWord(image, icon_image::kFormat2Offset, 1);
  PutWord(image, icon_image::kWidthOffset, icon_image::kWidth_px);
  PutWord(image, icon_image::kHeightOffset, icon_image::kHeight_px);
  for (size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].size() != icon_image::kWidth_px) throw "icon row of the wrong width";
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const char pixel = rows[y][x];
      if (pixel != '#' && pixel != '.') throw "icon rows hold only # and .";
      if (pixel == '#') {
        image[icon_image::kRowsOffset + y * icon_image::kRowBytes + x / 8] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return image;
}

constexpr IconImage kDefaultIcon = IconFromRows(kDefaultRows);

}  // namespace

const IconImage& DefaultIcon() {
  return kDefaultIcon;
}

bool ReadIconFile(Dos& dos, std::string_view path, std::span<uint8_t, icon_image::kSize> image) {
  const int handle = dos.Open(path, OpenMode::kRead);
  if (handle < 0) return false;
  size_t filled = 0;
  while (filled < image.size()) {
    const int got = dos.Read(handle, std::span<uint8_t>(image).subspan(filled));
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  dos.Close(handle);
  return filled == image.size();
}

bool WriteIconFile(Dos& dos, std::string_view path,
                   std::span<const uint8_t, icon_image::kSize> image) {
  const int handle = dos.Create(path);
  if (handle < 0) return false;
  const int written = dos.Write(handle, image);
  dos.Close(handle);
  if (written == static_cast<int>(image.size())) return true;
  dos.Delete(path);
  return false;
}

}  // namespace qel
