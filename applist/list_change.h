#pragma once
// What every change of the list works on and ends with. The file is the
// truth, so after a change the records in memory are thrown away and read
// back from it; and a change reports what happened, so that the caller can
// redraw what shows the list and tell the user when the file was not written.

#include <string_view>

#include "applist/app_list.h"
#include "toolkit/toolkit.h"

namespace qel {

inline constexpr const char* kNotSavedTitle = "ATTENTION!";
inline constexpr const char* kNotSavedText =
    "The list file could not be written.|The change was not saved.";

// The list in memory, the file it comes from and the letter table derived
// from its names: what a change of the list reads and rewrites.
struct ListOnFile {
  AppList& list;
  std::string_view path;
  LetterTable& letters;
};

// What a change did. `changed`: the list in memory is not what it was (the
// user did not cancel). `saved`: the file was written (true when nothing had
// to be). `loaded`: the file read back after the change; false leaves the
// list empty.
struct ListChange {
  bool changed = false;
  bool saved = true;
  bool loaded = true;

  bool operator==(const ListChange&) const = default;
};

// Frees every record, loads the list file again and rebuilds the letter
// table. A load that fails leaves the list empty, with a valid header for the
// next save. True when the file was loaded.
bool ReloadAppList(Toolkit& toolkit, ListOnFile file);

// A message box saying that the list file was not written; returns when the
// user closes it. The screen beneath comes back.
void TellChangeNotSaved(Toolkit& toolkit);

}  // namespace qel
