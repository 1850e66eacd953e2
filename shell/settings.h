#pragma once
// The settings file as the launcher keeps it: read at every start, written
// whenever a setting or the resume state changes.

#include "setup/settings_file.h"

namespace qel {

struct Launcher;

void LoadSettings(Launcher& launcher);
void SaveSettings(Launcher& launcher);

}  // namespace qel
