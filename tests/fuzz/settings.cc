// The settings file loader: whatever the file holds, what was read is written
// back as a file that reads the same, and the selection is brought into any
// list's range.

#include "shell/settings.h"

#include <cstdint>
#include <vector>

#include "shell/grid_navigation.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel;
  testing::FakeDos dos;
  dos.SetFile(kSettingsPath, std::vector<uint8_t>(data, data + size));
  ShellSettings loaded;
  LoadSettings(dos, loaded);

  dos.SetFile(kSettingsPath, SettingsText(loaded));
  ShellSettings again;
  LoadSettings(dos, again);
  FUZZ_CHECK(again == loaded);

  const int count = size > 0 ? data[0] % 121 : 0;
  BringSelectionIntoRange(loaded, count);
  const int selection = loaded.selection, first = loaded.first_visible;
  FUZZ_CHECK(first >= 0 && first % 8 == 0 && first <= selection);
  FUZZ_CHECK(selection == 0 || (selection < count && selection < first + 24));
  return 0;
}
