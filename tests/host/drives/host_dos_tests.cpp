/*
 * Tests HostDos, which answers DOS file calls from a palmtop root whose lettered subfolders are
 * the drives, and which keeps every name and link inside that root. Each test gets a fresh fixture
 * tree: drives C: and D:, a folder outside the root, and links that either stay inside or lead
 * out. The tests open, read, seek, create, rename, replace, delete and search through DOS paths,
 * track each drive's current directory, and check what the host files look like afterwards.
 * Handles come from Open or Create and must be closed through the same HostDos. The Exec tests
 * fork first, because a program that loads takes over the process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "host/drives/host_dos.h"
#include "tests/host/temp_folder.h"

namespace qel {
namespace {

using testing::TempFolder;
using testing::WorkingDirectory;

// A palmtop root with drives C: and D:, and a folder outside it that links
// try to reach.
class HostDosTest : public ::testing::Test {
 protected:
  HostDosTest() {
    tmp.Write("root/c/Apps/Edit.exe", "edit");
    tmp.Write("root/c/Apps/notes.txt", "notes");
    tmp.Write("root/c/readme.TXT", "readme");
    tmp.Write("root/c/Same.txt", "upper");
    tmp.Write("root/c/same.txt", "lower");
    tmp.Write("root/c/.hidden", "h");
    tmp.MakeFolder("root/c/Sub");
    tmp.Write("root/d/dos/command.com", "#!/bin/sh\n");
    tmp.Write("outside/secret.txt", "secret");
    tmp.Link("root/c/secret.txt", tmp / "outside/secret.txt");
    tmp.Link("root/c/out", "../../outside");
    tmp.Link("root/c/dangling", tmp / "outside/missing.txt");
    tmp.Link("root/c/todos", "../d/dos");
    tmp.Link("root/f", tmp / "outside");
  }

  // Open failing gives "<no file>" and not an empty string, so a refused path differs from an
  // empty file. One Read of 100 bytes covers every fixture file, and a negative count is clamped
  // to zero.
  std::string ReadAll(std::string_view path) {
    const int handle = dos.Open(path, OpenMode::kRead);
    if (handle < 0) return "<no file>";
    std::vector<uint8_t> buffer(100);
    const int got = dos.Read(handle, buffer);
    EXPECT_TRUE(dos.Close(handle));
    return std::string(buffer.begin(), buffer.begin() + std::max(got, 0));
  }

  // Close runs even after a short write, and the result is true only when Create, the whole write
  // and Close all succeed.
  bool WriteFile(std::string_view path, std::string_view text) {
    const int handle = dos.Create(path);
    if (handle < 0) return false;
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const bool written = dos.Write(handle, bytes) == static_cast<int>(bytes.size());
    return dos.Close(handle) && written;
  }

  // FindFirst fills state.found with the first match, and each FindNext replaces it with the next,
  // in the order HostDos returns them.
  std::vector<std::string> Find(std::string_view pattern, uint8_t attributes) {
    std::vector<std::string> names;
    FindState state;
    for (bool found = dos.FindFirst(pattern, attributes, state); found;
         found = dos.FindNext(state)) {
      names.push_back(state.found.name);
    }
    return names;
  }

  TempFolder tmp;
  HostDos dos{tmp / "root"};
};

// When no name matches exactly, the byte-order rule settles it: "SAME.TXT" matches both files, and
// 'S' (0x53) sorts before 's' (0x73), so Same.txt is chosen.
TEST_F(HostDosTest, MatchesNamesInEitherCaseAndPrefersTheExactOne) {
  EXPECT_EQ(ReadAll("C:\\APPS\\EDIT.EXE"), "edit");
  EXPECT_EQ(ReadAll("c:\\apps\\notes.TXT"), "notes");
  EXPECT_EQ(ReadAll("c:/readme.txt"), "readme");
  EXPECT_EQ(ReadAll("c:\\same.txt"), "lower");
  EXPECT_EQ(ReadAll("c:\\Same.txt"), "upper");
  EXPECT_EQ(ReadAll("c:\\SAME.TXT"), "upper");  // no exact match: the first in byte order
  EXPECT_EQ(ReadAll("c:\\nothing.txt"), "<no file>");
  EXPECT_EQ(dos.Open("c:\\Apps", OpenMode::kRead), -1);  // a directory is no file
}

// Read-only handles read ahead: pieces of any size, small or larger than
// the read-ahead, must still come back in order and end at the file's end.
TEST_F(HostDosTest, ReadsAFileInPiecesOfAnySizeInOrder) {
  // The numbers make every offset's bytes distinct, so a piece returned out of order shows in the
  // comparison. The pieces are 1 byte, an odd 409, and 70,000. The last, 300,000, is larger than
  // the whole file, so one Read returns everything and the next returns 0.
  std::string text;
  for (int i = 0; text.size() < 200'000; ++i) text += std::to_string(i) + ',';
  tmp.Write("root/c/Big.Dat", text);
  for (const size_t piece : {size_t{1}, size_t{409}, size_t{70'000}, size_t{300'000}}) {
    SCOPED_TRACE(piece);
    const int handle = dos.Open("c:\\big.dat", OpenMode::kRead);
    ASSERT_GE(handle, 0);
    std::string read;
    std::vector<uint8_t> buffer(piece);
    int got = 0;
    while ((got = dos.Read(handle, buffer)) > 0) read.append(buffer.begin(), buffer.begin() + got);
    // The loop must end on 0, the end of the file, and not on -1.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read, text);
    EXPECT_TRUE(dos.Close(handle));
  }
}

// Handles read ahead into buffers that a closed handle leaves to the next:
// files open at the same time never see each other's bytes.
TEST_F(HostDosTest, FilesReadAtTheSameTimeKeepTheirOwnBytes) {
  tmp.Write("root/c/one.txt", std::string(5000, '1'));
  tmp.Write("root/c/two.txt", std::string(3000, '2'));
  std::vector<uint8_t> piece(1000);
  const auto read_piece = [&](int handle) {
    const int got = dos.Read(handle, piece);
    return std::string(piece.begin(), piece.begin() + std::max(got, 0));
  };
  // One is read, two is opened and read, then one again. Each handle's read-ahead must stay its
  // own while the handles interleave.
  const int one = dos.Open("c:\\one.txt", OpenMode::kRead);
  EXPECT_EQ(read_piece(one), std::string(1000, '1'));
  const int two = dos.Open("c:\\two.txt", OpenMode::kRead);
  EXPECT_EQ(read_piece(two), std::string(1000, '2'));
  EXPECT_EQ(read_piece(one), std::string(1000, '1'));
  EXPECT_TRUE(dos.Close(one));
  // This handle opens after one has been closed and may take over its buffer. It must still see
  // only readme's six bytes, and two must go on with its own.
  const int again = dos.Open("c:\\readme.txt", OpenMode::kRead);
  EXPECT_EQ(read_piece(again), "readme");
  EXPECT_EQ(read_piece(two), std::string(1000, '2'));
  EXPECT_TRUE(dos.Close(again));
  EXPECT_TRUE(dos.Close(two));
}

// A seek counts from where the caller stands, not from how far a handle
// read ahead; a write after one goes where it points.
TEST_F(HostDosTest, SeeksFromWhereTheCallerStands) {
  tmp.Write("root/c/seek.txt", "0123456789");
  std::vector<uint8_t> piece(3);
  const auto read_piece = [&](int handle) {
    const int got = dos.Read(handle, piece);
    return std::string(piece.begin(), piece.begin() + std::max(got, 0));
  };
  for (const OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const int handle = dos.Open("c:\\seek.txt", mode);
    ASSERT_GE(handle, 0);
    // The handle has read ahead past byte 3, yet the current position reported is 3, where the
    // caller stands.
    EXPECT_EQ(read_piece(handle), "012");
    EXPECT_EQ(dos.Seek(handle, 0, SeekFrom::kCurrent), 3);
    EXPECT_EQ(dos.Seek(handle, 2, SeekFrom::kCurrent), 5);
    EXPECT_EQ(read_piece(handle), "567");
    // The file holds ten bytes, so 4 back from the end is position 6.
    EXPECT_EQ(dos.Seek(handle, -4, SeekFrom::kEnd), 6);
    EXPECT_EQ(read_piece(handle), "678");
    EXPECT_EQ(dos.Seek(handle, -1, SeekFrom::kStart), -1);  // refused, and nothing moved
    // After "678" the position is 9, and the refused seek leaves it there, so only the last byte
    // comes back.
    EXPECT_EQ(read_piece(handle), "9");
    EXPECT_EQ(dos.Seek(handle, 1, SeekFrom::kStart), 1);
    EXPECT_EQ(read_piece(handle), "123");
    EXPECT_TRUE(dos.Close(handle));
  }
  // A read fills the read-ahead, then a seek to 0 and a write overwrite bytes 0 and 1. The file
  // keeps its length, with no truncation.
  const int handle = dos.Open("c:\\seek.txt", OpenMode::kReadWrite);
  EXPECT_EQ(read_piece(handle), "012");
  EXPECT_EQ(dos.Seek(handle, 0, SeekFrom::kStart), 0);
  EXPECT_EQ(dos.Write(handle, std::vector<uint8_t>{'a', 'b'}), 2);
  EXPECT_TRUE(dos.Close(handle));
  EXPECT_EQ(tmp.Read("root/c/seek.txt"), "ab23456789");
  EXPECT_EQ(dos.Seek(handle, 0, SeekFrom::kStart), -1);  // closed
}

TEST_F(HostDosTest, CreatesNewNamesAsGivenAndReusesExistingOnes) {
  // The folder part "APPS" resolves to the existing Apps, while the new file keeps the case it was
  // given.
  EXPECT_TRUE(WriteFile("c:\\APPS\\NewFile.Dat", "new"));
  EXPECT_EQ(tmp.Read("root/c/Apps/NewFile.Dat"), "new");
  // An existing name is reused, not made again in the given case. Create empties the file, so
  // "cut" replaces "notes" entirely.
  EXPECT_TRUE(WriteFile("c:\\apps\\NOTES.TXT", "cut"));
  EXPECT_EQ(tmp.Read("root/c/Apps/notes.txt"), "cut");
  EXPECT_FALSE(tmp.Exists("root/c/Apps/NOTES.TXT"));
  EXPECT_FALSE(WriteFile("c:\\nofolder\\x.txt", "x"));
  EXPECT_FALSE(WriteFile("c:\\Sub", "x"));  // a directory stands there
  EXPECT_FALSE(WriteFile("c:\\", "x"));
}

TEST_F(HostDosTest, MissingDriveFolderIsAMissingDrive) {
  // Drive numbers count A: as 0, so 2 is C:, 3 is D:, 4 is E:, and 26 lies past Z:.
  EXPECT_TRUE(dos.DriveExists(2));
  EXPECT_TRUE(dos.DriveExists(3));
  EXPECT_FALSE(dos.DriveExists(4));  // no folder "e"
  EXPECT_FALSE(dos.DriveExists(5));  // "f" leads outside the root
  EXPECT_FALSE(dos.DriveExists(26));
  EXPECT_EQ(dos.Open("e:\\x.txt", OpenMode::kRead), -1);
  EXPECT_EQ(dos.Create("e:\\x.txt"), -1);
  EXPECT_FALSE(dos.FreeSpace(4));
  EXPECT_FALSE(dos.SelectDrive(4));
  EXPECT_EQ(ReadAll("f:\\secret.txt"), "<no file>");
  // The refused SelectDrive leaves C: current.
  EXPECT_EQ(dos.CurrentDrive(), 2);
}

TEST_F(HostDosTest, DotDotStopsAtTheDrivesFolder) {
  // ".." at a drive's folder stays there, so this path becomes C:\outside\secret.txt, which does
  // not exist.
  EXPECT_EQ(ReadAll("c:\\..\\..\\outside\\secret.txt"), "<no file>");
  // The extra ".." steps are absorbed at C:'s folder, so this path resolves to C:\readme.txt.
  EXPECT_EQ(ReadAll("c:\\Apps\\..\\..\\..\\readme.txt"), "readme");
  // ".." cannot step from C: into the root and then into D:'s folder.
  EXPECT_EQ(ReadAll("c:\\..\\d\\dos\\command.com"), "<no file>");
  EXPECT_TRUE(dos.ChangeDirectory("c:\\Apps"));
  EXPECT_EQ(ReadAll("..\\..\\..\\readme.txt"), "readme");
  EXPECT_FALSE(WriteFile("..\\..\\..\\..\\outside\\new.txt", "x"));
  EXPECT_FALSE(tmp.Exists("outside/new.txt"));
}

TEST_F(HostDosTest, LinksLeadingOutsideTheRootAreRefused) {
  // Both links out are refused, the one with an absolute target and the one with a relative
  // target.
  EXPECT_EQ(ReadAll("c:\\secret.txt"), "<no file>");
  EXPECT_EQ(ReadAll("c:\\out\\secret.txt"), "<no file>");
  EXPECT_FALSE(WriteFile("c:\\secret.txt", "overwritten"));
  EXPECT_FALSE(WriteFile("c:\\out\\new.txt", "x"));
  EXPECT_FALSE(WriteFile("c:\\dangling", "x"));  // would create the file outside
  EXPECT_FALSE(dos.ChangeDirectory("c:\\out"));
  EXPECT_FALSE(dos.Rename("c:\\readme.txt", "c:\\out\\readme.txt"));
  EXPECT_FALSE(dos.ReplaceFile("c:\\readme.txt", "c:\\secret.txt"));
  EXPECT_FALSE(dos.Delete("c:\\out\\secret.txt"));
  // The host side is checked too: nothing outside was read into, overwritten or created.
  EXPECT_EQ(tmp.Read("outside/secret.txt"), "secret");
  EXPECT_FALSE(tmp.Exists("outside/missing.txt"));
  EXPECT_FALSE(tmp.Exists("outside/new.txt"));
  // A link that stays inside the root is an ordinary folder.
  EXPECT_EQ(ReadAll("c:\\todos\\command.com"), "#!/bin/sh\n");
}

// Nothing is taken as checked from an earlier call: a folder used once and
// then swapped for a link out of the root is refused like any other link.
TEST_F(HostDosTest, AFolderSwappedForALinkOutAfterItWasUsedIsRefused) {
  // Each path is first used while it is an ordinary folder. Then Apps and the whole D: folder are
  // swapped for links to the outside, which holds files of the same names.
  tmp.Write("outside/notes.txt", "outside");
  tmp.Write("outside/dos/command.com", "outside");
  ASSERT_EQ(ReadAll("c:\\Apps\\notes.txt"), "notes");
  ASSERT_EQ(ReadAll("d:\\dos\\command.com"), "#!/bin/sh\n");
  ASSERT_TRUE(WriteFile("c:\\Apps\\first.txt", "first"));
  std::filesystem::rename(tmp / "root/c/Apps", tmp / "root/c/Apps.old");
  tmp.Link("root/c/Apps", tmp / "outside");
  std::filesystem::rename(tmp / "root/d", tmp / "root/d.old");
  tmp.Link("root/d", tmp / "outside");
  for (const char* path : {"c:\\Apps\\notes.txt", "c:\\APPS\\NOTES.TXT", "d:\\dos\\command.com"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadAll(path), "<no file>");
    EXPECT_EQ(dos.Open(path, OpenMode::kReadWrite), -1);
    EXPECT_FALSE(WriteFile(path, "overwritten"));
  }
  EXPECT_FALSE(WriteFile("c:\\Apps\\second.txt", "second"));
  EXPECT_FALSE(dos.ReplaceFile("c:\\readme.txt", "c:\\Apps\\notes.txt"));
  EXPECT_FALSE(dos.ChangeDirectory("c:\\Apps"));
  EXPECT_FALSE(dos.DriveExists(3));
  EXPECT_EQ(tmp.Read("outside/notes.txt"), "outside");
  EXPECT_EQ(tmp.Read("outside/dos/command.com"), "outside");
  EXPECT_FALSE(tmp.Exists("outside/second.txt"));
}

// One search: the pattern, the attribute mask asked for, and the names expected in the order given
// back.
struct FindCase {
  const char* pattern;
  uint8_t attributes;
  std::vector<std::string> names;
};

TEST_F(HostDosTest, FindsByMaskAndAttributesInNameOrder) {
  tmp.Write("root/c/Sub/b.icn", "1");
  tmp.Write("root/c/Sub/A.ICN", "12");
  tmp.Write("root/c/Sub/c.txt", "123");
  tmp.Write("root/c/Sub/.d.icn", "1234");
  tmp.MakeFolder("root/c/Sub/e.icn");
  const uint8_t kDir = dos_attr::kDirectory, kHidden = dos_attr::kHidden;
  const FindCase cases[] = {
      {"c:\\sub\\*.ICN", 0, {"A.ICN", "b.icn"}},
      {"c:\\sub\\*.*", 0, {"A.ICN", "b.icn", "c.txt"}},
      {"c:\\sub\\*.*", kDir, {"A.ICN", "b.icn", "c.txt", "e.icn"}},
      {"c:\\sub\\*.icn", kHidden, {".d.icn", "A.ICN", "b.icn"}},
      {"c:\\sub\\*.*", kHidden | kDir, {".d.icn", "A.ICN", "b.icn", "c.txt", "e.icn"}},
      {"c:\\sub\\?.txt", 0, {"c.txt"}},
      {"c:\\sub\\C.TXT", 0, {"c.txt"}},
      {"c:\\sub\\*.bat", 0, {}},
      {"c:\\nowhere\\*.*", 0, {}},
      {"c:\\*.*", kDir, {"Apps", "readme.TXT", "Same.txt", "same.txt", "Sub", "todos"}},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(Find(c.pattern, c.attributes), c.names) << c.pattern << " " << int{c.attributes};
  }
}

// The pattern names one file, so FindNext finds nothing more. Size is the four bytes of "edit". A
// plain file carries kArchive, a directory only kDirectory, and a dot file kArchive with kHidden.
TEST_F(HostDosTest, FindReportsSizesAndAttributes) {
  FindState state;
  ASSERT_TRUE(dos.FindFirst("c:\\apps\\edit.exe", 0, state));
  EXPECT_EQ(state.found.name, "Edit.exe");
  EXPECT_EQ(state.found.size_bytes, 4u);
  EXPECT_EQ(state.found.attributes, dos_attr::kArchive);
  EXPECT_FALSE(dos.FindNext(state));
  ASSERT_TRUE(dos.FindFirst("c:\\Sub", dos_attr::kDirectory, state));
  EXPECT_EQ(state.found.attributes, dos_attr::kDirectory);
  ASSERT_TRUE(dos.FindFirst("c:\\.hidden", dos_attr::kHidden, state));
  EXPECT_EQ(state.found.attributes, dos_attr::kArchive | dos_attr::kHidden);
}

TEST_F(HostDosTest, KeepsACurrentDirectoryPerDrive) {
  // A drive starts at its root, and the directory is kept as the host folder spells it.
  EXPECT_EQ(dos.CurrentDirectory(2), "\\");
  EXPECT_TRUE(dos.ChangeDirectory("C:\\APPS"));
  EXPECT_EQ(dos.CurrentDirectory(2), "\\Apps");  // as the drive holds the name
  EXPECT_TRUE(dos.ChangeDirectory("d:\\DOS"));
  EXPECT_EQ(dos.CurrentDirectory(3), "\\dos");
  EXPECT_EQ(dos.CurrentDrive(), 2);  // changing D:'s directory leaves the drive
  // Relative names use C:'s current \Apps. "d:command.com" uses D:'s own current \dos without
  // switching drive.
  EXPECT_EQ(ReadAll("edit.exe"), "edit");
  EXPECT_EQ(ReadAll("d:command.com"), "#!/bin/sh\n");
  // Both failures leave C:'s current directory as it was.
  EXPECT_FALSE(dos.ChangeDirectory("c:\\readme.txt"));
  EXPECT_FALSE(dos.ChangeDirectory("c:\\nowhere"));
  EXPECT_EQ(dos.CurrentDirectory(2), "\\Apps");
  EXPECT_TRUE(dos.SelectDrive(3));
  EXPECT_EQ(dos.CurrentDrive(), 3);
  EXPECT_EQ(ReadAll("command.com"), "#!/bin/sh\n");
  // ".." from D:\dos reaches D:'s root, and C: keeps \Apps.
  EXPECT_TRUE(dos.ChangeDirectory(".."));
  EXPECT_EQ(dos.CurrentDirectory(3), "\\");
  EXPECT_EQ(dos.CurrentDirectory(2), "\\Apps");
}

TEST_F(HostDosTest, StartsWhereTheHostWorkingDirectoryIs) {
  {
    // The working directory is set for this block only, as the checks at the end of the last test
    // rely on. Starting inside root/d/dos gives drive D: with \dos current. Starting outside the
    // root falls back to C: at its root.
    WorkingDirectory inside(tmp / "root/d/dos");
    HostDos started(tmp / "root");
    EXPECT_EQ(started.CurrentDrive(), 3);
    EXPECT_EQ(started.CurrentDirectory(3), "\\dos");
    EXPECT_EQ(started.CurrentDirectory(2), "\\");
  }
  {
    WorkingDirectory outside(tmp / "outside");
    HostDos started(tmp / "root");
    EXPECT_EQ(started.CurrentDrive(), 2);
    EXPECT_EQ(started.CurrentDirectory(2), "\\");
  }
}

TEST_F(HostDosTest, RenameRefusesAnExistingTargetAsDosDoes) {
  // A target that exists under another case still counts as existing, and notes.txt is untouched.
  EXPECT_FALSE(dos.Rename("c:\\readme.txt", "c:\\apps\\NOTES.txt"));
  EXPECT_EQ(tmp.Read("root/c/Apps/notes.txt"), "notes");
  EXPECT_TRUE(dos.Rename("c:\\readme.txt", "c:\\Sub\\Moved.Txt"));
  EXPECT_EQ(tmp.Read("root/c/Sub/Moved.Txt"), "readme");
  EXPECT_FALSE(tmp.Exists("root/c/readme.TXT"));
  // Renaming a file to its own name in another case is allowed, although the two names match each
  // other.
  EXPECT_TRUE(dos.Rename("c:\\sub\\moved.txt", "c:\\sub\\MOVED.TXT"));  // case only
  EXPECT_EQ(tmp.Read("root/c/Sub/MOVED.TXT"), "readme");
  EXPECT_FALSE(dos.Rename("c:\\nothing", "c:\\other"));
}

// The host folder would take any name; DOS would not, and a file it could
// not have made must not appear (a later "*.ICN" search would list it).
TEST_F(HostDosTest, NamesDosRefusesAreNeitherCreatedNorRenamedTo) {
  // The listing is taken before and after with the same attribute mask, to show that no refused
  // name slipped into the folder.
  const std::vector<std::string> before = Find("c:\\*.*", 0x16);
  // Wildcards, a second dot, and characters such as |, ; and + are refused by Create, Rename and
  // ReplaceFile alike.
  for (const char* name : {"a*b?.icn", "a.b.c", "x|y", "semi;colon", "plus+one"}) {
    const std::string path = std::string("c:\\") + name;
    EXPECT_FALSE(WriteFile(path, "x")) << name;
    EXPECT_FALSE(dos.Rename("c:\\readme.txt", path)) << name;
    EXPECT_FALSE(dos.ReplaceFile("c:\\readme.txt", path)) << name;
    EXPECT_FALSE(tmp.Exists(std::string("root/c/") + name)) << name;
  }
  EXPECT_EQ(tmp.Read("root/c/readme.TXT"), "readme");
  EXPECT_EQ(Find("c:\\*.*", 0x16), before) << "no new entry in the folder";
  // Long names and spaces remain allowed.
  EXPECT_TRUE(WriteFile("c:\\a long name.text", "long names stay allowed"));
}

TEST_F(HostDosTest, ReplaceFileMovesOverTheOldFileKeepingItsName) {
  // ReplaceFile moves the source onto the target and keeps the target's spelling on disk
  // (notes.txt, not NOTES.TXT). To a missing target it acts as a move to the given name, and a
  // directory target is refused.
  EXPECT_TRUE(WriteFile("c:\\apps\\notes.new", "fresh"));
  EXPECT_TRUE(dos.ReplaceFile("c:\\apps\\notes.new", "c:\\APPS\\NOTES.TXT"));
  EXPECT_EQ(tmp.Read("root/c/Apps/notes.txt"), "fresh");
  EXPECT_FALSE(tmp.Exists("root/c/Apps/notes.new"));
  EXPECT_TRUE(dos.ReplaceFile("c:\\apps\\notes.txt", "c:\\apps\\Brand.New"));
  EXPECT_EQ(tmp.Read("root/c/Apps/Brand.New"), "fresh");
  EXPECT_FALSE(dos.ReplaceFile("c:\\apps\\Brand.New", "c:\\Sub"));
}

// A save written beside the old file and moved over it (the list, the
// settings) and a file created anew over an old one (an extracted icon)
// keep the old file's mode, so a private list stays private; a read-only
// file (no write bit, as DOS's attribute) is left as it is, even by root.
TEST_F(HostDosTest, ReplacingAFileKeepsItsModeAndLeavesAReadOnlyOneAlone) {
  // The mask 07777 keeps the permission bits together with the setuid, setgid and sticky bits, and
  // drops the file type.
  auto mode_of = [&](const std::string& relative) {
    struct stat info {};
    stat((tmp / relative).c_str(), &info);
    return info.st_mode & 07777;
  };
  for (const unsigned mode : {0600u, 0640u, 0755u}) {
    chmod((tmp / "root/c/Apps/notes.txt").c_str(), mode);
    EXPECT_TRUE(WriteFile("c:\\apps\\notes.new", "saved"));
    EXPECT_TRUE(dos.ReplaceFile("c:\\apps\\notes.new", "c:\\apps\\NOTES.TXT")) << mode;
    EXPECT_EQ(mode_of("root/c/Apps/notes.txt"), mode);
    chmod((tmp / "root/c/Apps/notes.txt").c_str(), mode);
    EXPECT_TRUE(WriteFile("c:\\apps\\notes.txt", "created anew"));
    EXPECT_EQ(mode_of("root/c/Apps/notes.txt"), mode);
    EXPECT_EQ(tmp.Read("root/c/Apps/notes.txt"), "created anew");
  }
  // With no write bit, both ways of replacing the file are refused, and its content and mode stay
  // as before.
  chmod((tmp / "root/c/Apps/notes.txt").c_str(), 0444);
  EXPECT_TRUE(WriteFile("c:\\apps\\notes.new", "saved"));
  EXPECT_FALSE(dos.ReplaceFile("c:\\apps\\notes.new", "c:\\apps\\notes.txt"));
  EXPECT_FALSE(WriteFile("c:\\apps\\notes.txt", "created anew"));
  EXPECT_EQ(tmp.Read("root/c/Apps/notes.txt"), "created anew");
  EXPECT_EQ(mode_of("root/c/Apps/notes.txt"), 0444u);
  EXPECT_EQ(tmp.Read("root/c/Apps/notes.new"), "saved") << "the refused save stays where it was";
}

TEST_F(HostDosTest, DeleteRemovesFilesOnly) {
  // The name matches without regard to case. A second delete fails because the file is gone, and a
  // directory is refused.
  EXPECT_TRUE(dos.Delete("c:\\README.TXT"));
  EXPECT_FALSE(tmp.Exists("root/c/readme.TXT"));
  EXPECT_FALSE(dos.Delete("c:\\readme.txt"));
  EXPECT_FALSE(dos.Delete("c:\\Sub"));
}

TEST_F(HostDosTest, HandlesAreOnlyThoseThisDosOpened) {
  // Handles 0 and 1 were never opened by this HostDos, so they are refused even though the process
  // itself has those descriptors.
  EXPECT_FALSE(dos.Close(0));
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(dos.Read(0, buffer), -1);
  EXPECT_EQ(dos.Write(1, buffer), -1);
  const int handle = dos.Open("c:\\readme.txt", OpenMode::kRead);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(dos.Write(handle, buffer), -1);  // opened for reading
  // The buffer holds four bytes, so four of "readme"'s six come back.
  EXPECT_EQ(dos.Read(handle, buffer), 4);
  EXPECT_TRUE(dos.Close(handle));
  EXPECT_FALSE(dos.Close(handle));
  EXPECT_EQ(dos.Read(handle, buffer), -1) << "the handle read last, closed";
}

TEST_F(HostDosTest, FreeSpaceIsInDosUnits) {
  const std::optional<DiskFree> free = dos.FreeSpace(2);
  ASSERT_TRUE(free);
  // 512 bytes times 64 sectors makes a 32,768-byte cluster.
  EXPECT_EQ(free->bytes_per_sector, 512);
  EXPECT_EQ(free->sectors_per_cluster, 64);
  // Only false is accepted here; asking for true gets false back.
  EXPECT_FALSE(dos.SetCriticalErrorsFail(true));
  EXPECT_TRUE(dos.SetCriticalErrorsFail(false));
}

// A cluster is 32,768 bytes, and a partial cluster is not counted: 32,767 gives 0 and 100×32,768+5
// gives 100. The count stops at 65,535, so 2^40 bytes, about 33.5 million clusters, reports
// 65,535.
TEST(DiskFreeOfBytes, CountsWholeClustersUpToTheDosLimit) {
  const struct {
    uint64_t bytes;
    uint16_t clusters;
  } cases[] = {{0, 0},
               {32767, 0},
               {32768, 1},
               {100 * 32768 + 5, 100},
               {65535ull * 32768, 65535},
               {1ull << 40, 65535}};
  for (const auto& c : cases) {
    const DiskFree free = DiskFreeOfBytes(c.bytes);
    EXPECT_EQ(free.available_clusters, c.clusters) << c.bytes;
    // The three fields multiplied must give whole clusters of 32,768 bytes, zero included.
    EXPECT_EQ(uint32_t{free.available_clusters} * free.sectors_per_cluster * free.bytes_per_sector,
              uint32_t{c.clusters} * 32768u);
  }
}

TEST_F(HostDosTest, ExecRunsTheProgramInTheCurrentDosDirectory) {
  // The script writes its working folder to its first argument, then writes each remaining
  // argument, bracketed, to the file named by $OUT.
  tmp.Write("root/d/dos/show",
            "#!/bin/sh\npwd > \"$1\"\nshift\nfor a; do echo \"[$a]\"; done >> \"$OUT\"\n");
  std::filesystem::permissions(tmp / "root/d/dos/show", std::filesystem::perms::owner_all);
  const std::string report = tmp / "report.txt";
  setenv("OUT", report.c_str(), 1);
  ASSERT_TRUE(dos.ChangeDirectory("c:\\apps"));
  // Exec runs in a child because a program that loads replaces that process. Exit 55 would mean
  // Exec came back. Exit 0 shows the script ran in Apps, the host folder of C:\apps, and "two
  // words" arrives as one argument.
  const pid_t child = fork();
  if (child == 0) {
    dos.Exec("D:\\DOS\\SHOW", {"d:\\dos\\show", report, "/c", "two words"}, " /c two words");
    _exit(55);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(tmp.Read("report.txt"), tmp / "root/c/Apps\n[/c]\n[two words]\n");
}

// What must be done before the program takes over (the palmtop's state put
// on the disk) is done before it starts, and not for a program that cannot
// be loaded.
TEST_F(HostDosTest, ExecCallsItsHookJustBeforeTheProgramStarts) {
  // The script succeeds only if the marker exists, so exit 0 proves the hook ran before the
  // program started.
  tmp.Write("root/d/dos/check", "#!/bin/sh\ntest -e \"$1\"\n");
  std::filesystem::permissions(tmp / "root/d/dos/check", std::filesystem::perms::owner_all);
  const std::string marker = tmp / "marker";
  int calls = 0;
  dos.SetBeforeExec([&] {
    ++calls;
    tmp.Write("marker", "");
  });
  // A missing program returns here without calling the hook.
  dos.Exec("d:\\dos\\missing.com", {"d:\\dos\\missing.com"}, "");
  EXPECT_EQ(calls, 0);
  const pid_t child = fork();
  if (child == 0) {
    dos.Exec("d:\\dos\\check", {"d:\\dos\\check", marker}, "");
    _exit(55);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A program that cannot be loaded: Exec comes back, in the working folder
// it started from (even after it went to the current DOS directory for the
// load), with the hook called only for a file it tried to load.
TEST_F(HostDosTest, ExecReturnsWhenTheProgramCannotBeLoaded) {
  // Missing files, links out and folders are refused before any load, so the hook is never called.
  // readme.txt is tried and fails only at exec, after one hook call.
  const struct {
    const char* what;
    const char* path;
    int hook_calls;
  } cases[] = {
      {"missing", "d:\\dos\\missing.com", 0},
      {"a link out of the root", "c:\\secret.txt", 0},
      {"a folder", "c:\\sub", 0},
      {"not executable", "c:\\readme.txt", 1},
  };
  const std::filesystem::path started_in = std::filesystem::current_path();
  tmp.MakeFolder("elsewhere");
  for (const auto& c : cases) {
    WorkingDirectory elsewhere(tmp / "elsewhere");
    ASSERT_TRUE(dos.ChangeDirectory("c:\\apps"));
    int calls = 0;
    dos.SetBeforeExec([&] { ++calls; });
    dos.Exec(c.path, {c.path}, "");
    EXPECT_EQ(calls, c.hook_calls) << c.what;
    // However the load went, Exec comes back in the folder it started from, not C:\apps's host
    // folder.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(tmp / "elsewhere")) << c.what;
  }
  EXPECT_EQ(std::filesystem::current_path(), started_in);
}

}  // namespace
}  // namespace qel
