#include "applist/list_change.h"

#include "applist/list_file.h"
#include "toolkit/message_box.h"

namespace qel {

bool ReloadAppList(Launcher& launcher) {
  FreeAppRecords(launcher.list);
  const bool loaded = LoadAppList(launcher) == ListResult::kDone;
  if (!loaded) {
    // A file of the wrong kind has left its header in memory; the next save
    // must write a valid one.
    FreeAppRecords(launcher.list);
    SetListMagic(launcher.list);
    launcher.settings.selection = 0;
    launcher.settings.first_visible = 0;
  }
  RebuildLetterTable(launcher);
  return loaded;
}

void TellChangeNotSaved(Launcher& launcher) {
  MessageBox(launcher.toolkit, kNotSavedTitle, kNotSavedText, " &OK");
}

}  // namespace qel
