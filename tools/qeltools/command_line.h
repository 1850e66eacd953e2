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

// The first word of the command line that is neither an option nor an
// option's value, when it names none of the tool's commands. The parser
// itself would only say that a command is required. A tool without
// commands takes such words as its arguments.
inline std::optional<std::string> UnknownCommand(CLI::App& app, int argc, char** argv) {
  if (app.get_subcommands([](const CLI::App*) { return true; }).empty()) return std::nullopt;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return std::nullopt;
    if (word.size() > 1 && word[0] == '-') {
      const CLI::Option* option = app.get_option_no_throw(word.substr(0, word.find('=')));
      if (option != nullptr && word.find('=') == std::string::npos &&
          option->get_items_expected_min() > 0) {
        ++i;  // its value
      }
      continue;
    }
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
      if (command->check_name(word)) return std::nullopt;
    }
    return word;
  }
  return std::nullopt;
}

// Parses the command line. Gives the status to exit with when the tool has
// nothing more to do: its help was asked for and shown, or the line is bad
// and said so in one line that points at --help.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  if (const std::optional<std::string> unknown = UnknownCommand(app, argc, argv)) {
    std::string commands;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
      commands += (commands.empty() ? "" : ", ") + command->get_name();
    }
    std::cerr << app.get_name() << ": unknown command " << *unknown << "; the commands are "
              << commands << " (see " << app.get_name() << " --help)\n";
    return kUsageError;
  }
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
