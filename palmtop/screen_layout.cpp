/*
 * Turns pointer input into palmtop keys. Push and Pop change which layer is on top, and SetLayer
 * fills a layer by its depth. Click and Wheel read only the function-key labels and the top layer.
 */
#include "palmtop/screen_layout.h"

#include <cstdlib>

namespace qel {

int ScreenLayout::Push() {
  layers_.emplace_back();
  return depth();
}

void ScreenLayout::Pop() {
  if (layers_.size() > 1) layers_.pop_back();
}

void ScreenLayout::SetLayer(int depth, LayoutLayer layer) {
  if (depth < 0 || depth >= static_cast<int>(layers_.size())) return;
  layers_[static_cast<size_t>(depth)] = std::move(layer);
}

// Labels are checked before any layer, and a label with no keys lets the click fall through to the
// layers.
KeySequence ScreenLayout::Click(int x, int y, bool second) const {
  for (const ClickTarget& label : labels_) {
    if (!label.click.empty() && label.Contains(x, y)) return label.click;
  }
  const LayoutLayer& top = layers_.back();
  // Walked from the back, so the last-added target under the point wins.
  for (auto target = top.targets.rbegin(); target != top.targets.rend(); ++target) {
    if (!target->Contains(x, y)) continue;
    return second && !target->double_click.empty() ? target->double_click : target->click;
  }
  if (top.resolve) {
    if (std::optional<KeySequence> keys = top.resolve(x, y, second)) return *std::move(keys);
  }
  return top.outside;
}

KeySequence ScreenLayout::Wheel(int notches) const {
  const LayoutLayer& top = layers_.back();
  const KeySequence& one = notches > 0 ? top.wheel_up : top.wheel_down;
  KeySequence keys;
  // Three notches give wheel_up three times over, and 0 notches give no keys.
  for (int i = 0; i < std::abs(notches); ++i) keys.insert(keys.end(), one.begin(), one.end());
  return keys;
}

KeySequence Repeat(KeyCode key, int count, KeySequence then) {
  // A count of 0 or less gives only `then`.
  KeySequence keys(static_cast<size_t>(count > 0 ? count : 0), key);
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

}  // namespace qel
