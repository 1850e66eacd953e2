/*
 * Finds the FAT file system in a disk image and copies its files out with mtools. FindFatVolume
 * accepts either a FAT boot sector at byte 0 or the first partition-table entry of a FAT type
 * whose boot sector checks out. CopyFatImage hands the image to each mtools child as descriptor 3.
 * A first listing checks that the volume can be read at all. A second, recursive listing collects
 * names that collide under DosNameKey. Then one mcopy copies everything into the folder.
 */
#include "tools/qeltools/fat_image.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "palmtop/bytes.h"
#include "tools/qeltools/import_names.h"
#include "tools/qeltools/tool_files.h"

extern char** environ;

namespace qel::tools {
namespace {

using Sector = std::array<uint8_t, 512>;

// The file system's size by its boot sector, when the sector is one: the
// fields every FAT boot sector has, each within the values DOS writes.
std::optional<uint64_t> FatVolumeSize(const Sector& sector) {
  // The fields are read at fixed boot-sector offsets: bytes per sector at 11, sectors per cluster
  // at 13, reserved sectors at 14, FAT count at 16 and media at 21.
  const unsigned bytes_per_sector = GetU16(sector, 11);
  const unsigned sectors_per_cluster = sector[13];
  const unsigned reserved = GetU16(sector, 14);
  const unsigned fats = sector[16];
  const unsigned media = sector[21];
  // The 16-bit total at 19 is zero when the count needs the 32-bit field at 32.
  const uint32_t total = GetU16(sector, 19) != 0 ? GetU16(sector, 19) : GetU32(sector, 32);
  const bool sector_size = bytes_per_sector == 512 || bytes_per_sector == 1024 ||
                           bytes_per_sector == 2048 || bytes_per_sector == 4096;
  // The sectors per cluster must be a power of two from 1 to 128.
  const bool cluster = sectors_per_cluster != 0 && sectors_per_cluster <= 128 &&
                       (sectors_per_cluster & (sectors_per_cluster - 1)) == 0;
  if (!sector_size || !cluster || reserved == 0 || fats == 0 || fats > 2 ||
      (media != 0xF0 && media < 0xF8) || total == 0) {
    return std::nullopt;
  }
  // Example: 2880 sectors of 512 bytes give 1474560 bytes.
  return uint64_t{total} * bytes_per_sector;
}

bool IsFatPartitionType(uint8_t type) {
  return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C ||
         type == 0x0E;
}

// A child's output read to its end, both streams at once so that neither
// fills while the other is waited on.
struct ToolRun {
  int status = -1;  // the exit status, or -1 when it did not end by itself
  std::string out;
  std::string err;
};

ToolRun RunMtools(const std::vector<std::string>& arguments, int image_fd) {
  ToolRun run;
  int out_pipe[2];
  int err_pipe[2];
  // When a pipe cannot be made, the run reports status -1 with empty output.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return run;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return run;
  }
  // The user's mtools settings would change what mtools prints and checks:
  // none of them, and no configuration file but the system's drive table.
  std::vector<std::string> environment_texts = {"MTOOLSRC=/dev/null", "LC_ALL=C.UTF-8"};
  // The filtered variables are dropped from the inherited environment, so the two settings above
  // are the only ones of their kind.
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    if (!text.starts_with("MTOOLS") && !text.starts_with("LC_ALL=")) {
      environment_texts.emplace_back(text);
    }
  }
  std::vector<char*> environment;
  for (std::string& text : environment_texts) environment.push_back(text.data());
  environment.push_back(nullptr);
  std::vector<std::string> argument_texts = arguments;
  std::vector<char*> argv;
  for (std::string& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With stdin on /dev/null, a question from mtools meets end of input instead of waiting.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // The child reaches the image as /dev/fd/3.
  posix_spawn_file_actions_adddup2(&actions, image_fd, 3);
  pid_t child = -1;
  const int spawned =
      posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends, so the reads below see end of file once the child has closed
  // its output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    run.err = std::string(argv[0]) + " cannot be started (" + std::strerror(spawned) +
              "; it comes with Debian's package \"mtools\")";
    return run;
  }
  pollfd streams[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open_streams = 2;
  while (open_streams > 0) {
    if (poll(streams, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[8192];
      const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      } else if (texts[i]->size() < kMaxReadBytes) {
        texts[i]->append(buffer, static_cast<size_t>(got));
      }
    }
  }
  for (const pollfd& stream : streams) {
    if (stream.fd >= 0) close(stream.fd);
  }
  int wait_status = 0;
  // The child is reaped even when a signal interrupts the wait.
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal reports -1.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

// mtools' own words on why it stopped: its last line that says anything.
std::string MtoolsReason(const ToolRun& run) {
  std::string last;
  size_t start = 0;
  while (start < run.err.size()) {
    size_t end = run.err.find('\n', start);
    if (end == std::string::npos) end = run.err.size();
    std::string line = run.err.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) last = line;
    start = end + 1;
  }
  // With nothing on stderr, the exit status is the only reason given.
  if (last.empty()) return "it ended with status " + std::to_string(run.status);
  return last;
}

}  // namespace

std::variant<FatVolume, std::string> FindFatVolume(const SectorReader& read, uint64_t image_size) {
  const std::optional<Sector> first = read(0);
  if (!first) {
    return "not a FAT image (" + std::to_string(image_size) + " bytes, less than one sector)";
  }
  FatVolume volume;
  std::optional<uint64_t> size = FatVolumeSize(*first);
  // The partition table is tried only when sector 0 is not a boot sector and ends in the two
  // signature bytes tested here.
  if (!size && (*first)[510] == 0x55 && (*first)[511] == 0xAA) {
    // A disk's partition table: the first partition of a FAT type.
    for (size_t entry = 446; entry < 510 && !size; entry += 16) {
      const uint32_t start = GetU32(*first, entry + 8);
      if (!IsFatPartitionType((*first)[entry + 4]) || start == 0) continue;
      // The entry's start sector is at +8 and its type at +4; a start of 63 gives offset 32256.
      volume.offset = uint64_t{start} * 512;
      if (const std::optional<Sector> boot = read(volume.offset)) size = FatVolumeSize(*boot);
    }
  }
  if (!size) {
    return std::string(
        "not a FAT image (no FAT boot sector at its start, nor a partition table with a FAT "
        "partition)");
  }
  volume.size = *size;
  // Example: a 1474560-byte volume at offset 0 in a 1000000-byte image is reported as cut short.
  if (volume.offset + volume.size > image_size) {
    return "cut short: its FAT file system counts " + std::to_string(volume.size) +
           " bytes from byte " + std::to_string(volume.offset) + ", and the image holds " +
           std::to_string(image_size);
  }
  return volume;
}

std::set<std::string> CopyFatImage(const std::string& image, const std::string& folder) {
  const int opened = open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (opened < 0) throw ToolError(image + ": cannot be read (" + std::strerror(errno) + ")");
  // Above the descriptors the child is given, so that moving it to 3 there
  // never meets one of them.
  const int fd = fcntl(opened, F_DUPFD_CLOEXEC, 10);
  close(opened);
  if (fd < 0) throw ToolError(image + ": cannot be read (" + std::strerror(errno) + ")");
  // Closes the descriptor on every throw below.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) throw ToolError(image + ": cannot be read (" + std::strerror(errno) + ")");
  const auto found = FindFatVolume(
      [fd](uint64_t offset) -> std::optional<Sector> {
        Sector sector;
        size_t done = 0;
        // Short reads are continued from offset + done until the whole sector is read; a read at
        // end of file yields nothing.
        while (done < sector.size()) {
          const ssize_t got = pread(fd, sector.data() + done, sector.size() - done,
                                    static_cast<off_t>(offset + done));
          if (got < 0 && errno == EINTR) continue;
          if (got <= 0) return std::nullopt;
          done += static_cast<size_t>(got);
        }
        return sector;
      },
      static_cast<uint64_t>(end));
  if (const std::string* why = std::get_if<std::string>(&found)) throw ToolError(image + ": " + *why);
  const FatVolume volume = std::get<FatVolume>(found);
  const std::string drive =
      "/dev/fd/3" + (volume.offset == 0 ? std::string() : "@@" + std::to_string(volume.offset));

  // Whether mtools can read the volume at all: its root, listed plainly
  // (the bare listing of an empty volume fails, as if it could not be read).
  const ToolRun check = RunMtools({"mdir", "-i", drive, "::/"}, fd);
  if (check.status != 0) {
    throw ToolError(image + ": not a FAT image that mtools can read (" + MtoolsReason(check) + ")");
  }
  // Every entry by its full path, a line each, folders with a "/" after them.
  std::set<std::string> seen;
  std::set<std::string> twice;
  const ToolRun listing = RunMtools({"mdir", "-i", drive, "-/", "-b", "-a", "::/"}, fd);
  // When this listing fails, no collisions are collected and the copy still runs.
  if (listing.status == 0) {
    size_t start = 0;
    while (start < listing.out.size()) {
      size_t end_of_line = listing.out.find('\n', start);
      if (end_of_line == std::string::npos) end_of_line = listing.out.size();
      std::string_view line(listing.out.data() + start, end_of_line - start);
      start = end_of_line + 1;
      if (line.empty()) continue;
      if (!line.starts_with("::/")) {
        throw ToolError(image + ": mtools listed a name that cannot be read (a damaged directory?)");
      }
      line.remove_prefix(3);
      // The folder's trailing "/" is removed, so a folder and a file of the same name get the same
      // key.
      if (line.ends_with('/')) line.remove_suffix(1);
      const std::string key = DosNameKey(line);
      // Two names that DosNameKey maps to one key end up in twice.
      if (!seen.insert(key).second) twice.insert(key);
    }
  }
  const ToolRun copy = RunMtools({"mcopy", "-i", drive, "-s", "-m", "-n", "-Q", "::/", folder + "/"}, fd);
  if (copy.status != 0) {
    throw ToolError(image + ": mtools could not read all of it (" + MtoolsReason(copy) + ")");
  }
  // The keys of names listed more than once.
  return twice;
}

}  // namespace qel::tools
