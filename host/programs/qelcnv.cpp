// qelcnv: the 2.2 to 2.4 list-file converter on the host palmtop. DOS paths
// on its command line name files under the palmtop root's drive folders.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "host/host_dos.h"
#include "host/key_value_file.h"
#include "host/palmtop_state.h"
#include "palmtop/console.h"
#include "palmtop/memory.h"

namespace {

// The converter writes only to standard error; standard output stays for
// whatever the caller pipes.
class StdioConsole : public qel::Console {
 public:
  void Out(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
  void Err(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
  void Flush() override {
    std::fflush(stdout);
    std::fflush(stderr);
  }
};

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// QEL_ROOT, else the per-user data folder.
std::string PalmtopRoot() {
  if (const char* root = std::getenv("QEL_ROOT"); root != nullptr && *root != '\0') return root;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    return std::string(data) + "/qel/palmtop";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/share/qel/palmtop";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = PalmtopRoot();
  if (!IsFolder(root)) {
    std::fprintf(stderr, "qelcnv: QEL_ROOT=%s is not a folder\n", root.c_str());
    return 99;
  }
  qel::HostDos dos(root);
  // The palmtop's DOS heap, as large as palmtop.ini's "memory" says.
  const qel::PalmtopState state =
      qel::ReadPalmtopState(qel::KeyValueFile::Load(root + "/palmtop.ini"));
  qel::Memory memory(state.memory_bytes);
  StdioConsole console;
  const std::vector<std::string> arguments(argv, argv + argc);
  const int status = qel::RunConverter(dos, memory, console, arguments);
  console.Flush();
  return status;
}
