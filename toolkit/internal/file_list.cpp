/*
 * Turns a place on a DOS drive into the file selector's entries, and an entry back into a place.
 * ResolveStartPlace parses a start directory into a place that exists. ListPlace gathers, through
 * the Dos interface, the way up, the sorted subdirectories, the sorted files matching the mask and
 * the present drives. PlaceOf follows a chosen entry to its place. Search collects one
 * FindFirst/FindNext walk into a vector, and PlacePrefix builds the path text that the searches
 * and DirectoryExists use.
 */
#include "toolkit/internal/file_list.h"

#include <algorithm>
#include <cctype>

#include "palmtop/dos_path.h"

namespace qel {
namespace {

constexpr int kDriveCount = 26;

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

bool NameLess(const FileEntry& a, const FileEntry& b) {
  return a.name < b.name;
}

DosPlace ParentOf(const DosPlace& place) {
  const size_t slash = place.directory.rfind('\\');
  // A backslash only at position 0, as in "\APPS", or none at all, as for the root itself, leads
  // to the root; "\APPS\EDIT" gives "\APPS".
  if (slash == 0 || slash == std::string::npos) return {place.drive, "\\"};
  return {place.drive, place.directory.substr(0, slash)};
}

// Every entry a search returns, with the attributes asked for.
std::vector<FoundFile> Search(Dos& dos, const std::string& pattern, uint8_t attributes) {
  std::vector<FoundFile> found;
  FindState state;
  for (bool more = dos.FindFirst(pattern, attributes, state); more; more = dos.FindNext(state)) {
    found.push_back(state.found);
  }
  return found;
}

void AddSubdirectories(Dos& dos, const DosPlace& place, std::vector<FileEntry>& entries) {
  const size_t first = entries.size();
  for (const FoundFile& file : Search(dos, PlacePrefix(place) + "*.*", dos_attr::kDirectory)) {
    // The attribute is checked again because a directory search can also return plain files; "."
    // and ".." are dropped since the parent entry stands for the way up.
    if ((file.attributes & dos_attr::kDirectory) == 0 || file.name == "." || file.name == "..") {
      continue;
    }
    entries.push_back({FileEntry::Kind::kDirectory, Upper(file.name), 0, 0});
  }
  // Only the entries added here are sorted, so the parent entry pushed before them stays first.
  std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(), NameLess);
}

void AddFiles(Dos& dos, const DosPlace& place, std::string_view mask,
              std::vector<FileEntry>& entries) {
  const size_t first = entries.size();
  const std::string pattern = PlacePrefix(place) + std::string(mask.empty() ? "*.*" : mask);
  for (const FoundFile& file : Search(dos, pattern, 0)) {
    // Directories and the volume label are skipped if the search returns them.
    if (file.attributes & (dos_attr::kDirectory | dos_attr::kVolume)) continue;
    entries.push_back({FileEntry::Kind::kFile, Upper(file.name), 0, file.size_bytes});
  }
  std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(), NameLess);
}

}  // namespace

std::string PlacePrefix(const DosPlace& place) {
  // Drive 2 with "\APPS" gives "C:\APPS\"; the root gives "C:\", whose backslash is already there.
  std::string prefix = std::string(1, static_cast<char>('A' + place.drive)) + ":" + place.directory;
  if (prefix.back() != '\\') prefix += '\\';
  return prefix;
}

bool DirectoryExists(Dos& dos, const DosPlace& place) {
  if (!dos.DriveExists(place.drive)) return false;
  if (place.directory == "\\") return true;
  std::string path = PlacePrefix(place);
  // The trailing backslash is dropped so that FindFirst looks for the directory's own entry:
  // "C:\APPS\" becomes "C:\APPS".
  path.pop_back();
  FindState state;
  // A plain file of the same name would also be found, so the directory attribute must be set.
  return dos.FindFirst(path, dos_attr::kDirectory, state) &&
         (state.found.attributes & dos_attr::kDirectory) != 0;
}

DosPlace ResolveStartPlace(Dos& dos, std::string_view start_directory) {
  DriveDirectories current{};
  // With no current directories known, this first parse only finds the drive and rejects text that
  // does not parse.
  const std::optional<DosPath> bare = ParseDosPath(start_directory, dos.CurrentDrive(), current);
  if (!bare || !dos.DriveExists(bare->drive)) return {dos.CurrentDrive(), "\\"};
  // A start that does not begin at the root continues from its drive's
  // current directory.
  const auto drive = static_cast<size_t>(bare->drive);
  // If the drive's current directory does not parse, its entry in `current` is left as it was.
  if (const auto cwd = ParseDosPath(dos.CurrentDirectory(bare->drive), bare->drive, current)) {
    current[drive] = cwd->names;
  }
  const DosPath path = *ParseDosPath(start_directory, dos.CurrentDrive(), current);
  DosPlace place{path.drive, Upper(FormatDosDirectory(path.names))};
  while (place.directory != "\\" && !DirectoryExists(dos, place)) place = ParentOf(place);
  return place;
}

std::vector<FileEntry> ListPlace(Dos& dos, const DosPlace& place, std::string_view mask) {
  // An empty card slot or an unreadable drive lists as empty, without asking.
  const bool previous = dos.SetCriticalErrorsFail(true);
  std::vector<FileEntry> entries;
  if (place.directory != "\\") entries.push_back({FileEntry::Kind::kParent, "", 0, 0});
  AddSubdirectories(dos, place, entries);
  AddFiles(dos, place, mask, entries);
  // Drives 0 to 25, A: to Z:, follow the files.
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (dos.DriveExists(drive)) entries.push_back({FileEntry::Kind::kDrive, "", drive, 0});
  }
  // The previous setting is restored, so the caller's own choice holds after the listing.
  dos.SetCriticalErrorsFail(previous);
  return entries;
}

DosPlace PlaceOf(Dos& dos, const DosPlace& from, const FileEntry& entry) {
  switch (entry.kind) {
    case FileEntry::Kind::kParent:
      return ParentOf(from);
    case FileEntry::Kind::kDirectory:
      // From the root the result is "\NAME"; from "\APPS" it is "\APPS\NAME".
      return {from.drive, (from.directory == "\\" ? "" : from.directory) + "\\" + entry.name};
    case FileEntry::Kind::kDrive: {
      // The drive's own current directory, as DOS keeps it, if it is sound.
      const DosPlace place =
          ResolveStartPlace(dos, std::string(1, static_cast<char>('A' + entry.drive)) + ":" +
                                     dos.CurrentDirectory(entry.drive));
      // ResolveStartPlace falls back to the current drive's root when the text fails, so a result
      // on another drive gives way to this drive's root.
      return place.drive == entry.drive ? place : DosPlace{entry.drive, "\\"};
    }
    case FileEntry::Kind::kFile:
      break;
  }
  // A file leads to no other place; the place stays.
  return from;
}

std::string EntryLabel(const FileEntry& entry) {
  switch (entry.kind) {
    case FileEntry::Kind::kParent:
      return "[..]";
    case FileEntry::Kind::kDirectory:
      return "[" + entry.name + "]";
    case FileEntry::Kind::kDrive:
      // Drive 2 shows as "[-C-]".
      return std::string("[-") + static_cast<char>('A' + entry.drive) + "-]";
    case FileEntry::Kind::kFile:
      break;
  }
  return entry.name;
}

}  // namespace qel
