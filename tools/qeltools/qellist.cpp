// qellist: QEL's list file on a PC, as a table to read and as JSON to edit.
//
//   qellist show LIST
//   qellist export LIST            JSON on standard output
//   qellist import JSON LIST       JSON may be "-" for standard input
//
// An import checks the whole JSON first and writes nothing when anything is
// wrong; export then import gives the list file back byte for byte.

#include <CLI/CLI.hpp>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "tools/qeltools/command_line.h"
#include "tools/qeltools/list_json.h"
#include "tools/qeltools/tool_files.h"

namespace {

using qel::tools::ToolError;
using qel::tools::ToolFiles;

// Status 1 covers read, write, JSON and output errors. Usage errors get their status from
// ParseCommandLine.
constexpr int kFileError = 1;

// Things worth knowing about a list that are not errors, on standard error.
void NoteOddities(const qel::tools::ToolList& list, const std::string& path, bool exporting) {
  // Notes go to standard error, so an export's standard output stays pure JSON when redirected.
  if (list.format == qel::tools::ListFormat::kRelease22) {
    std::cerr << path << ": a 2.2 list, read as QELCNV converts it"
              << (exporting ? "; an import writes today's format" : "") << "\n";
  }
  // Trailing bytes are only reported here; show and export work on the records alone.
  if (list.bytes_after_records > 0) {
    std::cerr << path << ": " << list.bytes_after_records
              << " bytes after the last application are left out, as QEL leaves them\n";
  }
}

// "-" reads all of standard input to its end. Any other path goes through ToolFiles, so a DOS path
// reads under the palmtop root.
std::string ReadText(const ToolFiles& files, const std::string& path) {
  if (path == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), {});
  }
  const std::vector<uint8_t> bytes = files.Read(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "QEL's application list on a PC: a table to read, JSON to edit and build a list from.\n"
      "Lists of release 2.2 are read as QELCNV converts them. A path that starts with a\n"
      "drive letter and \":\" (c:\\_dat\\applst.dat) is a DOS path under the palmtop root;\n"
      "any other path is a file of this PC.",
      "qellist"};
  app.require_subcommand(1);
  app.fallthrough();
  std::string root;
  qel::tools::AddRootOption(app, root);
  app.footer(
      "Examples:\n"
      "  qellist --root ~/palmtop show 'c:\\_dat\\applst.dat'\n"
      "  qellist export applst.dat > apps.json\n"
      "  qellist import apps.json applst.dat\n"
      "Exit status: 0 done; 1 an error, one line each on standard error (an import\n"
      "names the line and field of each and writes nothing); 2 a command line that\n"
      "cannot be taken.");

  std::string list_path;
  std::string json_path;
  CLI::App* show = app.add_subcommand("show", "the list as a table, one application a line");
  show->add_option("LIST", list_path, "the list file")->required();
  CLI::App* export_list = app.add_subcommand(
      "export", "the list as JSON on standard output: texts, options as words, icons as art");
  export_list->add_option("LIST", list_path, "the list file")->required();
  CLI::App* import_list = app.add_subcommand(
      "import", "writes LIST from JSON after checking all of it; nothing is written on an error");
  import_list->add_option("JSON", json_path, "the JSON file, or - for standard input")->required();
  import_list->add_option("LIST", list_path, "the list file to write")->required();

  if (const std::optional<int> status = qel::tools::ParseCommandLine(app, argc, argv)) {
    return *status;
  }

  try {
    const ToolFiles files(root.empty() ? std::nullopt : std::optional<std::string>(root));
    // The whole list file is built in memory before Write is reached. An error thrown while
    // building it therefore leaves LIST untouched.
    if (import_list->parsed()) {
      const std::string json_name = json_path == "-" ? "(standard input)" : json_path;
      const std::vector<uint8_t> file =
          qel::tools::ListFileFromJson(ReadText(files, json_path), json_name);
      files.Write(list_path, file);
      return 0;
    }
    qel::tools::ToolList list;
    qel::tools::ReadToolList(files.Read(list_path), list_path, list);
    // The exporting flag makes the 2.2 note add that an import writes today's format.
    NoteOddities(list, list_path, export_list->parsed());
    if (show->parsed()) {
      std::cout << qel::tools::ListTable(list.list);
    } else {
      // dump(2) pretty-prints with a two-space indent; the trailing newline ends the output.
      std::cout << qel::tools::ListToJson(list.list).dump(2) << "\n";
    }
    std::cout.flush();
    // Exit 1 if writing standard output failed, for example on a full disk behind a redirect.
    return std::cout ? 0 : kFileError;
  } catch (const qel::tools::ImportErrors& errors) {
    for (const std::string& line : errors.lines) std::cerr << line << "\n";
    return kFileError;
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return kFileError;
  }
}
