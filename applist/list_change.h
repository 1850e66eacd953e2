#pragma once
// What every change of the list ends with: the file is the truth, so the
// records in memory are thrown away and read back from it; and when the file
// could not be written, the user is told that the change did not stick.

#include "shell/launcher.h"

namespace qel {

inline constexpr const char* kNotSavedTitle = "ATTENTION!";
inline constexpr const char* kNotSavedText =
    "The list file could not be written.|The change was not saved.";

// Frees every record, loads the list file again and rebuilds the letter
// table. A load that fails leaves the list empty with `selection` and
// `first_visible` at 0. True when the file was loaded.
bool ReloadAppList(Launcher& launcher);

// A message box saying that the list file was not written; returns when the
// user closes it. The screen beneath comes back.
void TellChangeNotSaved(Launcher& launcher);

}  // namespace qel
