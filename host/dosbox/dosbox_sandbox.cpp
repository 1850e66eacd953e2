/*
 * Builds the bubblewrap options for a DOSBox run and checks that bwrap can make a sandbox here at
 * all. HostSystemEntries records which system paths exist and which of them are links, and
 * SandboxOptions turns a SandboxPlan holding those entries into an option list that begins with
 * kIsolation. ArgumentsFile puts that list into an in-memory file for bwrap's --args, and
 * DisplaySocket maps an X display name to its socket path. SandboxUnavailable runs bwrap once,
 * nested in the same isolation, and gives its error line.
 */
#include "host/dosbox/dosbox_sandbox.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace qel {
namespace {

// The bwrap options every sandbox starts with: no network (no serial link
// or capture reaches a host socket), DOSBox ends with the interpreter, no
// controlling terminal to write to, and nothing of root's powers for a
// DOSBox run by root.
const std::vector<std::string> kIsolation = {"--unshare-net", "--die-with-parent", "--new-session",
                                             "--cap-drop", "ALL"};

void Add(std::vector<std::string>& arguments, std::initializer_list<std::string> words) {
  arguments.insert(arguments.end(), words);
}

// With no newline, find gives npos and the whole text is kept; trailing carriage returns and
// spaces are stripped, so "abc \r\nxyz" gives "abc".
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

std::vector<SystemEntry> HostSystemEntries() {
  std::vector<SystemEntry> entries;
  // symlink_status does not follow a link, so where /bin is a link to usr/bin the entry keeps
  // target usr/bin, and SandboxOptions recreates it with --symlink instead of binding it.
  for (const char* path : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
                           "/etc/ld.so.cache", "/etc/localtime"}) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    // A path missing on this host, or one that cannot be looked at, is left out of the sandbox.
    if (error || !std::filesystem::exists(status)) continue;
    if (std::filesystem::is_symlink(status)) {
      const std::filesystem::path target = std::filesystem::read_symlink(path, error);
      if (!error) entries.push_back(SystemEntry{path, target.string()});
    } else {
      entries.push_back(SystemEntry{path, ""});
    }
  }
  return entries;
}

std::vector<std::string> SandboxOptions(const SandboxPlan& plan) {
  std::vector<std::string> arguments = kIsolation;
  for (const SystemEntry& entry : plan.system) {
    if (entry.link_target.empty()) {
      Add(arguments, {"--ro-bind", entry.path, entry.path});
    } else {
      Add(arguments, {"--symlink", entry.link_target, entry.path});
    }
  }
  Add(arguments, {"--dev", "/dev", "--tmpfs", "/tmp"});
  // A drive inside another is bound after it, so that both show.
  std::vector<std::string> drives = plan.drive_folders;
  // Plain string order puts a folder before the folders under it ("/p/c" before "/p/c/d", a prefix
  // sorting first), so the inner bind is made later, on top.
  std::sort(drives.begin(), drives.end());
  for (const std::string& folder : drives) Add(arguments, {"--bind", folder, folder});
  // A file gone since the drives were looked through runs no more either.
  for (const std::string& file : plan.read_only_files) {
    // These come after the writable drive binds, so each read-only bind covers its file instead of
    // being hidden under a drive bind.
    Add(arguments, {"--ro-bind-try", file, file});
  }
  if (!plan.dosbox.empty()) Add(arguments, {"--ro-bind", plan.dosbox, plan.dosbox});
  // The run folder is bound read-only first and the private drive inside it is then bound writable
  // over it; the other order would hide the writable bind.
  Add(arguments, {"--ro-bind", plan.run_folder, plan.run_folder});
  Add(arguments, {"--bind", plan.private_drive, plan.private_drive});
  if (!plan.display_socket.empty()) {
    Add(arguments, {"--ro-bind", plan.display_socket, plan.display_socket});
  }
  if (!plan.xauthority.empty()) {
    Add(arguments, {"--ro-bind", plan.xauthority, kSandboxXauthority, "--setenv", "XAUTHORITY",
                    kSandboxXauthority});
  }
  Add(arguments, {"--setenv", "HOME", kSandboxHome, "--chdir", plan.run_folder});
  if (plan.info_fd >= 0) Add(arguments, {"--info-fd", std::to_string(plan.info_fd)});
  return arguments;
}

int ArgumentsFile(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text.append(argument).push_back('\0');
  const int fd = memfd_create("bwrap-arguments", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t done = write(fd, text.data() + written, text.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    written += static_cast<size_t>(done);
  }
  // The writes left the offset at the end, and seeking back to 0 lets bwrap read from the start; a
  // short write or a failed seek closes the file and gives -1.
  if (written != text.size() || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::optional<std::string> DisplaySocket(std::string_view display) {
  // The last colon splits host from number: "unix:2" gives host "unix" and number "2", and ":1.0"
  // gives "1" once the screen suffix is dropped, so the socket is /tmp/.X11-unix/X1.
  const size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return std::nullopt;
  std::string_view number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.size() > 6 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return "/tmp/.X11-unix/X" + std::string(number);
}

std::optional<std::string> SandboxUnavailable(const std::string& bwrap) {
  // The same isolation around bwrap's own version line: what fails here
  // fails for any sandbox, whatever the palmtop holds.
  std::vector<std::string> words = {bwrap};
  words.insert(words.end(), kIsolation.begin(), kIsolation.end());
  // bwrap runs inside a second bwrap that binds the whole root read-only, so the same namespace
  // and capability setup a real run needs is tried once.
  Add(words, {"--ro-bind", "/", "/", "--", bwrap, "--version"});
  int errors[2];
  // O_CLOEXEC keeps both pipe ends out of bwrap; the dup2 copy on descriptor 2 lacks the flag and
  // stays open as bwrap's standard error.
  if (pipe2(errors, O_CLOEXEC) != 0) return "cannot start bwrap";
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(errors[1], 2) < 0) _exit(127);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(bwrap.c_str(), argv.data());
    _exit(127);
  }
  // Without closing the parent's write end, the read below would never see end of file.
  close(errors[1]);
  std::string said;
  char buffer[512];
  // Reading stops at end of file, or once more than 4096 bytes are held, since only the first line
  // is used.
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || said.size() > 4096) break;
    said.append(buffer, static_cast<size_t>(got));
  }
  close(errors[0]);
  if (pid < 0) return "cannot start bwrap";
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  const std::string line = FirstLine(said);
  if (!line.empty()) return line;
  // With no error text, the status is reported instead: a failed exec in the child gives "bwrap
  // ended with status 127".
  return WIFEXITED(status) ? "bwrap ended with status " + std::to_string(WEXITSTATUS(status))
                           : "bwrap was ended by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace qel
