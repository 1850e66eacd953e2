#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_machine.h"
#include "toolkit/hotkey_text.h"
#include "toolkit/toolkit.h"

namespace qel {
namespace {

using testing::FakeMachine;

bool RegionEquals(const Framebuffer& a, const Framebuffer& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (a.Get(x, y) != b.Get(x, y)) return false;
    }
  }
  return true;
}

bool AllBlack(const Framebuffer& frame, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!frame.Get(x, y)) return false;
    }
  }
  return true;
}

TEST(ToolkitTest, StartGraphicsChecksThePalmtopAndClearsTheScreen) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  fake.screen.frame.bits.fill(0xFF);
  EXPECT_TRUE(toolkit.StartGraphics());
  EXPECT_EQ(fake.palmtop.log,
            (std::vector<std::string>{"graphics_check ok", "machine_type 200lx"}));
  EXPECT_TRUE(fake.screen.graphics);
  EXPECT_EQ(fake.screen.frame, Framebuffer{});
  toolkit.EndGraphics();
  EXPECT_FALSE(fake.screen.graphics);
}

TEST(ToolkitTest, StartGraphicsFailsWithoutTheGraphicsService) {
  FakeMachine fake;
  fake.palmtop.graphics = false;
  Toolkit toolkit(fake.machine);
  EXPECT_FALSE(toolkit.StartGraphics());
  EXPECT_EQ(fake.palmtop.log, (std::vector<std::string>{"graphics_check fail"}));
  EXPECT_EQ(fake.screen.opened, 0);
}

TEST(ToolkitTest, BellAndKeys) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  fake.keys.Push(key::kF3);
  toolkit.Bell();
  EXPECT_EQ(fake.console.out, "\a");
  EXPECT_EQ(toolkit.ReadKey(), key::kF3);
  EXPECT_EQ(toolkit.ReadKey(), key::kEsc);
}

TEST(ToolkitTest, FatalExitLeavesGraphicsAndStopsWithTheCode) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  toolkit.StartGraphics();
  try {
    FatalExit(toolkit, "\a\nINIT: Failed to initialize QEL.\n", kQuitCode);
    FAIL() << "FatalExit returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, kQuitCode);
  }
  EXPECT_FALSE(fake.screen.graphics);
  EXPECT_EQ(fake.console.err, "Fatal error: \a\nINIT: Failed to initialize QEL.\n\n");
}

TEST(FormatClockTest, PalmtopDateAndTime) {
  const std::pair<DateTime, std::string_view> cases[] = {
      {{2026, 12, 12, 9, 30}, "Sat Dec 12, 2026  9:30am"},
      {{2000, 1, 1, 0, 5}, "Sat Jan 1, 2000 12:05am"},
      {{2024, 2, 29, 12, 0}, "Thu Feb 29, 2024 12:00pm"},
      {{1999, 7, 4, 23, 59}, "Sun Jul 4, 1999 11:59pm"},
  };
  for (const auto& [when, text] : cases) EXPECT_EQ(FormatClock(when), text);
}

TEST(ToolkitTest, TitleBarIsABlackBandWithTitleAndClockToX637) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  toolkit.gfx().SetFont(kFont10x11);
  toolkit.DrawTitleBar("QEL Vr.2.4 - HP200LX Tavolette.");
  EXPECT_EQ(toolkit.gfx().font(), kFont10x11);  // the caller's state is kept
  EXPECT_EQ(toolkit.gfx().rule(), Rule::kReplace);
  EXPECT_EQ(toolkit.gfx().color(), 1);

  const Framebuffer& frame = fake.screen.frame;
  EXPECT_TRUE(AllBlack(frame, 0, 0, 639, 0));
  EXPECT_TRUE(AllBlack(frame, 0, 9, 639, 9));
  EXPECT_TRUE(AllBlack(frame, 638, 0, 639, 9));
  for (int x = 0; x < 640; ++x) EXPECT_FALSE(frame.Get(x, 10)) << x;

  // White 8 x 8 text on black from (0, 1), and the clock's last cell ending at 637.
  Framebuffer expected;
  Graphics reference(expected);
  reference.FillRectangle(0, 0, 639, 9);
  reference.SetColor(0);
  reference.SetRule(Rule::kGlyph);
  reference.SetFont(kFont8x8);
  reference.Text(0, 1, "QEL Vr.2.4 - HP200LX Tavolette.");
  const std::string clock = "Sat Dec 12, 2026  9:30am";
  reference.Text(638 - 8 * static_cast<int>(clock.size()), 1, clock);
  EXPECT_TRUE(RegionEquals(frame, expected, 0, 0, 639, 9));
  EXPECT_FALSE(AllBlack(frame, 630, 1, 637, 8));  // the "m" is in the last cell
}

// Each key redraws the band; whatever happened to it in between, it ends as
// the band of its texts: covered, changed title, or a minute later.
TEST(ToolkitTest, TitleBarRedrawnAfterAKeyShowsItsTextsWhateverCoveredIt) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  toolkit.DrawTitleBar("QEL");
  const Framebuffer first = fake.screen.frame;
  Graphics& gfx = toolkit.gfx();

  gfx.SetColor(0);
  gfx.FillRectangle(100, 2, 101, 2);  // two pixels of the band painted over
  toolkit.DrawTitleBar("QEL");
  EXPECT_EQ(fake.screen.frame, first);

  fake.screen.frame.Clear();  // the whole screen gone, as a full-screen picture does
  toolkit.DrawTitleBar("QEL");
  EXPECT_EQ(fake.screen.frame, first);

  toolkit.DrawTitleBar("QEL!");
  EXPECT_NE(fake.screen.frame, first);
  toolkit.DrawTitleBar("QEL");
  EXPECT_EQ(fake.screen.frame, first);

  fake.clock.now.minute = 31;
  toolkit.DrawTitleBar("QEL");
  EXPECT_NE(fake.screen.frame, first);
  EXPECT_FALSE(RegionEquals(fake.screen.frame, first, 430, 1, 637, 8));  // the clock moved on
  EXPECT_TRUE(RegionEquals(fake.screen.frame, first, 0, 0, 429, 9));
}

TEST(ToolkitTest, LabelBarBoxesHaveTheirFixedPlaces) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  toolkit.ShowLabels({});
  const int starts[] = {31, 91, 151, 211, 275, 335, 395, 455, 519, 579};
  const Framebuffer& frame = fake.screen.frame;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(LabelBoxX(i), starts[i]);
    EXPECT_TRUE(AllBlack(frame, starts[i], 190, starts[i] + 57, 199)) << i;
    for (int y = 190; y <= 199; ++y) {
      EXPECT_FALSE(frame.Get(starts[i] - 1, y));
      EXPECT_FALSE(frame.Get(starts[i] + 58, y));
    }
  }
  int black = 0;
  for (int y = 188; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) black += frame.Get(x, y);
  }
  EXPECT_EQ(black, 10 * 58 * 10);
}

TEST(ToolkitTest, LabelsAreCentredInWhite8x8AtRow191) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  fake.screen.frame.bits.fill(0xFF);  // whatever stood there before
  const LabelSet labels = {"Help", "Add", "", "Delete", "", "", "", "TopCard", "Cancel", "O.K."};
  toolkit.ShowLabels(labels);
  EXPECT_EQ(toolkit.labels(), labels);
  const Framebuffer& frame = fake.screen.frame;
  for (int i = 0; i < 10; ++i) {
    const int box = LabelBoxX(i);
    Framebuffer expected;
    Graphics reference(expected);
    reference.FillRectangle(box, 190, box + 57, 199);
    reference.SetColor(0);
    reference.SetRule(Rule::kGlyph);
    reference.SetFont(kFont8x8);
    const int length = static_cast<int>(labels[i].size());
    reference.Text(box + (57 - 8 * length) / 2, 191, labels[i]);
    EXPECT_TRUE(RegionEquals(frame, expected, box - 1, 190, box + 58, 199)) << i;
    EXPECT_EQ(AllBlack(frame, box, 190, box + 57, 199), labels[i].empty()) << i;
  }
  EXPECT_FALSE(frame.Get(0, 195));  // the row is cleared between the boxes
  EXPECT_FALSE(frame.Get(639, 199));
}

// The labels shown again are the pixels of their texts, whatever covered
// the band in between or whichever texts were shown there meanwhile, and
// the texts may come from anywhere.
TEST(ToolkitTest, LabelsShownAgainWhateverCoveredThem) {
  constexpr LabelSet kMain = {"Help", "Add", "Edit", "", "", "", "", "", "PageUp", "PageDn"};
  FakeMachine first_time;
  Toolkit fresh(first_time.machine);
  fresh.ShowLabels(kMain);
  const Framebuffer expected = first_time.screen.frame;

  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  toolkit.ShowLabels(kMain);
  EXPECT_EQ(fake.screen.frame, expected);
  Graphics& gfx = toolkit.gfx();
  gfx.SetColor(0);
  gfx.FillRectangle(40, 192, 300, 197);  // a dialog's shadow over the band
  toolkit.ShowLabels(kMain);
  EXPECT_EQ(fake.screen.frame, expected);

  toolkit.ShowLabels(kConfirmLabels);
  EXPECT_NE(fake.screen.frame, expected);
  std::string help = "Help", page = "PageDn";  // the same texts, held elsewhere
  toolkit.ShowLabels({help, "Add", "Edit", "", "", "", "", "", "PageUp", page});
  EXPECT_EQ(fake.screen.frame, expected);
  toolkit.ShowLabels({help, "Add", "Edit", "", "", "", "", "", "PageUp", "PageUp"});
  EXPECT_NE(fake.screen.frame, expected) << "one text changed";
  EXPECT_EQ(toolkit.labels()[9], "PageUp");
}

// A dialog shows its labels over whatever view lies beneath and must leave
// that view's labels, not some fixed set, when it ends.
TEST(KeepLabelsTest, PutsBackTheLabelsItFound) {
  constexpr LabelSet kBeneath = {"One", "", "", "", "", "", "", "", "", "Ten"};
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  toolkit.StartGraphics();
  toolkit.ShowLabels(kBeneath);
  const Framebuffer before = fake.screen.frame;
  {
    KeepLabels keep(toolkit);
    toolkit.ShowLabels(kConfirmLabels);
    EXPECT_FALSE(RegionEquals(fake.screen.frame, before, 0, 190, 639, 199));
  }
  EXPECT_EQ(toolkit.labels(), kBeneath);
  EXPECT_EQ(fake.screen.frame, before);
}

// A fatal stop or a closed window unwinds through open dialogs: nothing is
// drawn on the way out.
TEST(KeepLabelsTest, DrawsNothingWhenLeftByAnException) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  toolkit.StartGraphics();
  constexpr LabelSet kBeneath = {"One", "", "", "", "", "", "", "", "", "Ten"};
  toolkit.ShowLabels(kBeneath);
  Framebuffer at_throw;
  try {
    KeepLabels keep(toolkit);
    toolkit.ShowLabels(kConfirmLabels);
    at_throw = fake.screen.frame;
    throw ProgramExit{kQuitCode};
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(fake.screen.frame, at_throw);
  EXPECT_EQ(toolkit.labels(), kConfirmLabels);
}

}  // namespace
}  // namespace qel
