#pragma once
// The keyboard of a headless run: keys come from a script on standard input,
// one token a line (see KeyScriptLine). The script is never read beyond the
// line taken, because a launch hands the rest of standard input to the
// programs that follow, and the next QEL goes on where this one stopped: a
// pipe is read a byte at a time, a file ahead and set back.
// At the end of the script every read gives Esc, which leads QEL to a clean
// quit.

#include <array>
#include <deque>
#include <string>
#include <string_view>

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
  // The next line, without its line end, good until the next read.
  bool ReadLine(std::string_view& line);
  bool ReadLineAhead(std::string_view& line);
  void Snap(const std::string& path);

  int fd_;
  Screen& screen_;
  Console& console_;
  std::deque<KeyCode> pending_;
  int line_number_ = 0;
  bool ended_ = false;
  bool regular_file_ = false;
  std::array<char, 256> block_;
  std::string long_line_;  // a line read a byte at a time, or over blocks
};

}  // namespace qel
