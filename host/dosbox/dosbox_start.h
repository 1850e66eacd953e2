#pragma once
// Starting DOSBox for one run and waiting for it: its command line (inside
// bwrap's sandbox when there is one), the process it runs in, and the
// signals forwarded to it while the interpreter waits.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel {

// How DOSBox is started for one run: its own program, the sandbox's when
// there is one, and what the sandbox needs to know of the host.
struct DosboxLaunch {
  std::string dosbox;
  std::optional<std::string> bwrap;  // nothing: no sandbox
  std::vector<std::string> drive_folders;
  std::vector<std::string> host_programs;  // in the drives, kept read-only in the sandbox
  bool headless = true;
  std::string display_socket;
  std::string xauthority;
};

// What the interpreter tells the loader's machine while DOSBox runs (see
// host/dosbox/dos_link.h): DOSBox's own process once known, and the
// program's start (the run batch's first word in the status file).
struct RunObserver {
  std::function<void(pid_t dosbox)> started;
  std::function<void()> begun;
};

// Starts DOSBox with `dosbox_arguments` in the run folder `folder` and waits
// for it; gives the wait status of the process waited for (bwrap's is
// DOSBox's), or nothing when it could not start.
std::optional<int> StartAndWait(const DosboxLaunch& launch, const std::string& folder,
                                const std::vector<std::string>& dosbox_arguments,
                                const RunObserver& observer = {});

// A DOSBox started and not waited for: the process to wait for (bwrap, or
// DOSBox itself), and DOSBox's own (0 where bwrap did not tell it). It ends
// with the process that started it, however that ends.
struct StartedDosbox {
  pid_t waited = -1;
  pid_t dosbox = 0;
};
std::optional<StartedDosbox> StartDosbox(const DosboxLaunch& launch, const std::string& folder,
                                         const std::vector<std::string>& dosbox_arguments);

}  // namespace qel
