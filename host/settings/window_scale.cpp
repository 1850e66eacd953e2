/*
 * Checks a requested window scale and picks or limits the whole-number scale from the desktop's
 * usable size, measured in framebuffer widths and heights.
 */
#include "host/settings/window_scale.h"

#include <algorithm>

#include "palmtop/screen.h"

namespace qel {

std::optional<int> ParseWindowScale(std::string_view text) {
  // Only one digit is accepted, so "10", " 2" and "0" are all rejected.
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kMaxWindowScale) return std::nullopt;
  return text[0] - '0';
}

int DefaultWindowScale(int usable_width_px, int usable_height_px) {
  constexpr int kLargestDefault = 4;
  constexpr int kUnknownDesktop = 2;
  if (usable_width_px <= 0 || usable_height_px <= 0) return kUnknownDesktop;
  // For example, on 1920 x 1080 with a 640 x 200 screen, the width gives 1824 / 640 = 2 and the
  // height gives 1026 / 200 = 5, so the scale is 2.
  const int by_width = usable_width_px * 95 / 100 / Framebuffer::kWidth;
  const int by_height = usable_height_px * 95 / 100 / Framebuffer::kHeight;
  return std::clamp(std::min(by_width, by_height), 1, kLargestDefault);
}

int FittingWindowScale(int requested, int usable_width_px, int usable_height_px) {
  if (usable_width_px <= 0 || usable_height_px <= 0) return requested;
  const int largest =
      std::min(usable_width_px / Framebuffer::kWidth, usable_height_px / Framebuffer::kHeight);
  // No 95% margin applies here: asking for 6 on 1366 x 768 gives min(2, 3) = 2.
  return std::clamp(largest, 1, requested);
}

}  // namespace qel
