/*
 * Tests for the list file: a 492-byte header whose first bytes carry the magic text and whose
 * bytes 10 and 11 hold the record count low byte first, followed by one 409-byte record per
 * application. Header and Record build these bytes by hand, independently of the code under test,
 * so the layout itself is checked. Save goes through a temporary file beside the list file, and
 * load checks the magic, the count and the file length before keeping records. The remaining tests
 * cover the letter table built from '&' in names and the name of the temporary file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applist/list_file.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

constexpr const char* kPath = "c:\\_dat\\applst.dat";

// A header written out by hand: magic bytes as given (at most 10), the count,
// and the slot values.
std::vector<uint8_t> Header(std::string_view magic, int count, uint8_t slot_fill = 0) {
  // Bytes 12 onward hold slot_fill, which a load must ignore. The count goes in as two bytes, low
  // first; for example, -1 becomes 0xFF 0xFF.
  std::vector<uint8_t> bytes(492, slot_fill);
  std::fill(bytes.begin(), bytes.begin() + 12, uint8_t{0});
  std::copy(magic.begin(), magic.end(), bytes.begin());
  bytes[10] = static_cast<uint8_t>(count & 0xFF);
  bytes[11] = static_cast<uint8_t>((count >> 8) & 0xFF);
  return bytes;
}

// A record written out by hand: the name at 0, the path at 20, a marker byte
// in the icon so records can be told apart.
std::vector<uint8_t> Record(std::string_view name, uint8_t marker) {
  // Record layout: name at 0, path at 20, 'S' at 201, 1 at 208, and the marker at 209, the first
  // icon byte. The 200 icon bytes end the 409-byte record.
  std::vector<uint8_t> bytes(409, 0);
  std::copy(name.begin(), name.end(), bytes.begin());
  const std::string path = "c:\\bin\\" + std::string(name) + ".exe";
  std::copy(path.begin(), path.end(), bytes.begin() + 20);
  bytes[201] = 'S';
  bytes[208] = 1;
  bytes[209] = marker;
  return bytes;
}

std::vector<uint8_t> File(std::vector<uint8_t> header,
                          const std::vector<std::vector<uint8_t>>& records) {
  for (const auto& record : records) header.insert(header.end(), record.begin(), record.end());
  return header;
}

std::vector<uint8_t> Bytes(std::span<const uint8_t> span) {
  return {span.begin(), span.end()};
}

class ListFileTest : public ::testing::Test {
 protected:
  ListFileTest() {
    fake.dos.AddDirectory("c:\\_dat");
    // InitAppList allocates the 492-byte header block that every memory check below counts.
    EXPECT_TRUE(InitAppList(fake.memory, list));
  }

  // Puts records with the given names into the list in memory.
  void Fill(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      auto block = fake.memory.Allocate(record::kSize);
      ASSERT_TRUE(block);
      auto bytes = Record(names[i], static_cast<uint8_t>(i));
      std::copy(bytes.begin(), bytes.end(), block->bytes().begin());
      list.slots[i].emplace(std::move(*block));
    }
    list.count = static_cast<int>(names.size());
  }

  testing::FakeMachine fake;
  Toolkit toolkit{fake.machine};
  AppList list;
};

TEST_F(ListFileTest, EmptyListSavesA492ByteHeader) {
  ASSERT_EQ(SaveAppList(toolkit, kPath, list), ListResult::kDone);
  EXPECT_EQ(fake.dos.File(kPath), Header(std::string_view("QEL240"), 0));

  AppList loaded;
  ASSERT_TRUE(InitAppList(fake.memory, loaded));
  EXPECT_EQ(LoadAppList(toolkit, kPath, loaded), ListResult::kDone);
  EXPECT_EQ(loaded.count, 0);
  LetterTable letters;
  // The table is filled with 5 first, so every entry reading -1 shows the rebuild wrote it.
  letters.fill(5);
  EXPECT_EQ(RebuildLetterTable(loaded, letters), 0);
  for (int16_t entry : letters) EXPECT_EQ(entry, -1);
}

TEST_F(ListFileTest, FullListSaves49572BytesAndLoadsBack) {
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) names.push_back("App" + std::to_string(i));
  Fill(names);
  ASSERT_EQ(SaveAppList(toolkit, kPath, list), ListResult::kDone);
  const std::vector<uint8_t> file = fake.dos.File(kPath);
  // 492 + 120 × 409 = 49572 bytes. The count 120 fits in the low byte, so the high byte is 0.
  ASSERT_EQ(file.size(), 49572u);
  EXPECT_EQ(file[10], 120);
  EXPECT_EQ(file[11], 0);

  AppList loaded;
  ASSERT_TRUE(InitAppList(fake.memory, loaded));
  ASSERT_EQ(LoadAppList(toolkit, kPath, loaded), ListResult::kDone);
  ASSERT_EQ(loaded.count, 120);
  for (int i = 0; i < 120; ++i) {
    EXPECT_EQ(Bytes(loaded.at(i).bytes()), Bytes(list.at(i).bytes())) << i;
  }
}

TEST_F(ListFileTest, SkipLeavesOneRecordOutAndLowersTheCount) {
  Fill({"A", "B", "C", "D", "E"});
  // Skipping index 2 drops "C". The header count becomes 4 and list.count falls to 4, but slots 2
  // and 4 still hold their records.
  ASSERT_EQ(SaveAppList(toolkit, kPath, list, 2), ListResult::kDone);
  EXPECT_EQ(fake.dos.File(kPath),
            File(Header(std::string_view("QEL240"), 4),
                 {Record("A", 0), Record("B", 1), Record("D", 3), Record("E", 4)}));
  EXPECT_EQ(list.count, 4);
  // The records stay in their slots for the caller to free and reload.
  ASSERT_TRUE(list.slots[2]);
  EXPECT_EQ(list.at(2).name(), "C");
  ASSERT_TRUE(list.slots[4]);
}

TEST_F(ListFileTest, SkipOutsideTheListLeavesNothingOut) {
  Fill({"A", "B", "C"});
  // Index 3 (equal to the count), 7, -1 and kNoIndex all name no record, so every save writes 492
  // + 3 × 409 bytes.
  for (int skip : {kNoIndex, 3, 7, -1}) {
    ASSERT_EQ(SaveAppList(toolkit, kPath, list, skip), ListResult::kDone) << skip;
    EXPECT_EQ(fake.dos.File(kPath).size(), 492u + 3 * 409) << skip;
    EXPECT_EQ(list.count, 3) << skip;
  }
}

TEST_F(ListFileTest, SaveReplacesTheOldFileAndLeavesNoTemporaryFile) {
  fake.dos.SetFile(kPath, std::vector<uint8_t>(5000, 0xEE));
  Fill({"A"});
  ASSERT_EQ(SaveAppList(toolkit, kPath, list), ListResult::kDone);
  EXPECT_EQ(fake.dos.File(kPath), File(Header(std::string_view("QEL240"), 1), {Record("A", 0)}));
  EXPECT_FALSE(fake.dos.HasFile(ListTempPath(kPath)));
}

TEST_F(ListFileTest, FailedWriteKeepsTheOldFileAndTheList) {
  const std::vector<uint8_t> old = File(Header("QEL240", 2), {Record("A", 0), Record("B", 1)});
  fake.dos.SetFile(kPath, old);
  Fill({"A", "B", "C"});
  fake.dos.FailWrites(true);
  // A failed write returns kCannotOpen and leaves the old file and list.count as they were. The
  // skip is not applied, and the temporary file is gone.
  EXPECT_EQ(SaveAppList(toolkit, kPath, list, 1), ListResult::kCannotOpen);
  EXPECT_EQ(fake.dos.File(kPath), old);
  EXPECT_FALSE(fake.dos.HasFile(ListTempPath(kPath)));
  EXPECT_EQ(list.count, 3);
}

TEST_F(ListFileTest, FileThatCannotBeCreatedKeepsTheOldFile) {
  const std::vector<uint8_t> old = File(Header("QEL240", 1), {Record("A", 0)});
  fake.dos.SetFile(kPath, old);
  Fill({"A", "B"});
  fake.dos.FailCreates(true);
  EXPECT_EQ(SaveAppList(toolkit, kPath, list, 0), ListResult::kCannotOpen);
  EXPECT_EQ(fake.dos.File(kPath), old);
  EXPECT_EQ(list.count, 2);
  // A path on a drive that does not exist also gives kCannotOpen.
  EXPECT_EQ(SaveAppList(toolkit, "q:\\nowhere\\list.dat", list), ListResult::kCannotOpen);
}

TEST_F(ListFileTest, ListFileBytesAreWhatASaveWrites) {
  Fill({"A", "B", "C"});
  const std::vector<uint8_t> bytes = ListFileBytes(list, 1);
  ASSERT_EQ(SaveAppList(toolkit, kPath, list, 1), ListResult::kDone);
  EXPECT_EQ(fake.dos.File(kPath), bytes);
}

TEST_F(ListFileTest, MissingFileLeavesTheListAsItWas) {
  Fill({"A", "B"});
  EXPECT_EQ(LoadAppList(toolkit, "c:\\_dat\\none.dat", list), ListResult::kCannotOpen);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.at(1).name(), "B");
}

TEST_F(ListFileTest, SlotValuesInTheFileChangeNothing) {
  fake.dos.SetFile(kPath, File(Header("QEL240", 2, 0xA5), {Record("A", 0), Record("B", 1)}));
  ASSERT_EQ(LoadAppList(toolkit, kPath, list), ListResult::kDone);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(Bytes(list.at(0).bytes()), Record("A", 0));
  EXPECT_EQ(Bytes(list.at(1).bytes()), Record("B", 1));
}

// Loading again must free the records it replaces, so usage stays the same. FreeAppRecords then
// leaves only the header block.
TEST_F(ListFileTest, AReloadFreesTheRecordsItReplaces) {
  fake.dos.SetFile(kPath, File(Header("QEL240", 2), {Record("A", 0), Record("B", 1)}));
  ASSERT_EQ(LoadAppList(toolkit, kPath, list), ListResult::kDone);
  const uint32_t used = fake.memory.UsedBytes();
  ASSERT_EQ(LoadAppList(toolkit, kPath, list), ListResult::kDone);
  EXPECT_EQ(fake.memory.UsedBytes(), used);
  FreeAppRecords(list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(fake.memory.UsedBytes(), Memory::CostOf(492));
}

// Files that are not whole 2.4 list files, and what a load makes of them.
struct BadFileCase {
  const char* name;
  std::vector<uint8_t> file;
  ListResult result;
  int count;
};

std::vector<BadFileCase> BadFileCases() {
  const auto two = std::vector<std::vector<uint8_t>>{Record("A", 0), Record("B", 1)};
  // The header claims 3 records, but the file holds two whole records and 200 bytes of a third, so
  // only two are kept.
  std::vector<uint8_t> half_record = File(Header("QEL240", 3), two);
  half_record.resize(half_record.size() + 200, 0x11);
  std::vector<uint8_t> short_header = Header("QEL240", 0);
  // The header is cut to 300 of its 492 bytes.
  short_header.resize(300);
  // The magic may stand anywhere within the first 10 bytes, even filling them with no terminator.
  // A count outside 0 to 120 rejects the file. With fewer records than the count, the whole
  // records present are loaded.
  return {
      {"MagicFoundInsideTheText", File(Header("xQEL240", 2), two), ListResult::kDone, 2},
      {"MagicWithoutTerminator", File(Header("abcdQEL240", 2), two), ListResult::kDone, 2},
      {"MagicCutShort", File(Header("QEL24", 2), two), ListResult::kWrongKind, 0},
      {"OldFormatMagic", File(Header("QEL.DATA", 2), two), ListResult::kWrongKind, 0},
      // "QEL24" ends the field and the count's low byte is "0": a search that
      // ran past the field would find "QEL240".
      {"SearchStaysInsideTheField", Header("abcdeQEL24", '0'), ListResult::kWrongKind, 0},
      {"NegativeCount", File(Header("QEL240", -1), two), ListResult::kWrongKind, 0},
      {"CountAbove120", File(Header("QEL240", 121), two), ListResult::kWrongKind, 0},
      {"HugeCount", File(Header("QEL240", 0x7FFF), two), ListResult::kWrongKind, 0},
      {"HeaderCutShort", short_header, ListResult::kWrongKind, 0},
      {"EmptyFile", {}, ListResult::kWrongKind, 0},
      {"FewerRecordsThanTheCount", File(Header("QEL240", 5), two), ListResult::kDone, 2},
      {"LastRecordCutShort", half_record, ListResult::kDone, 2},
      {"BytesAfterTheLastRecordIgnored", File(Header("QEL240", 1), two), ListResult::kDone, 1},
  };
}

class LoadBadFile : public ListFileTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(LoadBadFile, NeverReadsBeyondTheListOrTheFile) {
  fake.dos.SetFile(kPath, GetParam().file);
  EXPECT_EQ(LoadAppList(toolkit, kPath, list), GetParam().result);
  ASSERT_EQ(list.count, GetParam().count);
  for (int i = 0; i < list.count; ++i)
    EXPECT_EQ(Bytes(list.at(i).bytes()), Record(i ? "B" : "A", i));
  // Slots past the count must stay empty, even when the count in the file was larger.
  for (int i = list.count; i < list_header::kMaxCount; ++i) EXPECT_FALSE(list.slots[i]) << i;
  // Only the header and the records kept take memory.
  EXPECT_EQ(fake.memory.UsedBytes(), Memory::CostOf(492) + list.count * Memory::CostOf(409));
}

INSTANTIATE_TEST_SUITE_P(Files, LoadBadFile, ::testing::ValuesIn(BadFileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFileTest, NoMemoryForARecordEndsTheProgram) {
  fake.dos.SetFile(kPath,
                   File(Header("QEL240", 3), {Record("A", 0), Record("B", 1), Record("C", 2)}));
  // Leave room for two records only.
  const size_t room = 2 * Memory::CostOf(409);
  auto filler = fake.memory.Allocate(fake.memory.LimitBytes() - fake.memory.UsedBytes() - room);
  ASSERT_TRUE(filler);
  try {
    LoadAppList(toolkit, kPath, list);
    FAIL() << "the load went on without memory";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 99);
  }
  EXPECT_NE(fake.console.err.find("LoadDAT: Out of memory."), std::string::npos)
      << fake.console.err;
}

struct LetterCase {
  std::vector<std::string> names;
  // Pairs of a letter and the record index the table must give it.
  std::vector<std::pair<char, int>> entries;  // every other entry is -1
};

class LetterTableTest : public ListFileTest, public ::testing::WithParamInterface<LetterCase> {};

// The first '&' followed by a letter maps that letter, either case, to the record's index. Where
// names share a letter, the highest index wins. The return value is the number of records.
TEST_P(LetterTableTest, MapsTheLetterAfterTheFirstAmpersand) {
  Fill(GetParam().names);
  LetterTable letters;
  EXPECT_EQ(RebuildLetterTable(list, letters), list.count);
  LetterTable expected;
  expected.fill(-1);
  for (auto [letter, index] : GetParam().entries)
    expected[letter - 'A'] = static_cast<int16_t>(index);
  EXPECT_EQ(letters, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LetterTableTest,
    ::testing::Values(
        // The highest index owns a shared letter.
        LetterCase{{"a", "b", "c", "&Mail", "d", "e", "f", "&Memo"}, {{'M', 7}}},
        LetterCase{{"x&y"}, {{'Y', 0}}},                        // not only at the start
        LetterCase{{"&1", "Fish&", "&", "&&x"}, {}},            // no letter after it
        LetterCase{{"&quit", "&Zap"}, {{'Q', 0}, {'Z', 1}}},    // either case
        LetterCase{{"a&b&c"}, {{'B', 0}}},                      // later ones are ignored
        LetterCase{{"&{", "&`", "&@", "&[", "\xE9&\xE9"}, {}},  // around the letters, high bytes
        // At the end of a name that fills its field: the last character, or none.
        LetterCase{{"abcdefghijklmnopq&s", "abcdefghijklmnopqr&"}, {{'S', 0}}},
        LetterCase{{}, {}}));

TEST(ListTempPath, StaysInTheListFolder) {
  // The temporary file keeps the list file's drive and directory prefix. When the list file is
  // itself named QELSAVE.$$$ in any case, QELSAVE2.$$$ is used instead.
  EXPECT_EQ(ListTempPath("c:\\_dat\\applst.dat"), "c:\\_dat\\QELSAVE.$$$");
  EXPECT_EQ(ListTempPath("a:mine.dat"), "a:QELSAVE.$$$");
  EXPECT_EQ(ListTempPath("mine.dat"), "QELSAVE.$$$");
  EXPECT_EQ(ListTempPath("c:\\x\\qelsave.$$$"), "c:\\x\\QELSAVE2.$$$");
}

}  // namespace
}  // namespace qel
