// qel-window-frame [OPENS]: loads QEL's window module as qel does and prints
// in milliseconds what loading it with SDL's video costs, then, for each of
// OPENS windows (5 by default), the time from asking for the graphics screen
// to its first frame shown with a full page drawn in it.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "benchmarks/sample_page.h"
#include "host/front_ends/front_end.h"
#include "host/front_ends/std_console.h"
#include "palmtop/machine.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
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
    qel::bench::DrawSamplePage(front_end.screen->Frame());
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
