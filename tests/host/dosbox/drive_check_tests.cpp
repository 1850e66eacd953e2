#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "host/dosbox/drive_check.h"
#include "tests/host/temp_folder.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// A palmtop root with drives C: and D:, a folder that is no drive, and a
// folder beside the root.
class DriveCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("root/c/apps/report.com", "x");
    folder_.Write("root/d/data.txt", "x");
    folder_.Write("root/zz/out.txt", "x");
    folder_.Write("root/dosbox.conf", "[autoexec]\n");
    folder_.Write("outside/secret.txt", "secret");
  }

  std::vector<CheckedDrive> Drives() const {
    const std::string root = fs::canonical(folder_ / "root").string();
    return {{'C', root + "/c"}, {'D', root + "/d"}};
  }

  std::string Refusal() const { return CheckDrives(Drives()).refusal.value_or(""); }

  void Mode(const std::string& relative, int mode) const {
    fs::permissions(folder_ / relative, static_cast<fs::perms>(mode));
  }

  testing::TempFolder folder_;
};

TEST_F(DriveCheckTest, LinksThatStayInTheDrivesPass) {
  folder_.Link("root/c/apps/data", "../../d");                // to another drive
  folder_.Link("root/c/apps/self", "report.com");             // beside itself
  folder_.Link("root/c/apps/new.txt", "../nothing-yet.txt");  // a file DOSBox may make
  folder_.Link("root/c/loop1", "loop2");                      // a loop leads nowhere
  folder_.Link("root/c/loop2", "loop1");
  folder_.Link("root/d/abs", fs::canonical(folder_ / "root/c").string() + "/apps");
  EXPECT_EQ(Refusal(), "");
}

// Every way out of the drives the check has to see, each named by its DOS
// path: out of the root, to the root's own files, and through a folder
// that is no drive (where the second link was once never looked at).
TEST_F(DriveCheckTest, LinksOutOfTheDrivesAreNamed) {
  struct Case {
    const char* link;
    std::string target;
    const char* named;
  };
  const Case cases[] = {
      {"root/c/apps/out", folder_ / "outside", "C:\\apps\\out"},
      {"root/c/apps/new", folder_ / "outside/new.txt", "C:\\apps\\new"},
      {"root/d/up", "../../..", "D:\\up"},
      {"root/c/apps/qel.cnf", "../../dosbox.conf", "C:\\apps\\qel.cnf"},
      {"root/c/ini", "../palmtop.ini", "C:\\ini"},
      {"root/c/s", "../zz", "C:\\s"},
      {"root/c/root", "..", "C:\\root"},
      {"root/c/hop", "apps/../../zz/out.txt", "C:\\hop"},
  };
  for (const Case& c : cases) {
    folder_.Link(c.link, c.target);
    const std::string refusal = Refusal();
    EXPECT_EQ(refusal, std::string(c.named) +
                           " is a link that leads outside the palmtop's drives; no DOS program "
                           "runs while it is there")
        << c.link;
    fs::remove(folder_ / c.link);
  }
  // A chain through another drive is followed to its end from its first link.
  folder_.Link("root/c/s", "../d/next");
  folder_.Link("root/d/next", folder_ / "outside/secret.txt");
  EXPECT_EQ(Refusal().rfind("C:\\s is a link", 0), 0u) << Refusal();
}

TEST_F(DriveCheckTest, HardLinkedFilesAreNamed) {
  ASSERT_EQ(
      link((folder_ / "outside/secret.txt").c_str(), (folder_ / "root/c/apps/hl.txt").c_str()), 0);
  EXPECT_EQ(Refusal(),
            "C:\\apps\\hl.txt has another name on the host (a hard link), through which DOSBox "
            "would write; no DOS program runs while it is there");
  fs::remove(folder_ / "root/c/apps/hl.txt");
  // Two names inside the drives count too: the host cannot tell where the
  // other name stands without looking through everything.
  ASSERT_EQ(link((folder_ / "root/d/data.txt").c_str(), (folder_ / "root/c/data.txt").c_str()), 0);
  EXPECT_NE(Refusal().find("has another name on the host"), std::string::npos);
}

// A folder the check may not list hides whatever it holds, a hard link
// among it, which DOSBox may still open by name. Root lists every folder,
// so the check runs as another user in a child process.
TEST_F(DriveCheckTest, FoldersThatMayNotBeListedStopTheRun) {
  folder_.MakeFolder("root/c/locked");
  folder_.Link("root/c/locked/x.txt", folder_ / "outside/secret.txt");
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0) {
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    ASSERT_EQ(chown(folder_.path().c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(folder_ / "root/c/locked", static_cast<fs::perms>(0311));
  const std::vector<CheckedDrive> drives = Drives();
  // The answer as the child's exit status: 0 nothing, 1 the line expected,
  // 2 another line, 4 the drives out of the other user's reach.
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
    if (access(drives[0].host_folder.c_str(), R_OK | X_OK) != 0) _exit(4);
    const std::optional<std::string> refusal = CheckDrives(drives).refusal;
    if (!refusal) _exit(0);
    _exit(*refusal ==
                  "cannot look through C:\\locked for links: it may not be listed, and DOSBox "
                  "may open what it holds by name; no DOS program runs while it is there"
              ? 1
              : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  fs::permissions(folder_ / "root/c/locked", fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4)
    GTEST_SKIP() << "the scratch folder lies out of another user's reach";
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The host runs a file only through exec, which asks for an execute bit
// (anyone's), whatever the file holds; a file without one never runs. So
// every file with one is a host program the sandbox must keep, and no file
// without one is: a "#!" text or an ELF binary without the bit stays the
// DOS program's to write.
TEST_F(DriveCheckTest, HostProgramsAreTheFilesWithAnExecuteBit) {
  const std::pair<const char*, int> files[] = {
      {"root/d/dos/command.com", 0755},  // the launch's interpreter, a script
      {"root/c/apps/tool", 0700},        // an ELF binary of the owner's
      {"root/c/apps/group.sh", 0650},    // the group's execute bit alone
      {"root/c/apps/other", 0641},       // anyone's
      {"root/c/bin/calc.exe", 0755},     // a DOS program copied with the bit, from a card
      {"root/c/apps/script.bat", 0644},  // "#!", no bit: never run
      {"root/c/apps/elf", 0666},
  };
  for (const auto& [file, mode] : files) {
    folder_.Write(file, std::string(file).ends_with("elf") ? "\x7f"
                                                             "ELF"
                                                           : "#!/bin/sh\n");
    Mode(file, mode);
  }
  folder_.MakeFolder("root/c/open");  // a folder's execute bit lets it be searched
  Mode("root/c/open", 0777);
  folder_.Link("root/c/apps/cmd", "../../d/dos/command.com");  // named once, where it stands
  const std::string root = fs::canonical(folder_ / "root").string();
  const DriveCheck check = CheckDrives(Drives());
  ASSERT_EQ(check.refusal, std::nullopt);
  std::vector<std::string> found = check.host_programs;
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{root + "/c/apps/group.sh", root + "/c/apps/other",
                                             root + "/c/apps/tool", root + "/c/bin/calc.exe",
                                             root + "/d/dos/command.com"}));
}

// A drive folder that is a link puts the drive elsewhere: at the root
// (whose palmtop.ini and dosbox.conf a DOS program would then write), a
// parent, another drive, a folder that is no drive, or nowhere.
TEST_F(DriveCheckTest, DriveFoldersThatAreLinksAreRefused) {
  const std::string refused =
      "drive E:'s folder is a link, which puts the drive elsewhere than its own folder in the "
      "palmtop root; no DOS program runs while it is there";
  const std::string place = folder_ / "root/e";
  for (const std::string& target : std::vector<std::string>{
           ".", "..", "c", "c/apps", "./zz", folder_ / "outside", folder_ / "root", "nothing"}) {
    folder_.Link("root/e", target);
    EXPECT_EQ(RefusedDriveFolder('E', place).value_or(""), refused) << target;
    fs::remove(place);
  }
  EXPECT_EQ(RefusedDriveFolder('E', place), std::nullopt);  // no drive E:
  folder_.MakeFolder("root/e");
  EXPECT_EQ(RefusedDriveFolder('E', place), std::nullopt);
  // The root itself may be reached through a link: the drive stands in it.
  folder_.Link("palmtop", "root");
  EXPECT_EQ(RefusedDriveFolder('C', folder_ / "palmtop/c"), std::nullopt);
}

}  // namespace
}  // namespace qel
