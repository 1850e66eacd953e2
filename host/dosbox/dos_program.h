#pragma once
// Which files the host's command interpreter hands to DOSBox instead of
// running them itself, and the command line taken apart as DOS's command
// interpreter takes it, so that a DOS program gets its tail byte for byte.

#include <string>
#include <string_view>

namespace qel {

enum class DosProgramKind {
  kNotDos,   // a host executable (or nothing DOS can run): run as today
  kProgram,  // a .COM or .EXE: DOS tells the two apart by the "MZ" header
  kBatch,    // a .BAT of DOS commands
};

// By the name's extension, except that a file starting as a host executable
// does (a "#!" script or an ELF binary, whatever it is called), so host
// scripts named "x.bat" keep running on the host.
DosProgramKind DosProgramKindOf(std::string_view name, std::string_view first_bytes);
// The same for an existing host file, reading its first bytes.
DosProgramKind DosProgramKindOfFile(const std::string& host_path);

// A command line split into the program name and its tail. The tail is all
// that follows the name, blanks included ("  one  two" for "x.com  one  two"):
// that is what DOS puts in the program's command tail.
struct DosCommandLine {
  std::string program;
  std::string tail;
};
DosCommandLine SplitDosCommandLine(std::string_view line);

}  // namespace qel
