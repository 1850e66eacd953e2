// The loader's machine driven from outside, headless or with a window of
// the tests' own, with a program of the tests' own in qel's place
// (stand_in.cc): one that leaves the terminal raw, one that ignores its end
// of input and the hang-up, one that never reads, one that floods, one that
// stops its terminal's output, one that hands over as qel does. Each
// machine runs in a process of its own, so that one that never ends fails
// its test instead of holding the suite.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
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

// A window that the user closes once the stand-in's notes hold `cue`.
class ClosingWindow : public MachineWindow {
 public:
  ClosingWindow(std::string notes, std::string cue)
      : notes_(std::move(notes)), cue_(std::move(cue)) {}
  void Show(const Framebuffer&) override {}
  void SetTitle(const std::string&) override {}
  std::optional<WindowInput> NextInput(const Framebuffer&, int) override {
    if (closed_ || testing::TempFolder::ReadHostFile(notes_).find(cue_) == std::string::npos) {
      return std::nullopt;
    }
    closed_ = true;
    WindowInput close;
    close.kind = WindowInput::Kind::kClose;
    return close;
  }

 private:
  std::string notes_, cue_;
  bool closed_ = false;
};

// Two processes that keep both cores busy while a case runs, ended by
// their ids.
class BusyBeside {
 public:
  BusyBeside() {
    for (pid_t& pid : pids_) {
      pid = fork();
      if (pid == 0) {
        volatile unsigned spin = 0;
        for (;;) spin = spin + 1;
      }
    }
  }
  ~BusyBeside() {
    for (const pid_t pid : pids_) {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  BusyBeside(const BusyBeside&) = delete;
  BusyBeside& operator=(const BusyBeside&) = delete;

 private:
  pid_t pids_[2] = {-1, -1};
};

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
  ~ScreenMachineTest() override { EndLeftovers(); }

  // Whatever a failed case left running: a stand-in of this test's, by
  // its command line, not a process that took its number since.
  void EndLeftovers() {
    for (const pid_t pid : StandInPids()) {
      const std::string command =
          testing::TempFolder::ReadHostFile("/proc/" + std::to_string(pid) + "/cmdline");
      if (command.find(tmp.path() + '\0') != std::string::npos) kill(pid, SIGKILL);
    }
  }
  // A case of a table starts afresh.
  void Afresh() {
    EndLeftovers();
    tmp.Write("notes", "");
    tmp.Write("count", "0");
    std::remove((tmp / "root/palmtop.ini").c_str());
  }

  // Runs the machine on `script` with the stand-in in qel's place, its runs
  // doing the `plan`'s words in turn.
  MachineEnd Run(const std::vector<std::string>& plan, const std::string& script) {
    tmp.Write("script", script);
    return RunUntilEnd([&] { return RunMachine(plan, ""); });
  }
  // The same with a window, closed once the notes hold `close_cue`.
  MachineEnd RunInWindow(const std::vector<std::string>& plan, const std::string& close_cue) {
    return RunUntilEnd([&] { return RunMachine(plan, close_cue); });
  }

  MachineEnd RunUntilEnd(const std::function<int()>& run) {
    const pid_t machine = fork();
    if (machine == 0) _exit(run());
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
  int RunMachine(const std::vector<std::string>& plan, const std::string& close_cue) {
    testing::StringConsole console;
    MachineSettings settings;
    settings.root = tmp / "root";
    settings.qel_argv = {QEL_TEST_TOOLS "/machine_stand_in", tmp.path()};
    settings.qel_argv.insert(settings.qel_argv.end(), plan.begin(), plan.end());
    settings.environment = {"PATH=/usr/bin:/bin"};
    if (close_cue.empty()) {
      settings.script_fd = open((tmp / "script").c_str(), O_RDONLY | O_CLOEXEC);
    } else {
      settings.window = std::make_unique<ClosingWindow>(tmp / "notes", close_cue);
    }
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

// Output stopped by a program (tcflow) or by a Ctrl+S typed into it, or
// stopped while qel launches, flows again for the next program of the
// chain: qel's "Loading..." and its pause prompt must not wait for ever.
// Two busy processes beside the machine.
TEST_F(ScreenMachineTest, EveryProgramOfTheChainStartsWithItsOutputFlowing) {
  struct Case {
    const char* what;
    std::vector<std::string> plan;
    std::string script;
    int run;  // the run that looks
    const char* note;
  };
  const Case cases[] = {
      {"after a program's tcflow", {"stop-output", "flows"}, "", 2, "output flows"},
      {"after a Ctrl+S typed into a program", {"line", "flows"}, "Ctrl+S\nEnter\n", 2,
       "output flows"},
      {"at qel's hand-over", {"hand-over"}, "", 1, "output flows after the hand-over"},
      {"when qel's text screen is back", {"text-back"}, "", 1,
       "output flows after the text screen came back"},
  };
  BusyBeside busy;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Afresh();
    const MachineEnd end = Run(c.plan, c.script);
    ASSERT_TRUE(end.ended) << "the machine never ended";
    EXPECT_EQ(end.status, 0) << end.errors;
    EXPECT_TRUE(Noted(c.run, c.note)) << tmp.Read("notes");
  }
}

// qel asks before it execs the command interpreter, and the answer comes
// only once the terminal has the size of the zoom the launch set: the
// answer carries the size read back from the terminal as it goes. The
// stand-in keeps palmtop.ini open, so no watch of the file sizes the
// terminal beforehand: only the hand-over can.
TEST_F(ScreenMachineTest, TheHandOverIsAnsweredOnceTheTerminalHasTheLaunchsSize) {
  BusyBeside busy;
  const MachineEnd end = Run({"hand-over", "settings"}, "");
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 0) << end.errors;
  EXPECT_TRUE(Noted(1, "answer 40x16")) << tmp.Read("notes");
  EXPECT_TRUE(Noted(1, "size 40x16")) << tmp.Read("notes");
  EXPECT_TRUE(Noted(2, "size 40x16")) << tmp.Read("notes");
}

// Whether qel handed over is a mark of each qel: one that launched once
// and then keeps dying before it hands over still stops the loader after
// three deaths in a row.
TEST_F(ScreenMachineTest, AQelThatKeepsDyingAfterALaunchStillStopsTheLoader) {
  const MachineEnd end = Run({"hand-over", "crash", "crash", "crash", "crash", "crash"}, "");
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, 1) << end.errors;
  EXPECT_EQ(Runs(), 4);
  EXPECT_NE(end.errors.find("three times in a row"), std::string::npos) << end.errors;
}

// Closing the window hangs up what runs; qel, started again, quits at its
// first key wait. A chain that shrugs off the hang-up is ended by force,
// and a qel started after the close that does not quit either ends the
// loader: it never outlives its window.
TEST_F(ScreenMachineTest, ClosingTheWindowEndsTheSessionWhateverTheChainDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> plan;
    const char* close_cue;
    int status;
    int runs;
    const char* last_note;  // of the last run
  };
  const Case cases[] = {
      {"an application that ends at the hang-up", {"hand-over:line", "key"}, "1 output", 0, 2,
       "close"},
      {"qel stuck, and again", {"stuck", "stuck", "stuck"}, "1 start", 1, 2, "start stuck"},
      {"an application stuck, then qel", {"hand-over:stuck", "stuck", "stuck"}, "1 output", 1, 2,
       "start stuck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Afresh();
    const MachineEnd end = RunInWindow(c.plan, c.close_cue);
    ASSERT_TRUE(end.ended) << "the machine outlived its window";
    EXPECT_EQ(end.status, c.status) << end.errors;
    EXPECT_EQ(Runs(), c.runs) << tmp.Read("notes");
    const std::vector<std::string> notes = Notes(c.runs);
    EXPECT_TRUE(!notes.empty() && notes.back().rfind(c.last_note, 0) == 0) << tmp.Read("notes");
  }
}

// The same at the end of a key script: a qel that does not quit after the
// hang-up of the script's end is not started again and again.
TEST_F(ScreenMachineTest, TheScriptsEndEndsTheSessionWhateverTheChainDoes) {
  const MachineEnd end = Run({"stuck", "stuck", "stuck"}, "");
  ASSERT_TRUE(end.ended) << "the machine outlived its key script";
  EXPECT_EQ(end.status, 1) << end.errors;
  EXPECT_EQ(Runs(), 2);
}

}  // namespace
}  // namespace qel
