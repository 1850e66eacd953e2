#pragma once
// The list's commands as the main screen runs them: each hands the list,
// its file and the selection to applist/, then reacts to what happened:
// the selection kept in the list, the grid drawn again, the user told when
// the file was not written.

#include "applist/editor.h"
#include "applist/list_change.h"
#include "applist/list_file.h"
#include "applist/list_operations.h"
#include "shell/launcher.h"

namespace qel {

// The launcher's list, its file and its letter table, as applist/ takes them.
ListOnFile ListOf(Launcher& launcher);

ListResult LoadAppList(Launcher& launcher);
ListResult SaveAppList(Launcher& launcher, int skip = kNoIndex);
int RebuildLetterTable(Launcher& launcher);

// Reloads the list from its file; a load that fails leaves the list empty
// with `selection` and `first_visible` at 0. True when the file was loaded.
bool ReloadAppList(Launcher& launcher);

// The editor on the selected application (or a new one), then the grid
// drawn again and a file not written reported. Neither mode changes
// `selection`.
void EditApplication(Launcher& launcher, EditorMode mode);

// Deletes the application at `index` after asking; `selection` stays, or
// moves onto the new last application. The grid is drawn again.
void DeleteApplication(Launcher& launcher, int index);

// Exchanges two applications and writes the file, reporting a file not
// written. Returns `count`.
int MoveApplication(Launcher& launcher, int source, int target);

// Sorts the list by name after asking and draws the grid again;
// `selection` keeps its index.
void SortApplications(Launcher& launcher);

}  // namespace qel
