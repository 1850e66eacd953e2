// Every change rewrites the whole list file and the editor and delete reload
// it whole: a full list of 120 records must stay cheap to write and read, and
// the cost must grow no faster than the count.

#include <benchmark/benchmark.h>

#include "applist/list_file.h"
#include "shell/launcher.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

constexpr const char* kPath = "c:\\applst.dat";

void BM_SaveList(benchmark::State& state) {
  testing::FakeMachine m;
  Toolkit toolkit{m.machine};
  AppList list;
  InitAppList(m.memory, list);
  for (int i = 0; i < state.range(0); ++i) testing::AddApp(list, m.memory, "&Editor");
  for (auto _ : state) benchmark::DoNotOptimize(SaveAppList(toolkit, kPath, list));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveList)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Complexity(benchmark::oN);

void BM_LoadList(benchmark::State& state) {
  testing::FakeMachine m;
  Toolkit toolkit{m.machine};
  {
    AppList full;
    InitAppList(m.memory, full);
    for (int i = 0; i < state.range(0); ++i) testing::AddApp(full, m.memory, "&Editor");
    SaveAppList(toolkit, kPath, full);
    FreeAppRecords(full);
  }
  AppList list;
  InitAppList(m.memory, list);
  for (auto _ : state) {
    FreeAppRecords(list);
    benchmark::DoNotOptimize(LoadAppList(toolkit, kPath, list));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadList)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Complexity(benchmark::oN);

void BM_RebuildLetterTable(benchmark::State& state) {
  testing::FakeMachine m;
  AppList list;
  InitAppList(m.memory, list);
  for (int i = 0; i < list_header::kMaxCount; ++i) testing::AddApp(list, m.memory, "Calc&ulator");
  LetterTable letters{};
  for (auto _ : state) benchmark::DoNotOptimize(RebuildLetterTable(list, letters));
}
BENCHMARK(BM_RebuildLetterTable);

}  // namespace
}  // namespace qel
