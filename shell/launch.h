#pragma once
// Running the selected application: QEL prepares the palmtop as the
// application's launch options ask, records what the next start must know,
// and replaces its own process with the command interpreter. When that ends,
// the loader starts QEL again.

#include <string>
#include <string_view>

#include "palmtop/dos.h"
#include "shell/launcher.h"

namespace qel {

enum class LaunchMode {
  kAsSet,         // with the stored arguments
  kAskArguments,  // ask for new arguments first
};

inline constexpr const char* kCommandInterpreter = "d:\\dos\\command.com";
inline constexpr const char* kNoInterpreterMessage = "\a\nCould not load COMMAND.COM, QEL quits.\n";
// DOS hands a program at most this many characters of command tail.
inline constexpr size_t kCommandTailMax = 126;

// Returns only when nothing was launched: an empty list or cell, a cancelled
// arguments dialog, or a command line too long for DOS. Otherwise the process
// is gone (or, when the interpreter cannot be loaded, ends fatally with kQuitCode).
void LaunchApplication(Launcher& launcher, LaunchMode mode);

// Makes the drive and directory of `path` current. Only drives A, C, D, E
// and F are selected; the directory part applies to whatever drive is then
// current. A directory that cannot be entered is passed over.
void ChangeToAppDirectory(Dos& dos, std::string_view path);

// What DOS receives: " /c " + path, then " " + arguments unless they are empty.
std::string CommandTail(std::string_view path, std::string_view arguments);

// The two lines of the help tip: the first 40 characters, and characters 41
// to 80.
struct TipLines {
  std::string first;
  std::string second;
};
TipLines SplitHelpText(std::string_view help_text);

}  // namespace qel
