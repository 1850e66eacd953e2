/*
 * Tests RunConverter on a FakeMachine, starting from 2.2 list files that the fixture builds byte
 * by byte. A converted file is a 492-byte header followed by 409 bytes per record, so its size
 * alone gives the record count: 1719 bytes holds 3 records, 901 holds 1, and 49572 holds the 120
 * allowed. Each test checks the exit status and the exact console text. It also checks which files
 * exist afterwards: the converted list, the old list kept unchanged as a backup, and no leftover
 * QELCNV.$$$. Refused lists give status 254, a path that is too long gives 1, and a help request
 * gives 0 with nothing read.
 */
#include <gtest/gtest.h>

#include "converter/converted_list.h"
#include "converter/converter.h"
#include "tests/converter/legacy_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using testing::FakeMachine;
using testing::LegacyEntry;
using testing::LegacyFile;

constexpr std::string_view kListPath = "c:\\_dat\\applst.dat";
constexpr std::string_view kBakPath = "c:\\_dat\\applst.bak";
const std::string kBanner =
    "\nQEL Vr.2.4 APPLST.DAT file converter.\n"
    "Usage: qelcnv <dat-file>\n"
    "If no dat-file is given, c:\\_dat\\applst.dat will be converted.\n\n";
const std::string kRefusal = "\aVr.2.2 APPLST.DAT file not found or already converted.\n";
const std::string kCompleted = "\n\nConversion completed.\n\n";

// The progress line has one extra dot per record, so 3 records give "\nConverting
// c:\_dat\applst.dat ......".
std::string Converting(std::string_view path, int dots) {
  return "\nConverting " + std::string(path) + " ..." + std::string(static_cast<size_t>(dots), '.');
}

// With only the program name, the converter works on the default kListPath.
int Convert(FakeMachine& m, std::vector<std::string> arguments = {"qelcnv"}) {
  return RunConverter(m.dos, m.memory, m.console, arguments);
}

// The 2.4 header as the list loader reads it: magic "QEL240" and its zero,
// then the count.
void ExpectConvertedHeader(const std::vector<uint8_t>& file, int count) {
  // A failed ASSERT here returns from this helper only, so the caller's later checks still run.
  ASSERT_GE(file.size(), 492u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 7), std::string("QEL240\0", 7));
  EXPECT_EQ(file[10] | file[11] << 8, count);
}

std::string NameAt(const std::vector<uint8_t>& file, int index) {
  // Records start after the 492-byte header, 409 bytes apart, and the name takes the first 20
  // bytes of each. The name ends at the first zero, or at 20 bytes if there is none.
  const auto start = file.begin() + 492 + 409 * index;
  return std::string(start, std::find(start, start + 20, uint8_t{0}));
}

struct RunCase {
  const char* what;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  std::vector<std::string> arguments;
  int status;
  std::string err;
  std::string list_path;
  size_t list_size;
  std::string backup_path;  // where the old list must be, unchanged; empty for none
  // Paths that must not exist after the run, such as the temporary file or a wrongly placed
  // backup.
  std::vector<std::string> absent;
};

TEST(ConverterTest, ConvertsAndKeepsTheOldFileAsBackup) {
  const auto three = LegacyFile(testing::ThreeEntries());
  const auto other = LegacyFile({LegacyEntry{"Old", "c:\\old.exe", ""}});
  const std::vector<uint8_t> old_backup{'o', 'l', 'd'};
  // Backup names: "old.d" becomes "old.bak" and "applst.dat" becomes "applst.bak". With a dot only
  // in a folder name, or no dot at all, no separate backup is left.
  const RunCase cases[] = {
      {"three records, default path",
       {{std::string(kListPath), three}},
       {"qelcnv"},
       0,
       kBanner + Converting(kListPath, 3) + kCompleted,
       std::string(kListPath),
       1719,
       std::string(kBakPath),
       {"c:\\_dat\\QELCNV.$$$"}},
      {"no records",
       {{std::string(kListPath), LegacyFile({})}},
       {"qelcnv"},
       0,
       kBanner + Converting(kListPath, 0) + kCompleted,
       std::string(kListPath),
       492,
       std::string(kBakPath),
       {}},
      {"magic containing the text",
       {{"c:\\lists\\old.d", LegacyFile(testing::ThreeEntries(), "xQEL.DATA")}},
       {"qelcnv", "c:\\lists\\old.d", "ignored", "args"},
       0,
       kBanner + Converting("c:\\lists\\old.d", 3) + kCompleted,
       "c:\\lists\\old.d",
       1719,
       "c:\\lists\\old.bak",
       {}},
      {"a dot in a folder name: no backup, list replaced",
       {{"c:\\my.dir\\applst.dat", other}},
       {"qelcnv", "c:\\my.dir\\applst.dat"},
       0,
       kBanner + Converting("c:\\my.dir\\applst.dat", 1) + kCompleted,
       "c:\\my.dir\\applst.dat",
       901,
       "",
       {"c:\\my.bak\\applst.dat", "c:\\my.dir\\applst.bak"}},
      {"no dot: the backup name is the path, no backup",
       {{"c:\\_dat\\applst", other}},
       {"qelcnv", "c:\\_dat\\applst"},
       0,
       kBanner + Converting("c:\\_dat\\applst", 1) + kCompleted,
       "c:\\_dat\\applst",
       901,
       "",
       {}},
  };
  for (const RunCase& c : cases) {
    FakeMachine m;
    for (const auto& [path, bytes] : c.files) m.dos.SetFile(path, bytes);
    EXPECT_EQ(Convert(m, c.arguments), c.status) << c.what;
    EXPECT_EQ(m.console.err, c.err) << c.what;
    EXPECT_EQ(m.console.out, "") << c.what;
    const std::vector<uint8_t> converted = m.dos.File(c.list_path);
    EXPECT_EQ(converted.size(), c.list_size) << c.what;
    // The expected count comes from the size, for example (1719 - 492) / 409 = 3.
    ExpectConvertedHeader(converted, static_cast<int>((c.list_size - 492) / 409));
    if (!c.backup_path.empty()) {
      // The backup must be byte for byte the list file the case started with.
      EXPECT_EQ(m.dos.File(c.backup_path), c.files.front().second) << c.what;
    }
    for (const std::string& path : c.absent) EXPECT_FALSE(m.dos.HasFile(path)) << c.what << path;
  }
}

TEST(ConverterTest, ConvertedRecordsKeepTheirOrderAndFields) {
  FakeMachine m;
  m.dos.SetFile(kListPath, LegacyFile(testing::ThreeEntries()));
  ASSERT_EQ(Convert(m), 0);
  const std::vector<uint8_t> file = m.dos.File(kListPath);
  ASSERT_EQ(file.size(), 1719u);
  EXPECT_EQ(NameAt(file, 0), "&Memo");
  EXPECT_EQ(NameAt(file, 1), "Lotus &123");
  EXPECT_EQ(NameAt(file, 2), "Te&rm");
  // Record 0 is the 'M','C','D','P','W','E',1,1 example.
  const std::vector<uint8_t> options(file.begin() + 492 + 200, file.begin() + 492 + 209);
  EXPECT_EQ(options, (std::vector<uint8_t>{0, 'M', 'C', 'D', 'P', 'W', 'E', 1, 1}));
  const std::vector<uint8_t> icon(file.begin() + 492 + 209, file.begin() + 492 + 409);
  EXPECT_EQ(icon, testing::LegacyIcon(3));
  for (int i = 0; i < 3; ++i) {
    // Help text at offset 100 and the help flag at 200 have no legacy source, so both start at
    // zero.
    EXPECT_EQ(file[492 + 409 * i + 100], 0) << "empty help text in record " << i;
    EXPECT_EQ(file[492 + 409 * i + 200], 0) << "help off in record " << i;
  }
}

TEST(ConverterTest, FullListGivesTheLargestFile) {
  FakeMachine m;
  m.dos.SetFile(kListPath, LegacyFile(std::vector<LegacyEntry>(120, LegacyEntry{"a", "b", "c"})));
  ASSERT_EQ(Convert(m), 0);
  // 120 records is the most the converter accepts: 492 + 120 * 409 = 49572.
  EXPECT_EQ(m.dos.File(kListPath).size(), 49572u);
}

TEST(ConverterTest, SecondRunIsRefusedAndTouchesNothing) {
  FakeMachine m;
  m.dos.SetFile(kListPath, LegacyFile(testing::ThreeEntries()));
  ASSERT_EQ(Convert(m), 0);
  const std::vector<uint8_t> converted = m.dos.File(kListPath);
  const std::vector<uint8_t> backup = m.dos.File(kBakPath);
  // Cleared so that only the second run's output is compared.
  m.console.err.clear();

  // The first run wrote the "QEL240" magic, so the file now counts as already converted. The
  // existing backup is not overwritten.
  EXPECT_EQ(Convert(m), 254);
  EXPECT_EQ(m.console.err, kBanner + kRefusal);
  EXPECT_EQ(m.dos.File(kListPath), converted);
  EXPECT_EQ(m.dos.File(kBakPath), backup);
}

TEST(ConverterTest, ExistingBackupIsKeptAndTheListOverwritten) {
  FakeMachine m;
  const std::vector<uint8_t> first_backup = LegacyFile({LegacyEntry{"First", "a", "b"}});
  // A backup already on disk is left as it is; the list is still converted.
  m.dos.SetFile(kBakPath, first_backup);
  m.dos.SetFile(kListPath, LegacyFile(testing::ThreeEntries()));
  EXPECT_EQ(Convert(m), 0);
  EXPECT_EQ(m.dos.File(kBakPath), first_backup);
  EXPECT_EQ(m.dos.File(kListPath).size(), 1719u);
  ExpectConvertedHeader(m.dos.File(kListPath), 3);
  EXPECT_FALSE(m.dos.HasFile("c:\\_dat\\QELCNV.$$$"));
}

struct RefusalCase {
  const char* what;
  std::vector<uint8_t> file;  // empty: no file at all
  std::string message;
};

// Refused files are left exactly as they were, with no backup and no
// temporary file beside them.
TEST(ConverterTest, RefusesWhatIsNotAWholeLegacyList) {
  std::vector<uint8_t> cut = LegacyFile(testing::ThreeEntries());
  // Cutting 10 bytes leaves the header whole but the third record short.
  cut.resize(cut.size() - 10);
  const RefusalCase cases[] = {
      {"missing file", {}, kRefusal},
      {"already converted", LegacyFile(testing::ThreeEntries(), "QEL240"), kRefusal},
      {"count above 120", LegacyFile(std::vector<LegacyEntry>(121, LegacyEntry{"a", "b", "c"})),
       "\aVr.2.2 APPLST.DAT file is damaged: its record count 121 is outside 0 to 120. "
       "Nothing converted.\n"},
      {"negative count", LegacyFile({}, "QEL.DATA", -3),
       "\aVr.2.2 APPLST.DAT file is damaged: its record count -3 is outside 0 to 120. "
       "Nothing converted.\n"},
      {"file shorter than its count", cut,
       "\aVr.2.2 APPLST.DAT file is damaged: it ends before its 3 records. "
       "Nothing converted.\n"},
      {"file cut inside its header", std::vector<uint8_t>(cut.begin(), cut.begin() + 300),
       "\aVr.2.2 APPLST.DAT file is damaged: it is cut short inside its header. "
       "Nothing converted.\n"},
  };
  for (const RefusalCase& c : cases) {
    FakeMachine m;
    if (!c.file.empty()) m.dos.SetFile(kListPath, c.file);
    EXPECT_EQ(Convert(m), 254) << c.what;
    EXPECT_EQ(m.console.err, kBanner + c.message) << c.what;
    EXPECT_EQ(m.dos.HasFile(kListPath), !c.file.empty()) << c.what;
    // For the missing-file case this compares against an empty vector.
    EXPECT_EQ(m.dos.File(kListPath), c.file) << c.what;
    EXPECT_FALSE(m.dos.HasFile(kBakPath)) << c.what;
    EXPECT_FALSE(m.dos.HasFile("c:\\_dat\\QELCNV.$$$")) << c.what;
  }
}

// "/?" (DOS's way) and "--help" ask for the usage: it goes to standard
// output, with status 0, and no file is looked at. Its usage line is the
// banner's, word for word.
TEST(ConverterTest, AskingForTheUsagePrintsItAndTouchesNothing) {
  const std::vector<uint8_t> list = LegacyFile(testing::ThreeEntries());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"qelcnv", "/?"},
        {"qelcnv", "/?", "c:\\_dat\\applst.dat"},
        {"qelcnv", "--help"},
        {"qelcnv", "--help", "c:\\_dat\\applst.dat"}}) {
    FakeMachine m;
    m.dos.SetFile(kListPath, list);
    EXPECT_EQ(Convert(m, arguments), 0) << arguments[1];
    // Keeps stdout up to and including its second newline, the two usage lines. If fewer than two
    // newlines were printed, the result is empty and the check fails. Unlike the banner on stderr,
    // this text has no leading newline.
    EXPECT_EQ(m.console.out.substr(0, m.console.out.find('\n', m.console.out.find('\n') + 1) + 1),
              "QEL Vr.2.4 APPLST.DAT file converter.\nUsage: qelcnv <dat-file>\n")
        << arguments[1];
    EXPECT_EQ(m.console.err, "") << arguments[1];
    EXPECT_EQ(m.dos.File(kListPath), list) << arguments[1];
    EXPECT_FALSE(m.dos.HasFile(kBakPath)) << arguments[1];
  }
}

// Only the first argument asks: "--help" after a path, or a list file that
// is named "--help" given with its folder, is converted as any other.
TEST(ConverterTest, AHelpWordThatIsNotFirstOrHasAFolderIsAPath) {
  const std::vector<uint8_t> list = LegacyFile(testing::ThreeEntries());
  {
    FakeMachine m;
    m.dos.SetFile(kListPath, list);
    // Only the first argument can request help; later arguments are ignored.
    EXPECT_EQ(Convert(m, {"qelcnv", std::string(kListPath), "--help"}), 0);
    EXPECT_EQ(m.console.err, kBanner + Converting(kListPath, 3) + kCompleted);
  }
  FakeMachine m;
  // A folder before "--help" makes it a path to convert.
  m.dos.SetFile("c:\\--help", list);
  EXPECT_EQ(Convert(m, {"qelcnv", "c:\\--help"}), 0);
  EXPECT_EQ(m.console.out, "");
  EXPECT_EQ(m.console.err, kBanner + Converting("c:\\--help", 3) + kCompleted);
}

// A path of `length` characters: "c:\" and a name in folders of 8 letters.
std::string PathOfLength(size_t length) {
  // Adds 9-character folders while at least 10 characters remain, then fills with 'n' and ".dat".
  // For 99: folders bring the path to 84 characters, then 11 'n' and ".dat" complete it.
  std::string path = "c:\\";
  while (path.size() + 9 + 10 <= length) path += "abcdefgh\\";
  path += std::string(length - path.size() - 4, 'n') + ".dat";
  return path;
}

TEST(ConverterTest, PathOf99CharactersIsTheLongestHandled) {
  const std::string longest = PathOfLength(99);
  ASSERT_EQ(longest.size(), 99u);
  FakeMachine m;
  m.dos.SetFile(longest, LegacyFile(testing::ThreeEntries()));
  EXPECT_EQ(Convert(m, {"qelcnv", longest}), 0);
  EXPECT_EQ(m.dos.File(longest).size(), 1719u);

  const std::string too_long = PathOfLength(100);
  ASSERT_EQ(too_long.size(), 100u);
  FakeMachine n;
  const std::vector<uint8_t> original = LegacyFile(testing::ThreeEntries());
  n.dos.SetFile(too_long, original);
  // A path that is too long gives status 1 rather than 254, and the file is left untouched.
  EXPECT_EQ(Convert(n, {"qelcnv", too_long}), 1);
  EXPECT_EQ(n.console.err,
            kBanner + "\aThe dat-file path is longer than 99 characters; nothing converted.\n");
  EXPECT_EQ(n.dos.File(too_long), original);
  // No backup is made under the name the converter would give it.
  EXPECT_FALSE(n.dos.HasFile(BackupName(too_long)));
}

}  // namespace
}  // namespace qel
