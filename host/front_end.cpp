/*
 * Builds a run's screen and keyboard; every requested display maps to headless, giving an
 * in-memory screen and a key script read from standard input.
 */
#include "host/front_end.h"

#include <unistd.h>

#include "host/headless_screen.h"
#include "host/key_script.h"

namespace qel {

DisplayKind DisplayToRun(DisplayKind /*requested*/) {
  return DisplayKind::kHeadless;
}

FrontEnd MakeFrontEnd(DisplayKind requested, Console& console) {
  FrontEnd front_end;
  switch (DisplayToRun(requested)) {
    case DisplayKind::kSdl:
    case DisplayKind::kHeadless:
      front_end.screen = std::make_unique<HeadlessScreen>();
      // The key script refers to the screen, so the screen must be made first.
      front_end.keyboard = std::make_unique<KeyScript>(STDIN_FILENO, *front_end.screen, console);
      break;
  }
  return front_end;
}

}  // namespace qel
