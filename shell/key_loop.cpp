#include "shell/key_loop.h"

namespace qel {

// For now the loop knows one key: Esc, which quits. Every other key is read
// and passed over.
void RunKeyLoop(Launcher& launcher) {
  constexpr int kEscChar = 27;
  for (;;) {
    const KeyCode code = launcher.toolkit.ReadKey();
    if ((code & 0xFF) == kEscChar) return;
  }
}

}  // namespace qel
