/*
 * Connects the launcher's list, file path and letter table to the applist/ operations through
 * ListOf, then does what only the launcher can: resets `selection` and `first_visible` after a
 * failed load, keeps the selection inside a shortened list, redraws the grid, and reports a file
 * that was not written.
 */
#include "shell/list_commands.h"

#include <algorithm>

#include "shell/main_screen.h"

namespace qel {
namespace {

// An empty list after a failed load starts again on the first page.
void AfterReload(Launcher& launcher, bool loaded) {
  // A successful load leaves both fields as they were, even when the list now holds fewer entries.
  if (loaded) return;
  launcher.settings.selection = 0;
  launcher.settings.first_visible = 0;
}

// The grid shows what the list now holds, then a file not written is told.
void ShowChange(Launcher& launcher, const ListChange& change) {
  DrawGrid(launcher);
  if (!change.saved) TellChangeNotSaved(launcher.toolkit);
}

}  // namespace

ListOnFile ListOf(Launcher& launcher) {
  return {launcher.list, launcher.list_path, launcher.letters};
}

ListResult LoadAppList(Launcher& launcher) {
  return LoadAppList(launcher.toolkit, launcher.list_path, launcher.list);
}
ListResult SaveAppList(Launcher& launcher, int skip) {
  return SaveAppList(launcher.toolkit, launcher.list_path, launcher.list, skip);
}
int RebuildLetterTable(Launcher& launcher) {
  return RebuildLetterTable(launcher.list, launcher.letters);
}

bool ReloadAppList(Launcher& launcher) {
  const bool loaded = ReloadAppList(launcher.toolkit, ListOf(launcher));
  AfterReload(launcher, loaded);
  return loaded;
}

void EditApplication(Launcher& launcher, EditorMode mode) {
  const ListChange change =
      EditApplication(launcher.toolkit, ListOf(launcher), launcher.settings.selection, mode,
                      launcher.settings.icon_directory);
  // An unchanged list (for example a cancelled editor) causes neither a redraw nor a message.
  if (!change.changed) return;
  AfterReload(launcher, change.loaded);
  ShowChange(launcher, change);
}

void DeleteApplication(Launcher& launcher, int index) {
  const ListChange change = DeleteApplication(launcher.toolkit, ListOf(launcher), index);
  if (!change.changed) return;
  AfterReload(launcher, change.loaded);
  // The selection stays where it was unless the list has become shorter
  // than it.
  ShellSettings& settings = launcher.settings;
  // Deleting from five applications with selection 4 leaves four, so the selection becomes 3; an
  // emptied list gives max(-1, 0) = 0.
  if (change.loaded && settings.selection >= launcher.list.count) {
    settings.selection = static_cast<int16_t>(std::max(launcher.list.count - 1, 0));
  }
  ShowChange(launcher, change);
}

int MoveApplication(Launcher& launcher, int source, int target) {
  const ListChange change = MoveApplication(launcher.toolkit, ListOf(launcher), source, target);
  // No redraw here: the key loop's EndMoveMode draws the grid after the move is committed.
  if (!change.saved) TellChangeNotSaved(launcher.toolkit);
  return launcher.list.count;
}

void SortApplications(Launcher& launcher) {
  const ListChange change = SortApplications(launcher.toolkit, ListOf(launcher));
  // The selection index is not touched, so it may now point to another application.
  if (change.changed) ShowChange(launcher, change);
}

}  // namespace qel
