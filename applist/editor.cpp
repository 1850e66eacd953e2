#include "applist/editor.h"

#include "applist/editor_form.h"
#include "applist/icons.h"
#include "applist/list_change.h"
#include "applist/list_file.h"
#include "toolkit/message_box.h"
#include "toolkit/window.h"

namespace qel {
namespace {

constexpr WindowStyle kBoxStyle{.border_px = 2, .shadow = true, .double_frame = true};
// The dialog's window reaches this far right of and below its top-left corner.
constexpr int kDialogRight_px = 602;
constexpr int kDialogDown_px = 175;

constexpr int kYesChangeIconAnswer = 1;  // the second button, " &Yes [F10]"

// The list is full: say so and wait for any key.
void TellListIsFull(Toolkit& toolkit) {
  Window window(toolkit, 140, 50, 470, 160, "ATTENTION!", kBoxStyle);
  Graphics& gfx = toolkit.gfx();
  gfx.SetFont(kFont10x11);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  window.Text(35, 32, "    No more room for ");
  window.Text(35, 50, "   a new application!");
  toolkit.Bell();
  toolkit.ReadAnyKey();
}

// Runs the dialog under the confirm labels; true when it was accepted.
bool RunEditorDialog(Toolkit& toolkit, Dialog& dialog, int x, int y, const char* title) {
  dialog.Open(x, y, kDialogRight_px + 1, kDialogDown_px + 1, title, kBoxStyle);
  toolkit.ShowLabels(kConfirmLabels);
  return dialog.Run() == DialogResult::kAccepted;
}

// The new application's record, after the last one. No memory for it ends
// the program.
AppRecord& AppendRecord(Toolkit& toolkit, AppList& list) {
  std::optional<HeapBlock> block = toolkit.machine().memory.Allocate(record::kSize);
  if (!block) FatalExit(toolkit, kSetAppOutOfMemory, kQuitCode);
  auto& slot = list.slots[static_cast<size_t>(list.count)];
  slot.emplace(std::move(*block));
  ++list.count;
  return *slot;
}

void DropLastRecord(AppList& list) {
  --list.count;
  list.slots[static_cast<size_t>(list.count)].reset();
}

// Only an explicit Yes changes the icon; leaving the box with Esc keeps it,
// as leaving any other question does.
bool WantsNewIcon(Toolkit& toolkit) {
  toolkit.Bell();
  const int answer = MessageBox(toolkit, "Change Icon?", " ", " &No [F9]| &Yes [F10]");
  return answer == kYesChangeIconAnswer;
}

// The file is the truth: write it and read it back.
ListChange SaveAndReload(Toolkit& toolkit, ListOnFile file) {
  ListChange change{.changed = true};
  change.saved = SaveAppList(toolkit, file.path, file.list) == ListResult::kDone;
  change.loaded = ReloadAppList(toolkit, file);
  return change;
}

// Steps after an accepted dialog: the record (new or selected) takes the
// values, or nothing happens when the name or the path is empty.
bool TakeDialogValues(Toolkit& toolkit, AppList& list, Dialog& dialog, int selection, bool adding) {
  AppRecord* app = adding ? &AppendRecord(toolkit, list) : &list.at(selection);
  if (!HasNameAndPath(dialog)) {
    if (adding) DropLastRecord(list);
    return false;
  }
  WriteToRecord(dialog, *app);
  return true;
}

}  // namespace

ListChange EditApplication(Toolkit& toolkit, ListOnFile file, int selection, EditorMode mode,
                           std::string_view icon_directory) {
  AppList& list = file.list;
  const bool adding = mode == EditorMode::kAdd;
  if (!adding && (selection < 0 || selection >= list.count)) return {};
  if (adding && list.count >= list_header::kMaxCount) {
    TellListIsFull(toolkit);
    return {};
  }

  KeepLabels keep_labels(toolkit);
  Dialog dialog(toolkit, kEditorControls);
  if (adding) {
    PrepareNewApplication(dialog);
  } else {
    FillFromRecord(dialog, list.at(selection));
  }
  // A new application's dialog opens 8 rows lower than an edited one's, so
  // the function-key row, drawn after it, lies over its bottom rows.
  const bool accepted = adding ? RunEditorDialog(toolkit, dialog, 10, 18, "New Application")
                               : RunEditorDialog(toolkit, dialog, 10, 10, "Edit Application");
  const bool changed = accepted && TakeDialogValues(toolkit, list, dialog, selection, adding);
  dialog.Close();
  if (!changed) return {};

  if (adding) {
    ChangeIcon(toolkit, list.at(list.count - 1), icon_directory);
  } else if (WantsNewIcon(toolkit)) {
    ChangeIcon(toolkit, list.at(selection), icon_directory);
  }
  return SaveAndReload(toolkit, file);
}

}  // namespace qel
