#include "setup/topcard.h"

#include "setup/pcx.h"
#include "shell/main_screen.h"

namespace qel {
namespace {

void DrawOwnerCard(Launcher& launcher) {
  Graphics& gfx = launcher.toolkit.gfx();
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.PutImage(0, 0, launcher.topCard->bytes());
  gfx.SetFont(kFont10x11);
  const ShellSettings& s = launcher.settings;
  gfx.Text(kOwnerPosition.x, kOwnerPosition.y, s.owner);
  gfx.Text(kOwnerTitlePosition.x, kOwnerTitlePosition.y, s.ownerTitle);
  gfx.Text(kOwnerCompanyPosition.x, kOwnerCompanyPosition.y, s.ownerCompany);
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
  if (launcher.settings.showTopCard == 0) return;
  Machine& machine = launcher.machine();
  launcher.topCard = DecodePcx(machine.dos, machine.memory, launcher.settings.topCardPath);
  if (!launcher.topCard) {
    launcher.topCard = DecodePcx(machine.dos, machine.memory, kDefaultTopCardPath);
  }
}

void ShowTopCard(Launcher& launcher) {
  ShellSettings& s = launcher.settings;
  if (s.showTopCard == 0) return;
  if (s.skipTopCard != 0) {
    s.skipTopCard = 0;  // written by the next SaveSettings
    return;
  }
  if (launcher.topCard) {
    DrawOwnerCard(launcher);
    launcher.toolkit.ReadKey();
  }
  ClearToMainFurniture(launcher.toolkit);
}

}  // namespace qel
