// qel-window-key [KEYS]: what a key costs to show in QEL's window. Opens the
// window with a page drawn in it, then KEYS times (101 by default): a Right
// key press arrives as the desktop delivers it, the window turns it into the
// palmtop's key, the selection frame moves (as the core draws it) and the
// frame goes on the window. Prints the median and the slowest tenth in
// milliseconds: "key-median M", "key-p90 M".

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmarks/sample_page.h"
#include "host/sdl/palmtop_window.h"
#include "toolkit/graphics.h"

namespace {

constexpr int kCells = 8;

// The selection frame around cell `cell` of the top row, drawn by exclusive-or
// so that drawing it twice takes it away, as the main screen moves it.
void ToggleSelection(qel::Graphics& gfx, int cell) {
  const int x = 10 + cell * 78;
  gfx.SetRule(qel::Rule::kXor);
  gfx.Rectangle(x, 40, x + 77, 98);
  gfx.SetRule(qel::Rule::kReplace);
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
  std::string error, warning;
  std::unique_ptr<qel::PalmtopWindow> window =
      qel::PalmtopWindow::Open("QEL key cost", 1, error, warning);
  if (!window) {
    std::fprintf(stderr, "qel-window-key: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  qel::Framebuffer frame;
  qel::bench::DrawSamplePage(frame);
  qel::Graphics gfx(frame);
  int selected = 0;
  ToggleSelection(gfx, selected);
  window->Show(frame);
  // Let the desktop's first events (shown, exposed, focus) pass.
  while (window->NextInput(frame, 50)) {
  }

  std::vector<double> costs;
  for (int i = 0; i < keys; ++i) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    press.key.keysym.sym = SDLK_RIGHT;
    const auto start = std::chrono::steady_clock::now();
    SDL_PushEvent(&press);
    const std::optional<qel::WindowInput> input = window->NextInput(frame, 1000);
    if (!input || input->kind != qel::WindowInput::Kind::kKey) {
      std::fprintf(stderr, "qel-window-key: the key press did not arrive\n");
      return 1;
    }
    ToggleSelection(gfx, selected);
    selected = (selected + 1) % kCells;
    ToggleSelection(gfx, selected);
    window->Show(frame);
    costs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(costs.begin(), costs.end());
  std::printf("key-median %.2f\nkey-p90 %.2f\n", costs[costs.size() / 2],
              costs[costs.size() * 9 / 10]);
  return 0;
}
