#include "host/dosbox/run_plan.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/bios/host_palmtop.h"
#include "host/dosbox/dosbox_config.h"
#include "host/dosbox/dosbox_runner.h"
#include "host/dosbox/dosbox_sandbox.h"
#include "host/dosbox/drive_check.h"
#include "host/dosbox/ready_dosbox.h"
#include "host/drives/root_files.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::string DosPathText(char letter, const std::vector<std::string>& names) {
  std::string text(1, letter);
  text += ":";
  for (const std::string& name : names) text += "\\" + name;
  if (names.empty()) text += "\\";
  return text;
}

// The names under the drive's root of an existing host file, as stored.
std::optional<DosPath> DosPathOfFile(const DriveFolders& folders, const std::string& host_path) {
  const size_t slash = host_path.rfind('/');
  std::optional<DosPath> path = folders.DosPathOf(host_path.substr(0, slash));
  if (path) path->names.push_back(host_path.substr(slash + 1));
  return path;
}

char PrivateDriveLetter(const std::vector<DosboxMount>& drives) {
  for (char letter = 'Y'; letter >= 'C'; --letter) {
    bool taken = false;
    for (const DosboxMount& drive : drives) taken = taken || drive.letter == letter;
    if (!taken) return letter;
  }
  return 0;
}

// Refuses a DOS path that DOSBox would not take as the host has it.
void CheckDosboxNames(char letter, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string problem = DosboxNameProblem(name);
    if (!problem.empty()) throw RunPlanFailure{DosPathText(letter, names) + ": " + problem};
  }
}

// The drives, mounted through links of the run's own, and the private
// drive: what every run of this palmtop has, a launch's or a ready one's.
DosboxRun PlanDrives(const HostEnvironment& environment, const std::string& folder,
                     DosboxLaunch& launch) {
  const DriveFolders folders(environment.root);
  DosboxRun run;
  std::vector<CheckedDrive> checked;
  std::error_code error;
  fs::create_directory(folder + "/drives", error);
  for (int drive = 0; drive < 26; ++drive) {
    const char letter = static_cast<char>('A' + drive);
    if (letter == kDosboxOwnDrive) continue;
    // Asked before the folder is taken as a drive, which follows a link
    // that stays in the root (to the root itself) and leaves out one that
    // does not (to a parent), as if the drive were missing.
    if (const std::optional<std::string> refusal =
            RefusedDriveFolder(letter, folders.root() + "/" + static_cast<char>('a' + drive))) {
      throw RunPlanFailure{*refusal};
    }
    const std::optional<std::string> host = folders.DriveFolder(drive);
    if (!host) continue;
    const std::string real = fs::canonical(*host, error).string();
    // DOSBox reads the mount through a link of the run's own, so that no
    // character of the root's path has a meaning in a DOS command.
    const std::string mount = folder + "/drives/" + static_cast<char>('a' + drive);
    if (!error) fs::create_directory_symlink(real, mount, error);
    if (error) throw RunPlanFailure{"cannot prepare drive " + std::string(1, letter) + ":"};
    run.drives.push_back(DosboxMount{letter, mount});
    checked.push_back(CheckedDrive{letter, real});
    launch.drive_folders.push_back(real);
  }
  DriveCheck check = CheckDrives(checked);
  if (check.refusal) throw RunPlanFailure{*check.refusal};
  if (launch.bwrap && check.host_programs.size() > kMostReadOnlyFiles) {
    throw RunPlanFailure{"the drives hold more than " + std::to_string(kMostReadOnlyFiles) +
                         " files with an execute bit, and the sandbox keeps no more than that "
                         "read-only to DOS programs; take the bit from those that are no host "
                         "programs (chmod a-x); no DOS program runs while they are there"};
  }
  launch.host_programs = std::move(check.host_programs);
  run.private_drive = DosboxMount{PrivateDriveLetter(run.drives), folder + "/own"};
  if (run.private_drive.letter == 0) {
    throw RunPlanFailure{"no drive letter is left for DOSBox's own use"};
  }
  fs::create_directory(run.private_drive.host_folder, error);
  run.in_qel_window = InQelWindow(environment);
  return run;
}

DosboxRun PlanRun(const HostEnvironment& environment, HostDos& dos, DosProgramKind kind,
                  const DosCommandLine& line, const std::string& folder, DosboxLaunch& launch) {
  const DriveFolders folders(environment.root);
  DosboxRun run = PlanDrives(environment, folder, launch);
  const std::optional<std::string> host = dos.HostPathOf(line.program);
  const std::optional<DosPath> program = host ? DosPathOfFile(folders, *host) : std::nullopt;
  if (!program) throw RunPlanFailure{"cannot find " + line.program};
  const char program_letter = static_cast<char>('A' + program->drive);
  const int drive = dos.CurrentDrive();
  run.current_drive = static_cast<char>('A' + drive);
  for (const char letter : {program_letter, run.current_drive}) {
    if (letter == kDosboxOwnDrive) {
      throw RunPlanFailure{kDosboxOwnDriveRefusal};
    }
  }
  CheckDosboxNames(program_letter, program->names);
  run.program = DosPathText(program_letter, program->names);
  run.current_directory = dos.CurrentDirectory(drive);
  std::vector<std::string> directory;
  std::istringstream parts(run.current_directory);
  for (std::string name; std::getline(parts, name, '\\');) {
    if (!name.empty()) directory.push_back(name);
  }
  CheckDosboxNames(run.current_drive, directory);
  run.tail = line.tail.substr(0, line.tail.find_first_of("\r\n"));
  run.batch = kind == DosProgramKind::kBatch;

  const PalmtopState state = HostPalmtop::ReadState(environment.root);
  run.video_mode = DosVideoModeFor(state.zoom, state.text_mode == 0x02);
  return run;
}

// The configuration and the user's additions, as every run has them; gives
// DOSBox's arguments.
std::vector<std::string> WriteConfiguration(const HostEnvironment& environment, DosboxRun& run,
                                            const std::string& folder) {
  std::vector<std::string> arguments = {"-conf", folder + "/dosbox.conf"};
  const std::string additions_path = environment.root + "/" + kDosboxAdditionsFile;
  bool written = true;
  // Read by the root's rules: a link out of the root counts as no file.
  constexpr size_t kMaxAdditionsBytes = 1 << 20;
  if (const std::optional<std::string> text =
          RootFiles(environment.root).ReadWhole(additions_path, kMaxAdditionsBytes)) {
    const DosboxAdditions additions = SplitDosboxAdditions(*text);
    run.user_autoexec = additions.autoexec;
    written = WriteWhole(folder + "/additions.conf", additions.settings);
    arguments.push_back("-conf");
    arguments.push_back(folder + "/additions.conf");
  }
  const std::string own = run.private_drive.host_folder + "/";
  written = written && WriteWhole(folder + "/dosbox.conf", DosboxConfigText(run)) &&
            WriteWhole(own + kUserBatch, DosboxUserBatch(run));
  if (!written) throw RunPlanFailure{"cannot write DOSBox's configuration"};
  return arguments;
}

}  // namespace

bool InQelWindow(const HostEnvironment& environment) {
  return environment.display == DisplayKind::kSdl && !environment.dos_window_class.empty();
}

std::vector<std::string> WriteRunFiles(const HostEnvironment& environment, HostDos& dos,
                                       DosProgramKind kind, const DosCommandLine& line,
                                       const std::string& folder, DosboxLaunch& launch) {
  DosboxRun run = PlanRun(environment, dos, kind, line, folder, launch);
  const std::vector<std::string> arguments = WriteConfiguration(environment, run, folder);
  const std::string own = run.private_drive.host_folder + "/";
  // The mode program waits for its screen to be drawn: the loader shows
  // DOSBox's picture from the program's start, never one of DOSBox's own.
  if (!WriteWhole(own + kRunBatch, DosboxRunBatch(run)) ||
      !WriteWhole(own + kModeProgram, ModeProgramBytes(run.video_mode, run.in_qel_window))) {
    throw RunPlanFailure{"cannot write DOSBox's configuration"};
  }
  return arguments;
}

std::vector<std::string> WriteWaitingRunFiles(const HostEnvironment& environment,
                                              const std::string& folder, DosboxLaunch& launch) {
  DosboxRun run = PlanDrives(environment, folder, launch);
  run.waits = true;
  const std::vector<std::string> arguments = WriteConfiguration(environment, run, folder);
  if (!WriteWhole(run.private_drive.host_folder + "/" + kWaitProgram, WaitProgramBytes())) {
    throw RunPlanFailure{"cannot write DOSBox's configuration"};
  }
  return arguments;
}

}  // namespace qel
