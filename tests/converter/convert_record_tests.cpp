/*
 * Tests the converter's record step, its file-name helpers and its loader of the old list. An old
 * 308-byte record is built from fixture bytes and converted into a 409-byte record pre-filled with
 * 0xEE, so any byte the conversion skips shows in the byte-for-byte compare. BackupName and
 * TemporaryNameBeside are checked on path strings and on a fake DOS. Each loader case runs on a
 * fresh FakeMachine and checks the result code, how many records were kept, and that the file
 * bytes are untouched.
 */
#include <gtest/gtest.h>

#include "converter/convert_record.h"
#include "converter/converted_list.h"
#include "converter/legacy_list.h"
#include "tests/converter/legacy_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using testing::LegacyEntry;

// Allocates an old-size block and copies the bytes in without a bound, so callers pass at most 308
// bytes.
LegacyAppRecord LegacyRecordOf(Memory& memory, const std::vector<uint8_t>& bytes) {
  LegacyAppRecord old_record(*memory.Allocate(308));
  std::copy(bytes.begin(), bytes.end(), old_record.bytes().begin());
  return old_record;
}

// Every byte starts as 0xEE, so a byte the conversion leaves unwritten differs from the zeroes
// expected.
AppRecord ConvertedOf(Memory& memory, const LegacyAppRecord& old_record) {
  AppRecord converted(*memory.Allocate(409));
  // Noise, so that a field the conversion forgets shows up.
  std::fill(converted.bytes().begin(), converted.bytes().end(), uint8_t{0xEE});
  ConvertRecord(old_record, converted);
  return converted;
}

// Name (0), path (20) and tail (60) keep their places. The help text takes bytes 100 to 199 and
// the help flag byte 200. The old options at 100 to 107 move to 201 to 208, and the icon from 108
// to 209.
TEST(ConvertRecordTest, MovesEveryByteFromOffset100UpBy101) {
  Memory memory(4000);
  const LegacyEntry entry{
      "&Memo", "c:\\apps\\memo.exe", "/n", {'M', 'C', 'D', 'P', 'W', 'E', 1, 1}, 3};
  const AppRecord converted =
      ConvertedOf(memory, LegacyRecordOf(memory, testing::LegacyRecordBytes(entry)));

  std::vector<uint8_t> expected(409, 0);
  testing::PutField(expected, 0, "&Memo");
  testing::PutField(expected, 20, "c:\\apps\\memo.exe");
  testing::PutField(expected, 60, "/n");
  // bytes 100..199: the empty help text; 200: help off; then the options.
  const std::vector<uint8_t> options{0, 'M', 'C', 'D', 'P', 'W', 'E', 1, 1};
  std::copy(options.begin(), options.end(), expected.begin() + 200);
  const std::vector<uint8_t> icon = testing::LegacyIcon(3);
  std::copy(icon.begin(), icon.end(), expected.begin() + 209);

  const std::vector<uint8_t> actual(converted.bytes().begin(), converted.bytes().end());
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(converted.help_text(), "");
  EXPECT_FALSE(converted.option_is(record::kHelpEnabled, option_on::kHelpEnabled));
}

// Option bytes such as 0, 255 and '?' come out unchanged, each at record::kZoom + k.
TEST(ConvertRecordTest, OptionBytesAreCopiedNotTranslated) {
  Memory memory(4000);
  LegacyEntry entry{"x", "y", "z", {'?', 0, 255, 'n', 'w', 'd', 7, 2}, 0};
  const AppRecord converted =
      ConvertedOf(memory, LegacyRecordOf(memory, testing::LegacyRecordBytes(entry)));
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(converted.option(record::kZoom + k), entry.options[k]) << "option " << k;
  }
}

// A 2.2 text that fills its field with no terminator is copied whole: the
// new field is as wide and QEL reads a full field to its end, while a path
// cut by one byte would launch another program. The copy stays inside the
// field.
TEST(ConvertRecordTest, TextWithoutTerminatorIsCopiedWhole) {
  // Name, path and tail fill all 20, 40 and 40 bytes with no zero. They come out whole, and the
  // help text and help flag stay zero.
  Memory memory(4000);
  std::vector<uint8_t> bytes(308, 'A');  // every text field full, no zero anywhere
  const std::string path = "c:\\apps\\" + std::string(28, 'p') + ".exe";
  ASSERT_EQ(path.size(), 40u);
  std::copy(path.begin(), path.end(), bytes.begin() + 20);
  for (size_t k = 60; k < 100; ++k) bytes[k] = 'T';
  const AppRecord converted = ConvertedOf(memory, LegacyRecordOf(memory, bytes));
  EXPECT_EQ(converted.name(), std::string(20, 'A'));
  EXPECT_EQ(converted.path(), path);
  EXPECT_EQ(converted.tail(), std::string(40, 'T'));
  EXPECT_EQ(converted.help_text(), "") << "the tail must not run into the help text";
  EXPECT_EQ(converted.option(record::kHelpEnabled), 0);
}

// A shorter text ends with its terminator and the rest of the field is
// cleared, whatever the old field held after its terminator.
TEST(ConvertRecordTest, ShortTextEndsAtItsTerminator) {
  // The old bytes after each terminator are 'X', yet bytes 25 to 59 come out zero, so the new
  // field is cleared past the text.
  Memory memory(4000);
  std::vector<uint8_t> bytes(308, 'X');
  bytes[3] = 0;   // name "XXX"
  bytes[25] = 0;  // path "XXXXX"
  bytes[60] = 0;  // empty tail
  const AppRecord converted = ConvertedOf(memory, LegacyRecordOf(memory, bytes));
  EXPECT_EQ(converted.name(), "XXX");
  EXPECT_EQ(converted.path(), "XXXXX");
  EXPECT_EQ(converted.tail(), "");
  for (size_t k = 25; k < 60; ++k) EXPECT_EQ(converted.bytes()[k], 0) << "byte " << k;
}

// The first dot anywhere counts, even in a folder name ("my.dir" becomes "my.bak"). Exactly three
// characters are replaced ("x.datx" becomes "x.bakx"), fewer are padded ("old.d" becomes
// "old.bak"), and a path without a dot is returned unchanged.
TEST(BackupNameTest, ReplacesThreeCharactersAfterTheFirstDot) {
  const struct {
    std::string_view path;
    std::string_view backup;
  } cases[] = {
      {"c:\\_dat\\applst.dat", "c:\\_dat\\applst.bak"},
      {"lists\\old.d", "lists\\old.bak"},
      {"old.", "old.bak"},
      {"c:\\my.dir\\applst.dat", "c:\\my.bak\\applst.dat"},
      {"c:\\_dat\\applst", "c:\\_dat\\applst"},
      {"a.b.c", "a.bak"},
      {"x.datx", "x.bakx"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupName(c.path), c.backup) << c.path;
}

// The name keeps everything up to the list's folder or drive, e.g. "c:". A taken name is skipped
// whatever its case and whether it is a file or a folder, so $$$ and $01 being in use give $02.
TEST(TemporaryNameTest, LiesInTheListsFolderAndAvoidsExistingFiles) {
  testing::FakeDos dos;
  EXPECT_EQ(TemporaryNameBeside(dos, "c:\\_dat\\applst.dat"), "c:\\_dat\\QELCNV.$$$");
  EXPECT_EQ(TemporaryNameBeside(dos, "c:applst.dat"), "c:QELCNV.$$$");
  EXPECT_EQ(TemporaryNameBeside(dos, "applst.dat"), "QELCNV.$$$");
  dos.SetFile("c:\\_dat\\qelcnv.$$$", "someone's file");
  dos.AddDirectory("c:\\_dat\\qelcnv.$01");
  EXPECT_EQ(TemporaryNameBeside(dos, "c:\\_dat\\applst.dat"), "c:\\_dat\\QELCNV.$02");
}

// One loader case: the file bytes, the expected result, and how many records list.count and
// list.records hold afterwards.
struct LoadCase {
  const char* what;
  std::vector<uint8_t> file;
  LegacyLoad result;
  int records_read;
};

// Drops the last `by` bytes. `by` must not exceed the size.
std::vector<uint8_t> Shortened(std::vector<uint8_t> bytes, size_t by) {
  bytes.resize(bytes.size() - by);
  return bytes;
}

// The magic matches when "QEL.DATA" lies inside the magic field, but not when it would be complete
// only by reading the count byte ('A' is 65). Counts from 0 to 120 load, while -1 and 121 give
// kBadCount with no records kept.
TEST(LoadLegacyListTest, JudgesMagicCountAndLength) {
  const auto three = testing::ThreeEntries();
  const std::vector<LegacyEntry> many(130, LegacyEntry{"a", "b", "c"});
  const std::vector<LegacyEntry> sixty_five(65, LegacyEntry{"a", "b", "c"});
  const LoadCase cases[] = {
      {"three records", testing::LegacyFile(three), LegacyLoad::kLoaded, 3},
      {"magic only contains the text", testing::LegacyFile(three, "xQEL.DATA"), LegacyLoad::kLoaded,
       3},
      {"already converted", testing::LegacyFile(three, "QEL240"), LegacyLoad::kWrongMagic, 3},
      {"full magic field holding the text", testing::LegacyFile(three, "xxQEL.DATA"),
       LegacyLoad::kLoaded, 3},
      // Count 65 is the byte 'A': a search running past the field would see
      // "xxxQEL.DATA".
      {"magic only complete past its field", testing::LegacyFile(sixty_five, "xxxQEL.DAT", 'A'),
       LegacyLoad::kWrongMagic, 65},
      {"negative count", testing::LegacyFile(three, "QEL.DATA", -1), LegacyLoad::kBadCount, 0},
      {"count 121", testing::LegacyFile(many, "QEL.DATA", 121), LegacyLoad::kBadCount, 0},
      {"count 120", testing::LegacyFile(many, "QEL.DATA", 120), LegacyLoad::kLoaded, 120},
      {"wrong magic, huge count", testing::LegacyFile(three, "QEL240", 30000),
       LegacyLoad::kWrongMagic, 0},
      {"last record cut", Shortened(testing::LegacyFile(three), 1), LegacyLoad::kTooShort, 3},
      {"count beyond the records", testing::LegacyFile(three, "QEL.DATA", 5), LegacyLoad::kTooShort,
       4},
      {"header cut", Shortened(testing::LegacyFile({}), 100), LegacyLoad::kHeaderCut, 0},
      {"empty file", {}, LegacyLoad::kWrongMagic, 0},
  };
  for (const LoadCase& c : cases) {
    testing::FakeMachine m;
    m.dos.SetFile("c:\\_dat\\applst.dat", c.file);
    LegacyAppList list;
    list.header = *m.memory.Allocate(492);
    EXPECT_EQ(LoadLegacyList(m.dos, m.memory, m.console, "c:\\_dat\\applst.dat", list), c.result)
        << c.what;
    EXPECT_EQ(list.count, c.records_read) << c.what;
    EXPECT_EQ(list.records.size(), static_cast<size_t>(c.records_read)) << c.what;
    // No case keeps more than 120 records, including the wrong-magic case that claims 30000.
    EXPECT_LE(list.records.size(), 120u) << c.what;
    // Loading only reads: the file's bytes are the same after every case.
    EXPECT_EQ(m.dos.File("c:\\_dat\\applst.dat"), c.file) << c.what;
  }
}

// With no file at the path, the loader reports kCannotOpen.
TEST(LoadLegacyListTest, MissingFileCannotBeOpened) {
  testing::FakeMachine m;
  LegacyAppList list;
  list.header = *m.memory.Allocate(492);
  EXPECT_EQ(LoadLegacyList(m.dos, m.memory, m.console, "c:\\_dat\\applst.dat", list),
            LegacyLoad::kCannotOpen);
}

}  // namespace
}  // namespace qel
