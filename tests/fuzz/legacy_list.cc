// The 2.2 list reader with the whole conversion: whatever the old file holds,
// the converter either leaves it as it was or writes a list that the launcher
// loads, keeping the old file as the backup.

#include <cstdint>
#include <string>
#include <vector>

#include "applist/list_file.h"
#include "converter/converter.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel;
  testing::FakeMachine m;
  m.dos.AddDirectory("c:\\_dat");
  const std::vector<uint8_t> old_file(data, data + size);
  m.dos.SetFile("c:\\_dat\\applst.dat", old_file);
  int status = 0;
  try {
    status = RunConverter(m.dos, m.memory, m.console, {"qelcnv"});
  } catch (const ProgramExit& stop) {
    status = stop.code;
  }
  if (status != converter_status::kConverted) {
    FUZZ_CHECK(m.dos.File("c:\\_dat\\applst.dat") == old_file);
    return 0;
  }
  FUZZ_CHECK(m.dos.File("c:\\_dat\\applst.bak") == old_file);
  Toolkit toolkit(m.machine);
  Memory memory(400000);  // before the list, whose blocks it takes back
  AppList list;
  FUZZ_CHECK(InitAppList(memory, list));
  FUZZ_CHECK(LoadAppList(toolkit, "c:\\_dat\\applst.dat", list) == ListResult::kDone);
  return 0;
}
