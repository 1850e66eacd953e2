// The DOS path mapping, as a property: whatever the path and whatever the
// current directory, the host file it reaches lies under the palmtop root,
// and ".." never climbs above a drive's folder. The input is a directory to
// change to, a line end, and a path to map.

#include "palmtop/dos_path.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/drives/drive_folders.h"
#include "host/drives/host_dos.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

namespace fs = std::filesystem;

// A palmtop root with folders, links that stay inside it, links that lead
// out of it, a link loop and a dangling link; made once, removed at exit.
struct Palmtop {
  Palmtop() {
    std::string pattern = (fs::temp_directory_path() / "qel-fuzz-XXXXXX").string();
    top = mkdtemp(pattern.data());
    fs::create_directories(top / "root/c/Apps");
    root = fs::canonical(top / "root").string();
    fs::create_directories(top / "root/c/Sub/Deeper");
    fs::create_directories(top / "root/d/dos");
    fs::create_directories(top / "root/a/system/icons");
    fs::create_directories(top / "outside/inner");
    for (const char* file : {"root/c/Apps/Edit.exe", "root/c/Sub/Deeper/notes.txt",
                             "root/d/dos/command.com", "root/c/UPPER.TXT", "outside/secret.txt"}) {
      std::FILE* made = std::fopen((top / file).c_str(), "w");
      if (made != nullptr) std::fclose(made);
    }
    fs::create_directory_symlink("../d", top / "root/c/in");
    fs::create_directory_symlink(top / "outside", top / "root/c/out");
    fs::create_directory_symlink("../../outside", top / "root/c/Up");
    fs::create_symlink(top / "outside/secret.txt", top / "root/c/secret.txt");
    fs::create_symlink("Loop", top / "root/c/Loop");
    fs::create_symlink(top / "outside/missing", top / "root/c/dangling");
    fs::create_directory_symlink(top / "outside", top / "root/e");
  }
  ~Palmtop() {
    std::error_code ignored;
    fs::remove_all(top, ignored);
  }

  bool Inside(const std::string& host_path) const {
    std::error_code error;
    const std::string real = fs::weakly_canonical(host_path, error).string();
    return !error && (real == root || real.rfind(root + "/", 0) == 0);
  }
  // Built from the drive's folder down, never climbing out of it.
  bool UnderDriveFolder(const std::string& host_path, int drive) const {
    const std::string folder = root + "/" + static_cast<char>('a' + drive);
    if (host_path != folder && host_path.rfind(folder + "/", 0) != 0) return false;
    return host_path.find("/../") == std::string::npos &&
           host_path.find("/./") == std::string::npos;
  }

  fs::path top;
  std::string root;
};

const Palmtop& ThePalmtop() {
  static const Palmtop palmtop;
  return palmtop;
}

// One DOS for every input, put back on C:\ with every drive at its root
// first: making a DOS looks at all 26 drives, which would be most of a run.
qel::HostDos& TheDos(const Palmtop& palmtop) {
  static qel::HostDos dos(palmtop.root);
  for (const char* root : {"a:\\", "c:\\", "d:\\", "e:\\"}) dos.ChangeDirectory(root);
  dos.SelectDrive(2);
  return dos;
}

// Far beyond the longest path DOS takes; longer inputs only cost time.
constexpr size_t kMaxInputBytes = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qel;
  if (size > kMaxInputBytes) return 0;
  const Palmtop& palmtop = ThePalmtop();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string_view directory = split == std::string_view::npos ? "" : input.substr(0, split);
  const std::string_view path = split == std::string_view::npos ? input : input.substr(split + 1);

  HostDos& dos = TheDos(palmtop);
  dos.ChangeDirectory(directory);
  const int drive = dos.CurrentDrive();
  FUZZ_CHECK(drive >= 0 && drive < 26);
  const std::string current = dos.CurrentDirectory(drive) + "\\";
  FUZZ_CHECK(current.find("\\..\\") == std::string::npos);
  FUZZ_CHECK(current.find("\\.\\") == std::string::npos);

  DriveDirectories directories;
  const std::optional<DosPath> parsed = ParseDosPath(path, drive, directories);
  if (!parsed) return 0;
  FUZZ_CHECK(parsed->drive >= 0 && parsed->drive < 26);
  for (const std::string& name : parsed->names) {
    FUZZ_CHECK(!name.empty() && name != "." && name != "..");
  }
  const DriveFolders folders(palmtop.root);
  if (const std::optional<HostEntry> entry = folders.FindExisting(*parsed)) {
    FUZZ_CHECK(palmtop.UnderDriveFolder(entry->host_path, parsed->drive));
    FUZZ_CHECK(palmtop.Inside(entry->host_path));
  }
  if (const std::optional<HostEntry> entry = folders.FindForCreate(*parsed)) {
    FUZZ_CHECK(palmtop.UnderDriveFolder(entry->host_path, parsed->drive));
    FUZZ_CHECK(palmtop.Inside(fs::path(entry->host_path).parent_path().string()));
  }
  if (const std::optional<std::string> host = dos.HostPathOf(path)) {
    FUZZ_CHECK(palmtop.Inside(*host));
  }
  const int handle = dos.Open(path, OpenMode::kRead);
  if (handle >= 0) {
    std::error_code error;
    const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(handle), error);
    FUZZ_CHECK(!error && palmtop.Inside(opened.string()));
    dos.Close(handle);
  }
  // Directory searches only for masks: a search lists a whole directory.
  if (path.find_first_of("*?") == std::string_view::npos) return 0;
  FindState state;
  for (bool found = dos.FindFirst(path, 0xFF, state); found; found = dos.FindNext(state)) {
    FUZZ_CHECK(!state.found.name.empty());
  }
  return 0;
}
