#pragma once
// Choosing an application's icon from icon files, and writing an icon out to
// a file on drive C.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "applist/app_list.h"
#include "palmtop/memory.h"
#include "toolkit/toolkit.h"

namespace qel {

inline constexpr int kMaxBrowsedIcons = 200;

// Shows the icon files one at a time for the application whose program is
// `program`: its own ".icn" beside the program first, then the "*.ICN" files
// of `icon_directory`. Returns the 200-byte block of the chosen image (the
// caller owns it), or nothing when the user cancels or there is no icon file
// at all.
std::optional<HeapBlock> BrowseIcons(Toolkit& toolkit, std::string_view program,
                                     std::string_view icon_directory);

// Clears the application's icon, then takes the one chosen in the browser;
// cancelled, the application is left without an icon of its own.
void ChangeIcon(Toolkit& toolkit, AppRecord& app, std::string_view icon_directory);

// Writes the stored 200 icon bytes of the application at `index` to
// "c:\<first 8 characters of its name>.icn" and tells the user.
void ExtractIcon(Toolkit& toolkit, const AppList& list, int index);

// The paths the browser offers, in its order, each in a heap block of its
// own; at most kMaxBrowsedIcons.
std::vector<HeapBlock> ListIconFiles(Machine& machine, std::string_view program,
                                     std::string_view icon_directory);

// "c:\" + the first 8 bytes of the name as stored + ".icn".
std::string ExtractedIconPath(std::string_view name);

}  // namespace qel
