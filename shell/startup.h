#pragma once
// The steps of one launcher process around its key loop: the command line
// the loader passes, the start-up that builds the main screen, and the quit.

#include <string>
#include <vector>

#include "shell/launcher.h"

namespace qel {

inline constexpr const char* kNoMarkerMessage = "\n!QEL: Must run QELRUN.EXE to start QEL...\n";
inline constexpr const char* kNoGraphicsMessage = "Runs only on HP100/200LX...";
inline constexpr const char* kInitFailedMessage = "\a\nINIT: Failed to initialize QEL.\n";
inline constexpr const char* kPausePrompt = "\nPress any key to return to QEL...";
inline constexpr const char* kClosingNotice = "\nQEL has ended.\n";

// True when the first argument (after the program name) begins with "~".
bool HasLoaderMarker(const std::vector<std::string>& arguments);
// The list file: the second argument when there are exactly two, else the
// default. A path too long for the 80-byte field is refused, not cut: a cut
// path would name some other file, which a save would then create.
std::string ListPathFrom(const std::vector<std::string>& arguments);

// Settings, zoom record, pause prompt, graphics, list, palmtop resets and
// the first grid, in that order. Fatal stops end it through FatalExit.
void StartUp(Launcher& launcher);
// Restores the palmtop, writes the settings for the next fresh start and
// returns the exit code that tells the loader to stop.
int QuitQel(Launcher& launcher);

}  // namespace qel
