/*
 * Turns what a finished DOSBox left in its run folder into the interpreter's exit status and, when
 * no errorlevel came, one console line giving why. ReportRunEnd reads the status file the run's
 * batch writes on the private drive and DOSBox's log, and chooses by the parsed outcome. DOSBox's
 * own error line, else the wait status, is added to the reason. SandboxRefused reads the same two
 * files to tell a run that bwrap stopped before the batch wrote anything.
 */
#include "host/dosbox/run_report.h"

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "host/dosbox/dosbox_config.h"
#include "host/dosbox/run_folder.h"

namespace qel {
namespace {

// The line DOSBox leaves in its log when it gives up ("Exit to error: ...").
std::string DosboxError(const std::string& log) {
  std::istringstream lines(log);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    // Each later match replaces the earlier, so the last such line is the one kept.
    if (line.rfind("Exit to error:", 0) == 0) found = line;
  }
  return found;
}

// bwrap's own complaint when it could not make this sandbox.
std::string SandboxError(const std::string& log) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("bwrap: ", 0) == 0) return line;
  }
  return "";
}

}  // namespace

bool SandboxRefused(const std::string& folder) {
  // Both are needed: a bwrap line alone does not count once the batch has reached the program.
  return ParseRunStatus(ReadRunFile(folder + "/own/" + kErrorlevelFile)).outcome ==
             RunOutcome::kNotReached &&
         !SandboxError(ReadRunFile(folder + "/dosbox.log")).empty();
}

DosboxEnd ReportRunEnd(const std::string& prefix, const std::string& folder, int wait_status,
                       Console& console) {
  const RunStatus status = ParseRunStatus(ReadRunFile(folder + "/own/" + kErrorlevelFile));
  const std::string log = ReadRunFile(folder + "/dosbox.log");
  const std::string error = DosboxError(log);
  const bool clean_end = error.empty() && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
  std::string why;
  // A program that began has run, however DOSBox then ended.
  bool failed = true;
  switch (status.outcome) {
    case RunOutcome::kEnded:
      // An ended program gives its errorlevel however DOSBox itself ended.
      return {status.errorlevel, false};
    case RunOutcome::kStarted:
      // DOSBox ended before the program did (its window was closed).
      if (clean_end) return {0, false};
      why = "DOSBox stopped while it ran";
      // The program began, so the run is not a failure even though the status is 1.
      failed = false;
      break;
    case RunOutcome::kProgramMissing:
      why = "DOSBox does not see the program where the host has it";
      break;
    case RunOutcome::kDriveMissing:
      why = "DOSBox could not mount the program's drive or the current one";
      break;
    case RunOutcome::kNotReached:
      if (const std::string sandbox = SandboxError(log); !sandbox.empty()) {
        console.Err(prefix + "DOSBox's sandbox could not be made: " + sandbox + "\n");
        // Returns the defaults, status 1 and failed, with the bwrap line as the only reason given.
        return {};
      }
      why = "DOSBox ended before it started the program";
      break;
  }
  // DOSBox's error line wins over the wait status; a DOSBox killed by SIGKILL with no such line
  // adds ": ended by signal 9".
  if (!error.empty()) {
    why += ": " + error;
  } else if (WIFSIGNALED(wait_status)) {
    why += ": ended by signal " + std::to_string(WTERMSIG(wait_status));
  } else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) != 0) {
    why += ": exit status " + std::to_string(WEXITSTATUS(wait_status));
  }
  console.Err(prefix + why + "\n");
  return {1, failed};
}

}  // namespace qel
