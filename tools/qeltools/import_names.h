#pragma once
// Which names a palmtop drive can hold: what DOS on the palmtop could have
// written and what a launch can reach. The words are the launch's own, so a
// name refused here reads as QEL would refuse it there.

#include <string>
#include <string_view>

namespace qel::tools {

// Why DOS cannot hold `name` as a file or folder of a drive, "" when it can:
// a character DOS refuses in names, a device's name (whatever the
// extension), a character beyond ASCII, or not an 8.3 name.
std::string ImportNameProblem(std::string_view name);

// The key under which DOS takes two names for one: upper case.
std::string DosNameKey(std::string_view name);

}  // namespace qel::tools
