/*
 * Reads the text art into ArtIcon blocks and turns them into images. ReadIconArt only groups lines
 * and checks that rows use "#" and "." alone. ImageOf checks the row count, hands the rows to
 * IconFromRows and prefixes any problem with the block's line. FindArtIcon and HostPathOf let the
 * build tools look an icon up by its DOS path and place that path under a host root.
 */
#include "demo/icon_art.h"

#include <cctype>
#include <fstream>

namespace qel::demo {
namespace {

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<ArtIcon> ReadIconArt(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw Failure{"cannot read " + file.string()};
  std::vector<ArtIcon> icons;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = Trim(line);
    if (text.empty() || text.rfind("# ", 0) == 0) continue;  // rows hold no blanks
    if (text.rfind("icon:", 0) == 0) {
      icons.push_back(ArtIcon{Trim(text.substr(5)), number, {}});
    } else if (text.find_first_not_of("#.") == std::string::npos && !icons.empty()) {
      icons.back().rows.push_back(text);
    } else {
      throw Failure{file.string() + ":" + std::to_string(number) + ": not an icon row"};
    }
  }
  return icons;
}

IconImage ImageOf(const ArtIcon& icon) {
  const std::string where = "icon at line " + std::to_string(icon.line);
  IconRows rows;
  // Only the count of 32 is checked here; row widths are left to IconFromRows, which reports a
  // problem by throwing a C string.
  if (icon.rows.size() != rows.size()) throw Failure{where + ": needs 32 rows"};
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = icon.rows[i];
  try {
    return IconFromRows(rows);
  } catch (const char* problem) {
    throw Failure{where + ": " + problem};
  }
}

const ArtIcon* FindArtIcon(const std::vector<ArtIcon>& icons, const std::string& dos_path) {
  for (const ArtIcon& icon : icons) {
    if (Lower(icon.dos_path) == Lower(dos_path)) return &icon;
  }
  return nullptr;
}

std::filesystem::path HostPathOf(const std::filesystem::path& root, const std::string& dos_path) {
  // "c:\apps\x.bat" passes; "c:apps" fails because index 2 is not a backslash, and any ".." or "/"
  // is refused so the result cannot leave `root`.
  if (dos_path.size() < 4 || dos_path[1] != ':' || dos_path[2] != '\\' ||
      dos_path.find("..") != std::string::npos || dos_path.find('/') != std::string::npos) {
    throw Failure{"path must be absolute, like c:\\apps\\x.bat: " + dos_path};
  }
  std::filesystem::path host =
      root /
      std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(dos_path[0]))));
  size_t start = 3;
  // The `<=` lets the last name be taken when the path has no trailing backslash, and doubled
  // backslashes give empty names that are skipped: "c:\apps\x.bat" becomes root/c/apps/x.bat.
  while (start <= dos_path.size()) {
    size_t end = dos_path.find('\\', start);
    if (end == std::string::npos) end = dos_path.size();
    if (end > start) host /= dos_path.substr(start, end - start);
    start = end + 1;
  }
  return host;
}

}  // namespace qel::demo
