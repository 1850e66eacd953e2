#pragma once
// The list file: a 492-byte header and `count` records of 409 bytes, read
// whole at start-up and rewritten whole after every change. Also the letter
// table the key loop uses to launch by hotkey letter.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "applist/app_list.h"
#include "toolkit/toolkit.h"

namespace qel {

// Results of LoadAppList and SaveAppList.
enum class ListResult {
  kDone,
  kCannotOpen,  // or, saving, cannot be written
  kWrongKind,
};

inline constexpr const char* kLoadOutOfMemory = "\a\nLoadDAT: Out of memory.\n";

// Takes the header block from `memory` and empties the list, with the magic
// set. False when there is no memory for the header.
bool InitAppList(Memory& memory, AppList& list);
// Writes "QEL240" into the header, so every later save has a valid one.
void SetListMagic(AppList& list);
// Frees every record block; the list is then empty.
void FreeAppRecords(AppList& list);

// Reads the list file at `path` over `list`. ListResult::kCannotOpen leaves the list
// as it was; ListResult::kWrongKind (magic without "QEL240", a count outside 0..120,
// a header cut short) leaves it empty. A file cut short inside the records
// keeps the records it holds whole. No memory for a record ends the program
// with kLoadOutOfMemory.
ListResult LoadAppList(Toolkit& toolkit, std::string_view path, AppList& list);

// Writes the list to `path`, leaving out record `skip` (kNoIndex for none),
// behind a "Please wait..." window with a progress bar. The new file is
// written beside the old one and moved over it only when complete, so a full
// disk or a failed write keeps the old file whole; the result is then
// ListResult::kCannotOpen and the list in memory is unchanged. With a valid `skip`
// and success, `count` drops by one; the records stay in their slots.
ListResult SaveAppList(Toolkit& toolkit, std::string_view path, AppList& list, int skip = kNoIndex);

// The whole file `SaveAppList` writes, as bytes: for tools that build a list
// file outside the palmtop (the demo palmtop).
std::vector<uint8_t> ListFileBytes(const AppList& list, int skip = kNoIndex);

// Entry k gets the index of the last application whose first "&" is followed
// by the letter 'A' + k (either case); -1 where none. Returns `count`.
int RebuildLetterTable(const AppList& list, LetterTable& letters);

// The name of the file a save writes before it replaces `path`: in the same
// folder, so that the replacement is one step on one drive.
std::string ListTempPath(std::string_view path);

}  // namespace qel
