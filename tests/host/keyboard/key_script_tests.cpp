/*
 * Tests the key script reader. ParseKeyScriptLine turns one line into keys, a snap or a bad mark.
 * SingleKeyOf gives the key of a line naming exactly one key. FirstBadKeyScriptLine checks a
 * regular file ahead without moving its offset. KeyScriptTest runs each KeyScript case twice, on a
 * pipe and on a file, with a HeadlessScreen for snaps and a StringConsole whose err collects
 * messages. KeyScript hands out one key per ReadKey and then Esc forever, and a bad line throws
 * ProgramExit after naming the line.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "host/screen/headless_screen.h"
#include "host/keyboard/key_script.h"
#include "host/keyboard/key_script_check.h"
#include "host/keyboard/key_script_line.h"
#include "tests/host/temp_folder.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

// One line and the keys it should give, in order; the list is empty for blank lines, comments and
// a "type:" with nothing after it.
struct TokenCase {
  const char* line;
  std::vector<KeyCode> keys;
};

TEST(KeyScriptLine, EveryTokenGivesItsKeyCode) {
  // Names match in any case and may carry surrounding spaces or a trailing \r. Hex codes such as
  // 0x7f and 0x1C0D are taken as they are. A single character gives its own key. "type:" gives one
  // key per character, the space included.
  const TokenCase cases[] = {
      {"Enter", {0x1C0D}},
      {"Esc", {0x011B}},
      {"Space", {0x3920}},
      {"Tab", {0x0F09}},
      {"Shift+Tab", {0x0F00}},
      {"Backspace", {0x0E08}},
      {"Del", {0x5300}},
      {"Ins", {0x5200}},
      {"Up", {0x4800}},
      {"Down", {0x5000}},
      {"Left", {0x4B00}},
      {"Right", {0x4D00}},
      {"Home", {0x4700}},
      {"End", {0x4F00}},
      {"PgUp", {0x4900}},
      {"PgDn", {0x5100}},
      {"F1", {0x3B00}},
      {"F10", {0x4400}},
      {"Shift+F1", {0x5400}},
      {"Shift+F10", {0x5D00}},
      {"Ctrl+F1", {0x5E00}},
      {"Ctrl+F10", {0x6700}},
      {"Alt+F1", {0x6800}},
      {"Alt+F10", {0x7100}},
      {"Alt+A", {0x1E00}},
      {"Alt+z", {0x2C00}},
      {"Ctrl+A", {0x1E01}},  // the About box
      {"ctrl+e", {0x1205}},  // the owner card
      {"Ctrl+Z", {0x2C1A}},
      {"Menu", {0xC800}},
      {"Zoom", {0xD000}},
      {"m", {0x326D}},
      {"M", {0x324D}},
      {"F", {0x2146}},
      {"5", {0x0635}},
      {"0x1C0D", {0x1C0D}},
      {"0x7f", {0x007F}},
      {"enter", {0x1C0D}},
      {"sHIFT+tAB", {0x0F00}},
      {"BACKSPACE", {0x0E08}},
      {"  Esc  ", {0x011B}},
      {"Enter\r", {0x1C0D}},
      {"type:a B", {0x1E61, 0x3920, 0x3042}},
      {"type:", {}},
      {"", {}},
      {"   ", {}},
      {"# Enter", {}},
      {"#", {}},
  };
  for (const TokenCase& c : cases) {
    const KeyScriptLine parsed = ParseKeyScriptLine(c.line);
    EXPECT_NE(parsed.kind, KeyScriptLine::Kind::kBad) << c.line;
    EXPECT_EQ(parsed.keys, c.keys) << c.line;
    // The short way for a line naming one key gives the same key.
    const bool typed = std::string_view(c.line).starts_with("type:");
    const std::optional<KeyCode> single =
        c.keys.size() == 1 && !typed ? std::optional<KeyCode>(c.keys[0]) : std::nullopt;
    EXPECT_EQ(SingleKeyOf(c.line), single) << c.line;
  }
}

TEST(KeyScriptLine, FunctionKeysCountOneToTen) {
  for (int n = 1; n <= 10; ++n) {
    const std::string name = "F" + std::to_string(n);
    // Alt+Fn steps by 0x100 from kAltF1, so Alt+F3 is kAltF1 + 0x200.
    EXPECT_EQ(ParseKeyScriptLine(name).keys, std::vector<KeyCode>{key::F(n)}) << name;
    EXPECT_EQ(ParseKeyScriptLine("Alt+" + name).keys,
              std::vector<KeyCode>{static_cast<KeyCode>(key::kAltF1 + (n - 1) * 0x100)});
  }
}

TEST(KeyScriptLine, UnreadableTokensAreBad) {
  // Refused lines include names that are misspelt, prefixes or followed by more characters, F
  // numbers outside 1 to 10 or written F01, Alt or Ctrl with a digit, two letters or nothing, and
  // !snap without an absolute path.
  for (const char* line :
       {"Entr", "F0", "F11", "F01", "Shift+F", "Alt+1", "Alt+AB", "0x", "0x12345", "0xZZ", "ab",
        "!snap", "!snap relative.png", "!snapx /a.png", "Ctrl+1", "Ctrl+AB", "Ctrl+",
        // as a name for eight characters, not after them; or a name and more
        "Shift+Tap", "Backspacf", "Backspace2", "Enter2", "Ent\x01r",
        // bytes whose low seven bits are a letter of a name
        "\xC5nter", "Rig\xC8t", "\xE5sc"}) {
    EXPECT_EQ(ParseKeyScriptLine(line).kind, KeyScriptLine::Kind::kBad) << line;
    // SingleKeyOf gives nothing for each of them too.
    EXPECT_FALSE(SingleKeyOf(line)) << line;
  }
}

// A script in a regular file is checked whole before its first key, from
// where it is read next and without moving there; a pipe is not.
TEST(KeyScriptCheck, FindsTheFirstBadLineOfAFileOnly) {
  testing::TempFolder tmp;
  // skip is the offset the file is read from before the check; line numbers count from there, and
  // the offset must be the same afterwards.
  struct Case {
    std::string text;
    off_t skip;
    std::optional<KeyScriptFault> fault;
  };
  const Case cases[] = {
      {"Enter\n# fine\n\nCtrl+A\ntype:x y\n!snap /tmp/a.png\nEsc", 0, std::nullopt},
      {"", 0, std::nullopt},
      {"Enter\r\nEntr\r\nEsc\nF0\n", 0, KeyScriptFault{2, "Entr"}},
      {"Enter\nEsc\nlast line unended", 0, KeyScriptFault{3, "last line unended"}},
      // Read on from the second line: its numbers count from there.
      {"Entr\nEnter\nEsc\nF11\n", 5, KeyScriptFault{3, "F11"}},
  };
  for (const Case& c : cases) {
    tmp.Write("script.keys", c.text);
    const int fd = open((tmp / "script.keys").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    lseek(fd, c.skip, SEEK_SET);
    const std::optional<KeyScriptFault> fault = FirstBadKeyScriptLine(fd);
    ASSERT_EQ(fault.has_value(), c.fault.has_value()) << c.text;
    if (fault) {
      EXPECT_EQ(fault->line_number, c.fault->line_number) << c.text;
      EXPECT_EQ(fault->line, c.fault->line) << c.text;
    }
    // The offset must be restored so that KeyScript then reads from the same point.
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), c.skip) << "the offset stays";
    close(fd);
  }
  // A pipe cannot be looked ahead in without consuming it, so the check reports nothing and the
  // 'E' of "Entr" is still the next byte.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "Entr\n", 5), 5);
  EXPECT_FALSE(FirstBadKeyScriptLine(ends[0]).has_value()) << "a pipe is read as it comes";
  char byte = 0;
  EXPECT_EQ(read(ends[0], &byte, 1), 1) << "and nothing of it was taken";
  EXPECT_EQ(byte, 'E');
  close(ends[0]);
  close(ends[1]);
}

// The path is everything after "!snap ": its inner space is kept and the trailing space dropped.
TEST(KeyScriptLine, SnapTakesAnAbsolutePath) {
  const KeyScriptLine parsed = ParseKeyScriptLine("!snap /tmp/screen one.png ");
  EXPECT_EQ(parsed.kind, KeyScriptLine::Kind::kSnap);
  EXPECT_EQ(parsed.snap_path, "/tmp/screen one.png");
}

// A script on standard input: through a pipe, or from a file (read ahead
// and set back).
class KeyScriptTest : public ::testing::TestWithParam<bool> {
 protected:
  // true writes the text to a file opened read-only. false writes it into a pipe and closes the
  // write end, so the reader sees end of file after the text; the write comes before any reading,
  // so each text must fit in the pipe's buffer.
  void Feed(const std::string& text) {
    if (GetParam()) {
      tmp.Write("script.keys", text);
      read_end = open((tmp / "script.keys").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(read_end, 0);
      return;
    }
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(ends[1]);
    read_end = ends[0];
  }
  // Reads what KeyScript left, one byte at a time, until end of file.
  std::string Rest() {
    std::string rest;
    char byte;
    while (read(read_end, &byte, 1) == 1) rest += byte;
    return rest;
  }
  ~KeyScriptTest() override {
    if (read_end >= 0) close(read_end);
  }

  testing::TempFolder tmp;
  int read_end = -1;
  HeadlessScreen screen;
  testing::StringConsole console;
};

INSTANTIATE_TEST_SUITE_P(Inputs, KeyScriptTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Pipe"; });

// Comment, blank and whitespace-only lines give no key. \r\n is accepted, "type:ok" gives two keys
// and the unended F10 line still counts. Once the input is spent, each ReadKey gives Esc and
// nothing goes to err.
TEST_P(KeyScriptTest, GivesKeysInOrderThenEscForever) {
  Feed("# a comment\n\nDown\r\ntype:ok\n  \nF10");  // the last line has no line end
  KeyScript keys(read_end, screen, console);
  for (KeyCode expected : {key::kDown, key::OfChar('o'), key::OfChar('k'), key::kF10, key::kEsc,
                           key::kEsc, key::kEsc}) {
    EXPECT_EQ(keys.ReadKey(), expected);
  }
  EXPECT_EQ(console.err, "");
}

// On a pipe KeyScript must take no bytes past the Enter line, and on a file it must leave the
// offset just after that line, so the comment stays for whatever reads the descriptor next.
TEST_P(KeyScriptTest, NeverReadsAheadOfTheKeyItGives) {
  Feed("Enter\nAlt+F3\n# for the next process\n");
  KeyScript keys(read_end, screen, console);
  EXPECT_EQ(keys.ReadKey(), key::kEnter);
  EXPECT_EQ(Rest(), "Alt+F3\n# for the next process\n");
}

// Lines longer than any read ahead: a comment, then a bad token named whole.
TEST_P(KeyScriptTest, LongLinesAreTakenWhole) {
  const std::string long_token(700, 'x');
  Feed("# " + std::string(600, '-') + "\r\nDown\n" + long_token + "\nEsc\n");
  KeyScript keys(read_end, screen, console);
  EXPECT_EQ(keys.ReadKey(), key::kDown);
  EXPECT_THROW(keys.ReadKey(), ProgramExit);
  EXPECT_EQ(console.err, "qel: key script line 3: not a key: \"" + long_token + "\"\n");
  EXPECT_EQ(Rest(), "Esc\n");
}

TEST_P(KeyScriptTest, ABadTokenEndsTheProgramNamingTheLine) {
  Feed("Enter\n# fine\nEntre\nEsc\n");
  KeyScript keys(read_end, screen, console);
  EXPECT_EQ(keys.ReadKey(), key::kEnter);
  try {
    keys.ReadKey();
    ADD_FAILURE() << "no exit";
  } catch (const ProgramExit& exit) {
    // The exit code is kQuitCode, and the line number 3 counts the comment line.
    EXPECT_EQ(exit.code, kQuitCode);
  }
  EXPECT_EQ(console.err, "qel: key script line 3: not a key: \"Entre\"\n");
}

TEST_P(KeyScriptTest, SnapWritesTheScreenAndGivesNoKey) {
  // This tmp hides the fixture's, so the snaps go to a folder of their own.
  testing::TempFolder tmp;
  screen.Frame().Set(1, 1, true);
  Feed("!snap " + (tmp / "a.png") + "\n!snap " + (tmp / "missing/b.png") + "\nEnter\n");
  KeyScript keys(read_end, screen, console);
  EXPECT_EQ(keys.ReadKey(), key::kEnter);
  EXPECT_TRUE(tmp.Exists("a.png"));
  EXPECT_EQ(console.err, "qel: key script line 2: cannot write " + (tmp / "missing/b.png") + "\n");
}

}  // namespace
}  // namespace qel
