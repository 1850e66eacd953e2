#pragma once
// The configuration file of one DOSBox run: the machine's settings, the
// drives, and an autoexec that runs the program the way "command.com /c"
// would and leaves its errorlevel in a file where the host can read it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct DosboxMount {
  char letter = 'C';        // upper case
  std::string host_folder;  // an absolute path of the characters SafeForDosbox allows
};

struct DosboxRun {
  std::vector<DosboxMount> drives;  // the palmtop's drive folders
  DosboxMount private_drive;        // the run's own folder: errorlevel and mode program
  char current_drive = 'C';
  std::string current_directory = "\\";  // "\" or "\APPS\EDIT"
  std::string program;                   // a full DOS path in 8.3 names
  std::string tail;                      // as DOS gives it, blanks included
  bool batch = false;
  uint8_t video_mode = 3;                  // the BIOS text mode the program starts in
  bool in_qel_window = false;              // the loader's window takes DOSBox's in
  std::vector<std::string> user_autoexec;  // run after the mounts, before the lock
  // A DOSBox kept ready: after the lock its DOS side waits for a launch
  // (the program and the lines after the lock come later, see
  // host/dosbox/ready_dosbox.h).
  bool waits = false;
};

// The BIOS text mode that matches the palmtop's zoom and its black-and-white
// text mode: 40 columns for the 40 x 16 zoom (and the 40-column BIOS modes),
// else 80 columns; mode 0 or 2 when black and white.
uint8_t DosVideoModeFor(uint8_t zoom, bool black_and_white);

// A DOS program that sets `mode` (int 10h, AH 0) and ends: six bytes; or,
// with `whole_frame`, after DOSBox has drawn the new mode's screen whole
// once (a frame from one vertical retrace to the next), so that a picture
// read from its window afterwards is never one from before, DOSBox's own
// start among them.
std::string ModeProgramBytes(uint8_t mode, bool whole_frame = false);

// The status file's name on the private drive, where the run batch says
// how far it came; an errorlevel in it.
inline constexpr const char* kErrorlevelFile = "ERRLEVEL.TXT";
inline constexpr const char* kModeProgram = "QELMODE.COM";
inline constexpr const char* kRunBatch = "QELRUN.BAT";
inline constexpr const char* kUserBatch = "QELUSER.BAT";
// A ready DOSBox's: its waiting program, the pipe it reads its launch from,
// and the launch's batch of the lines after the lock.
inline constexpr const char* kWaitProgram = "QELWAIT.COM";
inline constexpr const char* kLaunchPipe = "QELCMD";
inline constexpr const char* kNextBatch = "QELNEXT.BAT";
std::optional<int> ParseErrorlevel(std::string_view text);

// How far the run batch came, by what it left in the status file. DOSBox
// itself says nothing when it cannot start a program, so only a program
// that was reached counts as run.
enum class RunOutcome {
  kNotReached,      // no status: DOSBox ended before the run batch began
  kProgramMissing,  // DOSBox does not see the program where the host does
  kDriveMissing,    // the program's or the current drive is not mounted
  kStarted,         // the program began and never came back (a closed window)
  kEnded,           // the program ended with `errorlevel`
};
struct RunStatus {
  RunOutcome outcome = RunOutcome::kNotReached;
  int errorlevel = 0;
};
RunStatus ParseRunStatus(std::string_view text);

// Whether DOSBox sees a host name as it is: a DOS 8.3 name (else DOSBox
// shows an invented short name the host cannot predict).
bool IsDos83Name(std::string_view name);
// Whether DOS or DOSBox takes a name for one of its devices, whatever the
// extension: it opens the device instead of the file ("NUL.BAT" reads from
// NUL forever, "EMMXXXX0.COM" runs nothing).
bool IsDosDeviceName(std::string_view name);
// Why a name of the program's path or the current directory cannot be
// handed to DOSBox ("" when it can): a device name, a byte no DOS code page
// is agreed for, or no 8.3 name.
std::string DosboxNameProblem(std::string_view name);
// Whether a host path can stand unquoted in a DOSBox command.
bool SafeForDosbox(std::string_view host_path);

// DOSBox's configuration: the settings, and an autoexec that mounts the
// drives, calls the user batch, locks the mounts, sets the text mode, goes to
// the current drive and directory, and calls the run batch. DOSBox takes no
// more than 4 KB of autoexec, so the rest stands in batch files on the
// private drive.
std::string DosboxConfigText(const DosboxRun& run);
// The user batch: the lines of the user's own [autoexec].
std::string DosboxUserBatch(const DosboxRun& run);
// The run batch: checks that DOSBox sees the drives and the program, marks
// the start, runs the program with its tail, then writes its errorlevel to
// the status file.
std::string DosboxRunBatch(const DosboxRun& run);

// The user's additions file taken apart: its settings stay a configuration
// file of their own (DOSBox lets a later file override an earlier one); the
// lines of its [autoexec] go into the run's own autoexec.
struct DosboxAdditions {
  std::string settings;
  std::vector<std::string> autoexec;
};
DosboxAdditions SplitDosboxAdditions(std::string_view text);

}  // namespace qel
