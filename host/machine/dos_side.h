#pragma once
// The machine's side of DOS programs: the link every chain gets for its
// launch (see host/dosbox/dos_link.h), the DOSBox kept ready for a launch,
// and which DOSBox's window the loader's window may take in. The session
// drives it from its loop; what it is made of lives above the machine (the
// DOSBox rooms), so the session sees only this.

#include <poll.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace qel {

class DosSide {
 public:
  virtual ~DosSide() = default;

  // A chain is about to start: adds to `environment` and `inherited` what
  // its qel passes to the command interpreter of its launch (inherited[i]
  // becomes descriptor 3 + i).
  virtual void ChainStarts(std::vector<std::string>& environment, std::vector<int>& inherited) = 0;
  // It started as `chain` (its qel, then what qel execs), or failed (-1).
  virtual void ChainStarted(pid_t chain) = 0;
  // It ended: whatever DOSBox it had is no longer its.
  virtual void ChainEnded() = 0;
  // qel waits for a key: its screen is up, a good time for work of our own.
  virtual void QelWaits() = 0;

  // What to wait on, and a turn once anything came or a tick passed.
  virtual void AddDescriptors(std::vector<pollfd>& watched) const = 0;
  virtual void Turn() = 0;

  // The DOSBoxes whose windows are taken in (hidden), and the one whose
  // picture shows, once its program has begun (0: none).
  virtual std::vector<pid_t> GuestOwners() const = 0;
  virtual pid_t ShownGuest() const = 0;
  // The DOS path of the program the ready DOSBox runs for the chain, for
  // the window's title (no process of the chain names it); empty: none.
  virtual std::string ReadyProgram() const = 0;
};

}  // namespace qel
