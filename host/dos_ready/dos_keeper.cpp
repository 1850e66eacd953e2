#include "host/dos_ready/dos_keeper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/dosbox/dos_link.h"
#include "host/settings/host_environment.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;

// How long a launch waits for a ready DOSBox that is still starting before
// it starts one of its own: longer than a start takes on a busy machine,
// well short of making anyone wait for it.
constexpr std::chrono::seconds kReadyWait{4};
// DOSBoxes that ended, or kept a launch waiting, before they were ready,
// one after another, before the session stops keeping one (a configuration
// that cannot start, or never gets to the program).
constexpr int kMostFailures = 3;
// From the session's end to a keeper ended by force: it ends its own
// DOSBox within five seconds, killing it if need be.
constexpr std::chrono::seconds kKeeperGrace{7};

std::optional<pid_t> ParentOf(pid_t process) {
  std::ifstream in("/proc/" + std::to_string(process) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The name in parentheses may hold anything: the fields follow the last.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  pid_t parent = 0;
  if (!(fields >> state >> parent)) return std::nullopt;
  return parent;
}

bool SendTag(int fd, char tag) { return SendLinkMessage(fd, std::string(1, tag)); }

class DosKeeper : public DosSide {
 public:
  explicit DosKeeper(DosKeeperSettings settings) : settings_(std::move(settings)) {}
  ~DosKeeper() override;

  void ChainStarts(std::vector<std::string>& environment, std::vector<int>& inherited) override;
  void ChainStarted(pid_t chain) override;
  void ChainEnded() override;
  void QelWaits() override;
  void AddDescriptors(std::vector<pollfd>& watched) const override;
  void Turn() override;
  std::vector<pid_t> GuestOwners() const override;
  pid_t ShownGuest() const override { return shown_; }
  std::string ReadyProgram() const override { return serving_ ? program_ : ""; }

 private:
  // The process that keeps a DOSBox ready, and what it said of it.
  struct Keeper {
    pid_t pid = 0;
    int fd = -1;
    std::optional<std::string> setup;
    pid_t dosbox = 0;
    bool ready = false;
    bool running = false;  // it has a launch's program
    bool begun = false;    // and the program has begun
  };

  void ReadLink();
  void ReadKeeper();
  void Serve(const ReadyRequest& request);
  void Hand(const ReadyRequest& request);
  void Refuse();
  void KeeperGone();
  void Retire();
  void KeepOneReady();
  void StartKeeper();
  void Reap();
  void CloseLink();

  DosKeeperSettings settings_;
  // The chain's link.
  int link_ = -1;
  int chain_end_ = -1;  // the chain's end, until it started
  pid_t chain_ = -1;
  pid_t cold_dosbox_ = 0;  // the DOSBox the chain's interpreter started
  pid_t shown_ = 0;
  std::optional<ReadyRequest> pending_;  // waiting for the keeper to be ready
  Clock::time_point pending_until_;
  bool serving_ = false;  // the keeper has the chain's program
  std::string program_;   // its DOS path
  // The ready DOSBox.
  std::optional<Keeper> keeper_;
  int failures_ = 0;
  std::vector<pid_t> ending_;  // keepers let go, not yet reaped
  // qel waits for a key (its screen is up), and whether a keeper may be
  // wanted since the last look.
  bool qel_waits_ = false;
  bool look_again_ = false;
};

DosKeeper::~DosKeeper() {
  CloseLink();
  Retire();
  // Each ends its DOSBox and removes its folder; the session waits for that,
  // so that nothing of it outlives the loader.
  const Clock::time_point give_up = Clock::now() + kKeeperGrace;
  while (!ending_.empty() && Clock::now() < give_up) {
    Reap();
    if (!ending_.empty()) usleep(10 * 1000);
  }
  for (const pid_t keeper : ending_) {
    kill(keeper, SIGKILL);
    waitpid(keeper, nullptr, 0);
  }
}

void DosKeeper::ChainStarts(std::vector<std::string>& environment, std::vector<int>& inherited) {
  CloseLink();
  qel_waits_ = false;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return;
  link_ = pair[0];
  chain_end_ = pair[1];
  environment.push_back(std::string(kDosLinkVariable) + "=" + std::to_string(3 + inherited.size()));
  inherited.push_back(chain_end_);
}

void DosKeeper::ChainStarted(pid_t chain) {
  if (chain_end_ >= 0) close(chain_end_);
  chain_end_ = -1;
  chain_ = chain;
  if (chain < 0) CloseLink();
}

void DosKeeper::ChainEnded() {
  // A chain that ends takes its program with it.
  if (serving_ && keeper_) SendTag(keeper_->fd, dos_link::kEnd);
  CloseLink();
  chain_ = -1;
  qel_waits_ = false;
}

void DosKeeper::CloseLink() {
  if (link_ >= 0) close(link_);
  if (chain_end_ >= 0) close(chain_end_);
  link_ = chain_end_ = -1;
  pending_.reset();
  cold_dosbox_ = 0;
  shown_ = 0;
}

void DosKeeper::QelWaits() {
  qel_waits_ = true;
  KeepOneReady();
}

// Only while qel's screen is up: DOSBox's start does not compete with
// qel's own, nor run while a program of the user's does.
void DosKeeper::KeepOneReady() {
  look_again_ = false;
  Reap();
  if (!qel_waits_ || keeper_ || !settings_.keep_ready || failures_ >= kMostFailures) return;
  if (settings_.list_holds_dos && settings_.list_holds_dos()) StartKeeper();
}

void DosKeeper::AddDescriptors(std::vector<pollfd>& watched) const {
  if (link_ >= 0) watched.push_back({link_, POLLIN, 0});
  if (keeper_) watched.push_back({keeper_->fd, POLLIN, 0});
}

void DosKeeper::Turn() {
  ReadLink();
  ReadKeeper();
  if (pending_ && Clock::now() >= pending_until_) {
    // Not ready in time: this launch starts its own, and this one goes. One
    // that never gets ready (an autoexec line of the user's that waits for
    // a key) counts as one that failed, so launches do not wait on it again
    // and again.
    pending_.reset();
    Refuse();
    ++failures_;
    Retire();
  }
  if (look_again_) {
    KeepOneReady();
  } else {
    Reap();
  }
}

std::vector<pid_t> DosKeeper::GuestOwners() const {
  std::vector<pid_t> owners;
  if (keeper_ && keeper_->dosbox > 0) owners.push_back(keeper_->dosbox);
  if (cold_dosbox_ > 0) owners.push_back(cold_dosbox_);
  return owners;
}

void DosKeeper::ReadLink() {
  while (link_ >= 0) {
    bool gone = false;
    const std::optional<std::string> message = ReceiveLinkMessage(link_, false, gone);
    if (gone) {
      // The interpreter ended (or exec'ed a host program): a program the
      // keeper has for it ends with it.
      if (serving_ && keeper_) SendTag(keeper_->fd, dos_link::kEnd);
      CloseLink();
      return;
    }
    if (!message) return;
    switch ((*message)[0]) {
      case dos_link::kDosbox:
        // Only a process of the launch itself: a number told is not yet
        // a DOSBox of ours.
        if (const std::optional<pid_t> dosbox = PidOfMessage(*message)) {
          if (chain_ > 0 && ProcessIsBelow(*dosbox, chain_)) cold_dosbox_ = *dosbox;
        }
        break;
      case dos_link::kBegun:
        if (cold_dosbox_ > 0) shown_ = cold_dosbox_;
        break;
      case dos_link::kRun:
        if (const std::optional<ReadyRequest> request = RequestOfMessage(*message)) {
          Serve(*request);
        } else {
          Refuse();
        }
        break;
      case dos_link::kEnd:
        if (serving_ && keeper_) SendTag(keeper_->fd, dos_link::kEnd);
        if (pending_) {
          pending_.reset();
          Refuse();
        }
        break;
      default:
        break;
    }
  }
}

void DosKeeper::Serve(const ReadyRequest& request) {
  if (!keeper_ || keeper_->running || serving_ || pending_) {
    Refuse();
    return;
  }
  if (keeper_->setup && *keeper_->setup != request.setup) {
    // Made for another setup (dosbox.conf, the drives, the display changed):
    // of no use to any launch now.
    Refuse();
    Retire();
    return;
  }
  if (!keeper_->ready) {
    pending_ = request;
    pending_until_ = Clock::now() + kReadyWait;
    return;
  }
  Hand(request);
}

void DosKeeper::Hand(const ReadyRequest& request) {
  if (!SendLinkMessage(keeper_->fd, RequestMessage(request))) {
    Refuse();
    return;
  }
  keeper_->running = true;
  serving_ = true;
  program_ = request.program;
}

void DosKeeper::Refuse() {
  if (link_ >= 0) SendTag(link_, dos_link::kCannot);
}

void DosKeeper::ReadKeeper() {
  while (keeper_) {
    bool gone = false;
    const std::optional<std::string> message = ReceiveLinkMessage(keeper_->fd, false, gone);
    if (gone) {
      KeeperGone();
      return;
    }
    if (!message) return;
    switch ((*message)[0]) {
      case dos_link::kSetup:
        keeper_->setup = TextOfMessage(dos_link::kSetup, *message);
        break;
      case dos_link::kDosbox:
        if (const std::optional<pid_t> dosbox = PidOfMessage(*message)) {
          if (ProcessIsBelow(*dosbox, keeper_->pid)) keeper_->dosbox = *dosbox;
        }
        break;
      case dos_link::kReady:
        keeper_->ready = true;
        failures_ = 0;
        if (pending_) {
          const ReadyRequest request = std::move(*pending_);
          pending_.reset();
          if (keeper_->setup && *keeper_->setup == request.setup) {
            Hand(request);
          } else {
            Refuse();
            Retire();
          }
        }
        break;
      case dos_link::kBegun:
        if (serving_) {
          keeper_->begun = true;
          shown_ = keeper_->dosbox;
        }
        break;
      case dos_link::kEnded:
        if (serving_ && link_ >= 0) SendLinkMessage(link_, *message);
        serving_ = false;
        break;
      default:
        break;
    }
  }
}

// The keeper ended: after its launch, or killed, or its DOSBox died.
void DosKeeper::KeeperGone() {
  if (serving_ && link_ >= 0) {
    if (keeper_->begun) {
      SendLinkMessage(link_, EndMessage({1, false, "DOSBox stopped while it ran\n"}));
    } else {
      Refuse();  // nothing ran yet: the launch starts its own
    }
  }
  serving_ = false;
  if (pending_) {
    pending_.reset();
    Refuse();
  }
  if (!keeper_->ready) ++failures_;
  if (shown_ == keeper_->dosbox) shown_ = 0;
  close(keeper_->fd);
  ending_.push_back(keeper_->pid);
  keeper_.reset();
  look_again_ = true;
}

// Lets the keeper go: at the end of its socket it ends its DOSBox.
void DosKeeper::Retire() {
  if (!keeper_) return;
  if (serving_) SendTag(keeper_->fd, dos_link::kEnd);
  serving_ = false;
  close(keeper_->fd);
  ending_.push_back(keeper_->pid);
  keeper_.reset();
  look_again_ = true;
}

void DosKeeper::Reap() {
  for (size_t i = 0; i < ending_.size();) {
    const pid_t ended = waitpid(ending_[i], nullptr, WNOHANG);
    if (ended == ending_[i] || (ended < 0 && errno == ECHILD)) {
      ending_.erase(ending_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void DosKeeper::StartKeeper() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return;
  // All the child needs, made before the fork: the loader may have threads
  // (the window's), and the child only execs.
  std::vector<std::string> variables = settings_.environment;
  variables.push_back(std::string(kDosKeeperVariable) + "=3");
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  std::string program = settings_.qelcmd;
  std::string argument = kDosKeeperArgument;
  char* argv[] = {program.data(), argument.data(), nullptr};
  const pid_t loader = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own: a terminal's hang-up or Ctrl+C is the loader's
    // business, and the keeper ends with the loader (its socket's end, or
    // this signal), ending its DOSBox first.
    setsid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != loader) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 ||
        (pair[1] == 3 ? fcntl(3, F_SETFD, 0) : dup2(pair[1], 3)) < 0) {
      _exit(127);
    }
    execve(argv[0], argv, environment.data());
    _exit(127);
  }
  close(pair[1]);
  if (pid < 0) {
    close(pair[0]);
    ++failures_;
    return;
  }
  keeper_ = Keeper{};
  keeper_->pid = pid;
  keeper_->fd = pair[0];
}

}  // namespace

std::unique_ptr<DosSide> MakeDosKeeper(DosKeeperSettings settings) {
  return std::make_unique<DosKeeper>(std::move(settings));
}

bool ProcessIsBelow(pid_t process, pid_t ancestor) {
  if (process <= 1 || ancestor <= 0 || process == ancestor) return false;
  // A sandboxed DOSBox stands two or three steps down; the bound keeps a
  // loop of stale numbers from going on.
  for (int step = 0; step < 16; ++step) {
    const std::optional<pid_t> parent = ParentOf(process);
    if (!parent || *parent <= 1) return false;
    if (*parent == ancestor) return true;
    process = *parent;
  }
  return false;
}

}  // namespace qel
