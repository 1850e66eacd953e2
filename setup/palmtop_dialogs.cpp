/*
 * Runs the icon-directory and volume dialogs, each of which fills its controls, opens, runs and
 * closes. The icon path is written into the settings with a final backslash, while the volume goes
 * straight to the palmtop service.
 */
#include "setup/palmtop_dialogs.h"

#include "toolkit/dialog.h"

namespace qel {
namespace {

constexpr std::string_view kAcceptHint = "Press F9 to cancel, F10 to accept.";

constexpr ControlTemplate kIconDirectoryControls[] = {
    EditField(19, 20, 390, 14, "&Icons path:", 78),
    StaticText(49, 60, 340, 10, kAcceptHint, true),
};

constexpr int kVolumeLevels = 4;  // the radio buttons 0 to 3 are the levels
constexpr ControlTemplate kVolumeControls[] = {
    RadioButton(131, 33, "&OFF", 1),
    RadioButton(131, 53, "&LOW", 1),
    RadioButton(131, 73, "&MEDIUM", 1),
    RadioButton(131, 93, "&HIGH", 1),
    GroupFrame(61, 13, 218, 90, "Select level"),
    StaticText(68, 116, 190, 10, "Use arrows to change.", true),
};
// Control 3, the HIGH button, takes the focus first.
constexpr int kVolumeFirstFocus = 3;

}  // namespace

std::string WithFinalBackslash(std::string_view directory) {
  std::string result(directory);
  // C:\ICONS becomes C:\ICONS\, and a path already ending in a backslash is kept as it is.
  if (result.empty() || result.back() != '\\') result += '\\';
  return result;
}

bool RunIconDirectoryDialog(Toolkit& toolkit, ShellSettings& settings) {
  KeepLabels keep_labels(toolkit);
  Dialog dialog(toolkit, kIconDirectoryControls);
  toolkit.ShowLabels(kConfirmLabels);
  dialog.SetText(0, settings.icon_directory);
  dialog.Open(110, 40, 434, 95, "Set Icon directory");
  const bool accepted = dialog.Run() == DialogResult::kAccepted;
  if (accepted) settings.icon_directory = WithFinalBackslash(dialog.Text(0));
  dialog.Close();
  return accepted;
}

void RunVolumeDialog(Toolkit& toolkit) {
  PalmtopServices& palmtop = toolkit.machine().palmtop;
  KeepLabels keep_labels(toolkit);
  Dialog dialog(toolkit, kVolumeControls);
  toolkit.ShowLabels(kConfirmLabels);
  const int level = palmtop.GetVolumeLevel();
  // A level outside 0 to 3 leaves every radio button clear.
  if (level < kVolumeLevels) dialog.SetChecked(level, true);
  dialog.SetFocus(kVolumeFirstFocus);
  dialog.Open(140, 30, 338, 146, "Volume level");
  if (dialog.Run() == DialogResult::kAccepted) {
    for (int i = 0; i < kVolumeLevels; ++i) {
      // Each checked button's index is passed as the level, and if none is checked the volume is
      // left alone.
      if (dialog.IsChecked(i)) palmtop.SetVolume(static_cast<uint8_t>(i));
    }
  }
  dialog.Close();
}

}  // namespace qel
