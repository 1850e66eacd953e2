#pragma once
// How many screen pixels each palmtop pixel gets in the window. Whole numbers
// only, so that every palmtop pixel is the same crisp square.

#include <optional>
#include <string_view>

namespace qel {

inline constexpr int kMaxWindowScale = 8;

// "1".."8"; nothing for anything else.
std::optional<int> ParseWindowScale(std::string_view text);

// The scale when none is asked for: the largest at which the 640 x 200 screen
// fills at most 95 in a hundred of the desktop's usable area, from 1 to 4 (2 on a
// 1366 x 768 or 1920 x 1080 laptop, 3 from 2560 wide). A desktop of unknown
// size (0) gets 2.
int DefaultWindowScale(int usable_width_px, int usable_height_px);

// The scale asked for when its window fits in the desktop's usable area,
// else the largest whole scale that fits (at least 1). A desktop of unknown
// size (0) takes the scale asked for.
int FittingWindowScale(int requested, int usable_width_px, int usable_height_px);

}  // namespace qel
