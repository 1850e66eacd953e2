#pragma once
// The machine's side of DOS launches, in the loader: a link for each
// chain's launch (host/dosbox/dos_link.h), and a DOSBox kept ready for the
// next DOS program, past its start and hidden, so that the program shows at
// once.
//
// The ready DOSBox is kept by a process of its own, qelcmd ~ready (see
// host/dosbox/ready_dosbox.h), started by the loader in a session of its
// own: it makes the sandbox and the DOSBox a launch would make, and outlives
// a loader killed outright long enough to end its DOSBox and remove its
// folder. The loader hands it a launch only when the launch's own
// interpreter asks for it over its link, with the setup the waiting DOSBox
// was made with; anything else (another setup, a DOSBox not yet waiting
// after a while, one busy or gone) and the interpreter starts DOSBox cold,
// as without a ready one.
//
// Which DOSBox's window the loader's window takes in follows from the same
// links: the ready DOSBox's (hidden until its launch's program begins), and
// the one a launch's interpreter says it started, when that process stands
// below the interpreter.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/machine/dos_side.h"

namespace qel {

struct DosKeeperSettings {
  std::string qelcmd;                    // the keeper's program, beside the loader
  std::vector<std::string> environment;  // the chain's, which the keeper runs in too
  bool keep_ready = true;                // QEL_DOS_READY
  // Whether the palmtop's list holds a DOS program: only then is one kept.
  std::function<bool()> list_holds_dos;
};

std::unique_ptr<DosSide> MakeDosKeeper(DosKeeperSettings settings);

// Whether `process` stands below `ancestor` (its child, its child's child...).
bool ProcessIsBelow(pid_t process, pid_t ancestor);

}  // namespace qel
