#pragma once
// What one DOSBox run will be, and the files written for it in its run
// folder: the palmtop's drives mounted through links of the run's own, the
// program and the current directory as DOS paths DOSBox takes, the video
// mode of the palmtop's zoom, the user's additions, and the private drive's
// batches and mode program.

#include <string>
#include <vector>

#include "host/dosbox/dos_program.h"
#include "host/dosbox/dosbox_start.h"
#include "host/drives/host_dos.h"
#include "host/settings/host_environment.h"

namespace qel {

// Why a run cannot be made, in one line; nothing of DOSBox has started.
struct RunPlanFailure {
  std::string message;
};

// Where DOSBox's window shows: inside the loader's when the loader said it
// takes it in (on X11), else on the desktop as a window of its own.
bool InQelWindow(const HostEnvironment& environment);

// Writes the configuration, the user's settings and the private drive's
// files into `folder`; gives DOSBox's arguments and notes the drive folders
// in `launch` for the sandbox. Throws RunPlanFailure.
std::vector<std::string> WriteRunFiles(const HostEnvironment& environment, HostDos& dos,
                                       DosProgramKind kind, const DosCommandLine& line,
                                       const std::string& folder, DosboxLaunch& launch);

}  // namespace qel
