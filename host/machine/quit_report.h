#pragma once
// How a chain tells the loader how it ended, through pipes whose writing ends
// the programs inherit and the loader reads once the chain is over.
//
// QEL ends with the quit code (kQuitCode) both when the user quits and when
// it stops on a fatal error, because that code is what tells the loader to
// stop. The loader still wants to tell the two apart (its own exit status
// says which, and a stop's message must reach the user), so it hands each
// qel it starts a pipe, named by QEL_QUIT_FD: qel writes one byte into it on
// a quit, and on a stop a byte and the message it wrote on its screen. A qel
// killed writes nothing.
//
// The command interpreter that a launch runs says on its screen why the
// program it was handed could not run (no such program, a refusal, no
// DOSBox), and tells the loader too, through QEL_LAUNCH_REPORT_FD, which
// qel passes on untouched. The loader then starts the next qel with
// QEL_LAUNCH_FAILED set, and that qel waits for a key before it leaves the
// text screen, whatever the application asked for, so the reason is read.

#include <optional>
#include <string>
#include <string_view>

namespace qel {

inline constexpr const char* kQuitReportVariable = "QEL_QUIT_FD";
inline constexpr const char* kLaunchReportVariable = "QEL_LAUNCH_REPORT_FD";
inline constexpr const char* kLaunchFailedVariable = "QEL_LAUNCH_FAILED";

// The loader's side: a pipe whose writing end the chain inherits.
class ReportPipe {
 public:
  ReportPipe();
  ~ReportPipe();
  ReportPipe(const ReportPipe&) = delete;
  ReportPipe& operator=(const ReportPipe&) = delete;

  bool ok() const { return write_fd_ >= 0; }
  // The descriptor a child must keep open across its exec.
  int write_fd() const { return write_fd_; }
  // What was written since the last call; empties the pipe.
  std::string Take();

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};
using QuitReportPipe = ReportPipe;

// What one qel reported on its quit pipe.
struct QelReport {
  bool quit = false;         // the user quit
  std::string stop_message;  // the stop's message, as qel wrote it
};
QelReport ParseQelReport(std::string_view bytes);
// Whether the command interpreter reported a program that could not run.
bool LaunchFailedIn(std::string_view bytes);

// A program's side: takes the descriptor named by `variable` and removes the
// variable, and keeps the descriptor from the programs it execs, so only
// this one can report. Nothing when it was not started with one.
std::optional<int> TakeReportChannel(const char* variable);
inline std::optional<int> TakeQuitReportChannel() {
  return TakeReportChannel(kQuitReportVariable);
}
// Reports on the channel: qel's quit, qel's stop with its message, the
// interpreter's program that could not run.
void ReportQuit(int fd);
void ReportStop(int fd, std::string_view message);
void ReportLaunchFailed(int fd);

// qel's side of QEL_LAUNCH_FAILED: whether it is set; removed either way, so
// that no later start sees it.
bool TakeLaunchFailed();

}  // namespace qel
