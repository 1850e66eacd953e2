#include "host/terminal/pseudo_terminal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qel {
namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The session of a process from /proc/PID/stat (the fields after the name,
// which may itself hold blanks and parentheses).
pid_t SessionOf(const std::string& pid) {
  const std::string stat = ReadSmallFile("/proc/" + pid + "/stat");
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string state;
  long parent = 0, group = 0, session = 0;
  if (!(fields >> state >> parent >> group >> session)) return -1;
  return static_cast<pid_t>(session);
}

bool IsInputWait(long call) {
  switch (call) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_epoll_pwait:
      return true;
    default:
      return false;
  }
}

// /proc/PID/syscall: the system call a sleeping process is in and its
// arguments; "running" or nothing for one that is not sleeping in one.
bool WaitsForInput(const std::string& pid, const std::string& slave_path) {
  std::istringstream fields(ReadSmallFile("/proc/" + pid + "/syscall"));
  long call = -1;
  std::string first_argument;
  if (!(fields >> call >> first_argument)) return false;
  if (IsInputWait(call)) return true;
  if (call != SYS_read && call != SYS_readv) return false;
  const long fd = std::strtol(first_argument.c_str(), nullptr, 16);
  char target[256];
  const std::string link = "/proc/" + pid + "/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 && slave_path == std::string(target, static_cast<size_t>(length));
}

[[noreturn]] void StartChild(int slave, const std::vector<char*>& argv,
                             const std::vector<char*>& environment,
                             const std::vector<int>& inherited, int report) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  // Inherited descriptors first to high numbers, so that placing them at 3,
  // 4... cannot overwrite one still to be placed.
  std::vector<int> high;
  for (int fd : inherited) high.push_back(fcntl(fd, F_DUPFD_CLOEXEC, 100));
  for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
  for (size_t i = 0; i < high.size(); ++i) dup2(high[i], 3 + static_cast<int>(i));
  execve(argv[0], argv.data(), environment.data());
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
  _exit(127);
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::unique_ptr<PseudoTerminal> PseudoTerminal::Open(int columns, int rows, std::string& error) {
  std::unique_ptr<PseudoTerminal> terminal(new PseudoTerminal);
  terminal->master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal->master_ < 0 || grantpt(terminal->master_) != 0 ||
      unlockpt(terminal->master_) != 0) {
    error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return nullptr;
  }
  char name[128];
  if (ptsname_r(terminal->master_, name, sizeof name) != 0) {
    error = std::string("no pseudo-terminal name: ") + std::strerror(errno);
    return nullptr;
  }
  terminal->slave_path_ = name;
  terminal->slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal->slave_ < 0) {
    error = terminal->slave_path_ + ": " + std::strerror(errno);
    return nullptr;
  }
  fcntl(terminal->master_, F_SETFL, fcntl(terminal->master_, F_GETFL) | O_NONBLOCK);
  tcgetattr(terminal->slave_, &terminal->opened_settings_);
  terminal->SetSize(columns, rows);
  return terminal;
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PseudoTerminal::SetSize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

TerminalSize PseudoTerminal::Size() const {
  winsize size{};
  if (ioctl(master_, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

void PseudoTerminal::RestoreSettings() {
  tcsetattr(slave_, TCSANOW, &opened_settings_);
}

// A tcflow stop is undone by tcflow alone, and undoes a Ctrl+S stop with it.
// A Ctrl+S stop alone is undone by a typed Ctrl+Q, which the terminal
// takes in its own time, after the next program may have started; or at
// once, by the terminal's flow control going off, so it goes off and on.
void PseudoTerminal::StartOutput() {
  tcflow(slave_, TCOON);
  termios settings{};
  if (tcgetattr(slave_, &settings) != 0 || (settings.c_iflag & IXON) == 0) return;
  termios without = settings;
  without.c_iflag &= ~static_cast<tcflag_t>(IXON);
  tcsetattr(slave_, TCSANOW, &without);
  tcsetattr(slave_, TCSANOW, &settings);
}

pid_t PseudoTerminal::Start(const std::vector<std::string>& argv,
                            const std::vector<std::string>& environment,
                            const std::vector<int>& inherited, std::string& failure) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    failure = std::strerror(errno);
    return -1;
  }
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a child of a program with threads.
  const std::vector<char*> arguments = Pointers(argv);
  const std::vector<char*> variables = Pointers(environment);
  const pid_t child = fork();
  if (child == 0) StartChild(slave_, arguments, variables, inherited, report[1]);
  close(report[1]);
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (child < 0) {
    failure = std::strerror(errno);
    return -1;
  }
  if (got > 0) {
    failure = std::strerror(error);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return child;
}

int PseudoTerminal::UnreadInput() const {
  int count = 0;
  return ioctl(slave_, FIONREAD, &count) == 0 ? count : 0;
}

// Only the session leader's descendants are looked at, through the
// children each of their threads has (/proc/PID/task/TID/children): a few
// small reads, where a walk through every process of a busy machine costs
// hundreds at every turn of the loader's loop. A process that left the
// tree (its parent died and it went to init) is not seen; while the leader
// lives, such an orphan is rare, and the quiet after output still lets a
// key script go on. A kernel without those lists gets the walk through
// every process.
bool PseudoTerminal::SessionWaitsForInput(pid_t session) const {
  static const bool children_listed =
      access(("/proc/self/task/" + std::to_string(getpid()) + "/children").c_str(), R_OK) == 0;
  if (!children_listed) return AnyProcessWaits(session);
  std::vector<std::string> pending = {std::to_string(session)};
  // A bound against a tree that grows faster than it is walked.
  for (size_t seen = 0; !pending.empty() && seen < 4096; ++seen) {
    const std::string pid = std::move(pending.back());
    pending.pop_back();
    if (SessionOf(pid) != session) continue;  // gone, or in a session of its own
    if (WaitsForInput(pid, slave_path_)) return true;
    DIR* threads = opendir(("/proc/" + pid + "/task").c_str());
    if (threads == nullptr) continue;
    while (const dirent* entry = readdir(threads)) {
      if (entry->d_name[0] == '.') continue;
      std::istringstream children(
          ReadSmallFile("/proc/" + pid + "/task/" + entry->d_name + "/children"));
      for (std::string child; children >> child;) pending.push_back(child);
    }
    closedir(threads);
  }
  return false;
}

bool PseudoTerminal::AnyProcessWaits(pid_t session) const {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return false;
  bool waits = false;
  while (const dirent* entry = readdir(processes)) {
    const std::string pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (SessionOf(pid) == session && WaitsForInput(pid, slave_path_)) {
      waits = true;
      break;
    }
  }
  closedir(processes);
  return waits;
}

pid_t PseudoTerminal::ForegroundGroup() const {
  return tcgetpgrp(master_);
}

}  // namespace qel
