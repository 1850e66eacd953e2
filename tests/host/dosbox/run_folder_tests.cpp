#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "host/dosbox/run_folder.h"
#include "tests/host/temp_folder.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (and been reaped).
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(RunFolder, NamesCarryTheProcessThatMadeThem) {
  const std::pair<const char*, pid_t> cases[] = {
      {"qelcmd-123-aB3xYz", 123}, {"qelcmd-4194304-______", 4194304},
      {"qelcmd-aB3xYz", 0},  // the old names tell no process
      {"qelcmd--aB3xYz", 0},      {"qelcmd-12x-aB3xYz", 0},
      {"qelcmd-123-aB3xY", 0},    {"qelcmd-123-aB3xYzz", 0},
      {"other-123-aB3xYz", 0},    {"qelcmd-1234567890-aB3xYz", 0},
  };
  for (const auto& [name, pid] : cases) EXPECT_EQ(RunFolderProcess(name), pid) << name;
}

TEST(RunFolder, IsPrivateAndGoesWithTheRun) {
  testing::TempFolder base;
  std::string path;
  {
    RunFolder folder(base.path());
    ASSERT_TRUE(folder.made());
    path = folder.path();
    EXPECT_EQ(RunFolderProcess(fs::path(path).filename()), getpid());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    // What a run puts there, drive links included (their drives stay).
    base.Write("drive/keep.txt", "x");
    fs::create_directories(path + "/drives");
    fs::create_directory_symlink(base / "drive", path + "/drives/c");
    std::ofstream(path + "/dosbox.conf") << "x";
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_TRUE(base.Exists("drive/keep.txt"));
  EXPECT_FALSE(RunFolder(base.path() + "/missing").made());
}

// A run killed outright leaves its folder; the next run clears those whose
// process is gone, and leaves alone what may still be in use.
TEST(RunFolder, StaleFoldersOfEndedProcessesAreCleared) {
  testing::TempFolder base;
  const std::string dead = "qelcmd-" + std::to_string(EndedProcess()) + "-abcdef";
  const std::string held = "qelcmd-" + std::to_string(EndedProcess()) + "-ghijkl";
  const std::string alive = "qelcmd-" + std::to_string(getppid()) + "-mnopqr";
  for (const std::string& name : {dead, held, alive}) base.Write(name + "/own/ERRLEVEL.TXT", "0");
  base.Write("drive/keep.txt", "x");
  fs::create_directories(base / (dead + "/drives"));
  fs::create_directory_symlink(base / "drive", base / (dead + "/drives/c"));
  base.Write("qelcmd-aB3xYz/x", "an older name");
  const std::string file = "qelcmd-" + std::to_string(EndedProcess()) + "-stuvwx";
  base.Write(file, "not a folder");
  // Held by a process of another id space, which looks ended from here.
  const int lock = open((base / held).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  {
    RunFolder current(base.path());
    ASSERT_TRUE(current.made());
    ClearStaleRunFolders(base.path());
    EXPECT_TRUE(fs::exists(current.path()));
  }
  EXPECT_FALSE(base.Exists(dead));
  EXPECT_TRUE(base.Exists("drive/keep.txt"));
  EXPECT_TRUE(base.Exists(held + "/own/ERRLEVEL.TXT"));
  EXPECT_TRUE(base.Exists(alive + "/own/ERRLEVEL.TXT"));
  EXPECT_TRUE(base.Exists("qelcmd-aB3xYz/x"));
  EXPECT_TRUE(base.Exists(file));
  close(lock);
  ClearStaleRunFolders(base.path());
  EXPECT_FALSE(base.Exists(held));
}

}  // namespace
}  // namespace qel
