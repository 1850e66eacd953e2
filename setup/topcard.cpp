/*
 * Loads the TopCard picture for the run and draws the owner's three settings lines over it.
 * LoadTopCard tries the configured path, then the default; ShowTopCard takes that result rather
 * than reading the file again.
 */
#include "setup/topcard.h"

#include "setup/pcx.h"

namespace qel {
namespace {

void DrawOwnerLine(Graphics& gfx, OwnerLinePosition at, std::string_view text) {
  gfx.Text(at.x, at.y, text);
}

void DrawOwnerCard(Graphics& gfx, const ShellSettings& s, const PcxPicture& picture) {
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  // Colour 1 and the replace rule are set first, because Draw uses the current colour and rule, so
  // the picture overwrites the screen.
  picture.Draw(gfx, 0, 0);
  gfx.SetFont(kFont10x11);
  DrawOwnerLine(gfx, kOwnerPosition, s.owner);
  DrawOwnerLine(gfx, kOwnerTitlePosition, s.owner_title);
  DrawOwnerLine(gfx, kOwnerCompanyPosition, s.owner_company);
}

}  // namespace

std::optional<PcxPicture> LoadTopCard(Machine& machine, const ShellSettings& settings) {
  if (settings.show_top_card == 0) return std::nullopt;
  std::optional<PcxPicture> picture =
      ReadPcxPicture(machine.dos, machine.memory, settings.top_card_path);
  if (!picture) picture = ReadPcxPicture(machine.dos, machine.memory, kDefaultTopCardPath);
  return picture;
}

bool ShowTopCard(Toolkit& toolkit, ShellSettings& settings,
                 const std::optional<PcxPicture>& picture) {
  if (settings.show_top_card == 0) return false;
  // A pending skip is used up once, so the following start shows the card again.
  if (settings.skip_top_card != 0) {
    settings.skip_top_card = 0;  // written by the next SaveSettings
    return false;
  }
  if (picture) {
    DrawOwnerCard(toolkit.gfx(), settings, *picture);
    toolkit.ReadAnyKey();
  }
  return true;
}

}  // namespace qel
