/*
 * Tests window placement, drawing and restoring against a fake machine's framebuffer. Each test
 * builds a FakeMachine and a Toolkit over it, opens Window objects from corners or a WindowSize
 * with a WindowStyle, then reads pixels back from fake.screen.frame. The restore tests first fill
 * the screen with a pseudo-random pattern and compare the whole frame after Close or destruction.
 * A window must therefore give back exactly what it covered, and nested windows must do so
 * innermost first.
 */
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/fake_machine.h"
#include "toolkit/window.h"

namespace qel {
namespace {

using testing::FakeMachine;

// A screen that is neither blank nor regular, so a misplaced restore shows.
void FillPattern(Framebuffer& frame) {
  // The seed is a 32-bit unsigned value, so the multiply wraps instead of overflowing. Each byte
  // takes bits 16 to 23 of the running seed, and the fixed start paints the same pattern on every
  // run.
  uint32_t seed = 12345;
  for (uint8_t& byte : frame.bits) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<uint8_t>(seed >> 16);
  }
}

bool AllBlack(const Framebuffer& frame, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!frame.Get(x, y)) return false;
    }
  }
  return true;
}

struct ClientCase {
  int x0, y0, x1, y1, border;
  int client_x, client_y;
};

TEST(WindowTest, ClientAreaStartsRightOfTheBorderAndBelowTheTitleBand) {
  // With a 2-pixel border the client corner is (x0 + 2, y0 + 12), so (140, 50) gives (142, 62).
  // The 13-pixel row and the zero-border row pin (43, 23) and (10, 22).
  const ClientCase cases[] = {
      {30, 20, 584, 174, 2, 32, 32},   {30, 10, 600, 190, 13, 43, 23},
      {140, 50, 470, 160, 2, 142, 62}, {70, 32, 568, 162, 2, 72, 44},
      {110, 40, 544, 135, 2, 112, 52}, {10, 10, 100, 100, 0, 10, 22},
  };
  for (const ClientCase& c : cases) {
    FakeMachine fake;
    Toolkit toolkit(fake.machine);
    Window window(toolkit, c.x0, c.y0, c.x1, c.y1, "T", WindowStyle{.border_px = c.border});
    EXPECT_EQ(window.client_x(), c.client_x) << c.x0 << "," << c.y0;
    EXPECT_EQ(window.client_y(), c.client_y) << c.x0 << "," << c.y0;
  }
}

TEST(WindowTest, ASizeCountsPixelsFromTheTopLeftCorner) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  // The last column is 30 + 554 - 1 = 583 and the last row is 20 + 154 - 1 = 173. The shadow is
  // off, so nothing past them may turn black.
  Window window(toolkit, 30, 20, WindowSize{554, 154}, "Owner", WindowStyle{.shadow = false});
  const Framebuffer& frame = fake.screen.frame;
  EXPECT_TRUE(AllBlack(frame, 583, 20, 583, 173));  // the right edge: 554 pixels from x 30
  EXPECT_TRUE(AllBlack(frame, 30, 173, 583, 173));  // the bottom edge: 154 pixels from y 20
  EXPECT_FALSE(frame.Get(584, 100));
  EXPECT_FALSE(frame.Get(100, 174));
  EXPECT_FALSE(frame.Get(100, 100));  // white inside
}

TEST(WindowTest, ClosingRestoresTheScreenExactly) {
  // Border width, shadow and double frame each change which pixels the window covers, so all three
  // must restore.
  const WindowStyle styles[] = {
      {}, {.border_px = 13, .shadow = false, .title_font = kFont8x8}, {.double_frame = true}};
  for (const WindowStyle& style : styles) {
    FakeMachine fake;
    Toolkit toolkit(fake.machine);
    FillPattern(fake.screen.frame);
    const Framebuffer before = fake.screen.frame;
    Window window(toolkit, 140, 50, 470, 160, "About QEL", style);
    window.Text(35, 4, "         QEL 2.4         ");
    EXPECT_NE(fake.screen.frame, before);
    window.Close();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(fake.screen.frame, before);
    window.Close();  // a second close changes nothing
    EXPECT_EQ(fake.screen.frame, before);
  }
}

TEST(WindowTest, NestedWindowsRestoreInReverse) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  FillPattern(fake.screen.frame);
  const Framebuffer before = fake.screen.frame;
  std::optional<Window> outer;
  outer.emplace(toolkit, 140, 50, 470, 120, "Please wait...", WindowStyle{.double_frame = true});
  outer->Text(10, 10, "Sorting");
  const Framebuffer with_outer = fake.screen.frame;
  {
    Window inner(toolkit, 120, 40, 450, 110, "Please wait...", WindowStyle{.double_frame = true});
    inner.Text(10, 10, "Saving");
  }  // closed by its destructor
  // The inner window overlaps the outer one, so closing it must bring back the outer window's
  // pixels, not the pattern beneath both.
  EXPECT_EQ(fake.screen.frame, with_outer);
  outer.reset();
  EXPECT_EQ(fake.screen.frame, before);
}

TEST(WindowTest, WindowsReachingOffTheScreenAreClipped) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  FillPattern(fake.screen.frame);
  const Framebuffer before = fake.screen.frame;
  {
    Window window(toolkit, 560, 150, 700, 260, "A long title that does not fit");
    window.Text(0, 0, "text running off the right edge of the screen");
    // Locals are destroyed in reverse order, so other closes before window. Both reach past a
    // screen edge and must still restore the visible part exactly.
    Window other(toolkit, -30, -5, 40, 30, "Left");
  }
  EXPECT_EQ(fake.screen.frame, before);
}

TEST(WindowTest, TitleBandShadowAndFrames) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  Window window(toolkit, 140, 50, 470, 160, "About QEL", WindowStyle{.double_frame = true});
  const Framebuffer& frame = fake.screen.frame;
  // The band: 12 rows, black but for the title's white pixels, centred.
  EXPECT_TRUE(AllBlack(frame, 140, 50, 259, 61));
  EXPECT_FALSE(AllBlack(frame, 260, 50, 349, 61));
  EXPECT_TRUE(AllBlack(frame, 350, 50, 470, 61));
  EXPECT_FALSE(frame.Get(300, 62));
  // Shadow: 3 pixels to the right and below, offset by 3.
  EXPECT_TRUE(AllBlack(frame, 471, 53, 473, 163));
  EXPECT_TRUE(AllBlack(frame, 143, 161, 473, 163));
  EXPECT_FALSE(frame.Get(471, 52));
  EXPECT_FALSE(frame.Get(142, 161));
  EXPECT_FALSE(frame.Get(474, 100));
  // Border 2 and the double frame's line one pixel inside the client area.
  EXPECT_TRUE(AllBlack(frame, 140, 62, 141, 160));
  EXPECT_FALSE(frame.Get(142, 100));
  // The client area starts at (142, 62), so the inner line runs at x 143 and its bottom at y 157,
  // which is 160 - 2 - 1.
  EXPECT_TRUE(AllBlack(frame, 143, 63, 143, 157));
  EXPECT_TRUE(AllBlack(frame, 143, 157, 467, 157));
}

TEST(WindowTest, ThickBorderIsOutlinedAndGrey) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  Window window(toolkit, 30, 10, 600, 190, "Quick-Help",
                WindowStyle{.border_px = 13, .shadow = false, .title_font = kFont8x8});
  const Framebuffer& frame = fake.screen.frame;
  EXPECT_TRUE(AllBlack(frame, 30, 23, 30, 190));      // outer line
  EXPECT_TRUE(AllBlack(frame, 42, 23, 42, 178));      // inner line
  // Neighbouring rows in one column differ, which a grey fill shows and a solid one would not.
  EXPECT_NE(frame.Get(35, 100), frame.Get(35, 101));  // grey between
  EXPECT_FALSE(frame.Get(43, 100));
  EXPECT_FALSE(frame.Get(601, 100));              // no shadow
  EXPECT_TRUE(AllBlack(frame, 30, 10, 600, 11));  // 8 x 8 title two rows down in the band
}

TEST(WindowTest, TextIsPlacedInClientCoordinates) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  Window window(toolkit, 30, 10, 600, 190, "Quick-Help", WindowStyle{.border_px = 13});
  toolkit.gfx().SetRule(Rule::kGlyph);
  // The client corner is (43, 23), as in the ClientCase table. The glyph's black lands at columns
  // 84 to 91 and rows 32 to 41, drawn under the Rule::kGlyph set just above.
  window.Text(40, 8, "\xDB");
  const Framebuffer& frame = fake.screen.frame;
  EXPECT_TRUE(AllBlack(frame, 84, 32, 91, 41));
  EXPECT_FALSE(frame.Get(83, 35));
  EXPECT_FALSE(frame.Get(92, 35));
}

}  // namespace
}  // namespace qel
