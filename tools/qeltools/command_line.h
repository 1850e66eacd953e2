#pragma once
// What the PC tools' command lines share: the palmtop root option and one
// way to report a command line that cannot be taken.

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>

namespace qel::tools {

// The exit status of a command line that cannot be taken.
inline constexpr int kUsageError = 2;

// --root (or QEL_ROOT), where DOS paths are found.
inline void AddRootOption(CLI::App& app, std::string& root) {
  app.add_option("--root", root, "the palmtop root for DOS paths")
      ->envname("QEL_ROOT")
      ->type_name("DIR");
}

// Parses the command line. Gives the status to exit with when the tool has
// nothing more to do: its help was asked for and shown, or the line is bad
// and said so in one line that points at --help.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done);
  } catch (const CLI::ParseError& error) {
    std::cerr << app.get_name() << ": " << error.what() << " (see " << app.get_name()
              << " --help)\n";
    return kUsageError;
  }
  return std::nullopt;
}

}  // namespace qel::tools
