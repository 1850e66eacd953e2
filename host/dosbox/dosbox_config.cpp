#include "host/dosbox/dosbox_config.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "palmtop/services.h"

namespace qel {
namespace {

// What the palmtop offers a DOS program, in DOSBox's terms: a slow machine
// with a few megabytes, no sound card, no serial or game ports, and the US
// keyboard that QEL's own key mapping follows. The machine and its window
// come first (MachineSettings).
constexpr const char* kSettings =
    "[cpu]\n"
    "core=normal\n"
    "cputype=auto\n"
    "cycles=fixed 3000\n"
    "[mixer]\n"
    "nosound=true\n"
    "[midi]\n"
    "mpu401=none\n"
    "mididevice=none\n"
    "[sblaster]\n"
    "sbtype=none\n"
    "oplmode=none\n"
    "[gus]\n"
    "gus=false\n"
    "[speaker]\n"
    "pcspeaker=false\n"
    "tandy=off\n"
    "disney=false\n"
    "[joystick]\n"
    "joysticktype=none\n"
    "[serial]\n"
    "serial1=disabled\n"
    "serial2=disabled\n"
    "serial3=disabled\n"
    "serial4=disabled\n"
    "[dos]\n"
    "xms=true\n"
    "ems=true\n"
    "umb=true\n"
    "keyboardlayout=none\n"
    "[ipx]\n"
    "ipx=false\n";

// The palmtop's screen is CGA's: 640 x 200 in two colours, and its text
// modes in 8 x 8 cells. DOSBox draws every CGA mode with its lines doubled,
// 640 x 400 (the 320-pixel modes doubled in width by the scaler, or left
// 320 x 200 where the loader samples the picture itself), on the plain
// surface, which needs no OpenGL.
std::string MachineSettings(const DosboxRun& run) {
  std::string text =
      "# Written by qelcmd for one run of a DOS program, and removed after it.\n"
      "[sdl]\n"
      "fullscreen=false\n"
      "output=surface\n"
      "autolock=false\n"
      "usescancodes=true\n"
      "[dosbox]\n"
      "machine=cga\n"
      "memsize=4\n"
      "[render]\n"
      "frameskip=0\n"
      "aspect=false\n";
  text += run.in_qel_window ? "scaler=none\n" : "scaler=normal2x\n";
  return text;
}

// A batch line keeps "%" as it stands only when doubled.
std::string BatchText(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return escaped;
}

std::string Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

bool IsDosNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x80 && (std::isalnum(u) || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

constexpr const char* kRunStarted = "run";
constexpr const char* kRunProgramMissing = "missing";
constexpr const char* kRunDriveMissing = "nodrive";

}  // namespace

uint8_t DosVideoModeFor(uint8_t zoom, bool black_and_white) {
  const bool forty_columns = zoom == zoom::k40x16 || zoom == 0x00 || zoom == 0x01;
  const bool mono = black_and_white || zoom == 0x00 || zoom == 0x02 || zoom == 0x07;
  if (forty_columns) return mono ? 0 : 1;
  return mono ? 2 : 3;
}

std::string ModeProgramBytes(uint8_t mode, bool whole_frame) {
  // mov ax, 00mm / int 10h
  std::string bytes{'\xB8', static_cast<char>(mode), '\x00', '\xCD', '\x10'};
  if (whole_frame) {
    // mov dx, 3DAh / mov cx, 2 / in al, dx / test al, 8 / jnz -5 /
    // in al, dx / test al, 8 / jz -5 / loop -12: out of a retrace and into
    // the next, twice
    bytes += std::string{'\xBA', '\xDA', '\x03', '\xB9', '\x02', '\x00', '\xEC', '\xA8', '\x08',
                         '\x75', '\xFB', '\xEC', '\xA8', '\x08', '\x74', '\xFB', '\xE2', '\xF4'};
  }
  // ret (to the int 20h at the start of the PSP)
  return bytes + '\xC3';
}

std::optional<int> ParseErrorlevel(std::string_view text) {
  const std::string value = Trim(text.substr(0, text.find_first_of("\r\n")));
  if (value.empty() || value.size() > 3) return std::nullopt;
  if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int level = std::stoi(value);
  if (level > 255) return std::nullopt;
  return level;
}

RunStatus ParseRunStatus(std::string_view text) {
  const std::string value = Trim(text.substr(0, text.find_first_of("\r\n")));
  if (const std::optional<int> level = ParseErrorlevel(value)) {
    return RunStatus{RunOutcome::kEnded, *level};
  }
  if (value == kRunStarted) return RunStatus{RunOutcome::kStarted};
  if (value == kRunProgramMissing) return RunStatus{RunOutcome::kProgramMissing};
  if (value == kRunDriveMissing) return RunStatus{RunOutcome::kDriveMissing};
  return RunStatus{};
}

bool IsDos83Name(std::string_view name) {
  if (name == "." || name == "..") return false;
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(base.begin(), base.end(), IsDosNameChar) &&
         std::all_of(extension.begin(), extension.end(), IsDosNameChar);
}

// Every name DOS or DOSBox opens as a device. DOS's own: NUL, CON, AUX,
// PRN, COM1-COM4, LPT1-LPT3, CLOCK$. DOSBox's, from the devices it
// registers (DOS_AddDevice) in DOSBox 0.74-3, Debian's: CON, NUL and LPT1
// always, with AUX and PRN as its names for COM1 and LPT1; COM1-COM4 for
// each serial port set up, which "config -set" may do while it runs;
// EMMXXXX0, the EMS driver, which the palmtop's configuration turns on;
// MSCD001, the CD-ROM driver, always. DOSBox takes the name before the
// last dot of a path's last name, in any existing folder, so any extension.
constexpr const char* kDevices[] = {"NUL",  "CON",    "AUX",      "PRN",    "COM1",
                                    "COM2", "COM3",   "COM4",     "LPT1",   "LPT2",
                                    "LPT3", "CLOCK$", "EMMXXXX0", "MSCD001"};

bool IsDosDeviceName(std::string_view name) {
  const std::string base = Upper(name.substr(0, name.find('.')));
  return std::any_of(std::begin(kDevices), std::end(kDevices),
                     [&](const char* device) { return base == device; });
}

std::string DosboxNameProblem(std::string_view name) {
  if (IsDosDeviceName(name)) {
    return "\"" + std::string(name) +
           "\" is a DOS device's name, which DOS opens instead of any file of that name";
  }
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return "\"" + std::string(name) +
           "\" has characters beyond ASCII, which DOS cannot hold as the host writes them";
  }
  if (!IsDos83Name(name)) {
    return "DOSBox sees only DOS 8.3 names, and \"" + std::string(name) + "\" is not one";
  }
  return "";
}

bool SafeForDosbox(std::string_view host_path) {
  return !host_path.empty() && host_path[0] == '/' &&
         std::all_of(host_path.begin(), host_path.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-", c) != nullptr;
         });
}

std::string DosboxConfigText(const DosboxRun& run) {
  std::string text = MachineSettings(run) + kSettings;

  const std::string own(1, run.private_drive.letter);
  text += "[autoexec]\n@echo off\n";
  for (const DosboxMount& drive : run.drives) {
    text += "mount " + std::string(1, drive.letter) + " " + drive.host_folder + "\n";
  }
  text += "mount " + own + " " + run.private_drive.host_folder + "\n";
  if (!run.user_autoexec.empty()) text += "call " + own + ":\\" + kUserBatch + "\n";
  // From here on no DOS program can mount anything else of the host.
  text += "config -securemode\n";
  if (run.waits) {
    // Its launch comes as files, the batch of the lines below among them;
    // a pipe's end first (no launch will come) ends DOSBox.
    text += own + ":\\" + kWaitProgram + " " + own + ":\\" + kLaunchPipe + "\n";
    text += "if errorlevel 1 exit\n";
    text += "call " + own + ":\\" + kNextBatch + "\n";
    text += "exit\n";
    return text;
  }
  text += own + ":\\" + kModeProgram + "\n";
  text += std::string(1, run.current_drive) + ":\n";
  text += "cd " + BatchText(run.current_directory) + "\n";
  text += "call " + own + ":\\" + kRunBatch + "\n";
  text += "exit\n";
  return text;
}

std::string DosboxUserBatch(const DosboxRun& run) {
  std::string text = "@echo off\r\n";
  for (const std::string& line : run.user_autoexec) text += line + "\r\n";
  return text;
}

std::string DosboxRunBatch(const DosboxRun& run) {
  const std::string status = std::string(1, run.private_drive.letter) + ":\\" + kErrorlevelFile;
  const std::string program_drive = run.program.substr(0, 2);
  const std::string current_drive = std::string(1, run.current_drive) + ":";
  std::string text = "@echo off\r\n";
  // DOSBox says nothing when a mount failed or a program is not there, and
  // sets no errorlevel: the batch looks first. "X:\NUL" stands for a drive.
  // (A redirection is opened even where "if" fails, so each check only jumps.)
  text += "if not exist " + program_drive + "\\NUL goto qelnodrive\r\n";
  if (current_drive != program_drive) {
    text += "if not exist " + current_drive + "\\NUL goto qelnodrive\r\n";
  }
  text += "if not exist " + BatchText(run.program) + " goto qelmissing\r\n";
  text += std::string("echo ") + kRunStarted + ">" + status + "\r\n";
  text += (run.batch ? "call " : "") + BatchText(run.program + run.tail) + "\r\n";
  // "if errorlevel N" holds for N and above: test from the top, one label each.
  for (int level = 255; level >= 1; --level) {
    text += "if errorlevel " + std::to_string(level) + " goto qel" + std::to_string(level) + "\r\n";
  }
  text += "echo 0>" + status + "\r\ngoto qelend\r\n";
  for (int level = 255; level >= 1; --level) {
    text += ":qel" + std::to_string(level) + "\r\necho " + std::to_string(level) + ">" + status +
            "\r\ngoto qelend\r\n";
  }
  text +=
      std::string(":qelnodrive\r\necho ") + kRunDriveMissing + ">" + status + "\r\ngoto qelend\r\n";
  text += std::string(":qelmissing\r\necho ") + kRunProgramMissing + ">" + status + "\r\n";
  text += ":qelend\r\n";
  return text;
}

DosboxAdditions SplitDosboxAdditions(std::string_view text) {
  DosboxAdditions additions;
  bool in_autoexec = false;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::string trimmed = Trim(line);
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      std::string section = Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
      for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      in_autoexec = section == "autoexec";
      if (in_autoexec) continue;
    }
    if (in_autoexec) {
      // DOSBox itself skips these in an autoexec: empty lines and comments.
      if (!trimmed.empty() && trimmed[0] != '#') additions.autoexec.push_back(trimmed);
    } else {
      additions.settings += std::string(line) + "\n";
    }
  }
  return additions;
}

}  // namespace qel
