#include "setup/topcard.h"

#include "setup/pcx.h"
#include "shell/main_screen.h"

namespace qel {
namespace {

void DrawOwnerCard(Launcher& launcher) {
  Graphics& gfx = launcher.toolkit.gfx();
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.PutImage(0, 0, launcher.top_card->bytes());
  gfx.SetFont(kFont10x11);
  const ShellSettings& s = launcher.settings;
  gfx.Text(kOwnerPosition.x, kOwnerPosition.y, s.owner);
  gfx.Text(kOwnerTitlePosition.x, kOwnerTitlePosition.y, s.owner_title);
  gfx.Text(kOwnerCompanyPosition.x, kOwnerCompanyPosition.y, s.owner_company);
}

void ClearToMainFurniture(Toolkit& toolkit) {
  Graphics& gfx = toolkit.gfx();
  gfx.SetColor(0);
  gfx.SetRule(Rule::kReplace);
  gfx.FillRectangle(0, 0, Framebuffer::kWidth - 1, Framebuffer::kHeight - 1);
  gfx.SetColor(1);
  toolkit.DrawTitleBar(kTitleText);
  toolkit.ShowLabels(kMainLabels);
}

}  // namespace

void LoadTopCard(Launcher& launcher) {
  if (launcher.settings.show_top_card == 0) return;
  Machine& machine = launcher.machine();
  launcher.top_card = DecodePcx(machine.dos, machine.memory, launcher.settings.top_card_path);
  if (!launcher.top_card) {
    launcher.top_card = DecodePcx(machine.dos, machine.memory, kDefaultTopCardPath);
  }
}

void ShowTopCard(Launcher& launcher) {
  ShellSettings& s = launcher.settings;
  if (s.show_top_card == 0) return;
  if (s.skip_top_card != 0) {
    s.skip_top_card = 0;  // written by the next SaveSettings
    return;
  }
  if (launcher.top_card) {
    DrawOwnerCard(launcher);
    launcher.toolkit.ReadKey();
  }
  ClearToMainFurniture(launcher.toolkit);
}

}  // namespace qel
