/*
 * Tests the import tools that bring a host folder or a FAT image onto a palmtop drive and report
 * what launches would do. ImportNameProblem and PrintableText check names and make text safe to
 * print. FindFatVolume locates a volume through a sector-reading callback. The import runs in
 * order: ListSource gathers entries and skips with reasons, PlanSource matches them against the
 * drive folder under the root and picks an ImportAction, and WriteSource writes the result.
 * ImportedView combines the root with planned sources, so LaunchVerdict and ListReport can judge
 * paths as the drive will stand after the import.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "palmtop/bytes.h"
#include "tests/host/temp_folder.h"
#include "tools/qeltools/fat_image.h"
#include "tools/qeltools/import_names.h"
#include "tools/qeltools/import_tree.h"
#include "tools/qeltools/launch_report.h"
#include "tools/qeltools/tool_files.h"

namespace qel::tools {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

TEST(ImportNames, NamesADriveCannotHoldHaveTheirReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"CALC.EXE", ""},
      {"readme.txt", ""},
      {"APPS", ""},
      {"$TMP~1.{A}", ""},
      {"Long Name.txt", "DOSBox sees only DOS 8.3 names, and \"Long Name.txt\" is not one"},
      {"TOOLONGNAME.TXT", "is not one"},
      {"A.TEXT", "is not one"},
      {".hidden", "is not one"},
      {"a;b.txt", "\"a;b.txt\" has a character DOS refuses in names"},
      {"A.B.C", "has a character DOS refuses in names"},
      {"what?.txt", "has a character DOS refuses in names"},
      {"tab\t.txt", "has a character DOS refuses in names"},
      {"CON.TXT", "\"CON.TXT\" is a DOS device's name"},
      {"aux", "is a DOS device's name"},
      {"emmxxxx0.dat", "is a DOS device's name"},
      {"MSCD001", "is a DOS device's name"},
      {"CAF\xC3\x89.TXT", "has characters beyond ASCII"},
  };
  // An empty reason means the name must be accepted. Otherwise only a part of the message is
  // checked, so the wording around it may change.
  for (const auto& [name, reason] : cases) {
    const std::string problem = ImportNameProblem(name);
    if (*reason == '\0') {
      EXPECT_EQ(problem, "") << name;
    } else {
      EXPECT_NE(problem.find(reason), std::string::npos) << name << ": " << problem;
    }
  }
}

TEST(ImportNames, PrintableTextEscapesWhatATerminalWouldObey) {
  EXPECT_EQ(PrintableText("C:\\APPS\\CALC.EXE"), "C:\\APPS\\CALC.EXE");
  EXPECT_EQ(PrintableText("Caf\xC3\xA9"), "Caf\xC3\xA9");
  // Control bytes and invalid UTF-8 become lowercase \xNN, one per byte, while valid printable
  // UTF-8 passes untouched.
  EXPECT_EQ(PrintableText("a\x1b[2Jb\n"), "a\\x1b[2Jb\\x0a");
  EXPECT_EQ(PrintableText("\xC2\x9B" "1m"), "\\xc2\\x9b1m");  // the one-byte CSI, as UTF-8
  EXPECT_EQ(PrintableText("\xE9t\xE9"), "\\xe9t\\xe9");      // Latin-1, no UTF-8
  EXPECT_EQ(PrintableText("\xC3"), "\\xc3");
  EXPECT_EQ(PrintableText("\x7f"), "\\x7f");
}

// ---- Finding the file system in an image ----

using Sector = std::array<uint8_t, 512>;

// This builds a minimal FAT boot sector with fields at the standard BIOS Parameter Block offsets:
// bytes per sector at 11, sectors per cluster at 13, reserved sectors at 14 and the FAT count at
// 16. The byte at 21 is set as well, and 510 and 511 hold the boot signature.
Sector BootSector(uint16_t bytes_per_sector, uint32_t sectors) {
  Sector sector{};
  sector[0] = 0xEB;
  PutU16(sector, 11, bytes_per_sector);
  sector[13] = 4;
  PutU16(sector, 14, 1);
  sector[16] = 2;
  sector[21] = 0xF8;
  // Counts up to 65535 fit the 16-bit field at 19. Larger ones, such as 70000, go to the 32-bit
  // field at 32 as two halves.
  if (sectors < 0x10000) {
    PutU16(sector, 19, static_cast<uint16_t>(sectors));
  } else {
    PutU16(sector, 32, static_cast<uint16_t>(sectors & 0xFFFF));
    PutU16(sector, 34, static_cast<uint16_t>(sectors >> 16));
  }
  sector[510] = 0x55;
  sector[511] = 0xAA;
  return sector;
}

// Only the first entry of the partition table at 446 is filled: its type byte at +4 and its 32-bit
// starting sector at +8, split into two halves.
Sector PartitionTable(uint8_t type, uint32_t start) {
  Sector sector{};
  sector[446 + 4] = type;
  PutU16(sector, 446 + 8, static_cast<uint16_t>(start & 0xFFFF));
  PutU16(sector, 446 + 10, static_cast<uint16_t>(start >> 16));
  sector[510] = 0x55;
  sector[511] = 0xAA;
  return sector;
}

std::variant<FatVolume, std::string> Find(const std::map<uint64_t, Sector>& sectors,
                                          uint64_t size) {
  return FindFatVolume(
      [&](uint64_t offset) -> std::optional<Sector> {
        // Reads past the image's end give nullopt. Any offset the map lacks reads as a zeroed
        // sector, so a test lists only the sectors that matter.
        if (offset + 512 > size) return std::nullopt;
        const auto found = sectors.find(offset);
        return found == sectors.end() ? Sector{} : found->second;
      },
      size);
}

TEST(FatImage, FindsTheVolumeAtTheStartOrInTheFirstFatPartition) {
  const auto floppy = Find({{0, BootSector(512, 2880)}}, 1474560);
  ASSERT_TRUE(std::holds_alternative<FatVolume>(floppy)) << std::get<std::string>(floppy);
  EXPECT_EQ(std::get<FatVolume>(floppy).offset, 0u);
  EXPECT_EQ(std::get<FatVolume>(floppy).size, 1474560u);

  // The image has 100 bytes beyond 70000 sectors, yet the volume's size is the boot sector's count
  // times 512.
  const auto big = Find({{0, BootSector(512, 70000)}}, 70000 * 512 + 100);
  ASSERT_TRUE(std::holds_alternative<FatVolume>(big));
  EXPECT_EQ(std::get<FatVolume>(big).size, 70000u * 512);

  // A card imaged whole: its partition table, then the volume.
  Sector table = PartitionTable(0x00, 0);
  const Sector second = PartitionTable(0x06, 63);
  // The second table's first entry is copied into slot two, which starts 16 bytes further on, so
  // the empty first slot must be passed over.
  std::copy(second.begin() + 446, second.begin() + 462, table.begin() + 446 + 16);
  const auto card = Find({{0, table}, {63 * 512, BootSector(512, 4000)}}, (63 + 4000) * 512);
  ASSERT_TRUE(std::holds_alternative<FatVolume>(card)) << std::get<std::string>(card);
  EXPECT_EQ(std::get<FatVolume>(card).offset, 63u * 512);
}

// Cases in order: an image under 512 bytes, a zeroed sector, 300 bytes per sector, zero sectors, a
// non-FAT partition type, a FAT partition with no boot sector behind it, a floppy one sector
// short, and a partition whose volume runs past an image of 4000 sectors.
TEST(FatImage, RefusesWhatIsNoFatVolumeOrHoldsOnlyPartOfOne) {
  const struct {
    std::map<uint64_t, Sector> sectors;
    uint64_t size;
    const char* reason;
  } cases[] = {
      {{}, 100, "less than one sector"},
      {{{0, Sector{}}}, 4096, "not a FAT image"},
      {{{0, BootSector(300, 2880)}}, 1474560, "not a FAT image"},
      {{{0, BootSector(512, 0)}}, 1474560, "not a FAT image"},
      {{{0, PartitionTable(0x83, 63)}}, 1 << 20, "not a FAT image"},
      {{{0, PartitionTable(0x06, 63)}}, 1 << 20, "not a FAT image"},  // no boot sector there
      {{{0, BootSector(512, 2880)}}, 1474560 - 512, "cut short"},
      {{{0, PartitionTable(0x0C, 63)}, {63 * 512, BootSector(512, 4000)}}, 4000 * 512, "cut short"},
  };
  for (const auto& [sectors, size, reason] : cases) {
    const auto found = Find(sectors, size);
    ASSERT_TRUE(std::holds_alternative<std::string>(found)) << reason;
    EXPECT_NE(std::get<std::string>(found).find(reason), std::string::npos)
        << std::get<std::string>(found);
  }
}

// ---- A source folder against a drive ----

class ImportTreeTest : public ::testing::Test {
 protected:
  // Each test gets a fresh TempFolder with an empty root, a source tree and a folder outside both
  // for links to point at.
  ImportTreeTest() {
    tmp.MakeFolder("root");
    tmp.Write("src/APPS/CALC.EXE", "calc");
    tmp.Write("src/APPS/NOTES.TXT", "notes");
    tmp.Write("src/README.TXT", "readme");
    tmp.Write("outside/secret.txt", "secret");
  }

  // The source is given and walked at the same path, and only ListSource is run. Tests call
  // PlanSource themselves with their own root and replace flag.
  ImportSource Listed(char letter = 'C') {
    ImportSource source;
    source.letter = letter;
    source.given = tmp / "src";
    source.tree = tmp / "src";
    ListSource(source);
    return source;
  }

  // Skips are keyed by DOS path, so a second skip of one path would hide the first.
  static std::map<std::string, std::string> Skipped(const ImportSource& source) {
    std::map<std::string, std::string> skipped;
    for (const SkippedEntry& entry : source.skipped) skipped[entry.dos_path] = entry.why;
    return skipped;
  }
  // Names are joined with '/', as in "APPS/CALC.EXE". A miss returns nullptr, which the tests
  // dereference directly, so the entry must exist.
  static const ImportEntry* Entry(const ImportSource& source, const std::string& names) {
    for (const ImportEntry& entry : source.entries) {
      std::string joined;
      for (const std::string& name : entry.names) joined += (joined.empty() ? "" : "/") + name;
      if (joined == names) return &entry;
    }
    return nullptr;
  }
  std::vector<std::string> Write(const ImportSource& source) {
    // A stop flag of zero lets the write run to the end. A clean run is expected to return an
    // empty vector.
    const volatile std::sig_atomic_t stop = 0;
    return WriteSource(tmp / "root", source, nullptr, stop);
  }

  TempFolder tmp;
};

TEST_F(ImportTreeTest, LinksSpecialFilesAndNamesDosCannotHoldAreSkippedWithWhy) {
  tmp.Link("src/OUT.TXT", tmp / "outside/secret.txt");
  tmp.Link("src/OUTDIR", tmp / "outside");
  ASSERT_EQ(mkfifo((tmp / "src/PIPE").c_str(), 0600), 0);
  tmp.Write("src/Long Name.txt", "long");
  tmp.Write("src/Same.txt", "1");
  tmp.Write("src/SAME.TXT", "2");
  tmp.Write("src/NUL.BAT", "nul");
  tmp.Write("src/My Folder/INSIDE.TXT", "inside");
  const ImportSource source = Listed();
  const auto skipped = Skipped(source);
  // The eight are the two links, the FIFO, the long name, both case-colliding names, the device
  // name and the long-named folder. INSIDE.TXT is not listed on its own, because its folder's skip
  // covers it.
  EXPECT_EQ(skipped.size(), 8u);
  EXPECT_NE(skipped.at("C:\\OUT.TXT").find("a link, which is never followed"), std::string::npos);
  EXPECT_NE(skipped.at("C:\\OUTDIR").find("a link"), std::string::npos);
  EXPECT_NE(skipped.at("C:\\PIPE").find("a FIFO, which DOS cannot hold"), std::string::npos);
  EXPECT_NE(skipped.at("C:\\Long Name.txt").find("not one"), std::string::npos);
  EXPECT_NE(skipped.at("C:\\Same.txt").find("differs from \"SAME.TXT\" only in case"),
            std::string::npos);
  EXPECT_NE(skipped.at("C:\\SAME.TXT").find("differs from \"Same.txt\" only in case"),
            std::string::npos);
  EXPECT_NE(skipped.at("C:\\NUL.BAT").find("a DOS device's name"), std::string::npos);
  EXPECT_NE(skipped.at("C:\\My Folder").find("nothing it holds is taken"), std::string::npos);
  // The rest is taken, each folder before what it holds.
  std::vector<std::string> taken;
  for (const ImportEntry& entry : source.entries) taken.push_back(DosPathText('C', entry.names));
  EXPECT_EQ(taken, (std::vector<std::string>{"C:\\APPS", "C:\\APPS\\CALC.EXE", "C:\\APPS\\NOTES.TXT",
                                             "C:\\README.TXT"}));
}

TEST_F(ImportTreeTest, TakesFilesWithTheirDatesAndWritesNothingElse) {
  const timespec when[2] = {{0, UTIME_OMIT}, {915148800, 0}};  // 1999-01-01
  ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "src/APPS/CALC.EXE").c_str(), when, 0), 0);
  // As a FAT file system mounted on Linux shows every file; a script among
  // them stays a host program.
  ASSERT_EQ(chmod((tmp / "src/APPS/CALC.EXE").c_str(), 0755), 0);
  tmp.Write("src/APPS/RUN.SH", "#!/bin/sh\n");
  ASSERT_EQ(chmod((tmp / "src/APPS/RUN.SH").c_str(), 0755), 0);
  // The folder's time is set after RUN.SH is written, since creating a file inside it would move
  // its modification time.
  ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "src/APPS").c_str(), when, 0), 0);
  ImportSource source = Listed();
  PlanSource(tmp / "root", false, source);
  EXPECT_EQ(Write(source), std::vector<std::string>{});
  EXPECT_EQ(tmp.Read("root/c/APPS/CALC.EXE"), "calc");
  EXPECT_EQ(tmp.Read("root/c/README.TXT"), "readme");
  struct stat info;
  ASSERT_EQ(stat((tmp / "root/c/APPS/CALC.EXE").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 915148800);
  EXPECT_EQ(info.st_mode & 0111, 0u) << "a DOS file never comes in as a host program";
  ASSERT_EQ(stat((tmp / "root/c/APPS/RUN.SH").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & 0100, 0u) << "a script keeps its execute bit";
  ASSERT_EQ(stat((tmp / "root/c/APPS").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 915148800);
  // Nothing beside the drive, no temporary left in it.
  std::vector<std::string> all;
  // The walk lists everything under the root, so any temporary or extra file would show in the
  // sorted list.
  for (const auto& entry : fs::recursive_directory_iterator(tmp / "root")) {
    all.push_back(fs::relative(entry.path(), tmp / "root").string());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"c", "c/APPS", "c/APPS/CALC.EXE", "c/APPS/NOTES.TXT",
                                           "c/APPS/RUN.SH", "c/README.TXT"}));
}

TEST_F(ImportTreeTest, TheDrivesFilesStayUnlessReplacedAndNamesMatchInEitherCase) {
  tmp.Write("root/c/apps/calc.exe", "old calc");
  ASSERT_EQ(chmod((tmp / "root/c/apps/calc.exe").c_str(), 0600), 0);
  tmp.Write("root/c/apps/mine.txt", "mine");
  tmp.Write("root/c/readme.txt", "old readme");
  ASSERT_EQ(chmod((tmp / "root/c/readme.txt").c_str(), 0444), 0);
  // The loop runs twice on one drive. The first pass writes NOTES.TXT into the existing "apps"
  // folder, and the second finds it there, so it turns from kNew into kReplace.
  for (const bool replace : {false, true}) {
    ImportSource source = Listed();
    PlanSource(tmp / "root", replace, source);
    EXPECT_EQ(Entry(source, "APPS")->action, ImportAction::kMerge);
    const ImportEntry* calc = Entry(source, "APPS/CALC.EXE");
    EXPECT_EQ(calc->action, replace ? ImportAction::kReplace : ImportAction::kKeep);
    // The target takes the drive's lowercase names, which is why no "APPS" folder is made beside
    // "apps".
    EXPECT_EQ(calc->target, (std::vector<std::string>{"apps", "calc.exe"}));
    // New the first time; the drive's own the second.
    EXPECT_EQ(Entry(source, "APPS/NOTES.TXT")->action,
              replace ? ImportAction::kReplace : ImportAction::kNew);
    // A read-only file stays, --replace or not, as QEL leaves it.
    EXPECT_EQ(Entry(source, "README.TXT")->action, ImportAction::kKeep);
    EXPECT_EQ(Write(source), std::vector<std::string>{});
    EXPECT_EQ(tmp.Read("root/c/apps/calc.exe"), replace ? "calc" : "old calc");
    struct stat info;
    ASSERT_EQ(stat((tmp / "root/c/apps/calc.exe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a replaced file keeps its mode";
    EXPECT_EQ(tmp.Read("root/c/apps/NOTES.TXT"), "notes");
    EXPECT_EQ(tmp.Read("root/c/apps/mine.txt"), "mine");
    EXPECT_EQ(tmp.Read("root/c/readme.txt"), "old readme");
    EXPECT_FALSE(tmp.Exists("root/c/APPS"));
  }
}

TEST_F(ImportTreeTest, NeverWritesThroughALinkInTheDrive) {
  // A folder of the drive that is a link out, a file that is a link out.
  tmp.MakeFolder("root/c");
  tmp.Link("root/c/APPS", tmp / "outside");
  tmp.Link("root/c/README.TXT", tmp / "outside/secret.txt");
  ImportSource source = Listed();
  PlanSource(tmp / "root", true, source);
  // The folder kept because of the link keeps everything in it, so CALC.EXE cannot be written
  // through it into the outside folder.
  EXPECT_EQ(Entry(source, "APPS")->action, ImportAction::kKeep);
  EXPECT_NE(Entry(source, "APPS")->why.find("a link stands at this name"), std::string::npos);
  EXPECT_EQ(Entry(source, "APPS/CALC.EXE")->action, ImportAction::kKeep);  // held by its folder
  EXPECT_EQ(Entry(source, "README.TXT")->action, ImportAction::kKeep);
  EXPECT_EQ(Write(source), std::vector<std::string>{});
  EXPECT_EQ(tmp.Read("outside/secret.txt"), "secret");
  EXPECT_FALSE(tmp.Exists("outside/CALC.EXE"));

  // A drive folder that is itself a link is refused whole.
  TempFolder other;
  other.MakeFolder("root");
  other.Link("root/c", tmp / "outside");
  ImportSource linked = Listed();
  // A link as the drive folder itself makes PlanSource throw before anything is planned.
  EXPECT_THROW(PlanSource(other / "root", false, linked), ToolError);
}

TEST_F(ImportTreeTest, AFolderAndAFileOfOneNameStayApart) {
  tmp.Write("root/c/APPS", "a file where the source has a folder");
  tmp.MakeFolder("root/c/README.TXT");
  ImportSource source = Listed();
  PlanSource(tmp / "root", true, source);
  // A file where the source has a folder keeps the whole subtree out, and a folder where the
  // source has a file keeps that file out.
  EXPECT_EQ(Entry(source, "APPS")->action, ImportAction::kKeep);
  EXPECT_NE(Entry(source, "APPS")->why.find("the folder and all it holds stay out"), std::string::npos);
  EXPECT_EQ(Entry(source, "APPS/CALC.EXE")->action, ImportAction::kKeep);
  EXPECT_EQ(Entry(source, "README.TXT")->action, ImportAction::kKeep);
  EXPECT_EQ(Write(source), std::vector<std::string>{});
  EXPECT_EQ(tmp.Read("root/c/APPS"), "a file where the source has a folder");
}

TEST_F(ImportTreeTest, AStopLeavesNoHalfWrittenFile) {
  ImportSource source = Listed();
  PlanSource(tmp / "root", false, source);
  // The flag is already set when WriteSource starts, so no file may be written. The drive folder
  // must still exist, since fs::is_empty throws on a missing path.
  const volatile std::sig_atomic_t stop = 1;
  WriteSource(tmp / "root", source, nullptr, stop);
  EXPECT_TRUE(fs::is_empty(tmp / "root/c"));
}

// ---- What a launch will do ----

class LaunchReportTest : public ::testing::Test {
 protected:
  // The drive D shell is an executable script, and the source holds programs of each kind
  // LaunchVerdict tells apart. The drive's own "My Apps" folder has a space in its name, and drive
  // Z has a program. The source is planned without replace before any test runs.
  LaunchReportTest() {
    tmp.Write("root/d/dos/command.com", "#!/bin/sh\nexit 0\n");
    chmod((tmp / "root/d/dos/command.com").c_str(), 0755);
    tmp.Write("src/APPS/HELLO.BAT", "#!/bin/sh\necho hello\n");
    chmod((tmp / "src/APPS/HELLO.BAT").c_str(), 0755);
    tmp.Write("src/APPS/DATA.BAT", "#!/bin/sh\n");  // no execute bit
    tmp.Write("src/APPS/CALC.COM", "\xb4\x4c\xcd\x21");
    tmp.Write("src/APPS/MEMO.EXM", "MZ");
    tmp.Write("src/APPS/NOTES.TXT", "notes");
    tmp.Write("root/c/My Apps/OLD.COM", "\xc3");
    tmp.Write("root/z/RUN.COM", "\xc3");
    source.letter = 'C';
    source.given = source.tree = tmp / "src";
    ListSource(source);
    PlanSource(tmp / "root", false, source);
  }
  // A new ImportedView is built on every call, so files a test adds to the root after setup are
  // seen. The tail is the rest of the command line after the program path.
  std::string Verdict(const std::string& path, const std::string& tail = "") {
    const ImportedView view(tmp / "root", {source});
    return LaunchVerdict(view, path, tail);
  }

  TempFolder tmp;
  ImportSource source;
};

TEST_F(LaunchReportTest, EachPathGetsWhatItsLaunchWillDo) {
  // A path is cut at its first space, so "c:\\my apps\\old.com" is judged as "c:\\my" and is
  // missing. A missing .EXM still gets the .EXM verdict.
  const std::pair<std::string, std::string> cases[] = {
      {"c:\\apps\\hello.bat", "a host program: runs on this PC"},
      {"C:\\APPS\\HELLO.BAT one two", "a host program: runs on this PC"},
      {"c:\\apps\\data.bat", "a host program that may not be run (no execute bit): Bad command"},
      {"c:\\apps\\calc.com", "a DOS program"},
      {"c:\\apps\\memo.exm", "an .EXM file"},
      {"c:\\apps\\gone.exm", "an .EXM file"},
      {"c:\\apps\\notes.txt", "not a program this PC can run: Bad command or file name"},
      {"c:\\apps\\gone.exe", "missing: Bad command or file name"},
      {"c:\\apps", "a folder, not a program: Bad command or file name"},
      {"d:\\bin\\appt.exe", "a built-in application on the palmtop's own drive D:"},
      {"c:\\my apps\\old.com", "missing: Bad command or file name"},  // the first word only
      {"z:\\run.com", "DOSBox keeps drive Z: for its own programs"},
      {"", "no program: nothing runs"},
  };
  for (const auto& [path, verdict] : cases) {
    EXPECT_NE(Verdict(path).find(verdict), std::string::npos) << path << ": " << Verdict(path);
  }
  // 120 extra characters push the command line past the 126 that DOS takes, and the verdict gives
  // the full length.
  EXPECT_EQ(Verdict("c:\\apps\\hello.bat", std::string(120, 'x')),
            "Cannot open: the command line is 142 characters long; DOS takes 126.");
}

TEST_F(LaunchReportTest, ADosProgramDosboxCannotReachIsToldWhy) {
  tmp.Write("root/c/LONGNAME1/OLD.COM", "\xc3");
  // "LONGNAME1" has nine characters, one more than an 8.3 base name allows, so DOSBox cannot reach
  // the file even though it exists.
  const std::string verdict = Verdict("c:\\longname1\\old.com");
  EXPECT_NE(verdict.find("DOSBox cannot take its path: DOSBox sees only DOS 8.3 names, and "
                         "\"LONGNAME1\" is not one"),
            std::string::npos)
      << verdict;
}

TEST_F(LaunchReportTest, TheDryRunSeesWhatTheImportWillWriteAndWhatItKeeps) {
  // The drive's own file is kept without --replace: its launch is the drive's,
  // a DOS batch where the source has a host script.
  tmp.Write("root/c/APPS/HELLO.BAT", "@echo off\r\n");
  ImportSource kept;
  kept.letter = 'C';
  kept.given = kept.tree = tmp / "src";
  ListSource(kept);
  PlanSource(tmp / "root", false, kept);
  const ImportedView view(tmp / "root", {kept});
  // Without replace, the drive's HELLO.BAT is kept, so its verdict follows the drive's batch file
  // rather than the source's script. CALC.COM is new and comes from the source.
  EXPECT_NE(LaunchVerdict(view, "c:\\apps\\hello.bat", "").find("a DOS program"),
            std::string::npos);
  EXPECT_NE(LaunchVerdict(view, "c:\\apps\\calc.com", "").find("a DOS program"), std::string::npos);
}

// A list file of one application, field by field.
std::string OneAppList(const std::string& magic, const std::string& name, const std::string& path) {
  // The list has a 492-byte header with a 10-byte magic at 0 and a 16-bit count at 10. One
  // 409-byte record follows, with a 20-byte name at its start and a 40-byte path after it.
  std::vector<uint8_t> bytes(492 + 409, 0);
  PutText(std::span(bytes).subspan(0, 10), magic);
  PutU16(bytes, 10, 1);
  PutText(std::span(bytes).subspan(492, 20), name);
  PutText(std::span(bytes).subspan(492 + 20, 40), path);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(LaunchReportTest, TheListReportNamesWhatStopsEveryLaunch) {
  // Without the shell every launch fails, and the report must say so in its second line, before
  // the applications.
  ASSERT_EQ(unlink((tmp / "root/d/dos/command.com").c_str()), 0);
  tmp.Write("src/_DAT/APPLST.DAT", OneAppList("QEL240", "&Hello", "c:\\apps\\hello.bat"));
  ImportSource with_list;
  with_list.letter = 'C';
  with_list.given = with_list.tree = tmp / "src";
  ListSource(with_list);
  PlanSource(tmp / "root", false, with_list);
  std::vector<std::string> lines = ListReport(ImportedView(tmp / "root", {with_list}));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "The applications of c:\\_dat\\applst.dat (1), at their launch here:");
  EXPECT_NE(lines[1].find("d:\\dos\\command.com is missing: every launch ends QEL with \"Could "
                          "not load COMMAND.COM, QEL quits.\""),
            std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[2], "  1. &Hello  c:\\apps\\hello.bat: a host program: runs on this PC");
  EXPECT_EQ(lines[3], "     icon: the default one");

  // A list of release 2.2 shows as an empty list until it is converted.
  tmp.Write("src/_DAT/APPLST.DAT", std::string("QEL.DATA") + std::string(600, '\0'));
  lines = ListReport(ImportedView(tmp / "root", {with_list}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("a list of release 2.2: QEL starts with an empty list"), std::string::npos)
      << lines[0];

  // Without drive C: among the imported, the report says nothing of lists.
  ImportSource other = with_list;
  // The same source under letter E leaves drive C without a list, so the report comes back empty.
  other.letter = 'E';
  EXPECT_EQ(ListReport(ImportedView(tmp / "root", {other})), std::vector<std::string>{});
}

// What keeps DOSBox from every DOS program of the list is named once: here
// a drive folder that is a link, which would put the root's own files in
// a DOS program's reach.
TEST_F(LaunchReportTest, TheListReportNamesADriveFolderThatIsALink) {
  tmp.Write("src/_DAT/APPLST.DAT", OneAppList("QEL240", "&Calc", "c:\\apps\\calc.com"));
  ImportSource with_list;
  with_list.letter = 'C';
  with_list.given = with_list.tree = tmp / "src";
  ListSource(with_list);
  PlanSource(tmp / "root", false, with_list);
  // The link target "." is resolved from the root, so drive E's folder points at the root itself.
  tmp.Link("root/e", ".");
  const std::vector<std::string> lines = ListReport(ImportedView(tmp / "root", {with_list}));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "  No DOS program runs while the drives hold this: drive E:'s folder is a link, which "
            "puts the drive elsewhere than its own folder in the palmtop root; no DOS program "
            "runs while it is there");
}

}  // namespace
}  // namespace qel::tools
