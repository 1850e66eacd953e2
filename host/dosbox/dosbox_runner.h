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

#include <string>

#include "host/dosbox/dos_link.h"
#include "host/dosbox/dos_program.h"
#include "host/drives/host_dos.h"
#include "host/settings/host_environment.h"
#include "palmtop/console.h"

namespace qel {

// The exit status for the command interpreter: the program's errorlevel, 0
// when the program began and DOSBox ended first (its window closed), 1
// (after a one-line message on `console`) when the program cannot be run in
// DOSBox at all or DOSBox never reached it. `program` is the DOS path
// as given, `dos` stands where the program's DOS process would start.
// `link` is the launch's link to the loader's machine, when the loader's
// qel launched it: the machine's ready DOSBox runs the program when it can,
// and only a DOSBox of a launch with a link shows in the loader's window.
int RunInDosbox(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                const DosCommandLine& line, DosLink* link, Console& console);

// The keeper of a DOSBox kept ready for the loader (qelcmd ~ready), on its
// socket to the loader (see host/dosbox/ready_dosbox.h). Its exit status: 0
// after a launch served, 1 when none was (no sandbox here, its DOSBox ended
// first, the loader went away).
int KeepDosboxReady(const HostEnvironment& environment, int keeper_fd);

// The folder the user's DOSBox additions live in, relative to the palmtop root.
inline constexpr const char* kDosboxAdditionsFile = "dosbox.conf";

}  // namespace qel
