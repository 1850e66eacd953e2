// Build tool: writes the demo palmtop's icon files from their text source.
//
//   make_demo_icons ART-FILE PALMTOP-DIR
//
// ART-FILE holds blocks of a line "icon: PATH" (a DOS path such as
// a:\system\icons\calc.icn) followed by 32 rows of 44 characters, "#" black
// and "." white; lines that begin with "# " are comments. Each becomes a 200-byte icon file in the
// palmtop, made by the same conversion as the launcher's built-in icon.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "applist/icon_image.h"

namespace fs = std::filesystem;

namespace {

struct Failure {
  std::string message;
};

struct ArtIcon {
  std::string dos_path;
  int line = 0;
  std::vector<std::string> rows;
};

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

std::vector<ArtIcon> ReadArt(const fs::path& file) {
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

// A DOS path on the palmtop as a host path under its root; no way out of it.
fs::path HostPathOf(const fs::path& root, const std::string& dos_path) {
  if (dos_path.size() < 4 || dos_path[1] != ':' || dos_path[2] != '\\' ||
      dos_path.find("..") != std::string::npos || dos_path.find('/') != std::string::npos) {
    throw Failure{"icon path must be absolute, like a:\\system\\icons\\x.icn: " + dos_path};
  }
  fs::path host = root / std::string(1, static_cast<char>(std::tolower(dos_path[0])));
  size_t start = 3;
  while (start <= dos_path.size()) {
    size_t end = dos_path.find('\\', start);
    if (end == std::string::npos) end = dos_path.size();
    if (end > start) host /= dos_path.substr(start, end - start);
    start = end + 1;
  }
  return host;
}

void WriteIcon(const fs::path& root, const ArtIcon& icon) {
  const std::string where = "icon at line " + std::to_string(icon.line);
  qel::IconRows rows;
  if (icon.rows.size() != rows.size()) throw Failure{where + ": needs 32 rows"};
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = icon.rows[i];
  qel::IconImage image;
  try {
    image = qel::IconFromRows(rows);
  } catch (const char* problem) {
    throw Failure{where + ": " + problem};
  }
  const fs::path path = HostPathOf(root, icon.dos_path);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  if (!out) throw Failure{"cannot write " + path.string()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_demo_icons ART-FILE PALMTOP-DIR\n";
    return 2;
  }
  try {
    for (const ArtIcon& icon : ReadArt(argv[1])) WriteIcon(argv[2], icon);
  } catch (const Failure& failure) {
    std::cerr << "make_demo_icons: " << failure.message << "\n";
    return 1;
  } catch (const fs::filesystem_error& error) {
    std::cerr << "make_demo_icons: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
