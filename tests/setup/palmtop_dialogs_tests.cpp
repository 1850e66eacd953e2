/*
 * Drives the icon directory, battery and volume dialogs through queued keys. Each test checks what
 * the dialog stores, which calls it makes to the fake palmtop (read back from its log), and that
 * the screen and main labels come back. Battery voltages are also checked directly through
 * BatteryHundredths and VoltageText.
 */
#include <gtest/gtest.h>

#include "setup/palmtop_dialogs.h"
#include "tests/setup/dialog_probe.h"

namespace qel {
namespace {

using testing::DialogFixture;
using testing::TextAt;

TEST(IconDirectoryDialogTest, StoresTheTextWithAFinalBackslashAndSaves) {
  struct Case {
    const char* typed;  // replaces the whole text; "" empties the field
    std::string stored;
  };
  const Case cases[] = {
      {"c:\\icons", "c:\\icons\\"},
      {"c:\\icons\\", "c:\\icons\\"},
      {"", "\\"},
      {"a:", "a:\\"},
  };
  for (const Case& c : cases) {
    DialogFixture f;
    // Typing nothing would leave the default text in place, so Backspace clears the field first
    // for the empty case; an empty field is stored as a lone backslash.
    if (*c.typed == '\0') f.Keys({key::kBackspace});
    f.Type(c.typed);
    f.Keys({key::kF10});
    RunIconDirectoryDialog(f.launcher);
    EXPECT_EQ(f.launcher.settings.icon_directory, c.stored) << c.typed;
    EXPECT_EQ(f.SettingsFileText(), SettingsText(f.launcher.settings)) << c.typed;
    EXPECT_EQ(f.m.fake.screen.frame, f.before) << c.typed;
    EXPECT_EQ(f.toolkit.labels(), kMainLabels);
  }
}

TEST(IconDirectoryDialogTest, SeventyEightCharactersAndTheBackslashFillTheField) {
  DialogFixture f;
  f.Type(std::string(90, 'd'));
  f.Keys({key::kF10});
  RunIconDirectoryDialog(f.launcher);
  // Of the 90 typed characters the field keeps 78, and the added backslash brings the stored text
  // to kPathTextMax, 79 characters.
  EXPECT_EQ(f.launcher.settings.icon_directory, std::string(78, 'd') + "\\");
  EXPECT_EQ(f.launcher.settings.icon_directory.size(), kPathTextMax);
}

TEST(IconDirectoryDialogTest, CancelStoresAndWritesNothing) {
  for (KeyCode cancel : {key::kF9, key::kEsc}) {
    DialogFixture f;
    f.Type("c:\\other");
    f.Keys({key::kEsc, cancel});  // the first Esc puts the text back
    RunIconDirectoryDialog(f.launcher);
    EXPECT_EQ(f.launcher.settings.icon_directory, kDefaultIconDirectory);
    EXPECT_FALSE(f.SettingsWritten());
    EXPECT_EQ(f.m.fake.screen.frame, f.before);
  }
}

TEST(IconDirectoryDialogTest, ShowsTheConfirmLabelsAndTheHint) {
  DialogFixture f;
  f.Keys({key::kF9});
  RunIconDirectoryDialog(f.launcher);
  ASSERT_EQ(f.m.keyboard.snapshots.size(), 1u);
  EXPECT_TRUE(testing::LabelRowShows(f.m.keyboard.snapshots[0], kConfirmLabels));
  // Window at (110,40): client area from (112,52).
  EXPECT_TRUE(
      TextAt(f.m.keyboard.snapshots[0], 112 + 49, 52 + 60, "Press F9 to cancel, F10 to accept."));
}

TEST(BatteryVoltageTest, SixteenBitArithmeticAsTheReadOutShowsIt) {
  struct Case {
    uint16_t raw;
    uint16_t hundredths;
    const char* text;
  };
  // The arithmetic wraps at 16 bits: for raw 2428 an intermediate value of 65556 becomes 20, which
  // is why a large raw reading can show a low voltage such as 1.59 V.
  const Case cases[] = {
      {0, 157, "1.57 V"},       {46, 281, "2.81 V"},   {53, 300, "3.00 V"},
      {57, 310, "3.10 V"},      {2428, 159, "1.59 V"},  // 65556 wraps to 20
      {65535, 6707, "67.07 V"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BatteryHundredths(c.raw), c.hundredths) << c.raw;
    EXPECT_EQ(VoltageText(c.raw), c.text) << c.raw;
  }
}

TEST(BatteryDialogTest, ReadsTheStatusShowsTheReadOutAndSetsWhatWasRead) {
  DialogFixture f;
  testing::FakePalmtop& palmtop = f.m.fake.palmtop;
  palmtop.charging = true;
  palmtop.main_raw = 0;
  palmtop.backup_raw = 53;
  f.Keys({key::kF10});
  RunBatteryDialog(f.toolkit);

  // The dialog reads the power status several times around reading both voltages; only the F10
  // accept adds the battery_type and charging calls, which repeat what was read.
  const std::vector<std::string> log = {
      "power_status 0048",
      "power_status 0048",
      "power_status 0048",
      "battery_voltage main 0",
      "battery_voltage backup 53",
      "power_status 0048",
      "power_status 0048",
      "battery_type 0",
      "charging 1",
  };
  EXPECT_EQ(palmtop.log, log);
  ASSERT_EQ(f.m.keyboard.snapshots.size(), 1u);
  const Framebuffer& shown = f.m.keyboard.snapshots[0];
  // Main raw 0 reads 1.57 V and backup raw 53 reads 3.00 V, matching the arithmetic cases; OK and
  // NO follow the card battery and the AC adapter, which this test does not set.
  EXPECT_TRUE(TextAt(shown, 230, 68, "1.57 V"));
  EXPECT_TRUE(TextAt(shown, 230, 86, "3.00 V"));
  EXPECT_TRUE(TextAt(shown, 230, 105, "OK"));
  EXPECT_TRUE(TextAt(shown, 230, 122, "NO"));
  EXPECT_TRUE(testing::LabelRowShows(shown, kConfirmLabels));
  EXPECT_EQ(f.m.fake.screen.frame, f.before);
  EXPECT_EQ(f.toolkit.labels(), kMainLabels);
}

TEST(BatteryDialogTest, ChangedTypeAndChargingAreSetOnAccept) {
  DialogFixture f;
  testing::FakePalmtop& palmtop = f.m.fake.palmtop;
  palmtop.battery_type = 1;
  palmtop.card_battery_low = true;
  palmtop.ac_adapter = true;
  // The focus starts on the charging box: Space ticks it; Alt+A picks
  // alkaline.
  f.Keys({key::kSpace, key::AltLetter('A'), key::kF10});
  RunBatteryDialog(f.toolkit);
  // One snapshot is taken per key read: Space, Alt+A and F10.
  ASSERT_EQ(f.m.keyboard.snapshots.size(), 3u);
  EXPECT_TRUE(TextAt(f.m.keyboard.snapshots[0], 230, 105, "LOW!"));
  EXPECT_TRUE(TextAt(f.m.keyboard.snapshots[0], 230, 122, "YES"));
  ASSERT_GE(palmtop.log.size(), 2u);
  // Alt+A turns the read type 1 into 0, and the ticked box sends charging 1; these are the last
  // two calls.
  EXPECT_EQ(palmtop.log[palmtop.log.size() - 2], "battery_type 0");
  EXPECT_EQ(palmtop.log.back(), "charging 1");
}

TEST(BatteryDialogTest, NickelCadmiumReadIsSetBackAndCancelSetsNothing) {
  {
    DialogFixture f;
    f.m.fake.palmtop.battery_type = 1;
    f.Keys({key::kF10});
    RunBatteryDialog(f.toolkit);
    const auto& log = f.m.fake.palmtop.log;
    // Accepting without changes writes back the type as read, 1, and charging as read, 0.
    EXPECT_EQ(log[log.size() - 2], "battery_type 1");
    EXPECT_EQ(log.back(), "charging 0");
  }
  for (KeyCode cancel : {key::kF9, key::kEsc}) {
    DialogFixture f;
    f.Keys({key::kSpace, cancel});
    RunBatteryDialog(f.toolkit);
    for (const std::string& line : f.m.fake.palmtop.log) {
      // rfind from position 0 is a prefix test, so no call of either kind may appear after a
      // cancel, even though Space ticked the box.
      EXPECT_EQ(line.rfind("battery_type", 0), std::string::npos);
      EXPECT_EQ(line.rfind("charging", 0), std::string::npos);
    }
    EXPECT_EQ(f.m.fake.screen.frame, f.before);
  }
}

TEST(VolumeDialogTest, SetsTheChosenLevelOnAcceptOnly) {
  struct Case {
    const char* what;
    uint8_t level;
    std::vector<KeyCode> keys;
    std::vector<std::string> log;
  };
  // With level 0 or 2 read, the focus starts on HIGH (3): Up from it gives 2, Down wraps to 0 and
  // Space picks 3. Alt+L picks 1 and a plain m picks 2, and cancelling logs only the read.
  const Case cases[] = {
      {"accepted as it was", 1, {key::kF10}, {"volume_get 1", "volume_set 1"}},
      {"Up from HIGH selects MEDIUM", 0, {key::kUp, key::kF10}, {"volume_get 0", "volume_set 2"}},
      {"Down from HIGH wraps to OFF", 2, {key::kDown, key::kF10}, {"volume_get 2", "volume_set 0"}},
      {"Space selects the focused HIGH",
       0,
       {key::kSpace, key::kF10},
       {"volume_get 0", "volume_set 3"}},
      {"hotkey", 3, {key::AltLetter('L'), key::kF10}, {"volume_get 3", "volume_set 1"}},
      {"plain letter", 3, {key::OfChar('m'), key::kF10}, {"volume_get 3", "volume_set 2"}},
      {"F9", 1, {key::kUp, key::kF9}, {"volume_get 1"}},
      {"Esc", 1, {key::kUp, key::kEsc}, {"volume_get 1"}},
  };
  for (const Case& c : cases) {
    DialogFixture f;
    f.m.fake.palmtop.volume = c.level;
    f.m.keyboard.keys.assign(c.keys.begin(), c.keys.end());
    RunVolumeDialog(f.toolkit);
    EXPECT_EQ(f.m.fake.palmtop.log, c.log) << c.what;
    EXPECT_EQ(f.m.fake.screen.frame, f.before) << c.what;
    EXPECT_EQ(f.toolkit.labels(), kMainLabels) << c.what;
  }
}

}  // namespace
}  // namespace qel
