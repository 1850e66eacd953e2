/*
 * Tests the settings file both ways. SaveSettings writes five keyed text lines and then eight
 * number lines, each ended by CR LF. LoadSettings reads the lines back by position onto whatever
 * the settings already hold. The save tests compare the exact bytes against older files of other
 * lengths and under refused writes, where the old file must survive and nothing may stay at
 * kSettingsTempPath. The load tests feed hand-edited or cut-short files, and every readable value
 * must be taken while every other field keeps its default.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/settings_file.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

using testing::FakeDos;

// What default settings give with saved_zoom 0x81 and fresh_start 0: the seventh number line reads
// 129 and the eighth 0, while the sixth line's 1 comes from the defaults, since no test sets that
// field.
constexpr const char* kFreshStartFile =
    "OWNER: \r\n"
    "TITLE: \r\n"
    "COMPANY: \r\n"
    "ICONS: a:\\system\\icons\\\r\n"
    "TOPCARD: d:\\_sys\\topcard.pcx\r\n"
    "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n129\r\n0\r\n";

TEST(SaveSettings, FreshStartWritesTheExactBytes) {
  FakeDos dos;
  dos.AddDirectory("c:\\_dat");
  ShellSettings settings;
  settings.saved_zoom = 0x81;
  settings.fresh_start = 0;
  SaveSettings(dos, settings);
  EXPECT_EQ(dos.FileText("c:\\_dat\\applst.env"), kFreshStartFile);
}

TEST(SaveSettings, CutsAnOldLongerFile) {
  FakeDos dos;
  // The old 2000-byte file must be cut to the new length, not just written over at its start.
  dos.SetFile("c:\\_dat\\applst.env", std::string(2000, 'x'));
  ShellSettings settings;
  settings.saved_zoom = 0x81;
  settings.fresh_start = 0;
  SaveSettings(dos, settings);
  EXPECT_EQ(dos.FileText("c:\\_dat\\applst.env"), kFreshStartFile);
}

TEST(SaveSettings, WritesSignedFieldsAsTheirUnsignedWord) {
  FakeDos dos;
  dos.AddDirectory("c:\\_dat");
  ShellSettings settings;
  // Negative values are written as their 16-bit two's complement, so -1 gives 65535 and -8 gives
  // 65528, on consecutive lines.
  settings.selection = -1;
  settings.first_visible = -8;
  SaveSettings(dos, settings);
  const std::string text = dos.FileText("c:\\_dat\\applst.env");
  EXPECT_NE(text.find("\r\n65535\r\n65528\r\n"), std::string::npos) << text;
}

TEST(SaveSettings, WithoutTheFolderWritesNothing) {
  // SaveSettings does not create c:\_dat, so no file appears.
  FakeDos dos;  // no c:\_dat
  SaveSettings(dos, ShellSettings{});
  EXPECT_FALSE(dos.HasFile("c:\\_dat\\applst.env"));
}

// Whatever the file held before, a save leaves exactly the new text: a file
// of the same length is written over, and no byte of an old longer file may
// be left behind the new text.
struct OldFileCase {
  const char* name;
  std::string old_text;
};

class SaveSettingsOver : public ::testing::TestWithParam<OldFileCase> {};

TEST_P(SaveSettingsOver, LeavesExactlyTheNewText) {
  FakeDos dos;
  dos.AddDirectory("c:\\_dat");
  dos.SetFile(kSettingsPath, GetParam().old_text);
  ShellSettings settings;
  settings.saved_zoom = 0x81;
  settings.fresh_start = 0;
  SaveSettings(dos, settings);
  EXPECT_EQ(dos.FileText(kSettingsPath), kFreshStartFile);
  EXPECT_FALSE(dos.HasFile(kSettingsTempPath));
}

std::string WithLastDigit(char digit) {
  std::string text = kFreshStartFile;
  // size() - 3 steps back over the closing CR LF onto fresh_start's 0. The result is a file of the
  // same length that differs in one byte.
  text[text.size() - 3] = digit;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveSettingsOver,
    ::testing::Values(OldFileCase{"TheSameText", kFreshStartFile},
                      OldFileCase{"OneDigitOtherwise", WithLastDigit('1')},
                      OldFileCase{"OneByteLonger", std::string(kFreshStartFile) + "x"},
                      OldFileCase{"OneByteShorter", std::string(kFreshStartFile).substr(1)},
                      OldFileCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused write keeps a file of the same length as it was, too.
TEST(SaveSettings, AFailedWriteOverAFileOfTheSameLengthKeepsIt) {
  FakeDos dos;
  dos.SetFile(kSettingsPath, WithLastDigit('1'));
  // Every write is refused, so the old file must stay byte for byte, though it differs from what a
  // save would write.
  dos.FailWrites(true);
  ShellSettings settings;
  settings.saved_zoom = 0x81;
  settings.fresh_start = 0;
  SaveSettings(dos, settings);
  EXPECT_EQ(dos.FileText(kSettingsPath), WithLastDigit('1'));
  EXPECT_FALSE(dos.HasFile(kSettingsTempPath));
}

// A save that cannot be completed (a full disk, a write refused) leaves the
// old file whole: a torn one would read as a fresh start.
TEST(SaveSettings, AFailedWriteKeepsTheOldFileAndNoTemporary) {
  FakeDos dos;
  dos.SetFile("c:\\_dat\\applst.env", kFreshStartFile);
  dos.FailWrites(true);
  ShellSettings settings;
  settings.owner = "Someone Else";
  SaveSettings(dos, settings);
  EXPECT_EQ(dos.FileText("c:\\_dat\\applst.env"), kFreshStartFile);
  EXPECT_FALSE(dos.HasFile(kSettingsTempPath));
}

TEST(Settings, EveryFieldSurvivesASaveAndALoad) {
  FakeDos dos;
  dos.AddDirectory("c:\\_dat");
  ShellSettings saved;
  saved.owner = "Ada Lovelace";
  saved.owner_title = "  12 Engine Row  ";
  saved.owner_company = "555-0100";
  saved.icon_directory = "c:\\icons\\";
  saved.top_card_path = "c:\\pics\\me.pcx";
  // A negative selection must come back as -3, not as 65533.
  saved.selection = -3;
  saved.first_visible = 40;
  saved.skip_top_card = 1;
  saved.pause_on_return = 1;
  saved.show_top_card = 1;
  saved.small_names = 0;
  saved.saved_zoom = 0x85;
  saved.fresh_start = 0;
  SaveSettings(dos, saved);
  ShellSettings loaded;
  LoadSettings(dos, loaded);
  // Blanks before a value are skipped on reading, the ones after it stay.
  saved.owner_title = "12 Engine Row  ";
  EXPECT_EQ(loaded, saved);
}

TEST(LoadSettings, MissingFileChangesNothing) {
  FakeDos dos;
  ShellSettings settings;
  settings.owner = "kept";
  LoadSettings(dos, settings);
  ShellSettings expected;
  expected.owner = "kept";
  EXPECT_EQ(settings, expected);
}

// A hand-edited or cut-short file, and the settings it gives over the defaults.
struct HandEditedCase {
  const char* name;
  std::string file;
  ShellSettings expected;
};

// Builds default settings and applies one change; the capture-free lambdas in the cases convert to
// this function pointer.
ShellSettings With(void (*change)(ShellSettings&)) {
  ShellSettings settings;
  change(settings);
  return settings;
}

// The five text lines in their fixed order; each case appends its own number lines.
const std::string kTexts =
    "OWNER: Ann\r\nTITLE: Road 1\r\nCOMPANY: Co\r\nICONS: c:\\i\\\r\nTOPCARD: c:\\t.pcx\r\n";
void SetTexts(ShellSettings& s) {
  s.owner = "Ann";
  s.owner_title = "Road 1";
  s.owner_company = "Co";
  s.icon_directory = "c:\\i\\";
  s.top_card_path = "c:\\t.pcx";
}

std::vector<HandEditedCase> HandEditedCases() {
  return {
      {"EndsAfterLine7", kTexts + "30\r\n24\r\n", With([](ShellSettings& s) {
         SetTexts(s);
         s.selection = 30;
         s.first_visible = 24;
       })},
      {"EndsAfterLine7WithoutLineEnd", kTexts + "30\r\n24", With([](ShellSettings& s) {
         SetTexts(s);
         s.selection = 30;
         s.first_visible = 24;
       })},
      {"EndsInsideTheTexts", "OWNER: Ann\r\nTITLE: Road 1\r\n", With([](ShellSettings& s) {
         // A file ending among the text lines sets only the lines it holds.
         s.owner = "Ann";
         s.owner_title = "Road 1";
       })},
      {"EmptyTopCardKeepsTheDefault", "OWNER: \r\nTITLE: \r\nCOMPANY: \r\nICONS: \r\nTOPCARD: \r\n",
       ShellSettings{}},
      {"KeyAloneKeepsTheValue", "OWNER:\r\nTITLE:   \r\nCOMPANY:\r\nICONS:\r\nTOPCARD:\r\n",
       ShellSettings{}},
      {"BlanksBeforeAValueSkippedAfterItKept", "OWNER:    Ann  \r\nTITLE:\t\tx y \r\n",
       With([](ShellSettings& s) {
         // Blanks and tabs after the colon are skipped; blanks inside and after the value stay.
         s.owner = "Ann  ";
         s.owner_title = "x y ";
       })},
      {"KeysAreNotCompared", "TOPCARD: first\r\nWHATEVER second\r\n", With([](ShellSettings& s) {
         // Lines are taken by position, not by key. The first line fills owner though it says
         // TOPCARD, and a line without a colon still gives the text after its key word.
         s.owner = "first";
         s.owner_title = "second";
       })},
      {"LettersInANumberStopTheNumbers", kTexts + "5\r\n0\r\n1x\r\n1\r\n1\r\n0\r\n133\r\n0\r\n",
       With([](ShellSettings& s) {
         // "1x" on the third number line ends the numbers. The two before it are read,
         // first_visible's 0 matching its default, and the 133 below is never reached.
         SetTexts(s);
         s.selection = 5;
       })},
      {"EmptyNumberLineStopsTheNumbers", kTexts + "5\r\n\r\n1\r\n", With([](ShellSettings& s) {
         // An empty second number line stops reading, so the 1 after it is ignored.
         SetTexts(s);
         s.selection = 5;
       })},
      {"NumbersWithSignsAndBlanks", kTexts + " -1 \r\n+16\r\n1\r\n1\r\n1\r\n0\r\n65535\r\n0\r\n",
       With([](ShellSettings& s) {
         SetTexts(s);
         s.selection = -1;
         s.first_visible = 16;
         s.skip_top_card = 1;
         s.pause_on_return = 1;
         s.show_top_card = 1;
         s.small_names = 0;
         // 65535 on the saved_zoom line reads back as -1, the signed value of the same 16-bit
         // word.
         s.saved_zoom = -1;
         s.fresh_start = 0;
       })},
      {"NumberBeyondSixteenBitsStops", kTexts + "70000\r\n8\r\n",
       With([](ShellSettings& s) { SetTexts(s); })},
      {"LineFeedAloneEndsALine",
       "OWNER: Ann\nTITLE: Road 1\nCOMPANY: Co\nICONS: c:\\i\\\n"
       "TOPCARD: c:\\t.pcx\n7\n0\n",
       With([](ShellSettings& s) {
         SetTexts(s);
         s.selection = 7;
       })},
      {"CtrlZEndsTheFile",
       kTexts + "7\r\n\x1A"
                "8\r\n",
       With([](ShellSettings& s) {
         // Ctrl-Z (0x1A) ends the file, so 7 is read and 8 is not. The literal is split so the 8
         // is not taken into the hex escape.
         SetTexts(s);
         s.selection = 7;
       })},
      {"CtrlZInsideALineEndsItAndTheFile", kTexts + "12\x1A" "3\r\n8\r\n",
       With([](ShellSettings& s) {
         // A Ctrl-Z inside a line ends the line and the file: 12 is read, and the split literal
         // keeps the 3 out of the escape.
         SetTexts(s);
         s.selection = 12;
       })},
      {"OverlongTextsAreCutToTheirFields",
       "OWNER: " + std::string(70, 'o') + "\r\nTITLE: " + std::string(200, 't') +
           "\r\nCOMPANY: c\r\nICONS: " + std::string(100, 'i') +
           "\r\nTOPCARD: " + std::string(600, 'p') + "\r\n9\r\n",
       With([](ShellSettings& s) {
         // Each text is cut to its field: 70 and 200 characters to 59, and 100 and 600 to 79. The
         // number line after the cut lines is still read.
         s.owner = std::string(59, 'o');
         s.owner_title = std::string(59, 't');
         s.owner_company = "c";
         s.icon_directory = std::string(79, 'i');
         s.top_card_path = std::string(79, 'p');
         s.selection = 9;
       })},
  };
}

class LoadSettingsHandEdited : public ::testing::TestWithParam<HandEditedCase> {};

TEST_P(LoadSettingsHandEdited, TakesWhatItCanReadAndKeepsTheRest) {
  FakeDos dos;
  dos.SetFile("c:\\_dat\\applst.env", GetParam().file);
  ShellSettings settings;
  LoadSettings(dos, settings);
  EXPECT_EQ(settings, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadSettingsHandEdited, ::testing::ValuesIn(HandEditedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveSettings, AnEmptyTopCardLineWritesTheDefaultBack) {
  FakeDos dos;
  dos.SetFile("c:\\_dat\\applst.env",
              "OWNER: \r\nTITLE: \r\nCOMPANY: \r\nICONS: \r\nTOPCARD: \r\n");
  ShellSettings settings;
  // Loading empty values keeps the default top card path, so the save writes that path back rather
  // than an empty TOPCARD line.
  LoadSettings(dos, settings);
  SaveSettings(dos, settings);
  EXPECT_NE(dos.FileText("c:\\_dat\\applst.env").find("TOPCARD: d:\\_sys\\topcard.pcx\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace qel
