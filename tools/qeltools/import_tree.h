#pragma once
// Bringing a copy of a palmtop's drive into the palmtop root: what a source
// holds that a DOS drive can take, what becomes of each entry against what
// the drive already holds, and the writing itself.
//
// Sources are only read, and never through a link: every name below a
// source's folder is opened without following one. The drive is written
// only below its own folder, the same way: each folder is opened from its
// parent without following a link, and each file is written under a
// temporary name beside its place and renamed into it once complete, so a
// stopped run leaves no half-written file at a name.

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qel::tools {

// What becomes of one entry of a source.
enum class ImportAction {
  kNew,      // written at a name the drive does not have
  kReplace,  // written over the drive's file of that name (--replace)
  kMerge,    // a folder the drive has already: its entries are taken into it
  kKeep,     // the drive's own entry stays: see `why`
};

struct ImportEntry {
  std::vector<std::string> names;   // below the source's folder, as the source has them
  std::vector<std::string> target;  // below the drive's folder, as they will stand there
  bool folder = false;
  uint64_t size = 0;
  timespec modified{};
  mode_t mode = 0;  // permission bits
  ImportAction action = ImportAction::kNew;
  std::string why;  // for kKeep
};

struct SkippedEntry {
  std::string dos_path;
  std::string why;
};

struct ImportSource {
  char letter = 'C';   // upper case
  std::string given;   // the source as the command line gave it
  std::string tree;    // the folder read: the source itself, or an image's private copy
  bool image = false;
  std::vector<ImportEntry> entries;  // each folder before what it holds
  std::vector<SkippedEntry> skipped;
};

// "C:\APPS\CALC.EXE" for drive C and the names APPS, CALC.EXE.
std::string DosPathText(char letter, const std::vector<std::string>& names);

// Looks through `source.tree`: entries DOS can hold go to `entries`, the rest
// to `skipped` with why (a folder skipped keeps what it holds out too).
// `twice`: upper-case paths relative to the tree ("APPS/CALC.EXE") that the
// source's directory holds twice, neither of which can be taken. Throws
// ToolError when the tree itself cannot be read.
void ListSource(ImportSource& source, const std::set<std::string>& twice = {});

// Decides each entry's action against the drive folder `letter` of `root`
// as it stands now, without writing anything.
void PlanSource(const std::string& root, bool replace, ImportSource& source);

// Progress of the writing: bytes written so far.
using ImportProgress = std::function<void(uint64_t bytes)>;

// Writes the planned entries of `source` into its drive folder (made when
// missing), folders with their dates once their files are in. Gives one
// line for each entry that could not be written; stops early, leaving the
// entries not yet written, when `stop` becomes true.
std::vector<std::string> WriteSource(const std::string& root, const ImportSource& source,
                                     const ImportProgress& progress,
                                     const volatile std::sig_atomic_t& stop);

// Opens `names` below the folder `at`, following no link on the way; -1
// (errno set) when any of them is missing, a link or not of its kind.
int OpenBelow(int at, const std::vector<std::string>& names, bool folder);

}  // namespace qel::tools
