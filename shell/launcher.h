#pragma once
// QEL's program-wide state: what one launcher process holds from its start
// to its quit or launch. Every operation of the launcher works on it.

#include <optional>
#include <string>

#include "applist/app_list.h"
#include "palmtop/memory.h"
#include "setup/pcx.h"
#include "shell/settings.h"
#include "toolkit/toolkit.h"

namespace qel {

inline constexpr const char* kDefaultListPath = "c:\\_dat\\applst.dat";
inline constexpr const char* kTitleText = "QEL Vr.2.4 - HP200LX Tavolette.";

struct Launcher {
  explicit Launcher(Toolkit& toolkit) : toolkit(toolkit) {}

  Machine& machine() { return toolkit.machine(); }

  Toolkit& toolkit;
  ShellSettings settings;
  std::string list_path = kDefaultListPath;
  AppList list;
  LetterTable letters{};

  // Key-loop state; it ends with the process.
  bool move_mode = false;
  int move_source = 0;
  bool letter_launch = false;

  // The TopCard picture, loaded once at start-up.
  std::optional<PcxPicture> top_card;
};

}  // namespace qel
