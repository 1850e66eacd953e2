/*
 * Tests that code reaching the palmtop root through RootFiles, HostPalmtop and HostDos stays
 * inside that root. Symlinks out of the root are neither read nor written. Hard-linked and
 * read-only files are refused or replaced rather than written through. A rewritten file goes
 * through a hidden temporary that takes its place only at close. The RootFilesTest fixture builds
 * a root with a c/_dat folder and, beside it, an outside folder holding the files that planted
 * links point at; its helpers count and make hard links and list a folder's real names. Each test
 * plants links, runs the host code, then checks the files on disk.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "applist/icon_image.h"
#include "host/drives/host_dos.h"
#include "host/bios/host_palmtop.h"
#include "host/drives/root_files.h"
#include "shell/settings.h"
#include "tests/host/temp_folder.h"

namespace qel {
namespace {

using testing::TempFolder;

// A palmtop root and, beside it, the files that entries planted inside it try
// to reach.
class RootFilesTest : public ::testing::Test {
 protected:
  // The layout every test starts from: an empty root/a, a file that HostDos reaches as
  // c:\_dat\keep.txt, and two outside files whose contents the tests check stay unchanged.
  // Secret.TXT is mixed case, so a case-folding match of c:\OUT\SECRET.TXT would have to list the
  // outside folder.
  RootFilesTest() {
    tmp.MakeFolder("root/a");
    tmp.Write("root/c/_dat/keep.txt", "keep");
    tmp.Write("outside/precious.txt", "precious");
    tmp.Write("outside/Secret.TXT", "secret");
  }

  // Gives the file's hard link count, or 0 when stat fails, as for a missing path; a count of 2
  // after HardLink shows the root name and the outside file share one inode.
  nlink_t Links(const std::string& relative) const {
    struct stat info;
    return stat((tmp / relative).c_str(), &info) == 0 ? info.st_nlink : 0;
  }
  // Makes relative a second name for target, both under tmp. An ASSERT failing inside a void
  // helper returns only from the helper, not from the calling test.
  void HardLink(const std::string& relative, const std::string& target) const {
    ASSERT_EQ(link((tmp / target).c_str(), (tmp / relative).c_str()), 0);
  }
  // The names in a folder, temporaries included.
  std::vector<std::string> Names(const std::string& relative) const {
    std::vector<std::string> names;
    // Lists with directory_iterator rather than HostDos, so a temporary that FindFirst hides still
    // shows up. The names are sorted so the result compares equal to a fixed vector whatever order
    // the directory gives.
    for (const auto& entry : std::filesystem::directory_iterator(tmp / relative)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder tmp;
};

// The expected 400000 and 3, not the file's 100 and 1, show that the symlink out of the root was
// not followed for reading. After SetVolume the outside file is unchanged, and ReadState still
// gives 400000, so the save neither wrote through the link nor carried its values over.
TEST_F(RootFilesTest, PalmtopIniLinkedOutsideIsNeitherReadNorWritten) {
  tmp.Write("outside/palmtop.ini", "memory=100\nvolume=1\n");
  tmp.Link("root/palmtop.ini", tmp / "outside/palmtop.ini");
  HostPalmtop palmtop(tmp / "root", "");
  EXPECT_EQ(palmtop.MemoryLimitBytes(), 400000u);
  EXPECT_EQ(palmtop.GetVolumeLevel(), 3);
  palmtop.SetVolume(2);
  EXPECT_EQ(tmp.Read("outside/palmtop.ini"), "memory=100\nvolume=1\n");
  EXPECT_EQ(HostPalmtop::ReadState(tmp / "root").memory_bytes, 400000u);
}

// The relative link state/palmtop.ini resolves inside the root, so it is read (volume 1), and the
// save updates the target while palmtop.ini stays a symlink; ReadState follows it to get 2.
TEST_F(RootFilesTest, PalmtopIniLinkedInsideTheRootIsReadAndKeptALink) {
  tmp.Write("root/state/palmtop.ini", "volume=1\n");
  tmp.Link("root/palmtop.ini", "state/palmtop.ini");
  HostPalmtop palmtop(tmp / "root", "");
  EXPECT_EQ(palmtop.GetVolumeLevel(), 1);
  palmtop.SetVolume(2);
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / "root/palmtop.ini"));
  EXPECT_EQ(HostPalmtop::ReadState(tmp / "root").volume, 2);
}

TEST_F(RootFilesTest, ALinkPlantedAtATemporaryNameIsNotWrittenThrough) {
  // The name an earlier save used for its temporary: the pid is predictable.
  tmp.Link("root/palmtop.ini.new." + std::to_string(getpid()), tmp / "outside/precious.txt");
  // SetVolume must not write through the planted name. Reading back volume 1 shows the save still
  // reached palmtop.ini.
  HostPalmtop palmtop(tmp / "root", "");
  palmtop.SetVolume(1);
  EXPECT_EQ(tmp.Read("outside/precious.txt"), "precious");
  EXPECT_EQ(HostPalmtop::ReadState(tmp / "root").volume, 1);

  // A new file is only ever made where nothing stands, not even a dangling link.
  tmp.Link("root/c/_dat/planted", tmp / "outside/made-outside.txt");
  const RootFiles files(tmp / "root");
  // CreateNew gives -1 because the name is taken by a dangling link. Had it followed the link,
  // made-outside.txt would now exist.
  EXPECT_EQ(files.CreateNew(tmp / "root/c/_dat/planted"), -1);
  EXPECT_FALSE(tmp.Exists("outside/made-outside.txt"));
}

// Files QEL rewrites whole: each one a hard link to a file outside the root.
struct HardLinkCase {
  const char* name;
  const char* relative;  // under the root
  // Runs the writer under test through the Dos interface against a HostDos rooted at root.
  std::function<void(Dos&)> rewrite;
};

class HardLinkRewrite : public RootFilesTest, public ::testing::WithParamInterface<HardLinkCase> {};

TEST_P(HardLinkRewrite, BreaksTheLinkInsteadOfWritingThroughIt) {
  // Planting the hard link raises precious.txt's count to 2. Afterwards a count of 1 shows the
  // root name now points to a different inode, and the unchanged contents show nothing was written
  // through.
  HardLink(std::string("root/") + GetParam().relative, "outside/precious.txt");
  ASSERT_EQ(Links("outside/precious.txt"), 2u);
  {
    // The braces destroy HostDos before the checks, so anything it does on destruction has already
    // happened.
    HostDos dos(tmp / "root");
    GetParam().rewrite(dos);
  }
  EXPECT_EQ(tmp.Read("outside/precious.txt"), "precious");
  EXPECT_EQ(Links("outside/precious.txt"), 1u);
  // New contents under the root show the rewrite happened rather than being skipped.
  EXPECT_NE(tmp.Read(std::string("root/") + GetParam().relative), "precious");
}

// Three writers that replace a whole file: SaveSettings, WriteIconFile, and ReplaceFile moving a
// fresh new.dat over applst.dat. The last lambda makes each name the test's suffix, e.g.
// Files/HardLinkRewrite.BreaksTheLinkInsteadOfWritingThroughIt/SettingsFile.
INSTANTIATE_TEST_SUITE_P(
    Files, HardLinkRewrite,
    ::testing::Values(HardLinkCase{"SettingsFile", "c/_dat/applst.env",
                                   [](Dos& dos) { SaveSettings(dos, ShellSettings{}); }},
                      HardLinkCase{"ExtractedIcon", "c/mine.icn",
                                   [](Dos& dos) {
                                     EXPECT_TRUE(WriteIconFile(dos, "c:\\mine.icn", DefaultIcon()));
                                   }},
                      HardLinkCase{"ReplacedFile", "c/_dat/applst.dat",
                                   [](Dos& dos) {
                                     // Create then Close leaves new.dat empty, so after
                                     // ReplaceFile applst.dat reads "" instead of "precious".
                                     const int handle = dos.Create("c:\\_dat\\new.dat");
                                     ASSERT_GE(handle, 0);
                                     dos.Close(handle);
                                     EXPECT_TRUE(dos.ReplaceFile("c:\\_dat\\new.dat",
                                                                 "c:\\_dat\\applst.dat"));
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file of just the length of the new text is written over in
// place, unless that would write through a link to a file outside or over a
// read-only file: the first is replaced, the second left as it is.
TEST_F(RootFilesTest, ASettingsFileOfTheSameLengthIsWrittenInPlaceOnlyWhereThatIsSafe) {
  // Changing only the first character keeps the text exactly as long as SettingsText's output, so
  // SaveSettings meets a file of the same length whose contents can still be told from the new
  // text.
  std::string same_length = SettingsText(ShellSettings{});
  same_length[0] = '#';
  {
    SCOPED_TRACE("its own file");
    tmp.Write("root/c/_dat/applst.env", same_length);
    HostDos dos(tmp / "root");
    SaveSettings(dos, ShellSettings{});
    EXPECT_EQ(tmp.Read("root/c/_dat/applst.env"), SettingsText(ShellSettings{}));
  }
  {
    SCOPED_TRACE("read-only");
    tmp.Write("root/c/_dat/applst.env", same_length);
    // Mode 0444 makes the file read-only; the check that follows shows it keeps same_length.
    chmod((tmp / "root/c/_dat/applst.env").c_str(), 0444);
    HostDos dos(tmp / "root");
    SaveSettings(dos, ShellSettings{});
    EXPECT_EQ(tmp.Read("root/c/_dat/applst.env"), same_length);
    // Removed because the next case's HardLink needs the name free: link fails on a path that
    // exists.
    std::filesystem::remove(tmp / "root/c/_dat/applst.env");
  }
  {
    SCOPED_TRACE("linked outside");
    tmp.Write("outside/settings.txt", same_length);
    HardLink("root/c/_dat/applst.env", "outside/settings.txt");
    HostDos dos(tmp / "root");
    SaveSettings(dos, ShellSettings{});
    // The outside file keeps the old text, the root name gets the new text and the count drops to
    // 1, so the file was replaced rather than written in place.
    EXPECT_EQ(tmp.Read("outside/settings.txt"), same_length);
    EXPECT_EQ(tmp.Read("root/c/_dat/applst.env"), SettingsText(ShellSettings{}));
    EXPECT_EQ(Links("outside/settings.txt"), 1u);
  }
}

// Write and ReadWrite opens are refused both for the hard-linked file and for the read-only file.
// A Read open succeeds, and a ReadWrite open of the fixture's writable, single-link keep.txt still
// works.
TEST_F(RootFilesTest, AHardLinkedOrReadOnlyFileIsNotOpenedForWritingInPlace) {
  HardLink("root/c/linked.txt", "outside/precious.txt");
  tmp.Write("root/c/locked.txt", "locked");
  chmod((tmp / "root/c/locked.txt").c_str(), 0444);
  HostDos dos(tmp / "root");
  EXPECT_EQ(dos.Open("c:\\linked.txt", OpenMode::kWrite), -1);
  EXPECT_EQ(dos.Open("c:\\linked.txt", OpenMode::kReadWrite), -1);
  EXPECT_EQ(dos.Open("c:\\locked.txt", OpenMode::kWrite), -1);
  EXPECT_EQ(dos.Open("c:\\locked.txt", OpenMode::kReadWrite), -1);
  const int handle = dos.Open("c:\\linked.txt", OpenMode::kRead);  // reading harms nothing
  EXPECT_GE(handle, 0);
  dos.Close(handle);
  const int own = dos.Open("c:\\_dat\\keep.txt", OpenMode::kReadWrite);
  EXPECT_GE(own, 0);
  dos.Close(own);
}

TEST_F(RootFilesTest, AFileCreatedAnewKeepsItsOldContentsUntilTheClose) {
  // Mode 0640 is set so the last check can show that the replacement keeps the old file's
  // permission bits.
  chmod((tmp / "root/c/_dat/keep.txt").c_str(), 0640);
  {
    HostDos dos(tmp / "root");
    // KEEP.TXT matches keep.txt regardless of case. The write goes elsewhere, so keep.txt still
    // reads "keep".
    const int handle = dos.Create("c:\\_dat\\KEEP.TXT");
    ASSERT_GE(handle, 0);
    const std::string text = "half";
    dos.Write(handle, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(tmp.Read("root/c/_dat/keep.txt"), "keep");
    // The temporary is hidden from directory searches while it is written.
    FindState state;
    EXPECT_TRUE(dos.FindFirst("c:\\_dat\\*.*", 0, state));
    EXPECT_EQ(state.found.name, "keep.txt");
    EXPECT_FALSE(dos.FindNext(state));
  }  // never closed, as when the program stops halfway: nothing changes
  EXPECT_EQ(tmp.Read("root/c/_dat/keep.txt"), "keep");
  // Names lists the folder raw, so finding only keep.txt shows the unclosed temporary did not
  // outlive the HostDos.
  EXPECT_EQ(Names("root/c/_dat"), std::vector<std::string>{"keep.txt"});

  HostDos dos(tmp / "root");
  const int handle = dos.Create("c:\\_dat\\keep.txt");
  const std::string text = "new";
  dos.Write(handle, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  // Close is what puts the new contents in place: only after it does keep.txt read "new", with no
  // temporary left and the mode still 0640.
  EXPECT_TRUE(dos.Close(handle));
  EXPECT_EQ(tmp.Read("root/c/_dat/keep.txt"), "new");
  EXPECT_EQ(Names("root/c/_dat"), std::vector<std::string>{"keep.txt"});
  struct stat info;
  ASSERT_EQ(stat((tmp / "root/c/_dat/keep.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// alias.txt points at ../d/real.txt inside the root, so Create empties real.txt (it reads "") and
// alias.txt stays a symlink instead of becoming a plain file.
TEST_F(RootFilesTest, AFileLinkedInsideTheRootIsRewrittenWhereItLies) {
  tmp.Write("root/d/real.txt", "old");
  tmp.Link("root/c/alias.txt", "../d/real.txt");
  HostDos dos(tmp / "root");
  const int handle = dos.Create("c:\\alias.txt");
  ASSERT_GE(handle, 0);
  EXPECT_TRUE(dos.Close(handle));
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / "root/c/alias.txt"));
  EXPECT_EQ(tmp.Read("root/d/real.txt"), "");
}

// A folder link out of the root whose name differs in case from the path:
// the names of the folder outside are never read to match the case.
TEST_F(RootFilesTest, AFolderOutsideIsNotLookedIntoBeforeItIsRefused) {
  tmp.Link("root/c/Out", tmp / "outside");
  // The watch is nonblocking, so read gives -1 when no event is queued instead of waiting.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (tmp / "outside").c_str(), IN_OPEN | IN_ACCESS), 0);
  HostDos dos(tmp / "root");
  EXPECT_EQ(dos.Open("c:\\OUT\\SECRET.TXT", OpenMode::kRead), -1);
  EXPECT_EQ(dos.Create("c:\\OUT\\NEW.TXT"), -1);
  EXPECT_FALSE(dos.ChangeDirectory("c:\\OUT\\SUB"));
  char events[4096];
  // Any open or read of the outside folder, such as listing it to match OUT against Out, would
  // queue an event, and read would return bytes.
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "the folder outside was opened";
  close(watch);
  EXPECT_FALSE(tmp.Exists("outside/NEW.TXT"));
}

TEST_F(RootFilesTest, ReadsOnlyRegularFilesAndNeverWaitsOnAFifo) {
  // A fifo with no writer would block an ordinary open for reading. Returning at all, with nullopt
  // and the default volume 3, shows the fifo was not read like a file.
  ASSERT_EQ(mkfifo((tmp / "root/palmtop.ini").c_str(), 0666), 0);
  const RootFiles files(tmp / "root");
  EXPECT_EQ(files.ReadWhole(tmp / "root/palmtop.ini", 100), std::nullopt);
  EXPECT_EQ(HostPalmtop::ReadState(tmp / "root").volume, 3);
  // The limit of 2 gives the first two bytes, "ke"; a directory gives nullopt.
  EXPECT_EQ(files.ReadWhole(tmp / "root/c/_dat/keep.txt", 2), "ke");
  EXPECT_EQ(files.ReadWhole(tmp / "root/c/_dat", 100), std::nullopt);
}

}  // namespace
}  // namespace qel
