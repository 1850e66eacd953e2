#pragma once
// Changes of the list made without the editor: delete the selected
// application, exchange two applications' places, sort the list by name.
// Each rewrites the list file and rebuilds the letter table before it
// returns, and says what it did; redrawing and telling the user of a file
// not written are the caller's.

#include <string>
#include <string_view>

#include "applist/list_change.h"

namespace qel {

inline constexpr const char* kDeleteQuestion = "ATTENTION! Delete Selected Application?";
inline constexpr const char* kSortQuestion = "Sort application list?";

// Asks first; on Yes removes the application at `index` from the file and
// reloads the list. Deleting the only application removes the list file.
// Unchanged for an index outside the list or an answer of No.
ListChange DeleteApplication(Toolkit& toolkit, ListOnFile file, int index);

// Exchanges the applications at `source` and `target` and writes the file
// (also when they are the same); the letter table follows. Unchanged when
// either index lies outside the list.
ListChange MoveApplication(Toolkit& toolkit, ListOnFile file, int source, int target);

// Asks first; on Yes sorts the list by the names' sort keys, keeping the
// order of equal keys, behind a "Please wait..." window, and writes the file.
ListChange SortApplications(Toolkit& toolkit, ListOnFile file);

// The name as the sort sees it: leading spaces and every "&" left out, a to z
// made upper case, nothing else changed.
std::string SortKey(std::string_view name);
// True when key `a` sorts after key `b`: bytes compared unsigned, the first
// difference decides, a key that begins a longer one comes first.
bool SortsAfter(std::string_view a, std::string_view b);

}  // namespace qel
