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

#include "host/dosbox/dos_program.h"
#include "host/drives/host_dos.h"
#include "host/settings/host_environment.h"
#include "palmtop/console.h"

namespace qel {

// How a DOS program's run ended, for the command interpreter.
struct DosboxEnd {
  // The exit status: the program's errorlevel, 0 when the program began and
  // DOSBox ended first (its window closed), 1 when it failed.
  int status = 1;
  // The program could not be run in DOSBox at all: it never began, and a
  // line on the console said why. (One that began and lost its DOSBox has
  // run; a line says so too.)
  bool failed = true;
};

// `program` is the DOS path as given, `dos` stands where the program's DOS
// process would start.
DosboxEnd RunInDosbox(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                      const DosCommandLine& line, Console& console);

// The folder the user's DOSBox additions live in, relative to the palmtop root.
inline constexpr const char* kDosboxAdditionsFile = "dosbox.conf";

}  // namespace qel
