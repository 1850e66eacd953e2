#pragma once
// The sandbox DOSBox runs in, made by bubblewrap ("bwrap"): a mount space
// of its own that holds the system's files read-only, the drive folders
// where they stand on the host, the run's private folder read-only but for
// the private drive, a device folder with no host terminal or port in it,
// the display's socket alone, and no network. DOSBox follows whatever the
// file system shows it, so what it cannot see is the one sure limit: a link
// out of the drives leads nowhere, whatever its hops, and no serial link or
// capture reaches the host.
//
// Not in a process-id space of its own: DOSBox keeps its host process id,
// so the window it opens names it (_NET_WM_PID) and signals reach it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// A part of the system DOSBox needs, as it stands on the host: a folder or
// file bound read-only, or a link (merged /usr) made again inside.
struct SystemEntry {
  std::string path;
  std::string link_target;  // empty: bound read-only
};

struct SandboxPlan {
  std::vector<SystemEntry> system;
  std::string dosbox;                      // bound read-only where it was found
  std::vector<std::string> drive_folders;  // canonical host folders, bound writable in place
  std::string run_folder;                  // bound read-only in place
  std::string private_drive;               // inside run_folder, writable
  std::string display_socket;              // empty: no display
  std::string xauthority;                  // the display's cookie file; empty: none
  int info_fd = -1;                        // where bwrap tells DOSBox's process id; -1: nowhere
  // Files in the drives bound read-only over themselves, after the drives:
  // the host programs, which a DOS program may then neither write, nor
  // delete, nor rename, nor replace (a mount point stays where it is).
  std::vector<std::string> read_only_files;
};

// The system entries that exist on this host: /usr, the top-level program
// and library folders or their links, the loader's cache, the time zone.
std::vector<SystemEntry> HostSystemEntries();

// The sandbox's options for bwrap, to go before "--" and DOSBox's command.
std::vector<std::string> SandboxOptions(const SandboxPlan& plan);

// The most files the sandbox binds read-only. bwrap looks through every
// mount it has made for each new one, so each costs more than the last: 250
// take 0.16 s, 1,000 six seconds.
inline constexpr size_t kMostReadOnlyFiles = 250;

// A file in memory that holds `arguments` as bwrap reads them with
// "--args FD" (each ended by a zero byte), read from its start, closed on
// exec until the child that runs bwrap opens it up; -1 when none can be
// made. A palmtop may hold thousands of host programs, each an option of
// its own, more than a command line takes.
int ArgumentsFile(const std::vector<std::string>& arguments);

// Where DOSBox reads its home, and the display cookie file, inside.
inline constexpr const char* kSandboxHome = "/tmp";
inline constexpr const char* kSandboxXauthority = "/tmp/.Xauthority";

// The socket of a local X display (":0", ":1.0", "unix:2"); nothing for a
// display over the network, which the sandbox cannot reach.
std::optional<std::string> DisplaySocket(std::string_view display);

// Whether bwrap can make a sandbox here at all: nothing when it can, else
// bwrap's own one-line reason (user namespaces off, a kernel without them).
std::optional<std::string> SandboxUnavailable(const std::string& bwrap);

}  // namespace qel
