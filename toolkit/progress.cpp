/*
 * Draws a labelled progress bar straight into the framebuffer and erases it from a screen image
 * taken when the bar was constructed. The constructor draws the label and the outline, then calls
 * Set(low). Each Set repaints the inside of the outline. Close, which the destructor also runs,
 * restores the covered rectangle once; after it, Set draws nothing.
 */
#include "toolkit/progress.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "toolkit/hotkey_text.h"

namespace qel {

ProgressBar::ProgressBar(Toolkit& toolkit, ProgressStyle style, int x, int y, int length_px,
                         int low, int high, std::string_view label)
    : toolkit_(toolkit),
      style_(style),
      x_(x),
      y_(y),
      length_px_(std::max(length_px, 3)),
      low_(low),
      high_(high),
      saved_(toolkit.gfx().frame()) {
  const int label_px = LabelLength(label) * FontWidth(kFont10x11);
  // Close must erase the label too, so the covered right edge is that of the wider of bar and
  // label.
  covered_x1_ = x_ + std::max(length_px_, label_px) - 1;
  Graphics& gfx = toolkit_.gfx();
  KeepDrawingState keep(gfx);
  gfx.SetColor(1);
  DrawHotkeyText(gfx, x_, y_ - kLabelAbovePx, Rule::kGlyph, kFont10x11, label);
  gfx.SetRule(Rule::kReplace);
  gfx.Rectangle(x_, y_, x_ + length_px_ - 1, y_ + kHeightPx - 1);
  Set(low_);
}

ProgressBar::~ProgressBar() {
  Close();
}

void ProgressBar::Set(int value) {
  if (!open_) return;
  const int64_t span = static_cast<int64_t>(high_) - low_;
  // The 64-bit difference keeps high - low from overflowing int for ranges near its limits, and
  // the value's distance from low is clamped to [0, span].
  const int64_t done =
      std::clamp<int64_t>(static_cast<int64_t>(value) - low_, 0, std::max<int64_t>(span, 0));
  // An empty range (low = high) is done as soon as it is set to its value.
  const int64_t percent = span <= 0 ? (value >= high_ ? 100 : 0) : done * 100 / span;
  const int inner_px = length_px_ - 2;
  // Example: low 0, high 200, value 50 and length 102 give percent 25, inner_px 100 and filled_px
  // 25, so x_ + 1 to x_ + 25 turns black.
  const int filled_px = static_cast<int>(percent == 100 ? inner_px
                                         : span <= 0    ? 0
                                                        : done * inner_px / span);

  Graphics& gfx = toolkit_.gfx();
  KeepDrawingState keep(gfx);
  gfx.SetRule(Rule::kReplace);
  gfx.SetColor(0);
  gfx.FillRectangle(x_ + 1, y_ + 1, x_ + length_px_ - 2, y_ + kHeightPx - 2);
  gfx.SetColor(1);
  if (filled_px > 0) gfx.FillRectangle(x_ + 1, y_ + 1, x_ + filled_px, y_ + kHeightPx - 2);
  if (style_ != ProgressStyle::kPercentage) return;
  // The number stands in the middle of the bar, inverted over the part done.
  const std::string text = std::to_string(percent) + "%";
  const int text_px = static_cast<int>(text.size()) * FontWidth(kFont8x8);
  gfx.SetRule(Rule::kXor);
  gfx.SetFont(kFont8x8);
  gfx.Text(x_ + (length_px_ - text_px) / 2, y_ + (kHeightPx - FontHeight(kFont8x8)) / 2, text);
}

void ProgressBar::Close() {
  if (!open_) return;
  open_ = false;
  // The restored rows run from the label's top down to the bar's bottom row.
  RestoreArea(saved_, toolkit_.gfx().frame(), x_, y_ - kLabelAbovePx, covered_x1_,
              y_ + kHeightPx - 1);
}

}  // namespace qel
