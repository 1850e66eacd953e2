/*
 * Checks VtermGuard, which rewrites a byte stream before libvterm sees it. Sequences and strings
 * split across Pass calls come out whole, and parameter lists, numbers, strings and repeats are
 * cut to bounded sizes. Malformed UTF-8 becomes U+FFFD, and the sequences that restore a saved
 * cursor are marked by their end offsets in the output.
 */
#include "host/terminal/vterm_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

// One guard takes every piece in turn, so the state left by one piece carries into the next. The
// column count caps a repeat: at 40 columns, 999 copies of "x" become 40.
std::string Passed(const std::vector<std::string>& pieces, int columns = 80) {
  VtermGuard guard;
  guard.SetColumns(columns);
  std::string out;
  for (const std::string& piece : pieces) guard.Pass(piece, out);
  return out;
}

struct GuardCase {
  const char* what;
  std::vector<std::string> pieces;
  std::string passed;
};

// Worked limits from the table: 17 empty parameters lose the 17th, a 21-digit number becomes
// 99999, and an OSC of 300 bytes keeps 254 of them before its terminator.
TEST(VtermGuard, HandsOnWhatLibvtermTakesSafely) {
  const GuardCase cases[] = {
      {"text and controls as they are", {"Hi\r\n\tyou\a"}, "Hi\r\n\tyou\a"},
      {"a sequence as it is", {"\x1b[1;31mred\x1b[0m"}, "\x1b[1;31mred\x1b[0m"},
      {"leader and intermediate kept", {"\x1b[?25l\x1b[2 q"}, "\x1b[?25l\x1b[2 q"},
      {"sub-parameters kept", {"\x1b[38:5:196m"}, "\x1b[38:5:196m"},
      {"a sequence split between writes goes on whole",
       {"\x1b", "[3", "1", ";1", "m"},
       "\x1b[31;1m"},
      {"17 parameters: the 17th goes",
       {"\x1b[;;;;;;;;;;;;;;;;m"},
       "\x1b[;;;;;;;;;;;;;;;m"},
      {"many parameters with values: the first 16 stay",
       {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m"},
       "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m"},
      {"a long number counts as the largest", {"\x1b[123456789012345678901H"}, "\x1b[99999H"},
      {"leading zeros", {"\x1b[0005A"}, "\x1b[5A"},
      {"an SGR ending in a lone colour loses it", {"\x1b[1;38m\x1b[48m"}, "\x1b[1m"},
      {"a colour as a sub-parameter stays", {"\x1b[4:38m"}, "\x1b[4:38m"},
      {"repeat with nothing printed yet: nothing", {"\x1b[5b"}, ""},
      {"repeat: the last character", {"ab\x1b[3b"}, "abbbb"},
      {"repeat of a whole character", {"\xc3\xa9\x1b[2b"}, "\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"repeat no further than a line", {"x\x1b[999b"}, "x" + std::string(40, 'x')},
      {"a control inside a sequence is done at once", {"\x1b[1\n;2H"}, "\n\x1b[1;2H"},
      {"ESC inside a sequence starts anew", {"\x1b[1;\x1b[2J"}, "\x1b[2J"},
      {"CAN ends a sequence", {"\x1b[12\x18x"}, "\x18x"},
      {"a spoilt sequence goes with its byte", {"\x1b[1\xc3x"}, "x"},
      {"escapes with intermediates", {"\x1b(0q\x1b(B"}, "\x1b(0q\x1b(B"},
      {"NUL and DEL are nothing", {std::string("a\0b\x7f", 4)}, "ab"},
      {"an OSC with BEL", {"\x1b]0;title\a"}, "\x1b]0;title\a"},
      {"a string cut short", {"\x1b]2;" + std::string(300, 't') + "\x1b\\"},
       "\x1b]2;" + std::string(254, 't') + "\x1b\\"},
      {"ST split between writes goes on together", {"\x1bPq", "\x1b", "\\"}, "\x1bPq\x1b\\"},
      {"ESC in a string then a sequence", {"\x1b]0;t\x1b[1m"}, "\x1b[1m"},
      {"a string split between writes goes on whole", {"\x1b]0;ab", "cd\a"}, "\x1b]0;abcd\a"},
      {"a control inside a string goes on first", {"\x1b]0;a\nb\a"}, "\n\x1b]0;ab\a"},
      {"CAN drops a string", {"\x1bPxy\x18z"}, "\x18z"},
      {"a status request libvterm knows", {"\x1bP$qm\x1b\\\x1bP$q q\x1b\\"},
       "\x1bP$qm\x1b\\\x1bP$q q\x1b\\"},
      {"status requests it does not", {"\x1bP$qx\x1b\\\x1bP$q\a\x1bP$qmm\x1b\\"}, ""},
      {"a character split between writes goes on whole", {"\xc3", "\xa9"}, "\xc3\xa9"},
      {"a character cut short by a control", {"\xc3\n"}, "\xef\xbf\xbd\n"},
      {"a byte that starts no character", {"\xa9x\xff"}, "\xef\xbf\xbdx\xef\xbf\xbd"},
      {"a C1 control as a character", {"\xc2\x84\xc2\xa0"}, "\xef\xbf\xbd\xc2\xa0"},
  };
  for (const GuardCase& c : cases) {
    EXPECT_EQ(Passed(c.pieces, 40), c.passed) << c.what;
  }
}

// The guard's picture of where a sequence starts must be libvterm's: bytes
// that only look like a sequence inside a string or after a spoilt one
// must not become one.
TEST(VtermGuard, FollowsLibvtermsParserState) {
  // Inside an OSC, the bytes that look like a long CSI are payload, so they pass untouched.
  EXPECT_EQ(Passed({"\x1b]0;[;;;;;;;;;;;;;;;;;;;;m\a"}), "\x1b]0;[;;;;;;;;;;;;;;;;;;;;m\a");
  // The second ESC abandons the charset escape and starts a CSI, whose repeat has nothing before
  // it and is dropped.
  EXPECT_EQ(Passed({"\x1b(\x1b[5b"}), "");  // ESC anew: a repeat, with nothing to repeat
  EXPECT_EQ(Passed({"\x1b\xc3\xa9" "A"}), "\x1b" "A");  // libvterm stays in the escape
}

// Each sequence that puts a saved cursor back is marked where it ends, so
// that the writer can stop there.
TEST(VtermGuard, MarksWhereASavedCursorComesBack) {
  VtermGuard guard;
  std::string out;
  guard.Pass("a\x1b" "8b\x1b[?25;1049lc\x1b[?1048hd\x1b[?1048le\x1b(8", out);
  EXPECT_EQ(out, "a\x1b" "8b\x1b[?25;1049lc\x1b[?1048hd\x1b[?1048le\x1b(8");
  // The offsets are in out, which began empty, and each falls just past a restore: ESC 8 ends at
  // 3, the private reset naming 1049 at 15 and the 1048 reset at 33. The 1048 set and ESC ( 8 are
  // not restores.
  EXPECT_EQ(guard.cursor_restores(), (std::vector<size_t>{3, 15, 33}));
  // A later Pass replaces the marks with its own, here none.
  guard.Pass("x", out);
  EXPECT_TRUE(guard.cursor_restores().empty());
}

}  // namespace
}  // namespace qel
