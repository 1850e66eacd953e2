// Every change rewrites the whole list file and the editor and delete reload
// it whole: a full list of 120 records must stay cheap to write and read.

#include <benchmark/benchmark.h>

#include "applist/list_file.h"
#include "shell/launcher.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

constexpr const char* kPath = "c:\\applst.dat";

void BM_SaveFullList(benchmark::State& state) {
  testing::FakeMachine m;
  Toolkit toolkit{m.machine};
  AppList list;
  InitAppList(m.memory, list);
  for (int i = 0; i < list_header::kMaxCount; ++i) testing::AddApp(list, m.memory, "&Editor");
  for (auto _ : state) benchmark::DoNotOptimize(SaveAppList(toolkit, kPath, list));
}
BENCHMARK(BM_SaveFullList);

void BM_LoadFullList(benchmark::State& state) {
  testing::FakeMachine m;
  Toolkit toolkit{m.machine};
  {
    AppList full;
    InitAppList(m.memory, full);
    for (int i = 0; i < list_header::kMaxCount; ++i) testing::AddApp(full, m.memory, "&Editor");
    SaveAppList(toolkit, kPath, full);
    FreeAppRecords(full);
  }
  AppList list;
  InitAppList(m.memory, list);
  for (auto _ : state) {
    FreeAppRecords(list);
    benchmark::DoNotOptimize(LoadAppList(toolkit, kPath, list));
  }
}
BENCHMARK(BM_LoadFullList);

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
