#pragma once
// The demo's icons as text art, shared by the build tools that write the
// icon files and the list's own icons. An art file holds blocks of a line
// "icon: PATH" (a DOS path such as a:\system\icons\calc.icn) followed by 32
// rows of 44 characters, "#" black and "." white; lines that begin with "# "
// are comments.

#include <filesystem>
#include <string>
#include <vector>

#include "applist/icon_image.h"

namespace qel::demo {

// A build tool's failure, with the message it prints.
struct Failure {
  std::string message;
};

struct ArtIcon {
  std::string dos_path;
  int line = 0;  // where the block starts, for messages
  std::vector<std::string> rows;
};

std::vector<ArtIcon> ReadIconArt(const std::filesystem::path& file);
// The icon's image; throws Failure when its rows are not 32 rows of 44.
IconImage ImageOf(const ArtIcon& icon);
// The art icon whose path is `dos_path` (case does not count), or null.
const ArtIcon* FindArtIcon(const std::vector<ArtIcon>& icons, const std::string& dos_path);

// A DOS path on the palmtop as a host path under its root: drive folders are
// lower-case letters, names kept as written; no way out of the root.
std::filesystem::path HostPathOf(const std::filesystem::path& root, const std::string& dos_path);

}  // namespace qel::demo
