// qelicon: icon files for QEL from pictures drawn on a PC, and back.
//
//   qelicon to-icn PICTURE... ICON|FOLDER [--threshold N] [--at X,Y]
//   qelicon to-png ICON... PNG|FOLDER [--scale N]
//   qelicon show ICON...
//
// Every picture is checked before any icon is written: with one error
// nothing is written at all.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "palmtop/bytes.h"
#include "tools/qeltools/command_line.h"
#include "tools/qeltools/icon_convert.h"
#include "tools/qeltools/tool_files.h"

namespace {

using qel::IconImage;
using qel::tools::ToolError;
using qel::tools::ToolFiles;

// Exit status for a file that cannot be read, converted or written. kUsageError comes from the
// shared command-line code and is kept apart for a command line that cannot be taken.
constexpr int kFileError = 1;
using qel::tools::kUsageError;

// Where each output goes: one input to the path given, several into a folder
// under their own names with the new extension.
std::vector<std::string> Targets(const ToolFiles& files, const std::vector<std::string>& inputs,
                                 const std::string& last, const std::string& extension) {
  // A single input goes straight to the last path unless that path is an existing folder. For
  // example, "to-icn top.png top.icn" gives {"top.icn"}, while "to-icn top.png icons/" falls
  // through to the folder case.
  if (inputs.size() == 1 && !files.IsFolder(last)) return {last};
  // With several inputs the last path must already be a folder; it is never created here.
  if (!files.IsFolder(last)) {
    throw ToolError(last + ": not a folder; with several files the last one names the folder");
  }
  std::vector<std::string> targets;
  for (const std::string& input : inputs) {
    // Each target keeps the input's base name, which is its last component without the last
    // extension, and adds the new one. So "art/top.png" into "icons/" with ".icn" becomes
    // "icons/top.icn", and a DOS folder gets a backslash separator from InFolder.
    targets.push_back(ToolFiles::InFolder(last, ToolFiles::BaseName(input) + extension));
  }
  return targets;
}

// The pictures that to-icn takes, told apart from an icon file by how
// they start.
std::string PictureKind(const std::vector<uint8_t>& bytes) {
  // The eight-byte PNG signature. A file shorter than it cannot match, so the size test comes
  // first.
  static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= sizeof kPngSignature &&
      std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
    return "PNG";
  }
  // PBM magic: "P1" for plain or "P4" for raw, followed by whitespace. bytes[2] is a uint8_t, so
  // std::isspace gets a value in the unsigned-char range.
  if (bytes.size() >= 3 && bytes[0] == 'P' && (bytes[1] == '1' || bytes[1] == '4') &&
      std::isspace(bytes[2])) {
    return "PBM";
  }
  // An empty kind means neither picture format, and ReadIcon then goes on to treat the bytes as a
  // possible icon.
  return "";
}

// Refuses a picture with a hint to use to-icn, then requires at least kSize bytes. It copies the
// icon's worth of leading bytes and ignores anything after them. A file of the right length is
// still refused unless its header gives 44 x 32.
IconImage ReadIcon(const ToolFiles& files, const std::string& path) {
  const std::vector<uint8_t> bytes = files.Read(path);
  if (const std::string kind = PictureKind(bytes); !kind.empty()) {
    throw ToolError(path + ": a " + kind +
                    " picture, not an icon file (to-icn makes an icon of it)");
  }
  if (bytes.size() < qel::icon_image::kSize) {
    throw ToolError(path + ": " + std::to_string(bytes.size()) + " bytes; an icon file holds 200");
  }
  IconImage icon;
  std::copy_n(bytes.begin(), icon.size(), icon.begin());
  // Width and height are 16-bit header fields read with GetU16 from the copied icon, not from the
  // raw file bytes.
  const int width = qel::GetU16(icon, qel::icon_image::kWidthOffset);
  const int height = qel::GetU16(icon, qel::icon_image::kHeightOffset);
  if (width != qel::icon_image::kWidth_px || height != qel::icon_image::kHeight_px) {
    throw ToolError(path + ": not an icon file (its header says " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels, not 44 x 32)");
  }
  return icon;
}

// Makes every output in memory, reporting each failure on its own line;
// writes them only when all were made. The exit status.
int ConvertAll(const ToolFiles& files, const std::vector<std::string>& paths,
               const std::string& extension,
               const std::function<std::vector<uint8_t>(const std::string&)>& convert) {
  // The last path is the destination and all paths before it are inputs. PATHS is declared with
  // expected(2, -1), so there is always at least one input.
  std::vector<std::string> inputs(paths.begin(), paths.end() - 1);
  std::vector<std::string> targets;
  try {
    // A bad destination is one error that stops the run before any input is read.
    targets = Targets(files, inputs, paths.back(), extension);
  } catch (const ToolError& error) {
    std::cerr << error.what() << "\n";
    return kFileError;
  }
  int errors = 0;
  std::vector<std::vector<uint8_t>> outputs;
  // Every target is checked before anything is written: one that cannot be
  // written (a folder at its name, a read-only file) or that two inputs
  // would share stops the whole run. DOS names are one case, so top.pbm and
  // TOP.pbm would make one DOS file.
  std::map<std::string, size_t> made_from;
  // Every input is checked for a shared target, checked for writability and converted in memory. A
  // failure is printed and counted, and the loop goes on, so one run reports every problem.
  for (size_t i = 0; i < inputs.size(); ++i) {
    try {
      // SameFileKey upper-cases DOS paths and turns '/' into '\'; host paths stay as given. When
      // emplace finds the key already taken, `other` points at the earlier input that claimed it.
      const auto [other, fresh] = made_from.emplace(ToolFiles::SameFileKey(targets[i]), i);
      if (!fresh) {
        const std::string& first = targets[other->second];
        // Example: top.pbm and TOP.pbm into c:\icons give c:\icons\top.icn and c:\icons\TOP.icn,
        // which both key to C:\ICONS\TOP.ICN. The second is refused "which DOS takes for
        // c:\icons\top.icn". When the two target texts are identical, the DOS clauses are left
        // out.
        throw ToolError(inputs[i] + ": would be written to " + targets[i] +
                        (first == targets[i] ? "" : ", which DOS takes for " + first) + ", where " +
                        inputs[other->second] + " goes" +
                        (first == targets[i] ? "" : " (DOS names are one case)"));
      }
      files.CheckWritable(targets[i]);
      outputs.push_back(convert(inputs[i]));
    } catch (const ToolError& error) {
      std::cerr << error.what() << "\n";
      ++errors;
    }
  }
  // outputs holds one entry per target only when no error was counted. That is why the loop below
  // may index it by target.
  if (errors > 0) return kFileError;
  for (size_t i = 0; i < targets.size(); ++i) {
    try {
      // Write runs CheckWritable again before it writes. A failure here returns at once, and files
      // already written in this loop stay.
      files.Write(targets[i], outputs[i]);
    } catch (const ToolError& error) {
      std::cerr << error.what() << "\n";
      return kFileError;
    }
  }
  return 0;
}

// Splits at the first comma; both sides must be whole integers with nothing left over. "3,4" gives
// {3,4}, while "3", "3,4px" and "," give nullopt. std::stoi accepts leading whitespace and a sign,
// so " -1,2" gives {-1,2}; the range is not checked here.
std::optional<qel::tools::Placement> ParsePlacement(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  try {
    size_t used_x = 0;
    size_t used_y = 0;
    const std::string x_text = text.substr(0, comma);
    const std::string y_text = text.substr(comma + 1);
    const int x = std::stoi(x_text, &used_x);
    const int y = std::stoi(y_text, &used_y);
    // stoi stops at the first character it cannot use and reports how many it took. Comparing that
    // count with each side's length rejects trailing text.
    if (used_x != x_text.size() || used_y != y_text.size()) return std::nullopt;
    return qel::tools::Placement{x, y};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Icon files for QEL: 44 x 32 one-bit pictures of 200 bytes.\n"
      "A path that starts with a drive letter and \":\" (c:\\apps\\top.icn) is a DOS path\n"
      "under the palmtop root; any other path is a file of this PC.",
      "qelicon"};
  // Exactly one subcommand. fallthrough lets main-app options such as --root also appear after the
  // subcommand name.
  app.require_subcommand(1);
  app.fallthrough();
  std::string root;
  qel::tools::AddRootOption(app, root);
  app.footer(
      "Examples:\n"
      "  qelicon --root ~/palmtop to-icn top.png 'c:\\apps\\top.icn'\n"
      "  qelicon to-png top.icn top.png --scale 4\n"
      "  qelicon to-icn art/*.png icons/\n"
      "  qelicon show top.icn\n"
      "Exit status: 0 done; 1 an error, one line each on standard error, and nothing\n"
      "written; 2 a command line that cannot be taken.");

  std::vector<std::string> to_icn_paths;
  int threshold = qel::tools::kDefaultThreshold;
  std::string at;
  CLI::App* to_icn = app.add_subcommand(
      "to-icn",
      "PNG or PBM pictures of at most 44 x 32 pixels to icon files; dark pixels are black");
  to_icn->add_option("PATHS", to_icn_paths, "PICTURE ICON, or PICTURE... FOLDER")
      ->required()
      ->expected(2, -1);
  // Range 0 to 256 inclusive, so that 256 can turn even level 255 black.
  to_icn
      ->add_option("--threshold", threshold,
                   "grey level below which a pixel is black, 0 to 256 (greys run from 0 "
                   "black to 255 white: 0 leaves all white, 256 makes all black)")
      ->check(CLI::Range(0, 256))
      ->type_name("N")
      ->capture_default_str();
  to_icn
      ->add_option("--at", at,
                   "X,Y: the icon pixel where a smaller picture's top-left corner goes "
                   "(default: centred)")
      ->type_name("X,Y");

  std::vector<std::string> to_png_paths;
  int scale = 1;
  CLI::App* to_png = app.add_subcommand("to-png", "icon files to PNG pictures");
  to_png->add_option("PATHS", to_png_paths, "ICON PNG, or ICON... FOLDER")
      ->required()
      ->expected(2, -1);
  to_png->add_option("--scale", scale, "picture pixels for each icon pixel, across and down")
      ->check(CLI::Range(1, 16))
      ->type_name("N")
      ->capture_default_str();

  std::vector<std::string> show_paths;
  CLI::App* show = app.add_subcommand("show", "icon files as text art: \"#\" black, \".\" white");
  show->add_option("ICONS", show_paths, "icon files")->required();

  if (const std::optional<int> status = qel::tools::ParseCommandLine(app, argc, argv)) {
    return *status;
  }

  // With no --root, only host paths work; a DOS path throws once it is used.
  const ToolFiles files(root.empty() ? std::nullopt : std::optional<std::string>(root));
  if (to_icn->parsed()) {
    qel::tools::Placement placement;
    // Without --at the placement stays default-constructed, which the help describes as centred.
    if (!at.empty()) {
      const std::optional<qel::tools::Placement> parsed = ParsePlacement(at);
      if (!parsed) {
        std::cerr << "qelicon: --at takes X,Y such as 0,0, not " << at << "\n";
        return kUsageError;
      }
      placement = *parsed;
    }
    // Pictures are read with the icon's size as the limit, so a larger one is refused before its
    // pixels are decoded.
    return ConvertAll(files, to_icn_paths, ".icn", [&](const std::string& path) {
      const qel::tools::GreyPicture picture = qel::tools::ReadPicture(
          files.Read(path), path, qel::icon_image::kWidth_px, qel::icon_image::kHeight_px);
      const IconImage icon = qel::tools::IconOfPicture(picture, path, threshold, placement);
      return std::vector<uint8_t>(icon.begin(), icon.end());
    });
  }
  if (to_png->parsed()) {
    return ConvertAll(files, to_png_paths, ".png", [&](const std::string& path) {
      return qel::tools::EncodePng(qel::tools::PictureOfIcon(ReadIcon(files, path), scale));
    });
  }
  // Reached only for show, since exactly one subcommand is required. Each icon is handled on its
  // own: one bad file sets status 1, and the rest still print.
  int status = 0;
  for (size_t i = 0; i < show_paths.size(); ++i) {
    try {
      const IconImage icon = ReadIcon(files, show_paths[i]);
      // With several icons, each gets its path as a heading, and a blank line separates it from
      // the one before.
      if (show_paths.size() > 1) std::cout << (i > 0 ? "\n" : "") << show_paths[i] << ":\n";
      for (const std::string& row : qel::tools::ArtOfIcon(icon)) std::cout << row << "\n";
    } catch (const ToolError& error) {
      // Flushing stdout first keeps the art already printed ahead of the error line when both
      // streams share a terminal.
      std::cout.flush();
      std::cerr << error.what() << "\n";
      status = kFileError;
    }
  }
  return status;
}
