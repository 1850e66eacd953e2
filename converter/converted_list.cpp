/*
 * Writes a converted application list under a free temporary name in the list's folder, then moves
 * it into the list's place. WriteConvertedList calls TemporaryNameBeside, writes the header and
 * then each record, and closes the file. It then renames the old list to its backup name and
 * replaces the list with the temporary. On each failure the temporary is deleted, and the backup
 * is renamed back where one was made.
 */
#include "converter/converted_list.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qel {
namespace {

constexpr std::string_view kBackupExtension = "bak";

// The comparison ignores case, as DOS names do, and names of different lengths never match.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

// Any entry under that name, a folder or a hidden file too.
bool NameTaken(Dos& dos, std::string_view path) {
  FindState found;
  return dos.FindFirst(path, dos_attr::kDirectory | dos_attr::kHidden | dos_attr::kSystem, found);
}

// The separator is kept: "c:\x\applst.dat" gives "c:\x\", "a:list" gives "a:", and a bare name
// gives an empty folder.
std::string_view FolderOf(std::string_view path) {
  const size_t end = path.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string_view{} : path.substr(0, end + 1);
}

// A short write counts as a failure.
bool WriteAll(Dos& dos, int handle, std::span<const uint8_t> bytes) {
  return dos.Write(handle, bytes) == static_cast<int>(bytes.size());
}

bool WriteListTo(Dos& dos, int handle, const AppList& list) {
  if (!WriteAll(dos, handle, list.header.bytes())) return false;
  for (int i = 0; i < list.count; ++i) {
    if (!WriteAll(dos, handle, list.at(i).bytes())) return false;
  }
  return true;
}

}  // namespace

std::string BackupName(std::string_view path) {
  // "applst.dat" becomes "applst.bak", and characters after the first three of the old extension
  // are kept. A name without a dot comes back unchanged, and WriteConvertedList then makes no
  // backup.
  const size_t dot = path.find('.');
  if (dot == std::string_view::npos) return std::string(path);
  std::string backup(path.substr(0, dot + 1));
  backup += kBackupExtension;
  const size_t rest = dot + 1 + kBackupExtension.size();
  if (rest < path.size()) backup += path.substr(rest);
  return backup;
}

std::string TemporaryNameBeside(Dos& dos, std::string_view path) {
  const std::string folder(FolderOf(path));
  const std::string backup = BackupName(path);
  // The names tried are QELCNV.$$$ and then QELCNV.$01 to QELCNV.$99, for example attempt 1 gives
  // "$01". An empty name is returned when all are taken.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::array<char, 4> extension{'$', '$', '$', '\0'};
    if (attempt > 0) {
      extension[1] = static_cast<char>('0' + attempt / 10);
      extension[2] = static_cast<char>('0' + attempt % 10);
    }
    const std::string candidate = folder + "QELCNV." + extension.data();
    if (SameName(candidate, path) || SameName(candidate, backup)) continue;
    if (!NameTaken(dos, candidate)) return candidate;
  }
  return {};
}

WriteResult WriteConvertedList(Dos& dos, std::string_view path, const AppList& list) {
  const std::string temporary = TemporaryNameBeside(dos, path);
  const int handle = temporary.empty() ? -1 : dos.Create(temporary);
  if (handle < 0) return {WriteFailure::kCannotCreate, std::string(path)};
  const bool written = WriteListTo(dos, handle, list);
  // The handle is closed even after a failed write, so the temporary can be deleted.
  if (!dos.Close(handle) || !written) {
    dos.Delete(temporary);
    return {WriteFailure::kCannotWrite, std::string(path)};
  }
  // DOS rename refuses an existing target: with an old backup present, no new
  // backup is made and the old list is simply replaced.
  const std::string backup = BackupName(path);
  const bool backed_up = !SameName(backup, path) && dos.Rename(path, backup);
  if (!dos.ReplaceFile(temporary, path)) {
    dos.Delete(temporary);
    if (backed_up && !dos.Rename(backup, path)) return {WriteFailure::kCannotMoveInPlace, backup};
    return {WriteFailure::kCannotMoveInPlace, std::string(path)};
  }
  // On success this returns the backup's name, or an empty name when no backup was made.
  return {WriteFailure::kNone, backed_up ? backup : std::string()};
}

}  // namespace qel
