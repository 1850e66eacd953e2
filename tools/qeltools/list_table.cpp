/*
 * Renders a list as a fixed-width table for the terminal. Each application becomes one row of
 * name, path, arguments, zoom, options and icon, with control characters shown in caret form.
 * Column widths come from the widest cell counted in UTF-8 characters, and a help text gets its
 * own indented line below its row.
 */
#include "tools/qeltools/list_json.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/qeltools/charset.h"
#include "tools/qeltools/list_fields.h"

namespace qel::tools {
namespace {

// The width a UTF-8 text takes in a terminal: one column a character.
size_t Columns(const std::string& text) {
  // Counts every byte that is not a UTF-8 continuation byte, so "é" is two bytes and one column.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Padded(const std::string& text, size_t width) {
  return text + std::string(width > Columns(text) ? width - Columns(text) : 0, ' ');
}

// A text for the terminal: control characters in caret form ("^[" for
// escape), so that a name cannot move the cursor or change the terminal.
std::string ForTerminal(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      // XOR with 0x40 gives the caret letter: 0x1B becomes '[' and 0x7F becomes '?'.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return PalmtopToUtf8(shown);
}

std::string ByteText(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

std::string OptionWords(const AppRecord& app) {
  std::string words;
  for (const OptionField& option : kOptionFields) {
    const uint8_t byte = app.option(option.offset);
    std::string word = option.key;
    std::replace(word.begin(), word.end(), '_', '-');
    // An option at its on byte shows its name, at its off byte nothing, and any other byte as
    // name=value, e.g. "mono=0x07".
    if (byte == option.on) {
      words += (words.empty() ? "" : " ") + word;
    } else if (byte != option.off) {
      words += (words.empty() ? "" : " ") + word + "=" + ByteText(byte);
    }
  }
  return words.empty() ? "-" : words;
}

}  // namespace

std::string ListTable(const AppList& list) {
  std::vector<std::vector<std::string>> rows = {
      {"#", "Name", "Path", "Arguments", "Zoom", "Options", "Icon"}};
  // Kept in step with rows, so the header row has an empty help.
  std::vector<std::string> helps = {""};
  for (int i = 0; i < list.count; ++i) {
    const AppRecord& app = list.at(i);
    const Json zoom = ZoomValue(app.option(record::kZoom));
    rows.push_back(
        {std::to_string(i + 1), ForTerminal(app.name()), ForTerminal(app.path()),
         ForTerminal(app.tail()),
         zoom.is_string() ? zoom.get<std::string>() : ByteText(app.option(record::kZoom)),
         OptionWords(app), app.has_icon() ? "own" : "default"});
    helps.push_back(ForTerminal(app.help_text()));
  }
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Columns(row[c]));
  }
  std::string table;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      // Each cell is padded to two spaces past the widest cell in its column. The last column is
      // not padded.
      line += c + 1 < rows[r].size() ? Padded(rows[r][c], widths[c] + 2) : rows[r][c];
    }
    table += line + "\n";
    if (!helps[r].empty()) table += std::string(widths[0] + 2, ' ') + "help: " + helps[r] + "\n";
  }
  return table;
}

}  // namespace qel::tools
