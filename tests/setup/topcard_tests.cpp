#include <gtest/gtest.h>

#include "palmtop/bytes.h"
#include "setup/pcx.h"
#include "setup/topcard.h"
#include "shell/main_screen.h"
#include "shell/settings.h"
#include "shell/setup_commands.h"
#include "shell/startup.h"
#include "tests/setup/screen_probe.h"

namespace qel {
namespace {

using testing::SnapshotMachine;
using testing::TextAt;

// A 640 x 200 picture, black everywhere but a white square at the top left.
std::vector<uint8_t> BlackPicture() {
  std::vector<uint8_t> image(image::kHeaderSize + 80 * 200, 0xFF);
  PutU16(image, 0, 1);
  PutU16(image, 2, 1);
  PutU16(image, image::kWidthOffset, 640);
  PutU16(image, image::kHeightOffset, 200);
  for (int row = 0; row < 16; ++row) image[8 + row * 80] = image[8 + row * 80 + 1] = 0;
  return image;
}

// Only the title bar and the main labels on a white screen.
Framebuffer MainFurniture(Machine& machine) {
  testing::FakeScreen screen;
  Machine other{machine.dos,   machine.palmtop, screen,         machine.keyboard,
                machine.clock, machine.memory,  machine.console};
  Toolkit toolkit(other);
  toolkit.DrawTitleBar(kTitleText);
  toolkit.ShowLabels(kMainLabels);
  return screen.frame;
}

struct TopCardFixture {
  SnapshotMachine m;
  Toolkit toolkit{m.machine};
  Launcher launcher{toolkit};

  TopCardFixture() {
    m.fake.dos.SetFile(kDefaultTopCardPath, EncodePcx(BlackPicture()));
    launcher.settings.show_top_card = 1;
  }
};

TEST(LoadTopCardTest, ReadsOnlyWithShowTopCardAndFallsBackToTheDefault) {
  struct Case {
    const char* what;
    uint16_t show_top_card;
    const char* top_card_path;
    bool own_file;
    bool default_file;
    bool loaded;
    int width;  // of the picture loaded
  };
  const Case cases[] = {
      {"switched off: nothing read", 0, "c:\\mine.pcx", true, true, false, 0},
      {"own picture", 1, "c:\\mine.pcx", true, true, true, 8},
      {"own path missing: the default picture", 1, "c:\\gone.pcx", true, true, true, 640},
      {"own file refused: the default picture", 1, "c:\\bad.pcx", true, true, true, 640},
      {"neither: no picture", 1, "c:\\gone.pcx", false, false, false, 0},
  };
  for (const Case& c : cases) {
    TopCardFixture f;
    if (!c.default_file) f.m.fake.dos.Delete(kDefaultTopCardPath);
    if (c.own_file) {
      std::vector<uint8_t> small(8 + 2, 0);
      PutU16(small, image::kWidthOffset, 8);
      PutU16(small, image::kHeightOffset, 2);
      f.m.fake.dos.SetFile("c:\\mine.pcx", EncodePcx(small));
      f.m.fake.dos.SetFile("c:\\bad.pcx", std::vector<uint8_t>(40, 0));
    }
    f.launcher.settings.show_top_card = c.show_top_card;
    f.launcher.settings.top_card_path = c.top_card_path;
    LoadTopCard(f.launcher);
    ASSERT_EQ(f.launcher.top_card.has_value(), c.loaded) << c.what;
    if (c.loaded) {
      EXPECT_EQ(f.launcher.top_card->width_px(), c.width) << c.what;
    }
    EXPECT_EQ(f.m.fake.memory.UsedBytes() > 0, c.loaded) << c.what;
  }
}

TEST(ShowTopCardTest, PictureAndOwnerLinesUntilAKeyThenTheMainFurniture) {
  TopCardFixture f;
  f.launcher.settings.owner = "Ada Owner";
  f.launcher.settings.owner_title = "1 Palm Street";
  f.launcher.settings.owner_company = "555-0100";
  LoadTopCard(f.launcher);
  f.m.fake.screen.frame.bits.fill(0x55);  // something to be replaced
  f.m.keyboard.keys = {key::kF1};

  ShowTopCard(f.launcher);

  ASSERT_EQ(f.m.keyboard.snapshots.size(), 1u) << "one key, consumed";
  EXPECT_TRUE(f.m.keyboard.keys.empty());
  const Framebuffer& card = f.m.keyboard.snapshots[0];
  EXPECT_FALSE(card.Get(0, 0)) << "the picture's white corner at (0,0)";
  EXPECT_FALSE(card.Get(15, 15));
  EXPECT_TRUE(card.Get(16, 0));
  EXPECT_TRUE(card.Get(639, 199));
  EXPECT_TRUE(TextAt(card, 152, 75, "Ada Owner"));
  EXPECT_TRUE(TextAt(card, 152, 95, "1 Palm Street"));
  EXPECT_TRUE(TextAt(card, 165, 115, "555-0100"));
  EXPECT_TRUE(card.Get(151, 80)) << "the picture stays left of the owner line";
  EXPECT_TRUE(card.Get(152 + 9 * 10, 80)) << "and right of it";

  EXPECT_EQ(f.m.fake.screen.frame, MainFurniture(f.m.machine));
  EXPECT_EQ(f.toolkit.labels(), kMainLabels);
}

// A hand-edited settings file may hold 59 characters a line, more than the
// screen has room for from the lines' places: each line is drawn from its
// place as far as the screen shows it, the character at the edge cut by it.
TEST(ShowTopCardTest, OwnerLinesOfAHandEditedSettingsFileRunToTheScreensEdge) {
  TopCardFixture f;
  const std::string owner = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvw";
  const std::string title = "Palm Street 1, 12345 Springfield, Far Country, Planet Earth";
  const std::string company = "Phone +1 555 0100, fax +1 555 0101, mobile +1 555 0102 (wk)";
  ASSERT_EQ(owner.size(), 59u);
  ASSERT_EQ(title.size(), 59u);
  ASSERT_EQ(company.size(), 59u);
  f.m.fake.dos.AddDirectory("c:\\_dat");
  f.m.fake.dos.SetFile("c:\\_dat\\applst.env",
                       "OWNER: " + owner + "\r\nTITLE: " + title + "\r\nCOMPANY: " + company +
                           "\r\nICONS: a:\\system\\icons\\\r\nTOPCARD: d:\\_sys\\topcard.pcx\r\n"
                           "0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n129\r\n0\r\n");
  LoadSettings(f.launcher);
  ASSERT_EQ(f.launcher.settings.owner, owner);
  ASSERT_EQ(f.launcher.settings.show_top_card, 1);
  LoadTopCard(f.launcher);
  f.m.keyboard.keys = {key::kEnter};

  ShowTopCard(f.launcher);

  ASSERT_EQ(f.m.keyboard.snapshots.size(), 1u);
  const Framebuffer& card = f.m.keyboard.snapshots[0];
  struct Line {
    int x, y;
    const std::string& text;
  };
  for (const Line line : {Line{152, 75, owner}, Line{152, 95, title}, Line{165, 115, company}}) {
    // The whole text drawn alone, as the font draws it in black on white; the
    // card must hold its cells from the line's place to the screen's edge.
    Framebuffer expected;
    Graphics gfx(expected);
    gfx.SetFont(kFont10x11);
    gfx.SetColor(1);
    gfx.SetRule(Rule::kReplace);
    gfx.Text(line.x, line.y, line.text);
    for (int y = line.y; y < line.y + 11; ++y) {
      for (int x = line.x; x < Framebuffer::kWidth; ++x) {
        ASSERT_EQ(card.Get(x, y), expected.Get(x, y)) << line.text << " at " << x << "," << y;
      }
    }
    // The text runs past the edge, which cuts one of its characters.
    EXPECT_GT(line.x + 10 * static_cast<int>(line.text.size()), Framebuffer::kWidth);
    EXPECT_NE((Framebuffer::kWidth - line.x) % 10, 0);
    EXPECT_TRUE(card.Get(line.x - 1, line.y + 5)) << "the picture left of " << line.text;
  }
  // Between the lines and above and below them the picture stays, to the edge.
  for (const int y : {74, 86, 94, 106, 114, 126}) {
    for (int x = 560; x < Framebuffer::kWidth; ++x) ASSERT_TRUE(card.Get(x, y)) << x << "," << y;
  }
}

TEST(ShowTopCardTest, NothingWhenSwitchedOffAndOnlyClearsSkip) {
  struct Case {
    const char* what;
    uint16_t show_top_card;
    uint16_t skip_top_card;
    uint16_t skip_after;
  };
  const Case cases[] = {
      {"switched off", 0, 0, 0},
      {"switched off, skip stays", 0, 1, 1},
      {"skipped once after a launch", 1, 1, 0},
  };
  for (const Case& c : cases) {
    TopCardFixture f;
    LoadTopCard(f.launcher);
    f.launcher.settings.show_top_card = c.show_top_card;
    f.launcher.settings.skip_top_card = c.skip_top_card;
    f.m.fake.screen.frame.bits.fill(0x33);
    const Framebuffer before = f.m.fake.screen.frame;
    ShowTopCard(f.launcher);
    EXPECT_EQ(f.m.fake.screen.frame, before) << c.what;
    EXPECT_TRUE(f.m.keyboard.snapshots.empty()) << c.what << ": no key read";
    EXPECT_EQ(f.launcher.settings.skip_top_card, c.skip_after) << c.what;
  }
}

TEST(ShowTopCardTest, SkippedAtStartShownOnTheNextCall) {
  TopCardFixture f;
  LoadTopCard(f.launcher);
  f.launcher.settings.skip_top_card = 1;
  ShowTopCard(f.launcher);
  EXPECT_TRUE(f.m.keyboard.snapshots.empty());
  ShowTopCard(f.launcher);  // F8 in the same run
  EXPECT_EQ(f.m.keyboard.snapshots.size(), 1u);
}

TEST(ShowTopCardTest, NoPictureClearsAndRedrawsWithoutWaiting) {
  TopCardFixture f;  // switched on during the run: nothing was loaded at start
  f.m.fake.screen.frame.bits.fill(0xAA);
  ShowTopCard(f.launcher);
  EXPECT_TRUE(f.m.keyboard.snapshots.empty());
  EXPECT_EQ(f.m.fake.screen.frame, MainFurniture(f.m.machine));
}

// Start-up: the card is shown on a fresh start, skipped once after a launch
// (which leaves `skip_top_card` 0 in memory), and never with it switched off.
TEST(StartUpTopCardTest, ShownAtStartUnlessJustBackFromALaunch) {
  struct Case {
    const char* what;
    uint16_t show_top_card;
    uint16_t skip_top_card;
    bool shown;
  };
  const Case cases[] = {
      {"fresh start with the card on", 1, 0, true},
      {"back from a launch", 1, 1, false},
      {"card switched off", 0, 0, false},
  };
  for (const Case& c : cases) {
    TopCardFixture f;
    ShellSettings stored;
    stored.owner = "Ada Owner";
    stored.show_top_card = c.show_top_card;
    stored.skip_top_card = c.skip_top_card;
    stored.fresh_start = 0;
    f.m.fake.dos.AddDirectory("c:\\_dat");
    f.m.fake.dos.SetFile(kSettingsPath, SettingsText(stored));
    StartUp(f.launcher);
    ASSERT_EQ(f.m.keyboard.snapshots.size(), c.shown ? 1u : 0u) << c.what;
    if (c.shown) {
      EXPECT_TRUE(TextAt(f.m.keyboard.snapshots[0], 152, 75, "Ada Owner"));
    }
    EXPECT_EQ(f.launcher.top_card.has_value(), c.show_top_card == 1) << c.what;
    EXPECT_EQ(f.launcher.settings.skip_top_card, 0) << c.what;
  }
}

}  // namespace
}  // namespace qel
