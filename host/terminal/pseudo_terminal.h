#pragma once
// The pseudo-terminal every program of the chain runs on, as a terminal
// window's shell does: the loader holds the master side, each program gets
// the slave side as its controlling terminal and standard input, output and
// error. The loader also keeps a slave descriptor of its own, so that the
// terminal lives on between one program and the next.

#include <sys/types.h>
#include <termios.h>

#include <memory>
#include <string>
#include <vector>

namespace qel {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

class PseudoTerminal {
 public:
  // Nothing when the system has no pseudo-terminal to give, with the reason.
  static std::unique_ptr<PseudoTerminal> Open(int columns, int rows, std::string& error);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Non-blocking: the programs' output to read, their input to write.
  int master_fd() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }

  // The size full-screen programs lay themselves out for.
  void SetSize(int columns, int rows);
  TerminalSize Size() const;
  // The terminal's settings as it was opened (echo, line editing), so a
  // program that died in raw mode does not leave the next one without them.
  void RestoreSettings();
  // Output flows again, however it was stopped: by a program's tcflow, or
  // by a Ctrl+S typed while the terminal's own flow control was on (which
  // stays on: Ctrl+S and Ctrl+Q work in a program as on any terminal).
  void StartOutput();

  // Starts `argv` (an absolute path first) in a session of its own on the
  // terminal, with `environment` as its whole environment and `inherited[i]`
  // as its descriptor 3 + i. The child's pid, or -1 with the reason.
  pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
              const std::vector<int>& inherited, std::string& failure);

  // Typed bytes that the reading program has not taken yet.
  int UnreadInput() const;
  // True when a process of `session` sleeps in a read of this terminal, or
  // in a wait for any input (poll, select): it has drawn what it had to and
  // waits for the user.
  bool SessionWaitsForInput(pid_t session) const;
  // The process group in the terminal's foreground, or -1.
  pid_t ForegroundGroup() const;

 private:
  PseudoTerminal() = default;
  // SessionWaitsForInput through every process of the machine.
  bool AnyProcessWaits(pid_t session) const;

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  termios opened_settings_{};
};

}  // namespace qel
