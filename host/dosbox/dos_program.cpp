/*
 * Decides how the host's interpreter treats a file, and splits a command line for DOS.
 * DosProgramKindOfFile reads up to four leading bytes and passes them with the path to
 * DosProgramKindOf, where host-executable bytes win over any extension. SplitDosCommandLine
 * separates the program name from a tail that keeps its blanks.
 */
#include "host/dosbox/dos_program.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace qel {
namespace {

std::string UpperExtension(std::string_view name) {
  // Only the last path name counts, so a dot in a folder name is no extension: "A.DIR\PROG" gives
  // "".
  const size_t separator = name.find_last_of("\\/:");
  const std::string_view last =
      separator == std::string_view::npos ? name : name.substr(separator + 1);
  const size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string extension(last.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

bool StartsAsHostExecutable(std::string_view bytes) {
  return bytes.starts_with("#!") || bytes.starts_with(
                                        "\x7f"
                                        "ELF");
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

DosProgramKind DosProgramKindOf(std::string_view name, std::string_view first_bytes) {
  if (StartsAsHostExecutable(first_bytes)) return DosProgramKind::kNotDos;
  const std::string extension = UpperExtension(name);
  if (extension == "COM" || extension == "EXE") return DosProgramKind::kProgram;
  if (extension == "BAT") return DosProgramKind::kBatch;
  return DosProgramKind::kNotDos;
}

DosProgramKind DosProgramKindOfFile(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  char bytes[4] = {};
  // A short or unopenable file yields fewer bytes, or none, so the decision falls to the
  // extension.
  in.read(bytes, sizeof bytes);
  return DosProgramKindOf(host_path, std::string_view(bytes, static_cast<size_t>(in.gcount())));
}

DosCommandLine SplitDosCommandLine(std::string_view line) {
  const auto begin = std::find_if_not(line.begin(), line.end(), IsBlank);
  // Leading blanks before the name are dropped, those after it stay: "  x.com  one" gives "x.com"
  // and "  one".
  const auto end = std::find_if(begin, line.end(), IsBlank);
  return DosCommandLine{std::string(begin, end), std::string(end, line.end())};
}

}  // namespace qel
