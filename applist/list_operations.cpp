#include "applist/list_operations.h"

#include <algorithm>

#include "applist/list_change.h"
#include "applist/list_file.h"
#include "shell/main_screen.h"
#include "toolkit/message_box.h"

namespace qel {
namespace {

bool IndexInList(const AppList& list, int index) {
  return index >= 0 && index < list.count;
}

// The only application goes with its file: an empty list file is never
// written. True when the file is gone (or was never there).
bool RemoveListFile(Launcher& launcher) {
  Dos& dos = launcher.machine().dos;
  if (dos.Delete(launcher.list_path)) return true;
  const int handle = dos.Open(launcher.list_path, OpenMode::kRead);
  if (handle < 0) return true;
  dos.Close(handle);
  return false;
}

// After the reload: the selection stays where it was unless the list has
// become shorter than it.
void KeepSelectionInList(Launcher& launcher) {
  ShellSettings& settings = launcher.settings;
  if (settings.selection >= launcher.list.count) {
    settings.selection = static_cast<int16_t>(std::max(launcher.list.count - 1, 0));
  }
}

}  // namespace

void DeleteApplication(Launcher& launcher, int index) {
  AppList& list = launcher.list;
  if (!IndexInList(list, index)) return;
  launcher.toolkit.Bell();
  if (!YesNoBox(launcher.toolkit, kDeleteQuestion)) return;

  bool saved = false;
  if (list.count == 1) {
    FreeAppRecords(list);
    saved = RemoveListFile(launcher);
  } else {
    saved = SaveAppList(launcher, index) == ListResult::kDone;
    FreeAppRecords(list);
  }
  if (ReloadAppList(launcher)) KeepSelectionInList(launcher);
  DrawGrid(launcher);
  if (!saved) TellChangeNotSaved(launcher);
}

int MoveApplication(Launcher& launcher, int source, int target) {
  AppList& list = launcher.list;
  if (!IndexInList(list, source) || !IndexInList(list, target)) return list.count;
  std::swap(list.slots[static_cast<size_t>(source)], list.slots[static_cast<size_t>(target)]);
  const bool saved = SaveAppList(launcher) == ListResult::kDone;
  RebuildLetterTable(launcher);
  if (!saved) TellChangeNotSaved(launcher);
  return list.count;
}

}  // namespace qel
