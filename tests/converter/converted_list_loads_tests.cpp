// The converter's output must be a list QEL itself reads: checked with the
// launcher's own loader rather than with the converter's idea of the format.

#include <gtest/gtest.h>

#include "applist/list_file.h"
#include "converter/converter.h"
#include "tests/converter/legacy_fixture.h"
#include "tests/support/fake_machine.h"
#include "toolkit/toolkit.h"

namespace qel {
namespace {

// Default list path, the same one the converter converts when given no argument.
constexpr std::string_view kListPath = "c:\\_dat\\applst.dat";

// The converter runs with only its own name as argument and returns 0. The launcher's LoadAppList
// then reads each field back unchanged, with the help text empty and off.
TEST(ConvertedListLoadsTest, ThreeRecordsLoadWithTheirFieldsAndLetters) {
  testing::FakeMachine m;
  m.dos.SetFile(kListPath, testing::LegacyFile(testing::ThreeEntries()));
  ASSERT_EQ(RunConverter(m.dos, m.memory, m.console, {"qelcnv"}), 0);

  Toolkit toolkit(m.machine);
  AppList list;
  ASSERT_TRUE(InitAppList(m.memory, list));
  ASSERT_EQ(LoadAppList(toolkit, kListPath, list), ListResult::kDone);
  ASSERT_EQ(list.count, 3);
  const auto entries = testing::ThreeEntries();
  for (int i = 0; i < 3; ++i) {
    const AppRecord& loaded = list.at(i);
    const testing::LegacyEntry& old_entry = entries[static_cast<size_t>(i)];
    EXPECT_EQ(loaded.name(), old_entry.name) << i;
    EXPECT_EQ(loaded.path(), old_entry.path) << i;
    EXPECT_EQ(loaded.tail(), old_entry.tail) << i;
    EXPECT_EQ(loaded.help_text(), "") << i;
    EXPECT_EQ(loaded.option(record::kHelpEnabled), 0) << i;
    for (size_t k = 0; k < 8; ++k) {
      EXPECT_EQ(loaded.option(record::kZoom + k), old_entry.options[k]) << i << " option " << k;
    }
    const std::vector<uint8_t> icon(loaded.icon().begin(), loaded.icon().end());
    EXPECT_EQ(icon, testing::LegacyIcon(old_entry.icon_seed)) << i;
  }
  LetterTable letters{};
  // RebuildLetterTable returns 3 for the three entries. The fixture's first and third names start
  // with 'M' and 'R'.
  EXPECT_EQ(RebuildLetterTable(list, letters), 3);
  EXPECT_EQ(letters['M' - 'A'], 0);
  EXPECT_EQ(letters['R' - 'A'], 2);
}

// An old list with no records converts into a file that LoadAppList loads as a list of 0 entries.
TEST(ConvertedListLoadsTest, EmptyListLoadsEmpty) {
  testing::FakeMachine m;
  m.dos.SetFile(kListPath, testing::LegacyFile({}));
  ASSERT_EQ(RunConverter(m.dos, m.memory, m.console, {"qelcnv"}), 0);
  Toolkit toolkit(m.machine);
  AppList list;
  ASSERT_TRUE(InitAppList(m.memory, list));
  EXPECT_EQ(LoadAppList(toolkit, kListPath, list), ListResult::kDone);
  EXPECT_EQ(list.count, 0);
}

}  // namespace
}  // namespace qel
