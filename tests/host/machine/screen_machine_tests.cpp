// The loader's machine driven from outside, headless, with a program of the
// tests' own in qel's place (stand_in.cc): one that leaves the terminal raw,
// one that ignores its end of input and the hang-up, one that never reads,
// one that floods. Each machine runs in a process of its own, so that one
// that never ends fails its test instead of holding the suite.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "host/machine/screen_machine.h"
#include "tests/host/temp_folder.h"
#include "tests/support/fake_machine.h"
#include "toolkit/fonts/font_data.h"

namespace qel {
namespace {

using std::chrono::seconds;

// Far past what any case needs on a busy machine: only a machine that does
// not end reaches it.
constexpr seconds kNoEnd{90};

struct MachineEnd {
  bool ended = false;  // within kNoEnd
  int status = -1;     // RunScreenMachine's result
  std::string errors;  // on the loader's console
};

class ScreenMachineTest : public ::testing::Test {
 protected:
  ScreenMachineTest() { tmp.MakeFolder("root"); }
  ~ScreenMachineTest() override {
    // Whatever a failed case left running: a stand-in of this test's, by
    // its command line, not a process that took its number since.
    for (const pid_t pid : StandInPids()) {
      const std::string command =
          testing::TempFolder::ReadHostFile("/proc/" + std::to_string(pid) + "/cmdline");
      if (command.find(tmp.path() + '\0') != std::string::npos) kill(pid, SIGKILL);
    }
  }

  // Runs the machine on `script` with the stand-in in qel's place, its runs
  // doing the `plan`'s words in turn.
  MachineEnd Run(const std::vector<std::string>& plan, const std::string& script) {
    tmp.Write("script", script);
    const pid_t machine = fork();
    if (machine == 0) _exit(RunMachine(plan));
    MachineEnd end;
    const int watch = static_cast<int>(syscall(SYS_pidfd_open, machine, 0));
    pollfd ended{watch, POLLIN, 0};
    end.ended = poll(&ended, 1, static_cast<int>(kNoEnd.count() * 1000)) == 1;
    close(watch);
    if (!end.ended) kill(machine, SIGKILL);
    int status = 0;
    waitpid(machine, &status, 0);
    if (end.ended && WIFEXITED(status)) end.status = WEXITSTATUS(status);
    end.errors = tmp.Read("errors");
    return end;
  }

  // The notes of run `run` of the stand-in, without the run's number.
  std::vector<std::string> Notes(int run) const {
    std::istringstream lines(tmp.Read("notes"));
    std::vector<std::string> notes;
    const std::string prefix = std::to_string(run) + " ";
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(prefix, 0) == 0) notes.push_back(line.substr(prefix.size()));
    }
    return notes;
  }
  bool Noted(int run, const std::string& note) const {
    const std::vector<std::string> notes = Notes(run);
    return std::find(notes.begin(), notes.end(), note) != notes.end();
  }
  int Runs() const { return std::atoi(tmp.Read("count").c_str()); }

  testing::TempFolder tmp;

 private:
  // In the machine's own process.
  int RunMachine(const std::vector<std::string>& plan) {
    testing::StringConsole console;
    MachineSettings settings;
    settings.root = tmp / "root";
    settings.qel_argv = {QEL_TEST_TOOLS "/machine_stand_in", tmp.path()};
    settings.qel_argv.insert(settings.qel_argv.end(), plan.begin(), plan.end());
    settings.environment = {"PATH=/usr/bin:/bin"};
    settings.script_fd = open((tmp / "script").c_str(), O_RDONLY | O_CLOEXEC);
    settings.console = &console;
    settings.fonts = {kGlyphs8x8, kGlyphs10x11, kCodePage850Unicode};
    const int status = RunScreenMachine(std::move(settings));
    tmp.Write("errors", console.err);
    return status;
  }

  std::vector<pid_t> StandInPids() const {
    std::istringstream lines(tmp.Read("notes"));
    std::vector<pid_t> pids;
    for (std::string line; std::getline(lines, line);) {
      const size_t at = line.find(" pid ");
      if (at != std::string::npos) pids.push_back(std::atoi(line.c_str() + at + 5));
    }
    return pids;
  }
};

// A program that leaves the terminal raw does not leave the next one (qel,
// whose pause prompt waits for a line) without echo and line editing.
TEST_F(ScreenMachineTest, EachStartFindsTheTerminalsSettingsAsOpened) {
  const MachineEnd end = Run({"raw", "settings", "quit"}, "");
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 0) << end.errors;
  EXPECT_EQ(Runs(), 3);
  EXPECT_TRUE(Noted(2, "settings echo=1 icanon=1 isig=1")) << tmp.Read("notes");
  EXPECT_TRUE(Noted(2, "size 80x25")) << tmp.Read("notes");
}

// At the end of the script a program gets its end of input, then a
// hang-up; one that shrugs both off is ended by force, and qel starts again.
TEST_F(ScreenMachineTest, AProgramThatIgnoresEndOfInputAndTheHangUpIsEndedByForce) {
  const MachineEnd end = Run({"stubborn", "quit"}, "");
  ASSERT_TRUE(end.ended) << "the machine waits for ever on a program that does not end";
  EXPECT_EQ(end.status, 0) << end.errors;
  EXPECT_TRUE(Noted(1, "eof")) << tmp.Read("notes");
  EXPECT_TRUE(Noted(1, "hup")) << tmp.Read("notes");
  EXPECT_EQ(Runs(), 2);
}

// A key waits for a program that never waits for input; it gets the key
// after a bounded time all the same, so that a script goes on.
TEST_F(ScreenMachineTest, AProgramThatNeverReadsGetsTheKeysInTheEnd) {
  const MachineEnd end = Run({"never-reads", "quit"}, "Enter\n");
  ASSERT_TRUE(end.ended) << "the key never came";
  EXPECT_EQ(end.status, 0) << end.errors;
  EXPECT_TRUE(Noted(1, "input")) << tmp.Read("notes");
  EXPECT_EQ(Runs(), 2);
}

// A program that floods its terminal while a key waits for it is never seen
// waiting and never quiet; it gets the key after a bounded time all the same.
TEST_F(ScreenMachineTest, AProgramThatFloodsGetsTheKeysInTheEnd) {
  const MachineEnd end = Run({"floods", "quit"}, "Enter\n");
  ASSERT_TRUE(end.ended) << "the key never came";
  EXPECT_EQ(end.status, 0) << end.errors;
  EXPECT_TRUE(Noted(1, "input")) << tmp.Read("notes");
  EXPECT_EQ(Runs(), 2);
}

}  // namespace
}  // namespace qel
