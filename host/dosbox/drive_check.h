#pragma once
// What must not stand in the drives when DOSBox gets them. DOSBox opens
// whatever the host file system shows under a mounted folder: a link is
// followed wherever it leads, and a file with a second name elsewhere (a
// hard link) is written in place. Inside the sandbox a link out of the
// drives leads nowhere, but a hard link is the outside file itself; without
// the sandbox both would reach the host. So the drives are looked through
// first, and the first such entry is named instead of running anything.

#include <optional>
#include <string>
#include <vector>

namespace qel {

struct CheckedDrive {
  char letter = 'C';        // upper case
  std::string host_folder;  // canonical: no link in it
};

// A one-line reason naming the first entry, by its DOS path, that leads
// outside the drives: a link (through any number of links and folders)
// whose end is in none of `drives`, a regular file with more than one link,
// or a folder the check may not list, since DOSBox may still open what it
// holds by name (a hard link among it, which no sandbox stops); nothing
// when there is none.
std::optional<std::string> RefusedDriveEntry(const std::vector<CheckedDrive>& drives);

}  // namespace qel
