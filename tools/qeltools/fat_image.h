#pragma once
// A FAT image of a palmtop's disk or card, read with Debian's mtools: never
// mounted, never written. The image is handed to mtools by an inherited
// descriptor, so no character of its name means anything to mtools, and the
// mtools run with none of the user's settings, so their output is always
// read the same way.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>

namespace qel::tools {

// Where the file system lies in the image: at its start, or in the first FAT
// partition of a disk's partition table (as a card is often imaged whole).
struct FatVolume {
  uint64_t offset = 0;
  uint64_t size = 0;  // the bytes its boot sector counts
};

// Reads 512 bytes at an offset; nothing when the image ends before them.
using SectorReader = std::function<std::optional<std::array<uint8_t, 512>>(uint64_t offset)>;

// The FAT volume of an image of `image_size` bytes, or a one-line reason why
// there is none: not a FAT file system, or one that the image holds only in
// part (an image cut short, which mtools would read as far as it goes).
std::variant<FatVolume, std::string> FindFatVolume(const SectorReader& read, uint64_t image_size);

// Copies everything the volume holds into `folder` (an empty folder of this
// user's), with the files' dates. Gives the DOS paths, in upper case and
// relative to the volume's root ("APPS/CALC.EXE"), that the directory lists
// twice: a damaged directory whose second entry of a name would otherwise
// come out over the first. Throws ToolError with one line naming `image`.
std::set<std::string> CopyFatImage(const std::string& image, const std::string& folder);

}  // namespace qel::tools
