#pragma once
// A DOSBox kept ready for the loader's next DOS launch. The keeper (qelcmd
// ~ready, started by the loader) makes the sandbox, the drives and the
// configuration a launch would make, and starts DOSBox ahead: past its own
// start, its DOS side (QELWAIT.COM, qelwait.asm) waits on a pipe on the
// private drive, which holds DOSBox still at no cost. A launch whose setup
// is the same comes as the files its own cold run would have on the private
// drive, and the autoexec's last lines in a batch of their own: DOSBox runs
// the program from the mode program on, exactly as a cold launch would.
// The keeper tells the loader when its DOSBox waits, when the program has
// begun and how it ended; each DOSBox serves one launch.
//
// However the session ends, the keeper ends its DOSBox and removes its
// folder: at its socket's end (the loader quit, or was killed outright),
// at SIGTERM (the loader's death, by PR_SET_PDEATHSIG), SIGHUP or SIGINT,
// or at the loader's word. A waiting DOSBox ends at the pipe's end; a
// running program as a cold one ends, by its signal, and SIGKILL five
// seconds on.

#include <optional>
#include <string>
#include <vector>

#include "host/dosbox/dos_link.h"
#include "host/dosbox/dosbox_start.h"

namespace qel {

// The waiting DOS program, as nasm assembles qelwait.asm.
std::string WaitProgramBytes();

// The files of a launch as the waiting program reads them from its pipe.
std::string LaunchRecords(const std::vector<DosFile>& files);

// What a DOSBox is made with, as one text: two runs with the same text can
// be served by the same DOSBox. It is read from the run folder's files
// (the configuration up to the lock, the user's settings and autoexec) and
// from what starts DOSBox (its program, the sandbox, the display), with the
// run folder's own path taken out.
std::string RunSetup(const DosboxLaunch& launch, const std::string& folder);

// The launch of the cold run planned in `folder` (WriteRunFiles) for a
// ready DOSBox: the private drive's files, and the lines the autoexec would
// run after the lock as a batch of their own. Nothing when the folder does
// not hold a whole run.
std::optional<ReadyRequest> ReadyRequestFor(const std::string& folder, const std::string& program,
                                            const std::string& setup);

// The keeper's work, once its run folder holds a waiting run
// (WriteWaitingRunFiles): starts DOSBox, serves one launch, ends. The exit
// status: 0 after a launch served, 1 otherwise.
int ServeReadyDosbox(const DosboxLaunch& launch, const std::string& folder,
                     const std::vector<std::string>& dosbox_arguments, int keeper_fd);

}  // namespace qel
