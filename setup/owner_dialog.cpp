/*
 * Runs the Owner dialog over ShellSettings. FillControls copies the settings into the controls
 * before the dialog opens. ReadControls copies them back only when the user accepts, so a cancel
 * leaves the settings untouched.
 */
#include "setup/owner_dialog.h"

#include "toolkit/dialog.h"

namespace qel {
namespace {

// These values are indexes into kOwnerControls, in the same order.
enum OwnerControl { kOwner, kOwnerTitle, kOwnerCompany, kTopCardPath, kShowTopCard };

constexpr ControlTemplate kOwnerControls[] = {
    EditField(28, 10, 464, 14, "&Name/company:", 32),
    EditField(35, 33, 458, 14, "&Address:", 36),
    EditField(29, 57, 464, 14, "&Phone numbers:", 31),
    EditField(99, 80, 394, 14, "Topcard &file:", 79),
    CheckBox(199, 103, 15, 15, "&Show Topcard"),
    StaticText(109, 125, 340, 10, "Press F9 to cancel, F10 to accept.", true),
};

void FillControls(Dialog& dialog, const ShellSettings& s) {
  dialog.SetText(kOwner, s.owner);
  dialog.SetText(kOwnerTitle, s.owner_title);
  dialog.SetText(kOwnerCompany, s.owner_company);
  dialog.SetText(kTopCardPath, s.top_card_path);
  // Only a stored 1 checks the box, and the box is read back as 1 or 0.
  dialog.SetChecked(kShowTopCard, s.show_top_card == 1);
}

void ReadControls(const Dialog& dialog, ShellSettings& s) {
  s.owner = dialog.Text(kOwner);
  s.owner_title = dialog.Text(kOwnerTitle);
  s.owner_company = dialog.Text(kOwnerCompany);
  s.top_card_path = dialog.Text(kTopCardPath);
  s.show_top_card = dialog.IsChecked(kShowTopCard) ? 1 : 0;
}

}  // namespace

bool RunOwnerDialog(Toolkit& toolkit, ShellSettings& settings) {
  KeepLabels keep_labels(toolkit);
  Dialog dialog(toolkit, kOwnerControls);
  toolkit.ShowLabels(kConfirmLabels);
  FillControls(dialog, settings);
  dialog.Open(30, 20, 554, 154, "Owner");
  const bool accepted = dialog.Run() == DialogResult::kAccepted;
  if (accepted) ReadControls(dialog, settings);
  dialog.Close();
  return accepted;
}

}  // namespace qel
