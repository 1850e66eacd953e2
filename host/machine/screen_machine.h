#pragma once
// The palmtop as one machine for the whole session, in the loader's
// process: it owns the screen (a window, or memory when headless), the
// keyboard and the pseudo-terminal, and starts qel again and again on them.
//
// While qel has its graphics screen open, the shared framebuffer shows and
// keys go to qel when it asks for one. Otherwise the text screen shows: a
// terminal emulator fed by the pseudo-terminal that every program of the
// chain runs on, in the geometry of the palmtop's current zoom; keys go to
// qel when it waits for one (the pause prompt), else to the terminal as a
// terminal sends them. What the programs write also goes, as it comes, to
// the loader's standard output, which never holds the session up (see
// OutputCopy).
//
// Headless, keys come from a key script, a token at a time, each one only
// once a program waits for input, so that a script (and its "!snap") sees
// each screen complete.

#include <memory>
#include <string>
#include <vector>

#include "host/machine/dos_side.h"
#include "host/machine/machine_window.h"
#include "host/machine/quit_report.h"
#include "host/terminal/text_screen.h"
#include "palmtop/console.h"

namespace qel {

struct MachineSettings {
  std::string root;                       // the palmtop root: its palmtop.ini
  std::vector<std::string> qel_argv;      // an absolute path first
  std::vector<std::string> environment;   // for every program it starts
  int script_fd = -1;                     // headless: the key script
  std::unique_ptr<MachineWindow> window;  // or the window
  int copy_fd = -1;                       // where the text output goes too; -1: nowhere
  Console* console = nullptr;             // the loader's messages
  QuitReportPipe* quit_report = nullptr;  // how qel tells a quit from a stop
  TextFontTables fonts;                   // the text screen's
  std::unique_ptr<DosSide> dos;           // DOS launches' links, the DOSBox kept ready; or none
};

// Runs the chain until qel ends with the quit code: 0 when it quit, 1 when it stopped
// (a fatal error, a key script that cannot go on), could not start or kept
// dying.
int RunScreenMachine(MachineSettings settings);

}  // namespace qel
