#include <gtest/gtest.h>

#include "palmtop/screen_layout.h"

namespace qel {
namespace {

ClickTarget Box(int x0, int y0, int x1, int y1, KeySequence click, KeySequence second = {}) {
  return {x0, y0, x1, y1, std::move(click), std::move(second)};
}

// What a click gives: the function-key row first, then the top layer's
// targets (a later one over an earlier one), then that layer's `outside`.
TEST(ScreenLayout, ClickTakesLabelsThenTheTopLayer) {
  ScreenLayout layout;
  layout.SetLayer(0, {{Box(0, 0, 99, 99, {key::kDown}, {key::kDown, key::kEnter})}, {}, {}, {}, {}});
  std::array<ClickTarget, 10> labels{};
  labels[9] = Box(600, 190, 630, 199, {key::kF10});
  layout.SetLabels(labels);

  struct Case {
    const char* what;
    int x, y;
    bool second;
    KeySequence keys;
  };
  const Case bottom[] = {
      {"a target", 5, 5, false, {key::kDown}},
      {"its corner", 99, 99, false, {key::kDown}},
      {"a double-click's second click", 5, 5, true, {key::kDown, key::kEnter}},
      {"beside it", 100, 5, false, {}},
      {"a label", 600, 199, false, {key::kF10}},
      {"an empty label box", 100, 195, false, {}},
  };
  for (const Case& c : bottom) EXPECT_EQ(layout.Click(c.x, c.y, c.second), c.keys) << c.what;

  // A window on top: the bottom layer's targets are out of reach, the
  // labels are not; a second click without keys of its own is a click.
  const int depth = layout.Push();
  EXPECT_EQ(depth, 1);
  layout.SetLayer(depth, {{Box(10, 10, 50, 50, {key::kTab}), Box(20, 20, 30, 30, {key::kSpace})},
                          {key::kEsc},
                          {},
                          {},
                          {}});
  const Case window[] = {
      {"the window's target", 15, 15, false, {key::kTab}},
      {"the later target over it", 25, 25, false, {key::kSpace}},
      {"second click as a click", 25, 25, true, {key::kSpace}},
      {"beside the window", 5, 5, false, {key::kEsc}},
      {"a label", 610, 190, false, {key::kF10}},
  };
  for (const Case& c : window) EXPECT_EQ(layout.Click(c.x, c.y, c.second), c.keys) << c.what;

  layout.Pop();
  EXPECT_EQ(layout.Click(5, 5, false), KeySequence{key::kDown});
  layout.Pop();  // the bottom layer stays
  EXPECT_EQ(layout.depth(), 0);
  EXPECT_EQ(layout.Click(5, 5, false), KeySequence{key::kDown});
}

TEST(ScreenLayout, WheelRepeatsItsKeysPerNotch) {
  ScreenLayout layout;
  layout.SetLayer(0, {{}, {}, {key::kPgUp}, {key::kPgDn}, {}});
  EXPECT_EQ(layout.Wheel(1), KeySequence{key::kPgUp});
  EXPECT_EQ(layout.Wheel(-2), (KeySequence{key::kPgDn, key::kPgDn}));
  EXPECT_EQ(layout.Wheel(0), KeySequence{});
  layout.Push();  // a window without a wheel
  EXPECT_EQ(layout.Wheel(3), KeySequence{});
}

TEST(ScreenLayout, SetLayerAboveTheTopDoesNothing) {
  ScreenLayout layout;
  layout.SetLayer(1, {{Box(0, 0, 9, 9, {key::kEnter})}, {}, {}, {}, {}});
  EXPECT_EQ(layout.depth(), 0);
  EXPECT_EQ(layout.Click(1, 1, false), KeySequence{});
}

}  // namespace
}  // namespace qel
