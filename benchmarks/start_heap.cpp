// qel-start-heap ROOT: starts QEL on the palmtop root ROOT as qel does
// headless, with Esc for every key, and prints the peak of its simulated DOS
// heap in bytes: what a start needs of the palmtop's memory.

#include <cstdio>
#include <string>

#include "host/screen/headless_screen.h"
#include "host/bios/host_clock.h"
#include "host/drives/host_dos.h"
#include "host/bios/host_palmtop.h"
#include "palmtop/machine.h"
#include "shell/entry.h"

namespace {

class EscapeKeys : public qel::Keyboard {
 public:
  qel::KeyCode ReadKey() override { return qel::key::kEsc; }
};

class SilentConsole : public qel::Console {
 public:
  void Out(std::string_view) override {}
  void Err(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
  void Flush() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: qel-start-heap ROOT\n", stderr);
    return 2;
  }
  const std::string root = argv[1];
  qel::HostDos dos(root);
  qel::HostPalmtop palmtop(root, "");
  qel::HeadlessScreen screen;
  EscapeKeys keys;
  qel::HostClock clock;
  qel::Memory memory(palmtop.MemoryLimitBytes());
  SilentConsole console;
  qel::Machine machine{dos, palmtop, screen, keys, clock, memory, console};
  try {
    qel::RunQel(machine, {"qel", "~start-heap"});
  } catch (const qel::ProgramExit&) {
  }
  std::printf("%u\n", memory.PeakBytes());
  return 0;
}
