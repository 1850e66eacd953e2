#include "host/dosbox/ready_dosbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/dosbox/dosbox_config.h"
#include "host/dosbox/run_folder.h"
#include "host/dosbox/run_report.h"
#include "host/dosbox/run_watch.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;

// As a cold run's DOSBox has after a signal.
constexpr std::chrono::seconds kEndGrace{5};
// The waiting program's path buffer, and the pipe's room: a launch must
// fit the pipe whole, so the write never waits on DOSBox.
constexpr size_t kLongestDosPath = 79;
constexpr size_t kLongestLaunch = 60 * 1024;

// nasm -f bin qelwait.asm
constexpr unsigned char kWaitProgramBytes[] = {
      0xB8, 0x03, 0x00, 0xCD, 0x10, 0xB4, 0x01, 0xB9, 0x00, 0x20, 0xCD, 0x10,
      0xBA, 0xDA, 0x03, 0xB9, 0x03, 0x00, 0xEC, 0xA8, 0x08, 0x75, 0xFB, 0xEC,
      0xA8, 0x08, 0x74, 0xFB, 0xE2, 0xF4, 0xBE, 0x81, 0x00, 0xAC, 0x3C, 0x20,
      0x74, 0xFB, 0x3C, 0x0D, 0x0F, 0x84, 0xA3, 0x00, 0x8D, 0x54, 0xFF, 0xAC,
      0x3C, 0x20, 0x77, 0xFB, 0xC6, 0x44, 0xFF, 0x00, 0xB8, 0x00, 0x3D, 0xCD,
      0x21, 0x0F, 0x82, 0x8E, 0x00, 0xA3, 0xE4, 0x01, 0xB9, 0x01, 0x00, 0xBA,
      0xEA, 0x01, 0xE8, 0x87, 0x00, 0x80, 0x3E, 0xEA, 0x01, 0x47, 0x74, 0x6A,
      0x80, 0x3E, 0xEA, 0x01, 0x46, 0x75, 0x74, 0xBF, 0xEB, 0x01, 0xB9, 0x01,
      0x00, 0x89, 0xFA, 0xE8, 0x6E, 0x00, 0x80, 0x3D, 0x00, 0x74, 0x09, 0x47,
      0x81, 0xFF, 0x3B, 0x02, 0x72, 0xEC, 0xEB, 0x5B, 0xB9, 0x02, 0x00, 0xBA,
      0xE8, 0x01, 0xE8, 0x57, 0x00, 0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0xEB, 0x01,
      0xCD, 0x21, 0x72, 0x47, 0xA3, 0xE6, 0x01, 0x8B, 0x0E, 0xE8, 0x01, 0xE3,
      0x23, 0x81, 0xF9, 0x00, 0x04, 0x76, 0x03, 0xB9, 0x00, 0x04, 0x29, 0x0E,
      0xE8, 0x01, 0xBA, 0x3B, 0x02, 0xE8, 0x30, 0x00, 0xB4, 0x40, 0x8B, 0x1E,
      0xE6, 0x01, 0xCD, 0x21, 0x72, 0x21, 0x39, 0xC8, 0x75, 0x1D, 0xEB, 0xD7,
      0xB4, 0x3E, 0x8B, 0x1E, 0xE6, 0x01, 0xCD, 0x21, 0xEB, 0x86, 0xB4, 0x01,
      0xCD, 0x16, 0x74, 0x06, 0x30, 0xE4, 0xCD, 0x16, 0xEB, 0xF4, 0xB8, 0x00,
      0x4C, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21, 0xB4, 0x3F, 0x8B, 0x1E,
      0xE4, 0x01, 0xCD, 0x21, 0x72, 0xF1, 0x39, 0xC8, 0x75, 0xED, 0xC3,
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

constexpr std::string_view kLock = "config -securemode\n";

// Collects what a run's end report says, for the loader to pass on.
class SaidLines : public Console {
 public:
  void Out(std::string_view text) override { said += text; }
  void Err(std::string_view text) override { said += text; }
  void Flush() override {}
  std::string said;
};

// The keeper's signals, read as events: the loader's death (SIGTERM), a
// hang-up or an interrupt all end the DOSBox.
class EndSignals {
 public:
  EndSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&signals, signal_number);
    sigprocmask(SIG_BLOCK, &signals, &old_);
    fd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  }
  ~EndSignals() {
    if (fd_ >= 0) close(fd_);
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;
  int fd() const { return fd_; }
  bool Take() {
    signalfd_siginfo info;
    bool any = false;
    while (fd_ >= 0 && read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
    return any;
  }

 private:
  sigset_t old_{};
  int fd_ = -1;
};

// One DOSBox kept ready, from its start to its end.
class Keeper {
 public:
  Keeper(int keeper_fd, std::string folder, std::string setup, int pipe_fd)
      : keeper_fd_(keeper_fd), folder_(std::move(folder)), setup_(std::move(setup)),
        pipe_fd_(pipe_fd) {}
  int Serve(const StartedDosbox& started, RunWatch& watch, EndSignals& signals);

 private:
  void Watch(RunWatch& watch);
  void Listen();
  void Run(const ReadyRequest& request);
  void End();
  int Report(int wait_status);

  int keeper_fd_;
  std::string folder_;
  std::string setup_;
  int pipe_fd_;
  StartedDosbox started_;
  bool ready_ = false;
  bool running_ = false;
  bool begun_ = false;
  std::string program_;
  std::optional<Clock::time_point> kill_at_;
};

int Keeper::Serve(const StartedDosbox& started, RunWatch& watch, EndSignals& signals) {
  started_ = started;
  if (started_.dosbox > 0) SendLinkMessage(keeper_fd_, PidMessage(started_.dosbox));
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, started_.waited, 0));
  for (;;) {
    std::vector<pollfd> watched = {{watch.fd(), POLLIN, 0}, {signals.fd(), POLLIN, 0}};
    if (keeper_fd_ >= 0) watched.push_back({keeper_fd_, POLLIN, 0});
    if (ended >= 0) watched.push_back({ended, POLLIN, 0});
    // Without a process descriptor, the end is looked for now and then.
    int timeout = ended >= 0 ? -1 : 50;
    if (kill_at_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*kill_at_ - Clock::now());
      const int until_kill = static_cast<int>(std::max<long>(0, left.count() + 1));
      timeout = timeout < 0 ? until_kill : std::min(timeout, until_kill);
    }
    poll(watched.data(), watched.size(), timeout);
    int status = 0;
    if (waitpid(started_.waited, &status, WNOHANG) == started_.waited) {
      if (ended >= 0) close(ended);
      return Report(status);
    }
    Watch(watch);
    if (signals.Take()) End();
    Listen();
    if (kill_at_ && Clock::now() >= *kill_at_) {
      // Deaf to its signal, or stuck in a loop of its own.
      if (started_.dosbox > 0) kill(started_.dosbox, SIGKILL);
      kill(started_.waited, SIGKILL);
    }
  }
}

void Keeper::Watch(RunWatch& watch) {
  const RunWatch::Seen seen = watch.Take();
  if (seen.pipe_opened && !ready_) {
    ready_ = true;
    SendLinkMessage(keeper_fd_, std::string(1, dos_link::kReady));
  }
  if (seen.status_written && running_ && !begun_) {
    const RunOutcome outcome =
        ParseRunStatus(ReadRunFile(folder_ + "/own/" + kErrorlevelFile)).outcome;
    if (outcome == RunOutcome::kStarted || outcome == RunOutcome::kEnded) {
      begun_ = true;
      SendLinkMessage(keeper_fd_, std::string(1, dos_link::kBegun));
    }
  }
}

void Keeper::Listen() {
  while (keeper_fd_ >= 0) {
    bool gone = false;
    const std::optional<std::string> message = ReceiveLinkMessage(keeper_fd_, false, gone);
    if (gone) {
      close(keeper_fd_);
      keeper_fd_ = -1;
      End();
      return;
    }
    if (!message) return;
    if ((*message)[0] == dos_link::kRun) {
      const std::optional<ReadyRequest> request = RequestOfMessage(*message);
      if (request) {
        Run(*request);
      } else {
        End();
      }
    } else if ((*message)[0] == dos_link::kEnd) {
      End();
    }
  }
}

void Keeper::Run(const ReadyRequest& request) {
  const std::string records = LaunchRecords(request.files);
  if (!ready_ || running_ || kill_at_ || request.setup != setup_ || records.empty() ||
      records.size() > kLongestLaunch) {
    End();
    return;
  }
  program_ = request.program;
  running_ = true;
  for (size_t at = 0; at < records.size();) {
    const ssize_t written = write(pipe_fd_, records.data() + at, records.size() - at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      End();
      return;
    }
    at += static_cast<size_t>(written);
  }
}

// A program is ended as a cold run's is, by its signal; a waiting DOSBox
// ends at its pipe's end. One still starting holds nothing of anyone's and
// would not look at the pipe before its start is over: it goes at once.
void Keeper::End() {
  if (kill_at_) return;
  kill_at_ = Clock::now() + kEndGrace;
  if (running_) {
    kill(started_.dosbox > 0 ? started_.dosbox : started_.waited, SIGTERM);
  } else if (!ready_) {
    kill_at_ = Clock::now();
  } else if (pipe_fd_ >= 0) {
    close(pipe_fd_);
    pipe_fd_ = -1;
  }
}

int Keeper::Report(int wait_status) {
  if (pipe_fd_ >= 0) close(pipe_fd_);
  pipe_fd_ = -1;
  if (!running_) return 1;
  SaidLines said;
  const DosboxEnd end = ReportRunEnd("qelcmd: " + program_ + ": ", folder_, wait_status, said);
  if (keeper_fd_ >= 0) SendLinkMessage(keeper_fd_, EndMessage({end.status, end.failed, said.said}));
  return 0;
}

}  // namespace

std::string WaitProgramBytes() {
  return std::string(reinterpret_cast<const char*>(kWaitProgramBytes), sizeof kWaitProgramBytes);
}

std::string LaunchRecords(const std::vector<DosFile>& files) {
  std::string records;
  for (const DosFile& file : files) {
    if (file.dos_path.empty() || file.dos_path.size() > kLongestDosPath ||
        file.dos_path.find('\0') != std::string::npos || file.bytes.size() > 0xFFFF) {
      return "";
    }
    records += 'F';
    records += file.dos_path;
    records += '\0';
    records += static_cast<char>(file.bytes.size() & 0xFF);
    records += static_cast<char>(file.bytes.size() >> 8);
    records += file.bytes;
  }
  return records + 'G';
}

std::string RunSetup(const DosboxLaunch& launch, const std::string& folder) {
  std::string config = ReadRunFile(folder + "/dosbox.conf");
  const size_t lock = config.find(kLock);
  if (lock != std::string::npos) config.resize(lock + kLock.size());
  std::string setup = "dosbox " + launch.dosbox + "\nbwrap " + launch.bwrap.value_or("") +
                      "\ndisplay " + launch.display_socket + "\nxauthority " + launch.xauthority +
                      "\nheadless " + (launch.headless ? "1" : "0") + "\n";
  // The sandbox binds the drives and keeps the host programs read-only as
  // they were when it was made: the same files, not only the same names (a
  // folder or a program put in the place of another is not in it).
  auto file = [](const std::string& path) {
    struct stat info {};
    const bool there = stat(path.c_str(), &info) == 0;
    return path + " " + (there ? std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)
                               : std::string("-"));
  };
  for (const std::string& drive : launch.drive_folders) setup += "drive " + file(drive) + "\n";
  for (const std::string& program : launch.host_programs) {
    setup += "read-only " + file(program) + "\n";
  }
  // What DOSBox itself reads of its environment.
  for (const char* variable : {"DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(variable);
    setup += std::string(variable) + "=" + (value != nullptr ? value : "") + "\n";
  }
  setup += "[config]\n" + Replaced(config, folder, "<run>");
  struct stat info;
  if (stat((folder + "/additions.conf").c_str(), &info) == 0) {
    setup += "[additions]\n" + ReadRunFile(folder + "/additions.conf");
  }
  setup += "[user]\n" + ReadRunFile(folder + "/own/" + kUserBatch);
  return setup;
}

std::optional<ReadyRequest> ReadyRequestFor(const std::string& folder, const std::string& program,
                                            const std::string& setup) {
  const std::string config = ReadRunFile(folder + "/dosbox.conf");
  const size_t lock = config.find(kLock);
  if (lock == std::string::npos) return std::nullopt;
  // The private drive's letter, as the configuration mounts it.
  const std::string own_mount = " " + folder + "/own\n";
  const size_t mount = config.rfind(own_mount, lock);
  if (mount == std::string::npos || mount < 7 || config.compare(mount - 7, 6, "mount ") != 0) {
    return std::nullopt;
  }
  const std::string own = std::string(1, config[mount - 1]) + ":\\";
  std::string next = "@echo off\r\n";
  std::istringstream lines(config.substr(lock + kLock.size()));
  bool whole = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "exit") {
      whole = true;
      break;
    }
    next += line + "\r\n";
  }
  if (!whole) return std::nullopt;
  ReadyRequest request{setup, program, {}};
  for (const char* name : {kModeProgram, kRunBatch}) {
    struct stat info;
    const std::string host = folder + "/own/" + name;
    if (stat(host.c_str(), &info) != 0) return std::nullopt;
    request.files.push_back(DosFile{own + name, ReadRunFile(host)});
  }
  // The ready DOSBox's screen is blank already (its waiting program saw to
  // that): the mode program need not wait for a frame drawn, which only
  // keeps DOSBox's own start out of sight.
  const std::string& mode_program = request.files.front().bytes;
  if (mode_program.size() < 2) return std::nullopt;
  request.files.front().bytes = ModeProgramBytes(static_cast<uint8_t>(mode_program[1]));
  request.files.push_back(DosFile{own + kNextBatch, next});
  return request;
}

int ServeReadyDosbox(const DosboxLaunch& launch, const std::string& folder,
                     const std::vector<std::string>& dosbox_arguments, int keeper_fd) {
  const std::string own = folder + "/own";
  const std::string setup = RunSetup(launch, folder);
  const std::string pipe = own + "/" + kLaunchPipe;
  // Held open both ways by the keeper: DOSBox's open never waits, its read
  // waits for a launch, and the pipe's end comes only with the keeper's.
  if (mkfifo(pipe.c_str(), 0600) != 0) return 1;
  const int pipe_fd = open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  if (pipe_fd < 0) return 1;
  // Set after the keeper's own open: the next open is DOSBox's.
  RunWatch watch(own, kLaunchPipe);
  EndSignals signals;
  if (watch.fd() < 0 || signals.fd() < 0) {
    close(pipe_fd);
    return 1;
  }
  SendLinkMessage(keeper_fd, TextMessage(dos_link::kSetup, setup));
  const std::optional<StartedDosbox> started = StartDosbox(launch, folder, dosbox_arguments);
  if (!started) {
    close(pipe_fd);
    return 1;
  }
  Keeper keeper(keeper_fd, folder, setup, pipe_fd);
  return keeper.Serve(*started, watch, signals);
}

}  // namespace qel
