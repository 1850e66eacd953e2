#pragma once
// Starting DOSBox for one run and waiting for it: its command line (inside
// bwrap's sandbox when there is one), the process it runs in, and the
// signals forwarded to it while the interpreter waits.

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

// Starts DOSBox with `dosbox_arguments` in the run folder `folder` and waits
// for it; gives the wait status of the process waited for (bwrap's is
// DOSBox's), or nothing when it could not start.
std::optional<int> StartAndWait(const DosboxLaunch& launch, const std::string& folder,
                                const std::vector<std::string>& dosbox_arguments);

}  // namespace qel
