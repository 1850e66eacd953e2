#pragma once
// Changes of the list made without the editor: delete the selected
// application, exchange two applications' places, sort the list by name.
// Each rewrites the list file and rebuilds the letter table before it returns.

#include <string>
#include <string_view>

#include "shell/launcher.h"

namespace qel {

inline constexpr const char* kDeleteQuestion = "ATTENTION! Delete Selected Application?";
inline constexpr const char* kSortQuestion = "Sort application list?";

// Asks first; on Yes removes the application at `index` from the file and
// reloads the list. Deleting the only application removes the list file.
// `selection` stays, or moves onto the new last application.
void DeleteApplication(Launcher& launcher, int index);

// Exchanges the applications at `source` and `target` and writes the file
// (also when they are the same). Returns `count`.
int MoveApplication(Launcher& launcher, int source, int target);

// Asks first; on Yes sorts the list by the names' sort keys, keeping the
// order of equal keys, writes the file and redraws the grid. `selection`
// keeps its index.
void SortApplications(Launcher& launcher);

// The name as the sort sees it: leading spaces and every "&" left out, a to z
// made upper case, nothing else changed.
std::string SortKey(std::string_view name);
// True when key `a` sorts after key `b`: bytes compared unsigned, the first
// difference decides, a key that begins a longer one comes first.
bool SortsAfter(std::string_view a, std::string_view b);

}  // namespace qel
