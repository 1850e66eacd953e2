#include "applist/list_change.h"

#include "applist/list_file.h"
#include "toolkit/message_box.h"

namespace qel {

bool ReloadAppList(Toolkit& toolkit, ListOnFile file) {
  FreeAppRecords(file.list);
  const bool loaded = LoadAppList(toolkit, file.path, file.list) == ListResult::kDone;
  if (!loaded) {
    // A file of the wrong kind has left its header in memory; the next save
    // must write a valid one.
    FreeAppRecords(file.list);
    SetListMagic(file.list);
  }
  RebuildLetterTable(file.list, file.letters);
  return loaded;
}

void TellChangeNotSaved(Toolkit& toolkit) {
  MessageBox(toolkit, kNotSavedTitle, kNotSavedText, " &OK");
}

}  // namespace qel
