// Build tool: writes the demo palmtop's icon files from their text source.
//
//   make_demo_icons ART-FILE PALMTOP-DIR
//
// Each icon of ART-FILE (see icon_art.h) becomes a 200-byte icon file in the
// palmtop, made by the same conversion as the launcher's built-in icon.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "demo/icon_art.h"

namespace fs = std::filesystem;
using qel::demo::Failure;

namespace {

void WriteIcon(const fs::path& root, const qel::demo::ArtIcon& icon) {
  const qel::IconImage image = qel::demo::ImageOf(icon);
  const fs::path path = qel::demo::HostPathOf(root, icon.dos_path);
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
    for (const qel::demo::ArtIcon& icon : qel::demo::ReadIconArt(argv[1])) {
      WriteIcon(argv[2], icon);
    }
  } catch (const Failure& failure) {
    std::cerr << "make_demo_icons: " << failure.message << "\n";
    return 1;
  } catch (const fs::filesystem_error& error) {
    std::cerr << "make_demo_icons: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
