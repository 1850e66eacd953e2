// The list file loader: whatever the file holds, loading ends in a list of 0
// to 120 whole records or an empty one, and a loaded list saves back to the
// records it was read from.

#include "applist/list_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_machine.h"

namespace {
constexpr const char* kPath = "c:\\_dat\\applst.dat";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel;
  testing::FakeMachine m;
  m.dos.SetFile(kPath, std::vector<uint8_t>(data, data + size));
  Toolkit toolkit(m.machine);
  AppList list;
  FUZZ_CHECK(InitAppList(m.memory, list));
  const ListResult result = LoadAppList(toolkit, kPath, list);
  FUZZ_CHECK(list.count >= 0 && list.count <= list_header::kMaxCount);
  if (result != ListResult::kDone) {
    FUZZ_CHECK(list.count == 0);
    return 0;
  }
  LetterTable letters;
  FUZZ_CHECK(RebuildLetterTable(list, letters) == list.count);
  for (const int16_t index : letters) FUZZ_CHECK(index >= -1 && index < list.count);
  size_t text_bytes = 0;
  for (int i = 0; i < list.count; ++i) {
    const AppRecord& record = list.at(i);
    text_bytes += record.name().size() + record.path().size() + record.tail().size() +
                  record.help_text().size();
  }
  FUZZ_CHECK(text_bytes <= static_cast<size_t>(list.count) * record::kSize);
  const std::vector<uint8_t> saved = ListFileBytes(list);
  const size_t records = static_cast<size_t>(list.count) * record::kSize;
  FUZZ_CHECK(saved.size() == list_header::kSize + records);
  FUZZ_CHECK(
      std::equal(saved.begin() + list_header::kSize, saved.end(), data + list_header::kSize));
  return 0;
}
