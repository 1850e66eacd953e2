// Build tool: makes the demo palmtop's root folder from demo/apps.txt.
//
//   make_demo_palmtop APPS-FILE SCRIPTS-DIR ICON-ART OUTPUT-DIR [DOS-DIR]
//
// An application with "dos:" instead of "script:" is one of the build's own
// DOS programs, taken from DOS-DIR; without DOS-DIR (no assembler at build
// time) a short script stands in its place and says why.
//
// The list file is written by the launcher's own list-file writer, so the
// demo always holds exactly what QEL reads. An application's "icon:" names
// one of the pictures of ICON-ART (see icon_art.h) by its path. OUTPUT-DIR is made anew on every
// run; a folder there that this tool did not make is refused.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "applist/list_file.h"
#include "demo/icon_art.h"

namespace fs = std::filesystem;

namespace {

// PrepareOutput deletes an existing output folder only when it holds this file.
constexpr const char* kMarkerFile = ".qel-demo-palmtop";
// Written at a "dos:" application's path when no DOS-DIR was given.
constexpr const char* kNoDosProgram =
    "#!/bin/sh\n"
    "echo \"This DOS program was not assembled: nasm was missing when QEL was built.\"\n";
// The demo's command.com runs qelcmd from the folder named by QEL_BIN, passing every argument on.
constexpr const char* kCommandCom =
    "#!/bin/sh\n"
    "exec \"$QEL_BIN/qelcmd\" \"$@\"\n";

struct DemoApp {
  int line = 0;  // where the block starts, for messages
  // A key repeated within one block keeps its last value.
  std::map<std::string, std::string> fields;
};

using qel::demo::Failure;

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// A block is a run of non-blank "key: value" lines; a blank line ends it, and the next key line
// starts a new DemoApp that records its line number. A "#" line is skipped without ending the
// block. Only the first colon splits, so "path: c:\apps\x.bat" gives key "path" and value
// "c:\apps\x.bat".
std::vector<DemoApp> ReadApps(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw Failure{"cannot read " + file.string()};
  std::vector<DemoApp> apps;
  bool in_block = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = Trim(line);
    if (text.empty()) {
      in_block = false;
      continue;
    }
    if (text[0] == '#') continue;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
      throw Failure{file.string() + ":" + std::to_string(number) + ": expected 'key: value'"};
    }
    if (!in_block) apps.push_back(DemoApp{number, {}});
    in_block = true;
    apps.back().fields[Trim(text.substr(0, colon))] = Trim(text.substr(colon + 1));
  }
  return apps;
}

// A missing key yields a reference to a static empty string, so callers may keep the reference,
// and an absent field is treated like an empty one.
const std::string& Field(const DemoApp& app, const std::string& key) {
  static const std::string kEmpty;
  const auto found = app.fields.find(key);
  return found == app.fields.end() ? kEmpty : found->second;
}

std::string Where(const DemoApp& app) {
  return "application at line " + std::to_string(app.line) + " (" + Field(app, "name") + ")";
}

void CheckLength(const DemoApp& app, const std::string& key, size_t max_chars) {
  // The limit is in bytes of the field's text as written.
  if (Field(app, key).size() > max_chars) {
    throw Failure{Where(app) + ": " + key + " longer than " + std::to_string(max_chars)};
  }
}

// The option bytes exactly as the application editor writes them.
void SetOptions(const DemoApp& app, qel::AppRecord& record) {
  // Options are words separated by whitespace; an unknown word stops the build, and a repeated
  // word changes nothing.
  std::istringstream words(Field(app, "options"));
  std::map<std::string, bool> on;
  for (std::string word; words >> word;) {
    static const char* const kKnown[] = {"help",  "mono", "dither", "invert",
                                         "pause", "ask",  "serial"};
    if (std::find(std::begin(kKnown), std::end(kKnown), word) == std::end(kKnown)) {
      throw Failure{Where(app) + ": unknown option '" + word + "'"};
    }
    on[word] = true;
  }
  using namespace qel;
  // help and serial are stored as plain 0 or 1; the other options use the record format's
  // option_on and option_off values.
  record.set_option(record::kHelpEnabled, on["help"] ? 1 : 0);
  record.set_option(record::kMono, on["mono"] ? option_on::kMono : option_off::kMono);
  record.set_option(record::kDither, on["dither"] ? option_on::kDither : option_off::kDither);
  record.set_option(record::kInvert, on["invert"] ? option_on::kInvert : option_off::kInvert);
  record.set_option(record::kPause, on["pause"] ? option_on::kPause : option_off::kPause);
  record.set_option(record::kAskArguments,
                    on["ask"] ? option_on::kAskArguments : option_off::kAskArguments);
  record.set_option(record::kSerialPort, on["serial"] ? 1 : 0);
}

// The picture the application names, or none: the main screen then draws
// its default icon.
void SetIcon(const DemoApp& app, const std::vector<qel::demo::ArtIcon>& art,
             qel::AppRecord& record) {
  const std::string& path = Field(app, "icon");
  // The flag is set before the lookup; a lookup that fails throws, and that stops the whole tool
  // anyway.
  record.set_option(qel::record::kHasIcon, path.empty() ? 0 : 1);
  if (path.empty()) return;
  const qel::demo::ArtIcon* icon = qel::demo::FindArtIcon(art, path);
  if (icon == nullptr) throw Failure{Where(app) + ": no icon " + path + " in the icon art"};
  const qel::IconImage image = qel::demo::ImageOf(*icon);
  std::copy(image.begin(), image.end(), record.icon().begin());
}

void FillRecord(const DemoApp& app, qel::AppRecord& record) {
  // The name is limited to 16 characters; path and tail may take one byte less than their record
  // fields.
  CheckLength(app, "name", 16);
  CheckLength(app, "path", qel::record::kPathSize - 1);
  CheckLength(app, "tail", qel::record::kTailSize - 1);
  CheckLength(app, "help", 80);
  // Lengths are checked first, so an overlong name is reported before a missing path.
  if (Field(app, "name").empty() || Field(app, "path").empty()) {
    throw Failure{Where(app) + ": needs a name and a path"};
  }
  const std::string& zoom = Field(app, "zoom");
  if (zoom != "S" && zoom != "M" && zoom != "L") {
    throw Failure{Where(app) + ": zoom must be S, M or L"};
  }
  record.set_name(Field(app, "name"));
  record.set_path(Field(app, "path"));
  record.set_tail(Field(app, "tail"));
  record.set_help_text(Field(app, "help"));
  // The zoom option holds the character code of the letter S, M or L.
  record.set_option(qel::record::kZoom, static_cast<uint8_t>(zoom[0]));
  SetOptions(app, record);
}

void WriteFile(const fs::path& path, const std::string& bytes, bool executable) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Failure{"cannot write " + path.string()};
  out.close();
  // The execute bits for owner, group and others are added to the file's existing permissions.
  if (executable) {
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
  }
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path.string()};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An existing folder without the marker is refused, so a mistaken OUTPUT-DIR is never deleted. A
// marked one is removed whole and rebuilt with the drive folders. The marker is written at once,
// so if a later step fails, the next run can still remove the half-made folder.
void PrepareOutput(const fs::path& out) {
  if (fs::exists(out)) {
    if (!fs::exists(out / kMarkerFile)) {
      throw Failure{out.string() + " exists and is not a demo palmtop made by this tool"};
    }
    fs::remove_all(out);
  }
  for (const char* folder : {"a/system/icons", "c/_dat", "d/dos", "d/_sys"}) {
    fs::create_directories(out / folder);
  }
  WriteFile(out / kMarkerFile, "made by make_demo_palmtop\n", false);
}

// What stands at the application's path: its script, or its DOS program.
void WriteProgram(const DemoApp& app, const fs::path& scripts, const fs::path& dos_programs,
                  const fs::path& out) {
  // HostPathOf refuses relative paths and "..", so the program lands inside the output folder.
  const fs::path target = qel::demo::HostPathOf(out, Field(app, "path"));
  const std::string& dos = Field(app, "dos");
  if (!dos.empty()) {
    // dos: and script: must be bare file names, read from DOS-DIR or SCRIPTS-DIR; a name with "/"
    // is refused.
    if (dos.find('/') != std::string::npos) throw Failure{Where(app) + ": dos: needs a file name"};
    if (dos_programs.empty()) {
      WriteFile(target, kNoDosProgram, true);
    } else {
      WriteFile(target, ReadWhole(dos_programs / dos), false);
    }
    return;
  }
  const std::string& script = Field(app, "script");
  if (script.empty() || script.find('/') != std::string::npos) {
    throw Failure{Where(app) + ": needs a script file name"};
  }
  WriteFile(target, ReadWhole(scripts / script), true);
}

void MakePalmtop(const fs::path& apps_file, const fs::path& scripts, const fs::path& art_file,
                 const fs::path& out, const fs::path& dos_programs) {
  const std::vector<DemoApp> apps = ReadApps(apps_file);
  const std::vector<qel::demo::ArtIcon> art = qel::demo::ReadIconArt(art_file);
  // Checked before PrepareOutput, after both input files were read, so bad input leaves the output
  // folder untouched.
  if (apps.size() > static_cast<size_t>(qel::list_header::kMaxCount)) {
    throw Failure{"more than 120 applications"};
  }
  PrepareOutput(out);
  qel::Memory memory(400000);
  qel::AppList list;
  if (!qel::InitAppList(memory, list)) throw Failure{"no memory for the list"};
  for (size_t i = 0; i < apps.size(); ++i) {
    auto block = memory.Allocate(qel::record::kSize);
    if (!block) throw Failure{"no memory for the records"};
    // Slot i is filled before count is raised to i + 1, so count always covers only filled slots.
    list.slots[i].emplace(std::move(*block));
    FillRecord(apps[i], *list.slots[i]);
    SetIcon(apps[i], art, *list.slots[i]);
    list.count = static_cast<int>(i + 1);
    // Each program is written as its record is filled; a failure midway leaves a partial folder
    // that carries the marker.
    WriteProgram(apps[i], scripts, dos_programs, out);
  }
  // The bytes come from the launcher's own list-file writer.
  const std::vector<uint8_t> bytes = qel::ListFileBytes(list);
  WriteFile(out / "c/_dat/applst.dat", std::string(bytes.begin(), bytes.end()), false);
  WriteFile(out / "d/dos/command.com", kCommandCom, true);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage, 1 means any failure while building, and 0 means success.
  if (argc != 5 && argc != 6) {
    std::cerr << "usage: make_demo_palmtop APPS-FILE SCRIPTS-DIR ICON-ART OUTPUT-DIR [DOS-DIR]\n";
    return 2;
  }
  try {
    // An empty DOS-DIR means none was given; WriteProgram tests for empty().
    MakePalmtop(argv[1], argv[2], argv[3], argv[4], argc == 6 ? argv[5] : "");
  } catch (const Failure& failure) {
    std::cerr << "make_demo_palmtop: " << failure.message << "\n";
    return 1;
  } catch (const fs::filesystem_error& error) {
    std::cerr << "make_demo_palmtop: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
