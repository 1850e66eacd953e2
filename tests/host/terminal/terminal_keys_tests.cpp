/*
 * Checks that DecodeTerminalKey turns the bytes of exactly one key, a character or a terminal's
 * escape sequence, into a KeyCode and refuses anything else, and that ReadTerminalKey on a pipe
 * takes one key from each line.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/terminal/terminal_keys.h"

namespace qel {
namespace {

struct TerminalCase {
  std::string bytes;
  KeyCode code;
};

TEST(DecodeTerminalKey, CharactersAndTheUsualSequences) {
  const TerminalCase cases[] = {
      {"x", 0x2D78},           {"X", 0x2D58},
      {"\r", key::kEnter},     {"\n", key::kEnter},
      {"\x1b", key::kEsc},     {"\x7f", key::kBackspace},
      {"\t", key::kTab},       {"\x1b[Z", key::kShiftTab},
      {"\x1b[A", key::kUp},    {"\x1b[D", key::kLeft},
      {"\x1b[H", key::kHome},  {"\x1bOF", key::kEnd},
      {"\x1b[5~", key::kPgUp}, {"\x1b[3~", key::kDel},
      {"\x1bOP", key::kF1},    {"\x1b[21~", key::kF10},
      {"\x1bq", 0x1000},       {" ", key::kSpace},
  };
  for (const TerminalCase& c : cases) {
    const std::optional<KeyCode> code = DecodeTerminalKey(c.bytes);
    // The message leaves out the first byte, which is the ESC of each sequence; for a one-byte
    // case it is empty.
    ASSERT_TRUE(code) << c.bytes.substr(1);
    EXPECT_EQ(*code, c.code) << c.bytes.substr(1);
  }
  // An unknown numbered sequence decodes to nothing, and so do two characters at once.
  EXPECT_FALSE(DecodeTerminalKey("\x1b[99~"));
  EXPECT_FALSE(DecodeTerminalKey("ab"));
}

// Not a terminal: one line is one key, and the end of input reads as Esc.
TEST(ReadTerminalKey, FromAPipeOneLineIsOneKey) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const std::string input = "q and the rest\n\nz";
  ASSERT_EQ(write(pipe_fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // Closing the write end lets the reader meet end of input after "z" instead of waiting for more.
  close(pipe_fds[1]);
  EXPECT_EQ(ReadTerminalKey(pipe_fds[0]), 0x1071);  // q
  EXPECT_EQ(ReadTerminalKey(pipe_fds[0]), key::kEnter);
  EXPECT_EQ(ReadTerminalKey(pipe_fds[0]), 0x2C7A);  // z, with no line end
  EXPECT_EQ(ReadTerminalKey(pipe_fds[0]), key::kEsc);
  close(pipe_fds[0]);
}

}  // namespace
}  // namespace qel
