// Moving the selection must cost two exclusive-or frames and no redraw; only a
// page change redraws the 24 cells. These measure both so a change that makes
// a key press redraw the grid shows up as a jump.

#include <benchmark/benchmark.h>

#include "shell/main_screen.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

struct FullPage {
  FullPage() {
    for (int i = 0; i < 24; ++i) {
      AppRecord& app = testing::AddApp(launcher.list, m.memory, "Spread&sheet");
      app.set_option(record::kHasIcon, i % 2);
    }
  }
  testing::FakeMachine m;
  Toolkit toolkit{m.machine};
  Launcher launcher{toolkit};
};

void BM_DrawGrid(benchmark::State& state) {
  FullPage page;
  for (auto _ : state) {
    DrawGrid(page.launcher);
    benchmark::DoNotOptimize(page.m.screen.frame.bits.data());
  }
}
BENCHMARK(BM_DrawGrid);

void BM_MoveSelection(benchmark::State& state) {
  FullPage page;
  DrawGrid(page.launcher);
  for (auto _ : state) {
    ToggleSelection(page.launcher);
    page.launcher.settings.selection =
        static_cast<int16_t>((page.launcher.settings.selection + 1) % 24);
    ToggleSelection(page.launcher);
    benchmark::DoNotOptimize(page.m.screen.frame.bits.data());
  }
}
BENCHMARK(BM_MoveSelection);

}  // namespace
}  // namespace qel
