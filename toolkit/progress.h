#pragma once
// A progress bar drawn on the screen: a label, a bar of a given length and,
// in the percentage style, the share done as a number. (x, y) is the bar's
// top-left corner; the bar is kHeightPx high and its label, in the 10 x 11
// font, stands kLabelAbovePx above it.

#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace qel {

enum class ProgressStyle { kPlain, kPercentage };

class ProgressBar {
 public:
  static constexpr int kHeightPx = 12;
  static constexpr int kLabelAbovePx = 14;

  // The bar covers values from `low` to `high`; its label stands above it.
  ProgressBar(Toolkit& toolkit, ProgressStyle style, int x, int y, int length_px, int low, int high,
              std::string_view label);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Set(int value);
  // Removes the bar; the window it stands in is closed by its owner.
  void Close();

 private:
  Toolkit& toolkit_;
  ProgressStyle style_;
  int x_, y_, length_px_, low_, high_;
  int covered_x1_;  // the right edge of the bar or of a longer label
  bool open_ = true;
  Framebuffer saved_;
};

}  // namespace qel
