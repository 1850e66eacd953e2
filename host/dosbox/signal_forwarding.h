#pragma once
// While DOSBox runs, ending the interpreter ends its DOSBox too (a hang-up
// when the palmtop's window closes, Ctrl+C on a terminal), so that the
// run's private folder is removed: the signal goes on to DOSBox, and one
// that DOSBox does not heed in a few seconds is followed by SIGKILL.

#include <signal.h>
#include <sys/types.h>

namespace qel {

// The signal handlers for the length of one DOSBox run; one at a time.
class SignalsForwarded {
 public:
  SignalsForwarded();
  ~SignalsForwarded();
  SignalsForwarded(const SignalsForwarded&) = delete;
  SignalsForwarded& operator=(const SignalsForwarded&) = delete;

  // The process the interpreter waits for: bwrap, or DOSBox itself without
  // the sandbox. Signals go to it until DOSBox's own is known.
  void Waiting(pid_t pid);
  // DOSBox's own process, which the display's window names: from now on
  // signals go to it.
  void Adopt(pid_t dosbox);

 private:
  struct sigaction old_int_ = {}, old_term_ = {}, old_hup_ = {}, old_alarm_ = {};
};

}  // namespace qel
