#include <gtest/gtest.h>

#include <string_view>

#include "tests/support/fake_machine.h"
#include "toolkit/graphics.h"
#include "toolkit/progress.h"
#include "toolkit/window.h"

namespace qel {
namespace {

using testing::FakeMachine;

// The filled length of a plain bar at (145, 80): black pixels along its
// middle row, inside the outline.
int FilledPx(const Framebuffer& frame) {
  int filled = 0;
  while (frame.Get(146 + filled, 86) && filled < 298) ++filled;
  return filled;
}

TEST(ProgressBarTest, FillsInProportionToTheRange) {
  struct Case {
    int low, high, value, filled_px;
  };
  const Case cases[] = {
      {0, 9, 0, 0},    {0, 9, 9, 298}, {0, 9, 4, 132},    {0, 9, -5, 0},
      {0, 9, 50, 298}, {0, 0, 0, 298}, {10, 20, 15, 149}, {0, 119, 1, 2},
  };
  for (const Case& c : cases) {
    FakeMachine fake;
    Toolkit toolkit(fake.machine);
    ProgressBar bar(toolkit, ProgressStyle::kPlain, 145, 80, 300, c.low, c.high,
                    "Sorting application list:");
    bar.Set(c.value);
    EXPECT_EQ(FilledPx(fake.screen.frame), c.filled_px)
        << c.low << ".." << c.high << " " << c.value;
  }
}

TEST(ProgressBarTest, OutlineAndLabelAbove) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  ProgressBar bar(toolkit, ProgressStyle::kPlain, 145, 80, 300, 0, 9, "Saving application list:");
  const Framebuffer& frame = fake.screen.frame;
  for (int x = 145; x <= 444; ++x) {
    EXPECT_TRUE(frame.Get(x, 80) && frame.Get(x, 91)) << x;
  }
  EXPECT_FALSE(frame.Get(445, 85));
  EXPECT_FALSE(frame.Get(145, 92));
  int label_ink = 0;
  for (int y = 66; y < 80; ++y) {
    for (int x = 145; x < 385; ++x) label_ink += frame.Get(x, y);
  }
  EXPECT_GT(label_ink, 100);
}

// `text` in the 8 x 8 font at (x, y), black on white, alone on a screen: the
// shape the bar's number must have, inverted where the bar is filled.
Framebuffer TextAlone(int x, int y, std::string_view text) {
  Framebuffer frame;
  Graphics gfx(frame);
  gfx.SetFont(kFont8x8);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.Text(x, y, text);
  return frame;
}

TEST(ProgressBarTest, PercentageShowsTheShareDone) {
  // The number in the middle of the 300 x 12 bar at (145, 80): its 8 x 8
  // cells centred, from x = 145 + (300 - 8 * length) / 2 and y = 82; inside
  // the filled part (to x = 145 + filled) its pixels are white on black.
  struct Case {
    int value;
    const char* text;
    int text_x;
    int filled_to_x;
  };
  const Case cases[] = {{4, "100%", 279, 443}, {2, "50%", 283, 294}, {0, "0%", 287, 145}};
  for (const Case& c : cases) {
    FakeMachine fake;
    Toolkit toolkit(fake.machine);
    ProgressBar bar(toolkit, ProgressStyle::kPercentage, 145, 80, 300, 0, 4,
                    "Saving application list:");
    const Framebuffer at_open = fake.screen.frame;
    bar.Set(c.value);
    const Framebuffer expected = TextAlone(c.text_x, 82, c.text);
    const Framebuffer& frame = fake.screen.frame;
    for (int y = 81; y <= 90; ++y) {
      for (int x = 146; x <= 443; ++x) {
        const bool filled = x <= c.filled_to_x;
        ASSERT_EQ(frame.Get(x, y), filled != expected.Get(x, y))
            << c.text << " at " << x << "," << y;
      }
    }
    bar.Set(0);  // the number before leaves no trace
    EXPECT_EQ(fake.screen.frame, at_open) << c.text;
  }
}

TEST(ProgressBarTest, ClosingRestoresWhatItCovered) {
  FakeMachine fake;
  Toolkit toolkit(fake.machine);
  for (size_t i = 0; i < fake.screen.frame.bits.size(); ++i) {
    fake.screen.frame.bits[i] = static_cast<uint8_t>(i * 37);
  }
  const Framebuffer before = fake.screen.frame;
  {
    Window window(toolkit, 140, 50, 470, 120, "Please wait...", WindowStyle{.double_frame = true});
    const Framebuffer with_window = fake.screen.frame;
    ProgressBar bar(toolkit, ProgressStyle::kPercentage, 145, 80, 300, 0, 5,
                    "Saving application list:");
    for (int i = 0; i <= 5; ++i) bar.Set(i);
    bar.Close();
    EXPECT_EQ(fake.screen.frame, with_window);
    bar.Set(2);  // a closed bar draws nothing
    EXPECT_EQ(fake.screen.frame, with_window);
  }
  EXPECT_EQ(fake.screen.frame, before);
}

}  // namespace
}  // namespace qel
