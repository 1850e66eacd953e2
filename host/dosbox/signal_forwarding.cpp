#include "host/dosbox/signal_forwarding.h"

#include <unistd.h>

namespace qel {
namespace {

// The process that stands for DOSBox: the one the interpreter waits for
// (bwrap, or DOSBox itself without the sandbox) and DOSBox's own, once
// known, which the display's window names and signals go to.
volatile sig_atomic_t g_waited_pid = 0;
volatile sig_atomic_t g_dosbox_pid = 0;
volatile sig_atomic_t g_grace_running = 0;

// How long DOSBox has to end after a signal before it is killed: one stuck
// in a loop of its own (a device read forever) polls no signal.
constexpr unsigned kGraceSeconds = 5;

void ForwardSignal(int signal_number) {
  const pid_t target = g_dosbox_pid > 0 ? g_dosbox_pid : g_waited_pid;
  if (target > 0) kill(target, signal_number);
  if (!g_grace_running) {
    g_grace_running = 1;
    alarm(kGraceSeconds);
  }
}

void KillAfterGrace(int) {
  if (g_dosbox_pid > 0) kill(g_dosbox_pid, SIGKILL);
  if (g_waited_pid > 0) kill(g_waited_pid, SIGKILL);
}

}  // namespace

SignalsForwarded::SignalsForwarded() {
  struct sigaction forward = {};
  forward.sa_handler = ForwardSignal;
  struct sigaction grace = {};
  grace.sa_handler = KillAfterGrace;
  sigaction(SIGINT, &forward, &old_int_);
  sigaction(SIGTERM, &forward, &old_term_);
  sigaction(SIGHUP, &forward, &old_hup_);
  sigaction(SIGALRM, &grace, &old_alarm_);
}

SignalsForwarded::~SignalsForwarded() {
  alarm(0);
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  sigaction(SIGHUP, &old_hup_, nullptr);
  sigaction(SIGALRM, &old_alarm_, nullptr);
  g_waited_pid = 0;
  g_dosbox_pid = 0;
  g_grace_running = 0;
}

void SignalsForwarded::Waiting(pid_t pid) {
  g_waited_pid = pid;
}

void SignalsForwarded::Adopt(pid_t dosbox) {
  g_dosbox_pid = dosbox;
}

}  // namespace qel
