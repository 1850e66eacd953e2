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
int RunInDosbox(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                const DosCommandLine& line, Console& console);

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
