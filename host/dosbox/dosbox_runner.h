#pragma once
// Runs a DOS program in DOSBox for the host's command interpreter: the
// palmtop's drive folders mounted as their letters and nothing else of the
// host (in bwrap's sandbox when it can be made), the current drive and
// directory as DOS had them, and the program's errorlevel as the exit status.
//
// Both programs are found on PATH, so a test can stand in for either: a
// stand-in dosbox runs in the sandbox, bound read-only where it was found
// (a script's interpreter comes with the system's files); a PATH without
// bwrap runs it without the sandbox, after the one line that says so.

#include <optional>
#include <string>

#include "host/dosbox/dos_link.h"
#include "host/dosbox/dos_program.h"
#include "host/drives/host_dos.h"
#include "host/settings/host_environment.h"
#include "host/dosbox/run_report.h"
#include "palmtop/console.h"

namespace qel {

// `program` is the DOS path as given, `dos` stands where the program's DOS
// process would start. `link` is the launch's link to the loader's machine,
// when the loader's qel launched it: the machine's ready DOSBox runs the
// program when it can, and only a DOSBox of a launch with a link shows in
// the loader's window.
DosboxEnd RunInDosbox(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                      const DosCommandLine& line, DosLink* link, Console& console);

// The keeper of a DOSBox kept ready for the loader (qelcmd ~ready), on its
// socket to the loader (see host/dosbox/ready_dosbox.h). Its exit status: 0
// after a launch served, 1 when none was (no sandbox here, its DOSBox ended
// first, the loader went away).
int KeepDosboxReady(const HostEnvironment& environment, int keeper_fd);

// DOSBox keeps this drive for its own programs, so the palmtop's is not
// mounted in it, and what the interpreter says of a program there.
inline constexpr char kDosboxOwnDrive = 'Z';
inline constexpr const char* kDosboxOwnDriveRefusal =
    "DOSBox keeps drive Z: for its own programs, so the palmtop's Z: is not mounted in it";
inline constexpr const char* kDosboxMissing =
    "DOS programs run in DOSBox, and dosbox is not installed (Debian package \"dosbox\")";

// An executable file of that name in a folder of PATH, as the interpreter
// finds dosbox and bwrap.
std::optional<std::string> FindOnPath(const std::string& name);

// The folder the user's DOSBox additions live in, relative to the palmtop root.
inline constexpr const char* kDosboxAdditionsFile = "dosbox.conf";

}  // namespace qel
