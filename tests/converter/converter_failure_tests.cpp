/*
 * Tests how the converter fails and what it leaves behind: running out of memory at each
 * allocation, a failed create, write or move into place, a failed undo of the backup rename, and a
 * temporary name already taken by another file. Each run checks the exit code (99 for memory, 2
 * for file failures, 0 on success) and the exact text on the error console. It also checks the
 * files left: the old list must keep its bytes and no backup or temporary file may remain.
 */
#include <gtest/gtest.h>

#include "converter/converter.h"
#include "tests/converter/legacy_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using testing::FakeMachine;
using testing::LegacyFile;

// The default list that RunConverter converts when given only its name.
constexpr std::string_view kListPath = "c:\\_dat\\applst.dat";
// Backup name BackupName gives for the list.
constexpr std::string_view kBakPath = "c:\\_dat\\applst.bak";
// First temporary name beside the list.
constexpr std::string_view kTemporaryPath = "c:\\_dat\\QELCNV.$$$";
// Banner printed before conversion starts. It is missing only when the very first allocation
// fails.
const std::string kBanner =
    "\nQEL Vr.2.4 APPLST.DAT file converter.\n"
    "Usage: qelcnv <dat-file>\n"
    "If no dat-file is given, c:\\_dat\\applst.dat will be converted.\n\n";
// The progress line that follows the banner. Dots are added to it as the conversion goes.
const std::string kConverting = "\nConverting c:\\_dat\\applst.dat ...";

// The old list exactly as it was: same bytes, no backup, no temporary file.
void ExpectUntouched(const FakeMachine& m, const std::vector<uint8_t>& original, const char* what) {
  // The list keeps its bytes, and neither a backup nor the temporary file is left.
  EXPECT_EQ(m.dos.File(kListPath), original) << what;
  EXPECT_FALSE(m.dos.HasFile(kBakPath)) << what;
  EXPECT_FALSE(m.dos.HasFile(kTemporaryPath)) << what;
}

// One memory case: a limit that fails a chosen allocation, and the exact error text.
struct MemoryCase {
  const char* what;
  uint32_t limit_bytes;
  std::string err;
};

// Three records need 496 + 496 bytes of headers, 3 × 320 for the old records
// and 3 × 416 for the new ones (blocks cost whole 16-byte paragraphs).
TEST(ConverterFailureTest, OutOfMemoryStopsInOrderBeforeAnyFileIsTouched) {
  // Blocks round up to 16 bytes: 492 to 496, 308 to 320 and 409 to 416. For example, 992 + 320 +
  // 319 fits both headers and the first old record, but not the second. The allocation order is
  // new header, old header, old records, new records.
  const MemoryCase cases[] = {
      {"new header, before the banner", 495, "Fatal error: \a\nQELCNV: Out of memory.\n\n"},
      {"old header", 496 + 495,
       kBanner + "Fatal error: \a\nINIT: Failed to initialize QELCNV.\n\n"},
      {"second old record", 992 + 320 + 319,
       kBanner + "Fatal error: \a\nLoadDAT: Out of memory.\n\n"},
      {"second new record", 992 + 960 + 416 + 415,
       kBanner + kConverting + "." + "Fatal error: \a\nQELCNV: Out of memory.\n\n"},
  };
  for (const MemoryCase& c : cases) {
    FakeMachine m;
    Memory memory(c.limit_bytes);
    const std::vector<uint8_t> original = LegacyFile(testing::ThreeEntries());
    m.dos.SetFile(kListPath, original);
    // Every memory failure exits with 99 before any file is opened for writing.
    EXPECT_EQ(RunConverter(m.dos, memory, m.console, {"qelcnv"}), 99) << c.what;
    EXPECT_EQ(m.console.err, c.err) << c.what;
    ExpectUntouched(m, original, c.what);
  }
}

// Exactly 992 + 3 × 320 + 3 × 416 bytes is enough, so the limits above are each one byte short.
TEST(ConverterFailureTest, JustEnoughMemoryConverts) {
  FakeMachine m;
  Memory memory(992 + 960 + 1248);
  m.dos.SetFile(kListPath, LegacyFile(testing::ThreeEntries()));
  EXPECT_EQ(RunConverter(m.dos, memory, m.console, {"qelcnv"}), 0);
}

// FakeDos whose final move or undo can be made to fail.
class MoveFailingDos : public testing::FakeDos {
 public:
  // Makes ReplaceFile fail, so the new list cannot take the old one's place.
  bool fail_replace = false;
  // Makes renaming the backup back to the list fail, the undo step.
  bool fail_undo = false;
  bool ReplaceFile(std::string_view from, std::string_view to) override {
    return !fail_replace && FakeDos::ReplaceFile(from, to);
  }
  bool Rename(std::string_view from, std::string_view to) override {
    // Paths are compared through Canonical, so any spelling of the backup path counts.
    if (fail_undo && Canonical(from) == Canonical(kBakPath)) return false;
    return FakeDos::Rename(from, to);
  }
};

struct WriteCase {
  const char* what;
  bool fail_creates, fail_writes, fail_replace;
  std::string reason;
};

// Each of the three failures exits with 2 and prints its own reason. The old list stays at its
// name with its bytes, and no backup or temporary file is left.
TEST(ConverterFailureTest, FailedWriteKeepsTheOldListAndSaysSo) {
  const WriteCase cases[] = {
      {"create fails", true, false, false, "the new file cannot be created"},
      {"disk full", false, true, false, "writing the new file failed (disk full?)"},
      {"move into place fails", false, false, true, "the new file cannot be moved into place"},
  };
  for (const WriteCase& c : cases) {
    MoveFailingDos dos;
    Memory memory(400000);
    testing::StringConsole console;
    const std::vector<uint8_t> original = LegacyFile(testing::ThreeEntries());
    dos.SetFile(kListPath, original);
    dos.FailCreates(c.fail_creates);
    dos.FailWrites(c.fail_writes);
    dos.fail_replace = c.fail_replace;
    EXPECT_EQ(RunConverter(dos, memory, console, {"qelcnv"}), 2) << c.what;
    EXPECT_EQ(console.err, kBanner + kConverting + "...\n\n\aConversion failed: " + c.reason +
                               ".\nThe old list file c:\\_dat\\applst.dat is kept unchanged.\n\n")
        << c.what;
    EXPECT_EQ(dos.File(kListPath), original) << c.what;
    EXPECT_FALSE(dos.HasFile(kBakPath)) << c.what;
    EXPECT_FALSE(dos.HasFile(kTemporaryPath)) << c.what;
  }
}

// When the undo fails too, the message names the backup as the old list's new place, and the
// backup holds the original bytes.
TEST(ConverterFailureTest, FailedUndoNamesWhereTheOldListIs) {
  MoveFailingDos dos;
  Memory memory(400000);
  testing::StringConsole console;
  const std::vector<uint8_t> original = LegacyFile(testing::ThreeEntries());
  dos.SetFile(kListPath, original);
  dos.fail_replace = true;
  dos.fail_undo = true;
  EXPECT_EQ(RunConverter(dos, memory, console, {"qelcnv"}), 2);
  EXPECT_EQ(console.err, kBanner + kConverting +
                             "...\n\n\aConversion failed: the new file cannot be moved into "
                             "place.\nThe old list file is now c:\\_dat\\applst.bak.\n\n");
  EXPECT_EQ(dos.File(kBakPath), original);
  EXPECT_FALSE(dos.HasFile(kTemporaryPath));
}

// QELCNV.$$$ is taken, so the converter writes under the next free name ($01). After the write
// fails, that file is gone and the other file's text is unchanged.
TEST(ConverterFailureTest, SomeoneElsesTemporaryFileIsLeftAlone) {
  FakeMachine m;
  m.dos.SetFile(kTemporaryPath, "not ours");
  m.dos.SetFile(kListPath, LegacyFile(testing::ThreeEntries()));
  m.dos.FailWrites(true);
  EXPECT_EQ(RunConverter(m.dos, m.memory, m.console, {"qelcnv"}), 2);
  EXPECT_EQ(m.dos.FileText(kTemporaryPath), "not ours");
  EXPECT_FALSE(m.dos.HasFile("c:\\_dat\\QELCNV.$01"));
}

}  // namespace
}  // namespace qel
