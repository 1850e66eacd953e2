#include "host/front_ends/front_end.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "host/screen/headless_screen.h"
#include "host/keyboard/key_script.h"
#include "host/front_ends/machine_front_end.h"
#include "host/machine/machine_window.h"
#include "palmtop/machine.h"

namespace qel {
namespace {

// The module sits beside the running program in the build tree, and in
// its own folder of the installed tree (bin/../lib/qel), found from the
// program's own place so that an installed QEL runs from any prefix.
std::string ModulePath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string folder;
  if (length > 0) {
    folder = std::string(path, static_cast<size_t>(length));
    folder.erase(folder.rfind('/'));
  } else if (const char* bin = std::getenv("QEL_BIN")) {
    folder = bin;
  } else {
    folder = ".";
  }
  return WindowModuleIn(folder);
}

[[noreturn]] void NoWindow(Console& console, const std::string& why) {
  console.Err("qel: QEL_DISPLAY=sdl: no window: " + why +
              " (for a run without a window: qelrun --headless, or QEL_DISPLAY=headless)\n");
  console.Flush();
  throw ProgramExit{kQuitCode};
}

// Loads the module and opens the window front end; false when this build has
// no module.
bool MakeWindowFrontEnd(const HostEnvironment& environment, Console& console, FrontEnd& front_end) {
  const std::string path = ModulePath();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return false;
  // Kept loaded for the life of the process: the screen and keyboard it
  // made run its code until the end.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) NoWindow(console, dlerror());
  const auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, kWindowModuleEntry));
  if (entry == nullptr) NoWindow(console, path + " has no " + kWindowModuleEntry);
  const WindowRequest request{environment.window_scale, STDIN_FILENO, &console};
  std::string why;
  if (!entry(request, front_end, why)) NoWindow(console, why);
  return true;
}

}  // namespace

std::string WindowModuleIn(const std::string& program_folder) {
  const std::string beside = program_folder + "/" + kWindowModuleName;
  const std::string installed =
      program_folder + "/" + QEL_MODULE_DIR_FROM_BIN + "/" + kWindowModuleName;
  std::error_code error;
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
    return installed;
  return beside;
}

std::unique_ptr<MachineWindow> OpenMachineWindow(int scale, std::string& error) {
  const std::string path = ModulePath();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = dlerror();
    return nullptr;
  }
  const auto entry = reinterpret_cast<MachineWindowEntry>(dlsym(module, kMachineWindowEntry));
  if (entry == nullptr) {
    error = path + " has no " + kMachineWindowEntry;
    return nullptr;
  }
  return std::unique_ptr<MachineWindow>(entry(scale, error));
}

FrontEnd MakeFrontEnd(const HostEnvironment& environment, Console& console) {
  if (std::optional<FrontEnd> machine = MakeMachineFrontEnd(console)) return std::move(*machine);
  FrontEnd front_end;
  if (environment.display == DisplayKind::kSdl) {
    if (MakeWindowFrontEnd(environment, console, front_end)) return front_end;
    console.Err("qel: this build has no window (" + std::string(kWindowModuleName) +
                "); running headless\n");
  }
  front_end.screen = std::make_unique<HeadlessScreen>();
  front_end.keyboard = std::make_unique<KeyScript>(STDIN_FILENO, *front_end.screen, console);
  return front_end;
}

}  // namespace qel
