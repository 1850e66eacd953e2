/*
 * Forwards the launcher's DOS services and settings to the settings-file load and save.
 */
#include "shell/settings.h"

#include "shell/launcher.h"

namespace qel {

void LoadSettings(Launcher& launcher) {
  LoadSettings(launcher.machine().dos, launcher.settings);
}

void SaveSettings(Launcher& launcher) {
  SaveSettings(launcher.machine().dos, launcher.settings);
}

}  // namespace qel
