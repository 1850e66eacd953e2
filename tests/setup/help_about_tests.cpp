/*
 * Checks that ShowQuickHelp and ShowAbout draw their text where expected, read one key and put the
 * screen back exactly as it was. The text is checked on the keyboard's single snapshot, taken
 * while the window was up, because the screen has already been restored by the time the call
 * returns.
 */
#include <gtest/gtest.h>

#include "setup/help_about.h"
#include "tests/setup/screen_probe.h"

namespace qel {
namespace {

using testing::SnapshotMachine;
using testing::TextAt;

struct Line {
  int y;
  const char* text;
};

TEST(QuickHelpTest, FourteenLinesAtTheirPlaces) {
  const Line lines[] = {
      {8, "   PREDEFINED  L A U N C H   H O T K E Y S     "},
      {18, "       CTRL  F1-F8 = First row hotkeys.        "},
      {28, "       SHIFT F1-F8 = Second row hotkeys.       "},
      {38, "       ALT   F1-F8 = Third row hotkeys.        "},
      {48, "                                               "},
      {58, "         F U N C T I O N   K E Y S:            "},
      {68, " F1 = This help screen  F6 = Run with arguments"},
      {78, " F2 = Add application   F7 = Move application. "},
      {88, " F3 = Edit application  F8 = Display Topcard.  "},
      {98, " F4 = DEL  application  F9 = Page up [PGUP].   "},
      {108, " F5 = Run app. [ENTER]  F10= Page down [PGDN]. "},
      {118, "                                               "},
      {128, "        ARROWS = Select application.           "},
      {141, "   ESC = Quits QEL.  [SPACE] Info. screen."},
  };
  SnapshotMachine m;
  Toolkit toolkit(m.machine);
  ShowQuickHelp(toolkit);
  ASSERT_EQ(m.keyboard.snapshots.size(), 1u);
  for (const Line& line : lines) {
    // Each line is looked for 83 pixels from the left and 23 pixels below its listed y.
    EXPECT_TRUE(TextAt(m.keyboard.snapshots[0], 43 + 40, 23 + line.y, line.text)) << line.text;
  }
}

TEST(AboutTest, SixLinesOfTwentyFiveCharactersAtTheirPlaces) {
  SnapshotMachine m;
  Toolkit toolkit(m.machine);
  ShowAbout(toolkit);
  ASSERT_EQ(m.keyboard.snapshots.size(), 1u);
  const Framebuffer& shown = m.keyboard.snapshots[0];
  EXPECT_TRUE(TextAt(shown, 142 + 35, 62 + 4, "         QEL 2.4         "));
  EXPECT_TRUE(TextAt(shown, 142 + 35, 62 + 18, "        Tavolette        "));
  EXPECT_TRUE(TextAt(shown, 142 + 35, 62 + 32, "     The QEL project     "));
  // The credit lines are checked only for some black anywhere in a 250-pixel span across the
  // middle of each line, not for their words.
  for (int y : {50, 65, 80}) {
    bool ink = false;
    for (int x = 177; x < 177 + 250; ++x) ink = ink || shown.Get(x, 62 + y + 5);
    EXPECT_TRUE(ink) << "a credit line at client y " << y;
  }
}

// Any key, F1 included, closes either window and is not passed on; the
// screen is then exactly what it was.
TEST(HelpAboutTest, AnyKeyClosesAndTheScreenComesBackExactly) {
  using Show = void (*)(Toolkit&);
  for (Show show : {&ShowQuickHelp, &ShowAbout}) {
    for (KeyCode key : {key::kF1, key::kEsc, key::kEnter, key::OfChar('x')}) {
      SnapshotMachine m;
      Toolkit toolkit(m.machine);
      // A varied byte pattern fills the screen, so any pixel the window fails to restore shows up
      // when the frames are compared.
      for (size_t i = 0; i < m.fake.screen.frame.bits.size(); ++i) {
        m.fake.screen.frame.bits[i] = static_cast<uint8_t>(i * 7);
      }
      const Framebuffer before = m.fake.screen.frame;
      // kF2 is queued after the closing key; finding it still queued shows the window read exactly
      // one key and did not act on a second.
      m.keyboard.keys = {key, key::kF2};
      show(toolkit);
      EXPECT_EQ(m.keyboard.snapshots.size(), 1u);
      EXPECT_NE(m.keyboard.snapshots[0], before) << "the window was drawn";
      EXPECT_EQ(m.fake.screen.frame, before);
      EXPECT_EQ(m.keyboard.keys.size(), 1u) << "only one key read";
    }
  }
}

}  // namespace
}  // namespace qel
