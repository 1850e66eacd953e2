/*
 * Works out, without writing anything, what each application of an imported list would do at its
 * launch here. ImportedView lays the entries an import writes over what the palmtop root already
 * holds, keyed by drive and DosNameKey'd names. Its Find looks in the imported entries first, then
 * in the root's drive folders, and can read a file's first bytes. LaunchVerdict follows one launch
 * path through that view to a single line: the tail length, the path's form, whether the file
 * exists, its kind, then DOSBox's own conditions. ListReport reads the list file through the same
 * view and reports the interpreter, each application's verdict and icon, and any drive refusal,
 * passing all outside text through PrintableText.
 */
#include "tools/qeltools/launch_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "applist/icon_image.h"
#include "host/dosbox/dos_program.h"
#include "host/dosbox/dosbox_config.h"
#include "host/dosbox/dosbox_runner.h"
#include "host/dosbox/drive_check.h"
#include "host/drives/drive_folders.h"
#include "palmtop/bytes.h"
#include "shell/launch.h"
#include "shell/launcher.h"
#include "tools/qeltools/charset.h"
#include "tools/qeltools/import_names.h"
#include "tools/qeltools/list_json.h"
#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

// What qelcmd says of a program it cannot run.
constexpr const char* kBadCommand = "Bad command or file name";

// Map key for a DOS path: drive index 0 gives 'A', and each name follows a backslash as its
// DosNameKey. The constructor and Find both build keys here, so an imported entry is found only
// when the names looked up key the same as its target names.
std::string Key(int drive, const std::vector<std::string>& names) {
  std::string key(1, static_cast<char>('A' + drive));
  for (const std::string& name : names) key += "\\" + DosNameKey(name);
  return key;
}

// A script or an ELF executable, told by its first bytes. The literal is split in two because
// "\x7fELF" in one piece would read the E and F as part of the hex escape.
bool StartsAsHostProgram(std::string_view head) {
  return head.starts_with("#!") || head.starts_with("\x7f" "ELF");
}

// The key of the text after the last dot of the last name, so a dot in a folder name does not
// count: "A:\V1.0\PROG" has no extension, and "C:\APPS\CALC.EXE" gives the key of EXE.
std::string Extension(std::string_view path) {
  const size_t last = path.find_last_of("\\/:");
  const std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? "" : DosNameKey(name.substr(dot + 1));
}

// The message the launch ends with when the interpreter cannot be loaded,
// without its bell and blank lines.
std::string NoInterpreterWords() {
  // Leading bell and newline characters and trailing newlines are dropped, so the message fits
  // inside one quoted line of the report.
  std::string words = kNoInterpreterMessage;
  while (!words.empty() && (words.front() == '\a' || words.front() == '\n')) words.erase(0, 1);
  while (!words.empty() && words.back() == '\n') words.pop_back();
  return words;
}

// The palmtop's bytes are converted to UTF-8 before escaping, so the list's own characters print
// as characters rather than as \xNN.
std::string DosText(const std::string& bytes) { return PrintableText(PalmtopToUtf8(bytes)); }

// The icon file the icon browser offers first: the program's own, beside
// it with the extension ".icn".
std::string OwnIconPath(std::string_view program) {
  // Only a dot after the last separator is cut: "C:\APPS\CALC.EXE" gives "C:\APPS\CALC.icn", while
  // "C:\V1.0\PROG" gives "C:\V1.0\PROG.icn".
  const size_t last = program.find_last_of("\\/:");
  const size_t dot = program.rfind('.');
  std::string path(program);
  if (dot != std::string_view::npos && (last == std::string_view::npos || dot > last)) path.resize(dot);
  return path + ".icn";
}

std::optional<DosPath> ParseLaunchPath(std::string_view path) {
  // The launch starts from C:\ unless the path says otherwise.
  return ParseDosPath(path, 2, DriveDirectories{});
}

// Starts from what the list record says, then adds what the program's own icon file would do.
// Nothing is added when that file is absent or a folder. Otherwise the line gives its size, or
// whether the width and height in the header it was read with match.
std::string IconLine(const ImportedView& view, const AppRecord& app, std::string_view program) {
  std::string line = app.has_icon() ? "icon: its own, in the list" : "icon: the default one";
  const std::string icon_path = OwnIconPath(program);
  const std::optional<DosPath> parsed = ParseLaunchPath(icon_path);
  const std::optional<ImportedView::Found> icon =
      parsed ? view.Find(*parsed, icon_image::kSize) : std::nullopt;
  if (!icon || icon->folder) return line;
  line += "; " + PrintableText(icon_path) + " beside the program ";
  if (icon->size < icon_image::kSize) {
    return line + "holds " + std::to_string(icon->size) +
           " bytes, fewer than an icon's 200: the icon browser shows nothing for it";
  }
  const auto bytes = reinterpret_cast<const uint8_t*>(icon->head.data());
  const std::span<const uint8_t> header(bytes, icon->head.size());
  if (GetU16(header, icon_image::kWidthOffset) != icon_image::kWidth_px ||
      GetU16(header, icon_image::kHeightOffset) != icon_image::kHeight_px) {
    return line + "is no 44 x 32 icon: the icon browser draws it as its header says";
  }
  return line + "is offered first in the icon browser";
}

}  // namespace

// Only entries the import writes (kNew, kReplace) are recorded. Merged folders and kept entries
// stay as the root has them, so Find reaches those through the drive folders. Every source's drive
// is listed even when it writes nothing, and a later source's entry with the same key replaces an
// earlier one.
ImportedView::ImportedView(std::string root, const std::vector<ImportSource>& sources)
    : root_(std::move(root)) {
  for (const ImportSource& source : sources) {
    const int drive = DriveOfLetter(source.letter);
    drives_.push_back(drive);
    for (const ImportEntry& entry : source.entries) {
      if (entry.action != ImportAction::kNew && entry.action != ImportAction::kReplace) continue;
      Taken taken;
      taken.tree = source.tree;
      taken.source_names = entry.names;
      taken.names = entry.target;
      taken.folder = entry.folder;
      // Any of the owner, group or other execute bits counts.
      taken.executable = (entry.mode & 0111) != 0;
      taken.size = entry.size;
      taken_[Key(drive, entry.target)] = std::move(taken);
    }
  }
}

// Tells whether the path's drive is one a source imports, not whether the path exists.
bool ImportedView::Imported(const DosPath& path) const {
  return std::find(drives_.begin(), drives_.end(), path.drive) != drives_.end();
}

std::optional<ImportedView::Found> ImportedView::Find(const DosPath& path, size_t head_bytes) const {
  Found found;
  // Imported entries are looked up first, so a file the import writes stands over the root's file
  // of that name.
  if (const auto taken = taken_.find(Key(path.drive, path.names)); taken != taken_.end()) {
    found.names = taken->second.names;
    found.folder = taken->second.folder;
    found.executable = taken->second.executable;
    found.size = taken->second.size;
    if (!found.folder && head_bytes > 0) {
      // The head is read from the source tree, opening each name below it without following a
      // link. When any open fails the entry is still returned, with an empty head.
      const int tree = open(taken->second.tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const int fd = tree < 0 ? -1 : OpenBelow(tree, taken->second.source_names, false);
      if (tree >= 0) close(tree);
      if (fd >= 0) {
        // At most head_bytes, and never more than the recorded size: asking 4 of a 2-byte file
        // reads 2. A read broken by a signal is retried; end of file or an error stops, and the
        // head is cut to what was read.
        found.head.resize(std::min<uint64_t>(head_bytes, found.size));
        size_t done = 0;
        while (done < found.head.size()) {
          const ssize_t got = read(fd, found.head.data() + done, found.head.size() - done);
          if (got < 0 && errno == EINTR) continue;
          if (got <= 0) break;
          done += static_cast<size_t>(got);
        }
        found.head.resize(done);
        close(fd);
      }
    }
    return found;
  }
  // Not imported: the root's drive folders as they stand, through the host path. A failed
  // ReadWhole leaves the head empty.
  const DriveFolders folders(root_);
  const std::optional<HostEntry> entry = folders.FindExisting(path);
  if (!entry) return std::nullopt;
  struct stat info;
  if (stat(entry->host_path.c_str(), &info) != 0) return std::nullopt;
  found.names = entry->stored_names;
  found.folder = S_ISDIR(info.st_mode);
  found.executable = access(entry->host_path.c_str(), X_OK) == 0;
  found.size = static_cast<uint64_t>(info.st_size);
  if (!found.folder && head_bytes > 0) {
    found.head = folders.files().ReadWhole(entry->host_path, head_bytes).value_or("");
  }
  return found;
}

// The checks run in the order the launch meets them, and the first that fails gives the line.
std::string LaunchVerdict(const ImportedView& view, std::string_view path, std::string_view tail) {
  const size_t length = CommandTail(path, tail).size();
  if (length > kCommandTailMax) {
    return "Cannot open: the command line is " + std::to_string(length) +
           " characters long; DOS takes " + std::to_string(kCommandTailMax) + ".";
  }
  // The interpreter runs the first word of the command.
  const std::string program = SplitDosCommandLine(path).program;
  if (program.empty()) return "no program: nothing runs";
  const std::optional<DosPath> parsed = ParseLaunchPath(program);
  const std::string extension = Extension(program);
  const std::string exm =
      "an .EXM file, a built-in application's kind, which runs only under the palmtop's "
      "System Manager: it does not run on a PC (" + std::string(kBadCommand) + ")";
  if (!parsed) return std::string("missing: ") + kBadCommand;
  // Four bytes are enough for the host-program marks "#!" and the ELF magic, and are what
  // DosProgramKindOf is given.
  const std::optional<ImportedView::Found> found = view.Find(*parsed, 4);
  if (!found) {
    if (extension == "EXM") return exm;
    // Drive index 3 is D:. When a source imports D:, a file missing there is simply missing.
    if (parsed->drive == 3 && !view.Imported(*parsed)) {
      return "a built-in application on the palmtop's own drive D:, which a PC does not have: "
             "it does not run here (" + std::string(kBadCommand) + ")";
    }
    return std::string("missing: ") + kBadCommand;
  }
  if (found->folder) return std::string("a folder, not a program: ") + kBadCommand;
  const DosProgramKind kind = DosProgramKindOf(program, found->head);
  if (kind == DosProgramKind::kNotDos) {
    if (StartsAsHostProgram(found->head)) {
      if (found->executable) return "a host program: runs on this PC";
      return std::string("a host program that may not be run (no execute bit): ") + kBadCommand;
    }
    if (extension == "EXM") return exm;
    return std::string("not a program this PC can run: ") + kBadCommand;
  }
  if (parsed->drive == DriveOfLetter(kDosboxOwnDrive)) {
    return std::string("a DOS program, but ") + kDosboxOwnDriveRefusal;
  }
  // The names as they stand on the drive, or as the import will write them, each checked against
  // what DOSBox takes.
  for (const std::string& name : found->names) {
    if (const std::string problem = DosboxNameProblem(name); !problem.empty()) {
      return "a DOS program, but DOSBox cannot take its path: " + PrintableText(problem);
    }
  }
  if (!FindOnPath("dosbox")) return std::string("a DOS program, but ") + kDosboxMissing;
  return "a DOS program: runs in DOSBox";
}

// The list file is looked up twice: first for its kind alone, then read up to kMaxReadBytes for
// the list reader.
std::vector<std::string> ListReport(const ImportedView& view) {
  std::vector<std::string> lines;
  const std::optional<DosPath> list_path = ParseLaunchPath(kDefaultListPath);
  if (!list_path || !view.Imported(*list_path)) return lines;
  const std::optional<ImportedView::Found> list_file = view.Find(*list_path);
  if (!list_file || list_file->folder) return lines;
  // The whole file, read where the view has it.
  const std::optional<ImportedView::Found> whole = view.Find(*list_path, kMaxReadBytes);
  const std::string list_name = kDefaultListPath;
  const std::string& head = whole->head;
  ToolList list;
  try {
    ReadToolList(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(head.data()), head.size()),
                 list_name, list);
  } catch (const ToolError& error) {
    lines.push_back(PrintableText(error.what()) + ": QEL starts with an empty list");
    return lines;
  }
  if (list.format == ListFormat::kRelease22) {
    lines.push_back(list_name +
                    ": a list of release 2.2: QEL starts with an empty list until qelcnv converts "
                    "it (qelcnv '" + list_name + "')");
    return lines;
  }
  lines.push_back("The applications of " + list_name + " (" + std::to_string(list.list.count) +
                  "), at their launch here:");
  // Every launch goes through the interpreter, which must be a host program.
  const std::optional<DosPath> interpreter = ParseLaunchPath(kCommandInterpreter);
  const std::optional<ImportedView::Found> shell = view.Find(*interpreter, 4);
  // Reported only when the list holds applications. The chain of conditions tests, in order:
  // missing, a folder, a host program without the execute bit, and otherwise no host program at
  // all.
  if (list.list.count > 0 &&
      (!shell || shell->folder || !StartsAsHostProgram(shell->head) || !shell->executable)) {
    const std::string what = !shell ? "is missing"
                             : shell->folder ? "is a folder"
                             : StartsAsHostProgram(shell->head) ? "may not be run (no execute bit)"
                                                                : "is no host program";
    lines.push_back(std::string("  ") + kCommandInterpreter + " " + what + ": every launch ends QEL with \"" +
                    NoInterpreterWords() + "\" (a host program must stand there, such as a two-line script that runs qelcmd; "
                    "see qelcmd(1))");
  }
  bool dos_programs = false;
  for (int i = 0; i < list.list.count; ++i) {
    const AppRecord& app = list.list.at(i);
    const std::string path(app.path());
    const std::string verdict = LaunchVerdict(view, path, app.tail());
    // Only the verdict of a DOS program that reaches DOSBox has a colon after "program". The "a
    // DOS program, but" lines are already refused, so on their own they do not lead to the drive
    // check.
    dos_programs = dos_programs || verdict.starts_with("a DOS program: ");
    lines.push_back("  " + std::to_string(i + 1) + ". " + DosText(std::string(app.name())) + "  " +
                    DosText(path) + ": " + verdict);
    lines.push_back("     " + IconLine(view, app, SplitDosCommandLine(path).program));
  }
  if (dos_programs) {
    // What stops every DOS program before DOSBox starts: a drive folder
    // that is a link, or an entry of the drives that leads out of them.
    std::vector<CheckedDrive> drives;
    std::optional<std::string> refusal;
    const DriveFolders folders(view.root());
    // The 26 drive folders are checked in letter order, stopping at the first refused one. Folders
    // that exist are resolved to their real paths, and any that cannot be resolved are left out of
    // CheckDrives, which runs only when no folder was refused.
    for (int drive = 0; drive < 26 && !refusal; ++drive) {
      const char letter = static_cast<char>('A' + drive);
      refusal = RefusedDriveFolder(letter, folders.root() + "/" + static_cast<char>('a' + drive));
      const std::optional<std::string> folder = folders.DriveFolder(drive);
      std::error_code error;
      if (!folder) continue;
      const std::string real = std::filesystem::canonical(*folder, error).string();
      if (!error) drives.push_back(CheckedDrive{letter, real});
    }
    if (!refusal) refusal = CheckDrives(drives).refusal;
    if (refusal) {
      lines.push_back("  No DOS program runs while the drives hold this: " + PrintableText(*refusal));
    }
  }
  return lines;
}

// Printable ASCII passes as it is; bytes below 0x20 and 0x7f become \x with two lower-case hex
// digits. A lead byte from C2 to DF opens two bytes, E0 to EF three, and F0 to F4 four. Bytes 80
// to C1 open none, so they are escaped.
std::string PrintableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string printable;
  auto escape = [&](unsigned char c) {
    printable += "\\x";
    printable += kHex[c >> 4];
    printable += kHex[c & 15];
  };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7f) {
        escape(c);
      } else {
        printable += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A whole UTF-8 character of a printing kind, or its bytes escaped.
    const size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    uint32_t point = length == 4 ? c & 0x07 : length == 3 ? c & 0x0F : c & 0x1F;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      point = point << 6 | (next & 0x3F);
    }
    // A well-formed character is kept only when it prints. It must be at or above U+00A0, so C1
    // controls are escaped. It must not be an overlong three- or four-byte form, above U+10FFFF,
    // or a surrogate. C3 A9 gives U+00E9 and is kept; C2 85 gives U+0085, so both bytes come out
    // escaped.
    valid = valid && point >= 0xA0 && !(length == 3 && point < 0x800) &&
            !(length == 4 && (point < 0x10000 || point > 0x10FFFF)) && !(point >= 0xD800 && point < 0xE000);
    if (valid) {
      printable.append(text.substr(i, length));
      i += length;
    } else {
      // Only the lead byte is escaped here; each byte after it is looked at again, and
      // continuation bytes, which open no character, are escaped one by one.
      escape(c);
      ++i;
    }
  }
  return printable;
}

}  // namespace qel::tools
