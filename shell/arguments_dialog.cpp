#include "shell/arguments_dialog.h"

#include "shell/main_screen.h"
#include "toolkit/dialog.h"
#include "toolkit/file_selector.h"

namespace qel {
namespace {

constexpr int kDialogX = 50;
constexpr int kDialogY = 50;
constexpr int kDialogWidth_px = 514;
constexpr int kDialogHeight_px = 106;
constexpr const char* kDialogTitle = "Open with new arguments";
constexpr int kArgumentsField = 0;
// The arguments of a launch: the field's text, a blank and a browsed path.
constexpr size_t kLaunchArgumentsMax = 249;

constexpr ControlTemplate kArgumentsDialog[] = {
    EditField(19, 26, 470, 14, "Enter &arguments:", kArgumentsMaxChars, kFont10x11),
    StaticText(89, 66, 340, 10, "F8:Browse   F9:Cancel   F10:O.K."),
};

// F8: the chosen file's path goes after what the field holds. A cancelled
// selector leaves the path of the last choice in `path`, and that is added.
void BrowseForFile(Launcher& launcher, Dialog& dialog, std::string& path) {
  std::string arguments = dialog.Text(kArgumentsField);
  SelectFile(launcher.toolkit, " Select file ", "c:\\", "*.*", path);
  arguments += ' ';
  arguments += path;
  if (arguments.size() > kLaunchArgumentsMax) arguments.resize(kLaunchArgumentsMax);
  dialog.SetText(kArgumentsField, arguments);  // the field keeps its first 120
}

}  // namespace

bool AskForArguments(Launcher& launcher, std::string& arguments) {
  Dialog dialog(launcher.toolkit, kArgumentsDialog);
  dialog.Open(kDialogX, kDialogY, kDialogWidth_px, kDialogHeight_px, kDialogTitle);
  launcher.toolkit.ShowLabels(kBrowseLabels);
  std::string path;
  for (;;) {
    const KeyCode key = launcher.toolkit.ReadKey();
    const DialogResult result = dialog.HandleKey(key);
    if (result == DialogResult::kCancelled) {
      dialog.Close();
      launcher.toolkit.ShowLabels(kMainLabels);
      return false;
    }
    if (key == key::kF8) {
      BrowseForFile(launcher, dialog, path);
    } else if (key == key::kF10 || key == key::kEnter) {
      arguments = dialog.Text(kArgumentsField);
      dialog.Close();
      return true;
    }
  }
}

}  // namespace qel
