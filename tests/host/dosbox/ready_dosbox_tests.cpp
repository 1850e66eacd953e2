// What a DOSBox kept ready is made with and handed: its waiting program as
// nasm makes it from its source, a launch's files in the form the waiting
// program reads, the launch built from a cold run's own files, and the
// setup that decides whether a waiting DOSBox can serve a launch.

#include "host/dosbox/ready_dosbox.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/dosbox/dosbox_config.h"
#include "tests/host/temp_folder.h"

namespace qel {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReadyDosbox, TheWaitingProgramIsItsSourceAssembled) {
  if (system("command -v nasm >/dev/null 2>&1") != 0) GTEST_SKIP() << "nasm is not installed";
  testing::TempFolder tmp;
  const std::string source = std::string(QEL_DEMO_SOURCE) + "/../host/dosbox/qelwait.asm";
  const std::string command = "nasm -f bin -o " + tmp / "QELWAIT.COM" + " " + source;
  ASSERT_EQ(system(command.c_str()), 0) << command;
  EXPECT_EQ(WaitProgramBytes(), ReadFile(tmp / "QELWAIT.COM"));
}

TEST(ReadyDosbox, ALaunchIsFilesThenTheEnd) {
  EXPECT_EQ(LaunchRecords({{"Y:\\A.BAT", "ab"}, {"Y:\\B", ""}}),
            std::string("FY:\\A.BAT\0\x02\x00" "abFY:\\B\0\x00\x00G", 23));
  EXPECT_EQ(LaunchRecords({}), "G");
  const std::string big(0x1234, 'x');
  EXPECT_EQ(LaunchRecords({{"Y:\\BIG", big}}).substr(0, 9), std::string("FY:\\BIG\0\x34", 9));
  // What the waiting program cannot take is no launch at all.
  EXPECT_EQ(LaunchRecords({{"Y:\\BIG", std::string(0x10000, 'x')}}), "");
  EXPECT_EQ(LaunchRecords({{std::string(80, 'P'), ""}}), "");
  EXPECT_EQ(LaunchRecords({{std::string("Y:\\A\0B", 6), ""}}), "");
  EXPECT_EQ(LaunchRecords({{"", "x"}}), "");
}

// A run folder as WriteRunFiles leaves it, for a launch or a ready DOSBox.
class RunFolderTest : public ::testing::Test {
 protected:
  void Fill(const std::string& folder, bool waits, const std::string& user_line = "keyb gr") {
    DosboxRun run;
    run.drives = {{'C', folder + "/drives/c"}, {'D', folder + "/drives/d"}};
    run.private_drive = {'Y', folder + "/own"};
    run.current_drive = 'C';
    run.current_directory = "\\APPS\\50%";
    run.program = "C:\\APPS\\REPORT.COM";
    run.video_mode = 1;
    run.in_qel_window = true;
    run.waits = waits;
    run.user_autoexec = {user_line};
    std::filesystem::create_directories(folder + "/own");
    std::ofstream(folder + "/dosbox.conf", std::ios::binary) << DosboxConfigText(run);
    std::ofstream(folder + "/own/" + kUserBatch, std::ios::binary) << DosboxUserBatch(run);
    if (!waits) {
      std::ofstream(folder + "/own/" + kRunBatch, std::ios::binary) << DosboxRunBatch(run);
      std::ofstream(folder + "/own/" + kModeProgram, std::ios::binary)
          << ModeProgramBytes(run.video_mode, true);
    }
  }

  DosboxLaunch Launch(const std::string& folder) const {
    DosboxLaunch launch;
    launch.dosbox = "/usr/bin/dosbox";
    launch.bwrap = "/usr/bin/bwrap";
    launch.drive_folders = {"/palmtop/c", "/palmtop/d"};
    launch.headless = false;
    launch.display_socket = "/tmp/.X11-unix/X0";
    (void)folder;
    return launch;
  }

  testing::TempFolder tmp;
};

TEST_F(RunFolderTest, ALaunchCarriesTheColdRunsFilesAndItsLastLines) {
  const std::string cold = tmp / "qelcmd-1-aaaaaa";
  Fill(cold, false);
  const std::optional<ReadyRequest> request = ReadyRequestFor(cold, "c:\\apps\\report.com", "S");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->setup, "S");
  EXPECT_EQ(request->program, "c:\\apps\\report.com");
  ASSERT_EQ(request->files.size(), 3u);
  // The screen of a ready DOSBox is blank already: no frame to wait for.
  EXPECT_EQ(request->files[0], (DosFile{"Y:\\QELMODE.COM", ModeProgramBytes(1)}));
  EXPECT_EQ(request->files[1], (DosFile{"Y:\\QELRUN.BAT", ReadFile(cold + "/own/QELRUN.BAT")}));
  EXPECT_EQ(request->files[2],
            (DosFile{"Y:\\QELNEXT.BAT",
                     "@echo off\r\nY:\\QELMODE.COM\r\nC:\r\ncd \\APPS\\50%%\r\ncall "
                     "Y:\\QELRUN.BAT\r\n"}));
  EXPECT_FALSE(LaunchRecords(request->files).empty());
}

TEST_F(RunFolderTest, NoLaunchFromAFolderThatIsNotAWholeRun) {
  const std::string cold = tmp / "cold";
  Fill(cold, false);
  std::filesystem::remove(cold + "/own/QELRUN.BAT");
  EXPECT_FALSE(ReadyRequestFor(cold, "x", "S"));
  const std::string waiting = tmp / "waiting";
  Fill(waiting, true);
  EXPECT_FALSE(ReadyRequestFor(waiting, "x", "S"));
  EXPECT_FALSE(ReadyRequestFor(tmp / "none", "x", "S"));
}

// A launch's run and a ready DOSBox's run of the same palmtop have one
// setup, whatever their folders; a change in what DOSBox is made with
// gives another.
TEST_F(RunFolderTest, TheSetupIsWhatDosboxIsMadeWith) {
  const std::string cold = tmp / "qelcmd-1-aaaaaa", waiting = tmp / "qelcmd-2-bbbbbb";
  Fill(cold, false);
  Fill(waiting, true);
  const std::string setup = RunSetup(Launch(waiting), waiting);
  EXPECT_EQ(RunSetup(Launch(cold), cold), setup);
  EXPECT_EQ(setup.find(waiting), std::string::npos);

  DosboxLaunch launch = Launch(waiting);
  launch.drive_folders.push_back("/palmtop/e");
  EXPECT_NE(RunSetup(launch, waiting), setup);
  launch = Launch(waiting);
  launch.host_programs = {"/palmtop/d/dos/command.com"};
  EXPECT_NE(RunSetup(launch, waiting), setup);
  launch = Launch(waiting);
  launch.bwrap.reset();
  EXPECT_NE(RunSetup(launch, waiting), setup);
  launch = Launch(waiting);
  launch.headless = true;
  EXPECT_NE(RunSetup(launch, waiting), setup);

  std::ofstream(waiting + "/additions.conf") << "[cpu]\ncycles=max\n";
  EXPECT_NE(RunSetup(Launch(waiting), waiting), setup);
  std::filesystem::remove(waiting + "/additions.conf");
  Fill(waiting, true, "keyb fr");
  EXPECT_NE(RunSetup(Launch(waiting), waiting), setup);
}

}  // namespace
}  // namespace qel
