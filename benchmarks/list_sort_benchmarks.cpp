// Sorting is a bubble sort with a progress bar step per comparison: its work
// grows with the square of the count, and each comparison, with its bar
// step, must cost the same at 15 applications as at 120. The counter
// "comparison" is the time of one.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "applist/list_file.h"
#include "shell/launcher.h"
#include "shell/list_commands.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

void BM_SortReversedNames(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  testing::FakeMachine m;
  Toolkit toolkit{m.machine};
  Launcher launcher{toolkit};
  launcher.list_path = "c:\\applst.dat";
  InitAppList(m.memory, launcher.list);
  for (auto _ : state) {
    state.PauseTiming();
    FreeAppRecords(launcher.list);
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "&Program %03d", count - i);
      testing::AddApp(launcher.list, m.memory, name);
    }
    m.keys.Push(key::kF3);  // Yes to "Sort application list?"
    state.ResumeTiming();
    SortApplications(launcher);
  }
  const double comparisons = count * (count - 1) / 2.0;
  state.counters["comparison"] = benchmark::Counter(
      comparisons, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(count);
}
BENCHMARK(BM_SortReversedNames)
    ->Arg(15)
    ->Arg(30)
    ->Arg(60)
    ->Arg(120)
    ->Complexity(benchmark::oNSquared);

}  // namespace
}  // namespace qel
