/*
 * Shows the battery dialog. Its controls are filled from the power status before it opens, and the
 * voltage and adapter read-out is drawn onto it once it is open. Only an accepted dialog writes
 * the battery type and charging back through the services. BatteryHundredths and VoltageText turn
 * a raw reading into the read-out's text.
 */
#include <cstdio>

#include "setup/palmtop_dialogs.h"
#include "toolkit/dialog.h"

namespace qel {
namespace {

// Indexes into kBatteryControls: 2 and 3 are the two radio buttons, and 7 is the check box.
enum BatteryControl { kAlkaline = 2, kNickelCadmium = 3, kChargingEnabled = 7 };

constexpr ControlTemplate kBatteryControls[] = {
    GroupFrame(17, 12, 222, 84, "Battery Voltage"),
    GroupFrame(257, 12, 216, 54, "Battery type"),
    RadioButton(287, 32, "&Alkaline", 1),
    RadioButton(287, 52, "&Nickel Cadmium", 1),
    StaticText(27, 26, 120, 10, "Main (AA's):", true),
    StaticText(26, 44, 120, 10, "Backup (Li):", true),
    StaticText(41, 62, 110, 10, "Card (a:):", true),
    CheckBox(281, 78, 15, 15, "&Charging Enabled."),
    StaticText(77, 105, 340, 10, "Press F9 to cancel, F10 to accept.", true),
    StaticText(36, 79, 110, 10, "AC adapter:", true),
};

// Each check reads the power status afresh, as the palmtop answers it.
void FillControls(Dialog& dialog, PalmtopServices& palmtop) {
  if (palmtop.PowerStatus() & power_bit::kCharging) dialog.SetChecked(kChargingEnabled, true);
  if (!(palmtop.PowerStatus() & power_bit::kNickelCadmium)) dialog.SetChecked(kAlkaline, true);
  // The nickel-cadmium bit picks which radio button is checked, and its absence means alkaline.
  if (palmtop.PowerStatus() & power_bit::kNickelCadmium) dialog.SetChecked(kNickelCadmium, true);
  dialog.SetFocus(kChargingEnabled);
}

// The values beside the labels, drawn once at screen positions.
void DrawReadOut(Graphics& gfx, PalmtopServices& palmtop) {
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.SetFont(kFont10x11);
  gfx.Text(230, 68, VoltageText(palmtop.BatteryVoltage(Battery::kMain)));
  gfx.Text(230, 86, VoltageText(palmtop.BatteryVoltage(Battery::kBackup)));
  gfx.Text(230, 105, (palmtop.PowerStatus() & power_bit::kCardBatteryLow) ? "LOW!" : "OK");
  gfx.Text(230, 122, (palmtop.PowerStatus() & power_bit::kNoAcAdapter) ? "NO" : "YES");
}

void ApplyControls(const Dialog& dialog, PalmtopServices& palmtop) {
  if (dialog.IsChecked(kAlkaline)) palmtop.SetBatteryType(0);
  if (dialog.IsChecked(kNickelCadmium)) palmtop.SetBatteryType(1);
  // Charging is written on every accept, whether the box is checked or not.
  palmtop.SetCharging(dialog.IsChecked(kChargingEnabled));
}

}  // namespace

uint16_t BatteryHundredths(uint16_t raw) {
  // For raw 51: 51 x 27 = 1377, divided by 10 gives 137, and adding 157 gives 294 hundredths.
  const uint16_t scaled = static_cast<uint16_t>(raw * 27u);  // mod 65536
  return static_cast<uint16_t>(scaled / 10 + 157);
}

std::string VoltageText(uint16_t raw) {
  const unsigned v = BatteryHundredths(raw);
  char text[16];
  // 294 hundredths is written "2.94 V".
  std::snprintf(text, sizeof text, "%u.%02u V", v / 100, v % 100);
  return text;
}

void RunBatteryDialog(Toolkit& toolkit) {
  PalmtopServices& palmtop = toolkit.machine().palmtop;
  KeepLabels keep_labels(toolkit);
  Dialog dialog(toolkit, kBatteryControls);
  toolkit.ShowLabels(kConfirmLabels);
  FillControls(dialog, palmtop);
  dialog.Open(70, 30, 490, 138, "Battery management");
  // Drawn after Open so the values land on the dialog once it is on screen.
  DrawReadOut(toolkit.gfx(), palmtop);
  if (dialog.Run() == DialogResult::kAccepted) ApplyControls(dialog, palmtop);
  dialog.Close();
}

}  // namespace qel
