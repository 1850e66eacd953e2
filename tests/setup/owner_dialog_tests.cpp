/*
 * Drives RunOwnerDialog through the fake keyboard: keys are queued on the fixture, the dialog runs
 * until F10 or a cancel, and then the settings, the settings file and the restored screen are
 * checked. Accepting writes the file even when nothing changed, and each cancel path tested writes
 * nothing.
 */
#include <gtest/gtest.h>

#include "setup/owner_dialog.h"
#include "tests/setup/dialog_probe.h"

namespace qel {
namespace {

using testing::DialogFixture;

// Old values in every field make it visible whether typing replaces a field or adds to it, and
// whether the check box changes from 0.
struct OwnerFixture : DialogFixture {
  OwnerFixture() {
    launcher.settings.owner = "Old Owner";
    launcher.settings.owner_title = "Old Street";
    launcher.settings.owner_company = "555";
    launcher.settings.top_card_path = "d:\\_sys\\topcard.pcx";
    launcher.settings.show_top_card = 0;
  }
};

TEST(OwnerDialogTest, AcceptCopiesTheFieldsAndWritesTheSettingsAtOnce) {
  OwnerFixture f;
  // Typing into a field that has just gained focus replaces its old text, as the expected values
  // show; Tab, Enter and Down each move focus to the next control.
  f.Type("Ada Lovelace");
  f.Keys({key::kTab});
  f.Type("1 Palm Street");
  f.Keys({key::kEnter});
  f.Type("555-0100");
  f.Keys({key::kDown});
  f.Type("c:\\my.pcx");
  // Tab reaches the top-card check box, Space ticks it so show_top_card goes from 0 to 1, and F10
  // accepts.
  f.Keys({key::kTab, key::kSpace, key::kF10});
  RunOwnerDialog(f.launcher);

  const ShellSettings& s = f.launcher.settings;
  EXPECT_EQ(s.owner, "Ada Lovelace");
  EXPECT_EQ(s.owner_title, "1 Palm Street");
  EXPECT_EQ(s.owner_company, "555-0100");
  EXPECT_EQ(s.top_card_path, "c:\\my.pcx");
  EXPECT_EQ(s.show_top_card, 1);
  EXPECT_EQ(f.SettingsFileText(), SettingsText(s));
  EXPECT_EQ(f.m.fake.screen.frame, f.before) << "screen and main labels given back";
  EXPECT_EQ(f.toolkit.labels(), kMainLabels);
}

TEST(OwnerDialogTest, AcceptWithoutChangesStillWritesTheFile) {
  OwnerFixture f;
  f.launcher.settings.show_top_card = 1;
  const ShellSettings unchanged = f.launcher.settings;
  f.Keys({key::kF10});
  RunOwnerDialog(f.launcher);
  EXPECT_EQ(f.launcher.settings, unchanged);
  EXPECT_EQ(f.SettingsFileText(), SettingsText(unchanged));
}

TEST(OwnerDialogTest, HotkeysReachTheirControls) {
  OwnerFixture f;
  // Alt+P jumps to the company field and Alt+A to the title field, while Alt+S toggles the box;
  // the owner field is never focused and keeps its old value.
  f.Keys({key::AltLetter('P')});
  f.Type("777");
  f.Keys({key::AltLetter('S'), key::AltLetter('A')});
  f.Type("Elm Road");
  f.Keys({key::kF10});
  RunOwnerDialog(f.launcher);
  EXPECT_EQ(f.launcher.settings.owner, "Old Owner");
  EXPECT_EQ(f.launcher.settings.owner_title, "Elm Road");
  EXPECT_EQ(f.launcher.settings.owner_company, "777");
  EXPECT_EQ(f.launcher.settings.show_top_card, 1);
}

TEST(OwnerDialogTest, FieldsHoldTheirLimits) {
  OwnerFixture f;
  const std::string long_text(90, 'x');
  // Each field gets 90 characters; characters past a field's limit are dropped, leaving 32, 36, 31
  // and 79.
  for (int field = 0; field < 4; ++field) {
    f.Type(long_text);
    f.Keys({key::kTab});
  }
  f.Keys({key::kF10});
  RunOwnerDialog(f.launcher);
  EXPECT_EQ(f.launcher.settings.owner.size(), 32u);
  EXPECT_EQ(f.launcher.settings.owner_title.size(), 36u);
  EXPECT_EQ(f.launcher.settings.owner_company.size(), 31u);
  EXPECT_EQ(f.launcher.settings.top_card_path.size(), 79u);
}

TEST(OwnerDialogTest, CancelChangesNothingAndWritesNothing) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {"F9", {key::OfChar('Z'), key::kF9}},
      {"Esc restores the field, a second Esc cancels", {key::OfChar('Z'), key::kEsc, key::kEsc}},
      {"Esc on the check box", {key::AltLetter('S'), key::kEsc}},
  };
  for (const Case& c : cases) {
    OwnerFixture f;
    const ShellSettings unchanged = f.launcher.settings;
    f.m.keyboard.keys.assign(c.keys.begin(), c.keys.end());
    RunOwnerDialog(f.launcher);
    EXPECT_EQ(f.launcher.settings, unchanged) << c.what;
    EXPECT_FALSE(f.SettingsWritten()) << c.what;
    // An empty queue shows the dialog read every queued key, so the second Esc was the one taken
    // as the cancel.
    EXPECT_TRUE(f.m.keyboard.keys.empty()) << c.what;
    EXPECT_EQ(f.m.fake.screen.frame, f.before) << c.what;
  }
}

TEST(OwnerDialogTest, OpensAtItsPlaceWithTheConfirmLabels) {
  OwnerFixture f;
  f.Keys({key::kF9});
  RunOwnerDialog(f.launcher);
  ASSERT_EQ(f.m.keyboard.snapshots.size(), 1u);
  const Framebuffer& shown = f.m.keyboard.snapshots[0];
  EXPECT_TRUE(testing::LabelRowShows(shown, kConfirmLabels));
  // The hint is centred in its 340-pixel box at (109,125) of the client
  // area, which starts at (32,32).
  EXPECT_TRUE(testing::TextAt(shown, 32 + 109, 32 + 125, "Press F9 to cancel, F10 to accept."));
  // x 29 matching the screen from before the dialog shows the window's left edge is at x 30, with
  // its frame at 30 and 31.
  EXPECT_EQ(shown.Get(29, 100), f.before.Get(29, 100)) << "nothing left of the window";
  EXPECT_TRUE(shown.Get(30, 100) && shown.Get(31, 100)) << "its 2-pixel frame";
}

}  // namespace
}  // namespace qel
