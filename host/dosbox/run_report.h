#pragma once
// How a DOSBox run ended, read from what it left in its run folder: the
// errorlevel the run's batch wrote, DOSBox's log, and bwrap's complaint
// when the sandbox could not be made.

#include <string>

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

// Whether bwrap gave up on the sandbox before DOSBox came to the program.
bool SandboxRefused(const std::string& folder);

// What the run came to, for the interpreter's exit status: the errorlevel,
// or one line on `console` (after `prefix`) why there is none, and 1.
// `wait_status` is the status of the process waited for.
DosboxEnd ReportRunEnd(const std::string& prefix, const std::string& folder, int wait_status,
                       Console& console);

}  // namespace qel
