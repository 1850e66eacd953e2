#pragma once
// The link between a DOS launch and the loader's machine. When qel hands a
// launch over to its command interpreter, one descriptor more stays open
// across that one exec: a socket to the machine, named by QEL_DOS_LINK in
// that process's environment alone. The interpreter takes it out of its
// environment and keeps it from everything it runs, so no other program of
// the session, and none outside it, holds it: holding it is what makes a
// DOSBox a launch's own in the machine's eyes, not a window's class or a
// variable any program could copy.
//
// Over it the interpreter of a DOS launch asks the machine to run the
// program in the DOSBox it keeps ready, and waits for the program's end;
// when the machine cannot serve, it starts DOSBox itself and tells the
// machine which process that is, so that the machine's window takes in that
// DOSBox's window and no other, and when its program has begun, so that
// nothing of DOSBox's own start shows.
//
// The machine speaks the same messages with the process that keeps a
// DOSBox ready for it (qelcmd ~ready, over QEL_DOS_KEEPER).
//
// A message is one sequenced packet: a tag byte, then its fields; numbers
// little-endian, a text as its length (4 bytes) and its bytes.
//
//   interpreter -> machine
//     'P' PID(4)   the DOSBox it started (the process the X server knows)
//     'S'          its program has begun: its picture may show
//     'R' REQUEST  run the program in the ready DOSBox (RequestMessage)
//     'E'          end the program: the interpreter was asked to end
//   machine -> interpreter
//     'n'          no ready DOSBox serves this launch: start one
//     'e' STATUS(1) FAILED(1) TEXT   the program ended: the interpreter's
//                  exit status, 1 when the program could not be run at all
//                  (it never began), and a line for its standard error (or none)
//   keeper -> machine
//     'K' TEXT     the setup its DOSBox was started with (ReadySetup)
//     'P' PID(4)   its DOSBox, started; 'Y' its DOSBox waits for a program;
//     'S', 'e'     as from the interpreter and to it
//   machine -> keeper
//     'R' REQUEST, 'E'   as from the interpreter

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

namespace dos_link {
inline constexpr char kDosbox = 'P';
inline constexpr char kBegun = 'S';
inline constexpr char kRun = 'R';
inline constexpr char kEnd = 'E';
inline constexpr char kCannot = 'n';
inline constexpr char kEnded = 'e';
inline constexpr char kSetup = 'K';
inline constexpr char kReady = 'Y';
// The longest message either side takes: a run's batch files are some
// kilobytes.
inline constexpr size_t kLongestMessage = 128 * 1024;
}  // namespace dos_link

// The keeper's descriptor, in its environment (qelcmd ~ready).
inline constexpr const char* kDosKeeperVariable = "QEL_DOS_KEEPER";
inline constexpr const char* kDosKeeperArgument = "~ready";

// A file the ready DOSBox's DOS side writes before it goes on: a DOS path
// on its private drive, and the bytes.
struct DosFile {
  std::string dos_path;
  std::string bytes;
  bool operator==(const DosFile&) const = default;
};

// A launch for the ready DOSBox: the setup it needs (which the waiting
// DOSBox must have been started with), the program's DOS path as given
// (for messages), and the files that run it.
struct ReadyRequest {
  std::string setup;
  std::string program;
  std::vector<DosFile> files;
  bool operator==(const ReadyRequest&) const = default;
};

struct ProgramEnd {
  int status = 1;
  bool failed = false;  // the program could not be run at all
  std::string message;  // one line with its newline, or empty
  bool operator==(const ProgramEnd&) const = default;
};

std::string RequestMessage(const ReadyRequest& request);
std::optional<ReadyRequest> RequestOfMessage(std::string_view message);
std::string EndMessage(const ProgramEnd& end);
std::optional<ProgramEnd> EndOfMessage(std::string_view message);
std::string PidMessage(pid_t pid);
std::optional<pid_t> PidOfMessage(std::string_view message);
std::string TextMessage(char tag, std::string_view text);
std::optional<std::string> TextOfMessage(char tag, std::string_view message);

// One message; false when the other side is gone.
bool SendLinkMessage(int fd, std::string_view message);
// The next message, without waiting when `wait` is false: nothing when none
// has come (`gone` false) or the other side is gone (`gone` true).
std::optional<std::string> ReceiveLinkMessage(int fd, bool wait, bool& gone);

// The descriptor named by `variable`, when it is a sequenced-packet socket:
// the variable is removed and the descriptor kept from what this process
// runs. -1 when there is none (the variable is removed all the same).
int TakeLinkDescriptor(const char* variable);

// The command interpreter's end of the link.
class DosLink {
 public:
  // The link of this process's launch (QEL_DOS_LINK), taken out of the
  // environment; nothing when the interpreter was not started by a launch
  // of the machine.
  static std::unique_ptr<DosLink> Take();
  explicit DosLink(int fd) : fd_(fd) {}
  ~DosLink();
  DosLink(const DosLink&) = delete;
  DosLink& operator=(const DosLink&) = delete;

  void TellDosbox(pid_t dosbox);
  void TellBegun();
  // Runs the launch in the ready DOSBox and waits for its end; nothing when
  // the machine cannot serve it (then the interpreter starts DOSBox). A
  // hang-up, an interrupt or a termination meanwhile ends the program as it
  // ends a DOSBox the interpreter started; one that comes before the machine
  // said it cannot serve ends the launch (status 1) with nothing started.
  std::optional<ProgramEnd> RunReady(const ReadyRequest& request);

 private:
  int fd_;
};

}  // namespace qel
