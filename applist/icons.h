#pragma once
// Choosing an application's icon from icon files, and writing an icon out to
// a file on drive C.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palmtop/memory.h"
#include "shell/launcher.h"

namespace qel {

inline constexpr int kMaxBrowsedIcons = 200;

// Shows the icon files one at a time for the application at `index`: its own
// ".icn" beside its program first, then the icon directory's "*.ICN" files.
// Returns the 200-byte block of the chosen image (the caller owns it), or
// nothing when the user cancels or there is no icon file at all.
std::optional<HeapBlock> BrowseIcons(Launcher& launcher, int index);

// Clears the application's icon, then takes the one chosen in the browser;
// cancelled, the application is left without an icon of its own.
void ChangeIcon(Launcher& launcher, int index);

// Writes the application's stored 200 icon bytes to "c:\<first 8 characters
// of its name>.icn" and tells the user.
void ExtractIcon(Launcher& launcher, int index);

// The paths the browser offers, in its order, each in a heap block of its
// own; at most kMaxBrowsedIcons.
std::vector<HeapBlock> ListIconFiles(Launcher& launcher, int index);

// "c:\" + the first 8 bytes of the name as stored + ".icn".
std::string ExtractedIconPath(std::string_view name);

}  // namespace qel
