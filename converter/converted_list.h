#pragma once
// Puts the converted list where the old one was. The new file is written
// beside the old one under a temporary name and moved into place only when
// complete, so a full disk or a failed create never costs the user the list.

#include <string>
#include <string_view>

#include "applist/app_list.h"
#include "palmtop/dos.h"

namespace qel {

// The path with "bak" over the three characters after its first "." (a "."
// in a directory name counts); the path itself when it has no ".".
std::string BackupName(std::string_view path);

// The temporary file the new list is written to: in the list's own folder,
// so that moving it into place is a rename on the same drive.
std::string TemporaryNameBeside(Dos& dos, std::string_view path);

enum class WriteFailure {
  kNone,
  kCannotCreate,  // the temporary file could not be created
  kCannotWrite,   // a write or the close failed (a full disk)
  kCannotMoveInPlace,
};

struct WriteResult {
  WriteFailure failure = WriteFailure::kNone;
  // Where the old list is now: `path` after a failure that was undone, the
  // backup name after a success with a backup. Empty after a success without
  // a backup (the old file was replaced).
  std::string old_list_path;

  bool written() const { return failure == WriteFailure::kNone; }
};

// Writes the header and the `count` records of `list` and, once they are all
// on the drive, renames the old file to its backup name (no backup when that
// rename fails, for instance because the backup exists) and moves the new
// file to `path`. On any failure the old file stays at `path` as it was.
WriteResult WriteConvertedList(Dos& dos, std::string_view path, const AppList& list);

}  // namespace qel
