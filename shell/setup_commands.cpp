/*
 * Wraps the setup dialogs and TopCard routines for the launcher. Each dialog writes the settings
 * file only when it returns true. Loading is skipped while the card is switched off, and a card
 * that was shown leaves the main screen to be cleared back.
 */
#include "shell/setup_commands.h"

#include "setup/owner_dialog.h"
#include "setup/palmtop_dialogs.h"
#include "setup/topcard.h"
#include "shell/main_screen.h"
#include "shell/settings.h"

namespace qel {

void RunOwnerDialog(Launcher& launcher) {
  if (RunOwnerDialog(launcher.toolkit, launcher.settings)) SaveSettings(launcher);
}

void RunIconDirectoryDialog(Launcher& launcher) {
  if (RunIconDirectoryDialog(launcher.toolkit, launcher.settings)) SaveSettings(launcher);
}

void LoadTopCard(Launcher& launcher) {
  // While the card is off, `top_card` keeps whatever it already held.
  if (launcher.settings.show_top_card == 0) return;
  launcher.top_card = LoadTopCard(launcher.machine(), launcher.settings);
}

void ShowTopCard(Launcher& launcher) {
  if (ShowTopCard(launcher.toolkit, launcher.settings, launcher.top_card)) {
    ClearToMainScreen(launcher.toolkit);
  }
}

}  // namespace qel
