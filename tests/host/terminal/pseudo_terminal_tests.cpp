#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/pseudo_terminal.h"
#include "tests/host/temp_folder.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;

// A process as /proc/PID/stat shows it.
struct ProcessStat {
  pid_t pid = 0;
  std::string name;
  char state = '?';
  pid_t parent = 0;
  long cpu_ticks = 0;
};

std::optional<ProcessStat> StatOf(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessStat stat;
  stat.pid = std::stoi(pid);
  stat.name = text.substr(open + 1, close - open - 1);
  std::istringstream fields(text.substr(close + 1));
  std::string skip;
  long user = 0, system = 0;
  fields >> stat.state >> stat.parent;
  for (int field = 5; field <= 13; ++field) fields >> skip;
  fields >> user >> system;
  if (!fields) return std::nullopt;
  stat.cpu_ticks = user + system;
  return stat;
}

// `leader` and every process below it.
std::vector<ProcessStat> TreeOf(pid_t leader) {
  std::vector<ProcessStat> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (const std::optional<ProcessStat> stat = StatOf(name)) all.push_back(*stat);
  }
  std::vector<ProcessStat> tree;
  std::vector<pid_t> pending = {leader};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    for (const ProcessStat& stat : all) {
      if (stat.pid == pid) tree.push_back(stat);
      if (stat.parent == pid) pending.push_back(stat.pid);
    }
  }
  return tree;
}

struct WaitCase {
  const char* script;  // run by sh -c as the session's leader
  bool waits;          // for input from the terminal, or in poll or select
  // For a session that must not wait: the process that shows its programs
  // are where the case puts them, asleep ('S', in whatever it blocks in) or
  // running ('R', with some CPU time used).
  const char* shown_by = "";
  char shown_state = 'S';
};

// Whether the session is seen waiting within ten seconds: long enough that a
// busy machine surely shows a wait.
bool SeenWaiting(const PseudoTerminal& terminal, pid_t session) {
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < give_up) {
    if (terminal.SessionWaitsForInput(session)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Whether the case's process came to its state, under the session's leader.
bool CameToItsState(const WaitCase& c, pid_t session) {
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < give_up) {
    for (const ProcessStat& stat : TreeOf(session)) {
      if (stat.name != c.shown_by) continue;
      if (c.shown_state == 'S' && stat.state == 'S') return true;
      if (c.shown_state == 'R' && stat.cpu_ticks >= 5) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(PseudoTerminalSession, WaitsOnlyWhenAProcessOfTheSessionReadsTheTerminal) {
  const WaitCase cases[] = {
      {"read -r line", true},  // the leader itself
      // A child of the leader, which sits in a wait for it, not in a read.
      {"cat; true", true},
      {"sh -c 'cat; true'; true", true},  // a grandchild
      {"sleep 30; true", false, "sleep"},
      {"while :; do :; done", false, "sh", 'R'},
      {"(sleep 30) | cat; true", false, "cat"},  // reads a pipe, not the terminal
      {"setsid cat; true", false, "cat"},        // reads it, but from a session of its own
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    const std::unique_ptr<PseudoTerminal> terminal = PseudoTerminal::Open(80, 25, error);
    ASSERT_NE(terminal, nullptr) << error;
    std::string failure;
    const pid_t session =
        terminal->Start({"/bin/sh", "-c", c.script}, {"PATH=/usr/bin:/bin"}, {}, failure);
    ASSERT_GT(session, 0) << failure;
    if (c.waits) {
      EXPECT_TRUE(SeenWaiting(*terminal, session));
    } else {
      // Looked at only once the programs stand where the case puts them: a
      // session looked at before they started would not wait either.
      EXPECT_TRUE(CameToItsState(c, session)) << c.shown_by << " never came to its state";
      EXPECT_FALSE(terminal->SessionWaitsForInput(session));
    }
    const std::vector<ProcessStat> tree = TreeOf(session);
    kill(-session, SIGKILL);
    for (const ProcessStat& stat : tree) kill(stat.pid, SIGKILL);  // setsid's cat too
    int status = 0;
    waitpid(session, &status, 0);
  }
}

// The notes a stand-in program made (see tests/host/machine/stand_in.cc), without their runs'
// numbers, for run `run`.
std::vector<std::string> NotesOf(const testing::TempFolder& folder, int run) {
  std::istringstream lines(folder.Read("notes"));
  std::vector<std::string> notes;
  const std::string prefix = std::to_string(run) + " ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) notes.push_back(line.substr(prefix.size()));
  }
  return notes;
}

bool Has(const std::vector<std::string>& notes, const std::string& note) {
  return std::find(notes.begin(), notes.end(), note) != notes.end();
}

std::string PipeName(int fd) {
  char target[64] = {};
  const ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return std::string(target, length > 0 ? static_cast<size_t>(length) : 0);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// What a program started on the terminal gets: the terminal as its standard
// input, output and error, and as the controlling terminal of a session it
// leads; the descriptors handed to it at 3 and 4, and no other way to the
// terminal; exactly the environment given; no blocked signal and SIGPIPE's
// default, whatever the loader has set for itself; the terminal's size as
// set last, with echo and line editing.
TEST(PseudoTerminalStart, GivesTheProgramItsTerminalDescriptorsAndEnvironment) {
  testing::TempFolder tmp;
  std::string error;
  const std::unique_ptr<PseudoTerminal> terminal = PseudoTerminal::Open(80, 25, error);
  ASSERT_NE(terminal, nullptr) << error;
  int first[2], second[2];
  ASSERT_EQ(pipe2(first, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(second, O_CLOEXEC), 0);
  // The loader ignores SIGPIPE and might block a signal when it starts one.
  sigset_t usr1, saved_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &saved_mask);
  const sighandler_t saved_pipe = signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> argv = {QEL_TEST_TOOLS "/machine_stand_in", tmp.path(), "describe",
                                         "settings"};
  std::string failure;
  const pid_t described =
      terminal->Start(argv, {"ONE=1", "TWO=two words"}, {first[1], second[0]}, failure);
  ASSERT_GT(described, 0) << failure;
  EXPECT_EQ(WaitFor(described), 0);
  terminal->SetSize(40, 16);
  const pid_t sized = terminal->Start(argv, {}, {}, failure);
  ASSERT_GT(sized, 0) << failure;
  EXPECT_EQ(WaitFor(sized), 0);
  sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  signal(SIGPIPE, saved_pipe);

  const std::vector<std::string> notes = NotesOf(tmp, 1);
  const std::string& slave = terminal->slave_path();
  for (const char* fd : {"0", "1", "2"}) {
    EXPECT_TRUE(Has(notes, std::string("fd ") + fd + " " + slave)) << fd;
  }
  EXPECT_TRUE(Has(notes, "fd 3 " + PipeName(first[1])));
  EXPECT_TRUE(Has(notes, "fd 4 " + PipeName(second[0])));
  int to_the_terminal = 0, environment = 0;
  for (const std::string& note : notes) {
    if (note.rfind("fd ", 0) == 0) {
      EXPECT_EQ(note.find("ptmx"), std::string::npos) << "the master side: " << note;
      to_the_terminal += note.size() > slave.size() &&
                         note.compare(note.size() - slave.size(), slave.size(), slave) == 0;
    }
    environment += note.rfind("env ", 0) == 0;
  }
  EXPECT_EQ(to_the_terminal, 3) << "the loader's own descriptor of the terminal went along";
  EXPECT_EQ(environment, 2);
  EXPECT_TRUE(Has(notes, "env ONE=1"));
  EXPECT_TRUE(Has(notes, "env TWO=two words"));
  EXPECT_TRUE(Has(notes, "leads its session yes"));
  EXPECT_TRUE(Has(notes, "controlling terminal on 0 yes"));
  EXPECT_TRUE(Has(notes, "blocked signals 0"));
  EXPECT_TRUE(Has(notes, "sigpipe default"));
  const std::vector<std::string> settings = NotesOf(tmp, 2);
  EXPECT_TRUE(Has(settings, "settings echo=1 icanon=1 isig=1"));
  EXPECT_TRUE(Has(settings, "size 40x16"));
  for (int fd : {first[0], first[1], second[0], second[1]}) close(fd);
}

TEST(PseudoTerminalStart, AProgramThatCannotStartGivesTheReason) {
  std::string error;
  const std::unique_ptr<PseudoTerminal> terminal = PseudoTerminal::Open(80, 25, error);
  ASSERT_NE(terminal, nullptr) << error;
  testing::TempFolder tmp;
  tmp.Write("not-a-program", "text");
  for (const std::string& path : {tmp / "missing", tmp / "not-a-program", tmp.path()}) {
    std::string failure;
    EXPECT_EQ(terminal->Start({path}, {}, {}, failure), -1) << path;
    EXPECT_FALSE(failure.empty()) << path;
  }
  std::string failure;
  terminal->Start({tmp / "missing"}, {}, {}, failure);
  EXPECT_EQ(failure, std::strerror(ENOENT));
}

// Whether a program's write to the terminal goes at once, through a
// description of its own that does not wait.
bool OutputFlows(const PseudoTerminal& terminal) {
  const int program = open(terminal.slave_path().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  const bool flows = write(program, ".", 1) == 1;
  close(program);
  char taken[64];
  while (read(terminal.master_fd(), taken, sizeof taken) > 0) {
  }
  return flows;
}

// Output stopped by a program's tcflow, by a Ctrl+S typed into it, or by
// both, flows again at once; the terminal's flow control stays on, so that
// Ctrl+S and Ctrl+Q go on working in the next program.
TEST(PseudoTerminalOutput, StartOutputUndoesEveryStop) {
  struct Case {
    const char* what;
    bool typed;     // a Ctrl+S typed
    bool tcflowed;  // tcflow(TCOOFF)
  };
  const Case cases[] = {
      {"a typed Ctrl+S", true, false},
      {"a program's tcflow", false, true},
      {"both", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const std::unique_ptr<PseudoTerminal> terminal = PseudoTerminal::Open(80, 25, error);
    ASSERT_NE(terminal, nullptr) << error;
    const int program = open(terminal->slave_path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(program, 0);
    ASSERT_TRUE(OutputFlows(*terminal));
    if (c.typed) {
      ASSERT_EQ(write(terminal->master_fd(), "\x13", 1), 1);
      // The terminal takes typed keys in its own time.
      const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
      while (OutputFlows(*terminal) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (c.tcflowed) {
      ASSERT_EQ(tcflow(program, TCOOFF), 0);
    }
    ASSERT_FALSE(OutputFlows(*terminal)) << "the output did not stop";
    terminal->StartOutput();
    EXPECT_TRUE(OutputFlows(*terminal));
    termios settings{};
    tcgetattr(program, &settings);
    EXPECT_NE(settings.c_iflag & IXON, 0u) << "flow control went off";
    // A Ctrl+S and Ctrl+Q typed afterwards stop and start it as before.
    ASSERT_EQ(write(terminal->master_fd(), "\x13", 1), 1);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    while (OutputFlows(*terminal) && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(OutputFlows(*terminal)) << "Ctrl+S no longer stops the output";
    ASSERT_EQ(write(terminal->master_fd(), "\x11", 1), 1);
    const Clock::time_point again = Clock::now() + std::chrono::seconds(30);
    while (!OutputFlows(*terminal) && Clock::now() < again) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(OutputFlows(*terminal)) << "Ctrl+Q no longer starts the output";
    close(program);
  }
}

}  // namespace
}  // namespace qel
