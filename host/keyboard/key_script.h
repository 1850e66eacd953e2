#pragma once
// The keyboard of a headless run: keys come from a script on standard input,
// one token a line (see KeyScriptLine). The script is read one byte at a
// time and never ahead, because a launch hands the rest of standard input to
// the programs that follow, and the next QEL goes on where this one stopped.
// At the end of the script every read gives Esc, which leads QEL to a clean
// quit.

#include <deque>
#include <string>

#include "palmtop/console.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"

namespace qel {

class KeyScript : public Keyboard {
 public:
  // `screen` is what "!snap" writes; `console` takes the messages.
  KeyScript(int fd, Screen& screen, Console& console);

  // Throws ProgramExit{kQuitCode} on a line that is no token.
  KeyCode ReadKey() override;

 private:
  bool ReadLine(std::string& line);
  void Snap(const std::string& path);

  int fd_;
  Screen& screen_;
  Console& console_;
  std::deque<KeyCode> pending_;
  int line_number_ = 0;
  bool ended_ = false;
};

}  // namespace qel
