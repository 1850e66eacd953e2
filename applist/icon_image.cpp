/*
 * Holds the default icon, built at compile time from text rows, and moves icon images between
 * memory and files as whole 200-byte blocks. Reading loops until the block is full, writing makes
 * a single call, and each closes its handle before returning.
 */
#include "applist/icon_image.h"

namespace qel {
namespace {

// The default picture as it looks: "#" black, "." white. A black panel with
// rounded corners and, in thin white lines, a program window with a prompt.
// clang-format off
constexpr IconRows kDefaultRows = {
    "............................................",
    "............................................",
    "............................................",
    "........############################........",
    ".......##############################.......",
    "......################################......",
    "......################################......",
    "......#####......................#####......",
    "......#####.####################.#####......",
    "......#####.####################.#####......",
    "......#####......................#####......",
    "......#####.####################.#####......",
    "......#####.####################.#####......",
    "......#####.##.#################.#####......",
    "......#####.###.################.#####......",
    "......#####.####.###############.#####......",
    "......#####.#####.##############.#####......",
    "......#####.####.###############.#####......",
    "......#####.###.################.#####......",
    "......#####.##.####......#######.#####......",
    "......#####.####################.#####......",
    "......#####.####################.#####......",
    "......#####.####################.#####......",
    "......#####......................#####......",
    "......################################......",
    "......################################......",
    ".......##############################.......",
    "........############################........",
    "............................................",
    "............................................",
    "............................................",
    "............................................",
};
// clang-format on

constexpr IconImage kDefaultIcon = IconFromRows(kDefaultRows);

}  // namespace

// The image is a constexpr object at namespace scope, so the reference stays valid for the whole
// program.
const IconImage& DefaultIcon() {
  return kDefaultIcon;
}

bool ReadIconFile(Dos& dos, std::string_view path, std::span<uint8_t, icon_image::kSize> image) {
  const int handle = dos.Open(path, OpenMode::kRead);
  if (handle < 0) return false;
  size_t filled = 0;
  // Read may return fewer bytes than asked, so the loop keeps asking until the block is full. An
  // end of file (0) or an error (negative) stops it. A file longer than 200 bytes still reads as
  // true, with its remaining bytes left unread.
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
  // One Write call carries the whole block. A count of 150, or an error below zero, fails the
  // comparison below, and the short file is then deleted.
  const int written = dos.Write(handle, image);
  dos.Close(handle);
  if (written == static_cast<int>(image.size())) return true;
  dos.Delete(path);
  return false;
}

}  // namespace qel
