#pragma once
// A list file as text a person can read and edit: a table for the terminal
// and JSON that comes back to the same file byte for byte. The JSON names
// each application's texts, its launch options as words and its icon as
// text art; what carries no meaning but stands in the file (bytes after a
// text's terminator, an odd option byte, stale icon bytes) rides along under
// "raw" and in "header", so an export imported again gives the file it came
// from.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "applist/app_list.h"
#include "palmtop/memory.h"

namespace qel::tools {

enum class ListFormat { kCurrent, kRelease22 };

// A list file read into memory for the tools.
struct ToolList {
  Memory memory{1u << 20};
  AppList list;
  ListFormat format = ListFormat::kCurrent;
  size_t bytes_after_records = 0;  // ignored by QEL, and so by the tools
};

// Reads a list file of today's format, or one of release 2.2 converted as
// QELCNV converts it. Throws ToolError naming `name` for anything else, for a
// count outside 0 to 120 and for a file that ends inside a record.
void ReadToolList(std::span<const uint8_t> bytes, const std::string& name, ToolList& out);

nlohmann::ordered_json ListToJson(const AppList& list);

// The errors of an import, one line each: "NAME:LINE: FIELD: what".
struct ImportErrors {
  std::vector<std::string> lines;
};

// The list file the JSON describes, or ImportErrors with every error found.
std::vector<uint8_t> ListFileFromJson(std::string_view text, const std::string& name);

// The list as a table, one application a line (its help text on a line of
// its own below it).
std::string ListTable(const AppList& list);

}  // namespace qel::tools
