#pragma once
// QEL ends with the quit code (kQuitCode) both when the user quits and when it stops on a fatal
// error, because that code is what tells the loader to stop. The loader still wants
// to tell the two apart (its own exit status says which), so it hands each
// qel it starts a pipe, named by QEL_QUIT_FD, and qel writes one byte into it
// on a quit. A qel killed or stopped writes nothing.

#include <optional>

namespace qel {

inline constexpr const char* kQuitReportVariable = "QEL_QUIT_FD";

// The loader's side: a pipe whose writing end each qel inherits.
class QuitReportPipe {
 public:
  QuitReportPipe();
  ~QuitReportPipe();
  QuitReportPipe(const QuitReportPipe&) = delete;
  QuitReportPipe& operator=(const QuitReportPipe&) = delete;

  bool ok() const { return write_fd_ >= 0; }
  // The descriptor a child must keep open across its exec.
  int write_fd() const { return write_fd_; }
  // True when a quit was reported since the last call; empties the pipe.
  bool TakeQuit();

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// qel's side: takes the descriptor named by QEL_QUIT_FD and removes the
// variable, and keeps the descriptor from the programs a launch runs, so
// only this qel can report. Nothing when qel was not started by the loader.
std::optional<int> TakeQuitReportChannel();
// Reports a quit on the channel.
void ReportQuit(int fd);

}  // namespace qel
