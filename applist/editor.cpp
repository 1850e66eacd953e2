#include "applist/editor.h"

#include "applist/editor_form.h"
#include "applist/icons.h"
#include "applist/list_change.h"
#include "applist/list_file.h"
#include "shell/main_screen.h"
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
void TellListIsFull(Launcher& launcher) {
  Toolkit& toolkit = launcher.toolkit;
  Window window(toolkit, 140, 50, 470, 160, "ATTENTION!", kBoxStyle);
  Graphics& gfx = toolkit.gfx();
  gfx.SetFont(kFont10x11);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  window.Text(35, 32, "    No more room for ");
  window.Text(35, 50, "   a new application!");
  toolkit.Bell();
  toolkit.ReadKey();
}

// Runs the dialog under the confirm labels; true when it was accepted.
bool RunEditorDialog(Launcher& launcher, Dialog& dialog, int x, int y, const char* title) {
  dialog.Open(x, y, kDialogRight_px + 1, kDialogDown_px + 1, title, kBoxStyle);
  launcher.toolkit.ShowLabels(kConfirmLabels);
  return dialog.Run() == DialogResult::kAccepted;
}

// The new application's record, after the last one. No memory for it ends
// the program.
AppRecord& AppendRecord(Launcher& launcher) {
  AppList& list = launcher.list;
  std::optional<HeapBlock> block = launcher.machine().memory.Allocate(record::kSize);
  if (!block) FatalExit(launcher.toolkit, kSetAppOutOfMemory, kQuitCode);
  auto& slot = list.slots[static_cast<size_t>(list.count)];
  slot = std::make_unique<AppRecord>(std::move(*block));
  ++list.count;
  return *slot;
}

void DropLastRecord(AppList& list) {
  --list.count;
  list.slots[static_cast<size_t>(list.count)].reset();
}

// Only an explicit Yes changes the icon; leaving the box with Esc keeps it,
// as leaving any other question does.
bool WantsNewIcon(Launcher& launcher) {
  launcher.toolkit.Bell();
  const int answer = MessageBox(launcher.toolkit, "Change Icon?", " ", " &No [F9]| &Yes [F10]");
  return answer == kYesChangeIconAnswer;
}

// The file is the truth: write it, read it back, show what it holds.
void SaveAndReload(Launcher& launcher) {
  const bool saved = SaveAppList(launcher) == ListResult::kDone;
  ReloadAppList(launcher);
  launcher.toolkit.ShowLabels(kMainLabels);
  DrawGrid(launcher);
  if (!saved) TellChangeNotSaved(launcher);
}

// Steps after an accepted dialog: the record (new or selected) takes the
// values, or nothing happens when the name or the path is empty.
bool TakeDialogValues(Launcher& launcher, Dialog& dialog, bool adding) {
  const int selection = launcher.settings.selection;
  AppRecord* app = adding ? &AppendRecord(launcher) : &launcher.list.at(selection);
  if (!HasNameAndPath(dialog)) {
    if (adding) DropLastRecord(launcher.list);
    return false;
  }
  WriteToRecord(dialog, *app);
  return true;
}

}  // namespace

void EditApplication(Launcher& launcher, EditorMode mode) {
  AppList& list = launcher.list;
  const bool adding = mode == EditorMode::kAdd;
  const int selection = launcher.settings.selection;
  if (!adding && (selection < 0 || selection >= list.count)) return;
  if (adding && list.count >= list_header::kMaxCount) {
    TellListIsFull(launcher);
    return;
  }

  Dialog dialog(launcher.toolkit, kEditorControls);
  if (adding) {
    PrepareNewApplication(dialog);
  } else {
    FillFromRecord(dialog, list.at(selection));
  }
  const bool accepted = adding ? RunEditorDialog(launcher, dialog, 10, 18, "New Application")
                               : RunEditorDialog(launcher, dialog, 10, 10, "Edit Application");
  const bool changed = accepted && TakeDialogValues(launcher, dialog, adding);
  dialog.Close();
  if (!changed) {
    launcher.toolkit.ShowLabels(kMainLabels);
    return;
  }

  if (adding) {
    ChangeIcon(launcher, list.count - 1);
  } else if (WantsNewIcon(launcher)) {
    ChangeIcon(launcher, selection);
  }
  SaveAndReload(launcher);
}

}  // namespace qel
