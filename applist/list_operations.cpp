/*
 * Deletes or exchanges applications and rewrites the list file through SaveAppList. A delete frees
 * every record and reads the file back with ReloadAppList, so memory again matches the file. An
 * exchange keeps the records in memory and only rebuilds the letter table. Each returns a
 * ListChange for the caller to act on.
 */
#include "applist/list_operations.h"

#include <algorithm>

#include "applist/list_change.h"
#include "applist/list_file.h"
#include "toolkit/message_box.h"

namespace qel {
namespace {

bool IndexInList(const AppList& list, int index) {
  return index >= 0 && index < list.count;
}

// The only application goes with its file: an empty list file is never
// written. True when the file is gone (or was never there).
bool RemoveListFile(Dos& dos, std::string_view path) {
  // A failed delete still counts as done when the file cannot be opened either; a file that opens
  // is still there, so nothing was removed.
  if (dos.Delete(path)) return true;
  const int handle = dos.Open(path, OpenMode::kRead);
  if (handle < 0) return true;
  dos.Close(handle);
  return false;
}

}  // namespace

ListChange DeleteApplication(Toolkit& toolkit, ListOnFile file, int index) {
  AppList& list = file.list;
  if (!IndexInList(list, index)) return {};
  toolkit.Bell();
  if (!YesNoBox(toolkit, kDeleteQuestion)) return {};

  ListChange change{.changed = true};
  if (list.count == 1) {
    FreeAppRecords(list);
    change.saved = RemoveListFile(toolkit.machine().dos, file.path);
  } else {
    // The save leaves out `index`, so the file no longer holds it; the records are freed
    // afterwards because the reload reads them back.
    change.saved = SaveAppList(toolkit, file.path, list, index) == ListResult::kDone;
    FreeAppRecords(list);
  }
  change.loaded = ReloadAppList(toolkit, file);
  return change;
}

ListChange MoveApplication(Toolkit& toolkit, ListOnFile file, int source, int target) {
  AppList& list = file.list;
  if (!IndexInList(list, source) || !IndexInList(list, target)) return {};
  std::swap(list.slots[static_cast<size_t>(source)], list.slots[static_cast<size_t>(target)]);
  ListChange change{.changed = true};
  change.saved = SaveAppList(toolkit, file.path, list) == ListResult::kDone;
  RebuildLetterTable(list, file.letters);
  return change;
}

}  // namespace qel
