#pragma once
// What must not stand in the drives when DOSBox gets them, and what DOSBox
// must not change there. DOSBox opens whatever the host file system shows
// under a mounted folder: a link is followed wherever it leads, and a file
// with a second name elsewhere (a hard link) is written in place. Inside
// the sandbox a link out of the drives leads nowhere, but a hard link is
// the outside file itself; without the sandbox both would reach the host.
// So the drives are looked through first, and the first such entry is
// named instead of running anything.
//
// The same look finds the files the host could run: the sandbox binds
// them read-only, so that no DOS program changes what the host runs next.

#include <optional>
#include <string>
#include <vector>

namespace qel {

struct CheckedDrive {
  char letter = 'C';        // upper case
  std::string host_folder;  // canonical: no link in it
};

// What one look through the drives found.
struct DriveCheck {
  // A one-line reason naming the first entry, by its DOS path, that leads
  // outside the drives: a link (through any number of links and folders)
  // whose end is in none of the drives, a regular file with more than one
  // link, or a folder the check may not list, since DOSBox may still open
  // what it holds by name (a hard link among it, which no sandbox stops);
  // nothing when there is none.
  std::optional<std::string> refusal;
  // Every regular file with an execute bit, by its host path under its
  // drive's canonical folder: the host runs a file only through exec,
  // which asks for that bit, whatever the file holds (an ELF binary, a "#!"
  // script, or anything else the kernel has a handler for); a file without
  // it never runs, whatever it holds. Complete only without a refusal.
  std::vector<std::string> host_programs;
};

DriveCheck CheckDrives(const std::vector<CheckedDrive>& drives);

// Why drive `letter`, whose folder the palmtop root names `named_folder`,
// is not handed to DOSBox: the folder is a link, which puts the drive
// somewhere else than its own place (the root itself with the root's own
// files, a parent, another drive); nothing for a folder that stands there.
std::optional<std::string> RefusedDriveFolder(char letter, const std::string& named_folder);

}  // namespace qel
