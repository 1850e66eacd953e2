#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/machine/pseudo_terminal.h"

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

}  // namespace
}  // namespace qel
