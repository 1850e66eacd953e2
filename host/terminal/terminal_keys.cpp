/*
 * Reads one key from a descriptor and maps its bytes to a KeyCode. On a terminal, echo and line
 * editing are switched off for the read. After an Esc, whatever else arrives within 30 ms, up to 8
 * bytes, is taken as part of the same sequence, so arrow and function keys come as one key. Other
 * input is read a line at a time, and only the line's first byte counts. DecodeTerminalKey tries
 * the fixed table, then Esc plus a letter as Alt, then a single byte as a character;
 * ReadTerminalKey reads again until a byte string decodes.
 */
#include "host/terminal/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace qel {
namespace {

struct Sequence {
  std::string_view bytes;
  KeyCode code;
};

// Matched whole, not by prefix. Home and End each appear in three forms, and Enter and Backspace
// in two, so that the codes different terminals send map to the same key.
constexpr Sequence kSequences[] = {
    {"\x1b", key::kEsc},       {"\x1b[A", key::kUp},       {"\x1b[B", key::kDown},
    {"\x1b[C", key::kRight},   {"\x1b[D", key::kLeft},     {"\x1b[H", key::kHome},
    {"\x1b[F", key::kEnd},     {"\x1bOH", key::kHome},     {"\x1bOF", key::kEnd},
    {"\x1b[1~", key::kHome},   {"\x1b[4~", key::kEnd},     {"\x1b[2~", key::kIns},
    {"\x1b[3~", key::kDel},    {"\x1b[5~", key::kPgUp},    {"\x1b[6~", key::kPgDn},
    {"\x1bOP", key::F(1)},     {"\x1bOQ", key::F(2)},      {"\x1bOR", key::F(3)},
    {"\x1bOS", key::F(4)},     {"\x1b[15~", key::F(5)},    {"\x1b[17~", key::F(6)},
    {"\x1b[18~", key::F(7)},   {"\x1b[19~", key::F(8)},    {"\x1b[20~", key::F(9)},
    {"\x1b[21~", key::F(10)},  {"\x1b[Z", key::kShiftTab}, {"\r", key::kEnter},
    {"\n", key::kEnter},       {"\t", key::kTab},          {"\x7f", key::kBackspace},
    {"\x08", key::kBackspace},
};

// Restores the terminal's settings however the read ends.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With VMIN 1 and VTIME 0, read waits for at least one byte with no timeout.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // active_ is set only when the change took hold, so the destructor restores only settings it
    // actually altered.
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

bool ReadByte(int fd, char& byte) {
  for (;;) {
    const ssize_t got = read(fd, &byte, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// The rest of an escape sequence arrives at once; a lone Esc has nothing
// after it.
bool MoreWithin(int fd, int milliseconds) {
  pollfd waiting{fd, POLLIN, 0};
  return poll(&waiting, 1, milliseconds) == 1;
}

std::optional<KeyCode> ReadFromTerminal(int fd) {
  const RawTerminal raw(fd);
  std::string bytes(1, '\0');
  // A failed read or end of input becomes Esc, so ReadTerminalKey's loop ends instead of reading a
  // closed input forever.
  if (!ReadByte(fd, bytes[0])) return key::kEsc;
  char more = 0;
  // Gathering stops at 8 bytes or at 30 ms of quiet, so a lone Esc decodes as Esc after the pause.
  while (bytes[0] == '\x1b' && bytes.size() < 8 && MoreWithin(fd, 30) && ReadByte(fd, more)) {
    bytes += more;
  }
  return DecodeTerminalKey(bytes);
}

std::optional<KeyCode> ReadLineKey(int fd) {
  std::string line;
  char byte = 0;
  while (ReadByte(fd, byte)) {
    // Only the first byte of a line is decoded: "q\n" gives 'q' and "quit\n" also gives 'q'; an
    // empty line is Enter.
    if (byte == '\n') return line.empty() ? key::kEnter : DecodeTerminalKey(line.substr(0, 1));
    line += byte;
  }
  // End of input with no text pending is taken as Esc.
  return line.empty() ? key::kEsc : DecodeTerminalKey(line.substr(0, 1));
}

}  // namespace

std::optional<KeyCode> DecodeTerminalKey(std::string_view bytes) {
  for (const Sequence& sequence : kSequences) {
    if (sequence.bytes == bytes) return sequence.code;
  }
  // Alt with a letter: terminals send Esc and the letter.
  if (bytes.size() == 2 && bytes[0] == '\x1b') {
    const KeyCode alt = key::AltLetter(bytes[1]);
    // AltLetter gives 0 for a byte that is no letter, and such a two-byte string then decodes to
    // nothing.
    if (alt != 0) return alt;
  }
  if (bytes.size() == 1) return key::OfChar(bytes[0]);
  // An unlisted sequence such as "\x1b[24~" gives nothing, so the caller reads again.
  return std::nullopt;
}

KeyCode ReadTerminalKey(int fd) {
  for (;;) {
    // isatty is checked on every try, so the reading mode follows the descriptor each time.
    const std::optional<KeyCode> code = isatty(fd) ? ReadFromTerminal(fd) : ReadLineKey(fd);
    if (code) return *code;
  }
}

}  // namespace qel
