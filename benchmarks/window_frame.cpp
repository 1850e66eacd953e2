// qel-window-frame [OPENS]: loads QEL's window module as qel does and prints
// in milliseconds what loading it with SDL's video costs, then, for each of
// OPENS windows (5 by default), the time from asking for the graphics screen
// to its first frame shown with a full page drawn in it.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "host/front_end.h"
#include "host/std_console.h"
#include "palmtop/machine.h"
#include "toolkit/graphics.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Something like a page of the grid, so the frame is not blank.
void DrawPage(qel::Framebuffer& frame) {
  qel::Graphics gfx(frame);
  gfx.FillRectangle(0, 0, 639, 9);
  for (int cell = 0; cell < 24; ++cell) {
    const int x = 10 + cell % 8 * 78, y = 11 + cell / 8 * 59;
    gfx.Rectangle(x + 17, y + 5, x + 60, y + 36);
    gfx.Text(x + 4, y + 40, "Spreadsheet");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int opens = argc > 1 ? std::atoi(argv[1]) : 5;
  qel::StdConsole console;
  qel::HostEnvironment environment;
  environment.display = qel::DisplayKind::kSdl;
  try {
    const auto start = std::chrono::steady_clock::now();
    qel::FrontEnd front_end = qel::MakeFrontEnd(environment, console);
    std::printf("load %.1f\n", Since(start));
    DrawPage(front_end.screen->Frame());
    for (int i = 0; i < opens; ++i) {
      const auto open = std::chrono::steady_clock::now();
      front_end.screen->OpenGraphics();  // opens the window and shows the frame
      std::printf("first-frame %.1f\n", Since(open));
      front_end.screen->CloseGraphics();
    }
  } catch (const qel::ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}
