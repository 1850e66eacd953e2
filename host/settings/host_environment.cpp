/*
 * Turns environment variables into a HostEnvironment and checks each setting as it is read, so
 * that a bad value stops the program before anything starts. The root and display are always read
 * first; each other variable is looked at only when it is set and not empty. Paths are made
 * absolute, then checked for existence and write access without creating anything. Every rejection
 * goes through Unusable, so a caller gets either a complete result or ProgramExit. The lookup is a
 * parameter so other sources can stand in for the process environment, which the one-argument
 * overload reads through getenv.
 */
#include "host/settings/host_environment.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "host/bios/host_clock.h"
#include "host/settings/window_scale.h"
#include "palmtop/machine.h"

namespace qel {
namespace {

// An empty value counts as unset, so "QEL_SCALE=" falls back to the default rather than being
// rejected.
std::optional<std::string> Value(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Prints "<program>: QEL_SCALE=9: not a number from 1 to 8" and flushes before throwing, so the
// line is written before ProgramExit unwinds.
[[noreturn]] void Unusable(Console& console, const char* name, const std::string& value,
                           const char* why) {
  console.Err(std::string(program_invocation_short_name) + ": " + name + "=" + value + ": " + why +
              "\n");
  console.Flush();
  throw ProgramExit{kQuitCode};
}

// Whether `path` starts at "/" and names no empty, "." or ".." folder: then
// it is its own normal form, as most roots given are.
bool AbsoluteAndPlain(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  for (size_t start = 1; start < path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return false;
    start = end + 1;
  }
  // A trailing slash ends the loop without its empty last name being looked at ("/a/" stops after
  // "a"), so it is rejected here, except for "/" itself.
  return path.size() == 1 || path.back() != '/';
}

// A plain path is returned without touching the file system; any other is joined to the working
// directory and normalized lexically, so "logs/../x.log" becomes "<cwd>/x.log" with symbolic links
// left unresolved. If std::filesystem::absolute fails, the path is returned as given.
std::string Absolute(const std::string& path) {
  if (AbsoluteAndPlain(path)) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

std::string ReadRoot(const EnvironmentLookup& lookup, Console& console) {
  const std::optional<std::string> given = Value(lookup, "QEL_ROOT");
  const std::string root = given ? *given : DefaultPalmtopRoot(lookup);
  std::error_code error;
  // The error code keeps is_directory from throwing: on any error it returns false, and the root
  // counts as missing.
  if (!std::filesystem::is_directory(root, error)) {
    Unusable(console, "QEL_ROOT", root, "no such palmtop root folder");
  }
  std::string absolute = Absolute(root);
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

DisplayKind ReadDisplay(const EnvironmentLookup& lookup, Console& console) {
  const std::optional<std::string> display = Value(lookup, "QEL_DISPLAY");
  if (!display) {
    // With QEL_DISPLAY unset, a desktop is assumed when DISPLAY or WAYLAND_DISPLAY is set.
    const bool desktop = Value(lookup, "DISPLAY") || Value(lookup, "WAYLAND_DISPLAY");
    return desktop ? DisplayKind::kSdl : DisplayKind::kHeadless;
  }
  if (*display == "sdl") return DisplayKind::kSdl;
  if (*display == "headless") return DisplayKind::kHeadless;
  // Unusable never returns, so no value follows.
  Unusable(console, "QEL_DISPLAY", *display, "not sdl or headless");
}

// Why service lines could not be appended to `path`, or null when they can.
// Nothing is created here: the log file appears with its first line.
const char* LogUnusableReason(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return "a folder, not a file";
  if (std::filesystem::exists(path, error)) {
    return access(path.c_str(), W_OK) == 0 ? nullptr : "cannot be written";
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (!std::filesystem::is_directory(folder, error)) return "no such folder for the log";
  // A new file needs both write and search permission on the folder that will hold it.
  return access(folder.c_str(), W_OK | X_OK) == 0 ? nullptr : "its folder cannot be written";
}

// Why screenshots could not be saved in `path`, or null when they can. A
// folder chosen for them is checked at the start, as the log is, rather
// than found wanting at the first screenshot.
const char* ScreenshotFolderUnusableReason(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return "no such folder";
  if (!std::filesystem::is_directory(path, error)) return "not a folder";
  return access(path.c_str(), W_OK | X_OK) == 0 ? nullptr : "a folder that cannot be written";
}

}  // namespace

std::string DefaultPalmtopRoot(const EnvironmentLookup& lookup) {
  if (const auto data = Value(lookup, "XDG_DATA_HOME")) return *data + "/qel/palmtop";
  // Without HOME, the empty prefix leaves "/.local/share/qel/palmtop" at the file system root,
  // which ReadRoot rejects unless it exists.
  return Value(lookup, "HOME").value_or("") + "/.local/share/qel/palmtop";
}

HostEnvironment ReadHostEnvironment(const EnvironmentLookup& lookup, Console& console) {
  HostEnvironment environment;
  environment.root = ReadRoot(lookup, console);
  environment.display = ReadDisplay(lookup, console);
  if (const auto clock = Value(lookup, "QEL_CLOCK")) {
    environment.clock = ParseClockSetting(*clock);
    if (!environment.clock) Unusable(console, "QEL_CLOCK", *clock, "not YYYY-MM-DD HH:MM");
  }
  if (const auto log = Value(lookup, "QEL_SERVICE_LOG")) {
    // The absolute form is stored and checked, but the message names the value as given.
    environment.service_log = Absolute(*log);
    if (const char* why = LogUnusableReason(environment.service_log)) {
      Unusable(console, "QEL_SERVICE_LOG", *log, why);
    }
  }
  if (const auto scale = Value(lookup, "QEL_SCALE")) {
    // A parse failure is folded into 0, the field's own "window picks one" value; only a set
    // variable can reach that 0, so it always means a rejected value.
    environment.window_scale = ParseWindowScale(*scale).value_or(0);
    if (environment.window_scale == 0)
      Unusable(console, "QEL_SCALE", *scale, "not a number from 1 to 8");
  }
  if (const auto folder = Value(lookup, "QEL_SCREENSHOT_DIR")) {
    environment.screenshot_dir = Absolute(*folder);
    if (const char* why = ScreenshotFolderUnusableReason(environment.screenshot_dir)) {
      Unusable(console, "QEL_SCREENSHOT_DIR", *folder, why);
    }
  }
  if (const auto ready = Value(lookup, "QEL_DOS_READY")) {
    if (*ready != "0" && *ready != "1") Unusable(console, "QEL_DOS_READY", *ready, "not 0 or 1");
    // The field defaults to true, so only "0" turns the ready DOSBox off.
    environment.dos_ready = *ready == "1";
  }
  // Set by the loader, not by users: a value that is not a valid class name is ignored silently
  // and the field stays empty.
  if (const auto name = Value(lookup, kDosWindowVariable); name && IsDosWindowClass(*name)) {
    environment.dos_window_class = *name;
  }
  return environment;
}

bool IsDosWindowClass(std::string_view value) {
  constexpr size_t kLongest = 64;
  return !value.empty() && value.size() <= kLongest &&
         std::all_of(value.begin(), value.end(), [](char c) {
           // The cast to unsigned char keeps isalnum defined for bytes above 127; "qel-dos.1"
           // passes, while "a b" or a 65-character name does not.
           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
         });
}

HostEnvironment ReadHostEnvironment(Console& console) {
  return ReadHostEnvironment([](const char* name) { return std::getenv(name); }, console);
}

}  // namespace qel
