#pragma once
// Everything of the palmtop that QEL's core reaches, in one bundle. The
// programs fill it with the host implementations, tests with fakes.

#include "palmtop/clock.h"
#include "palmtop/console.h"
#include "palmtop/dos.h"
#include "palmtop/keyboard.h"
#include "palmtop/memory.h"
#include "palmtop/screen.h"
#include "palmtop/services.h"

namespace qel {

struct Machine {
  Dos& dos;
  PalmtopServices& palmtop;
  Screen& screen;
  Keyboard& keyboard;
  Clock& clock;
  Memory& memory;
  Console& console;
};

// Ends the current program with an exit code. Thrown instead of calling exit()
// so that tests can watch a fatal stop and the program's main returns the code.
struct ProgramExit {
  int code;
};

// The exit code that tells the loader to stop: QEL's quit, and every fatal
// stop of QEL or of the host beneath it, so that a start that cannot work is
// not tried again and again.
inline constexpr int kQuitCode = 99;

}  // namespace qel
