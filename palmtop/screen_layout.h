#pragma once
// What is where on the screen, for a front end with a pointer: places of the
// screen and the palmtop keys that a click there stands for. The core stays
// keyboard-driven; it publishes this as it draws (the main screen its cells,
// the title bar and the paging wheel, the function-key row its labels, each
// menu, dialog and message box its entries, fields and buttons), and a
// window turns a click into those keys.
//
// Layers stack as windows do: a window that opens pushes one and closing it
// pops it, and only the top layer takes clicks. The function-key row lies
// outside the layers and takes clicks whatever is on top.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "palmtop/keyboard.h"

namespace qel {

using KeySequence = std::vector<KeyCode>;

struct ClickTarget {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // palmtop pixels, corners inclusive
  KeySequence click;
  KeySequence double_click;  // the second click of a double-click

  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Keys for places whose meaning follows state that changes at every key
// (the grid's cells, whose keys are moves from the selection): worked out
// when a click comes instead of at every key; nothing where it has no place.
using ClickResolver = std::function<std::optional<KeySequence>(int x, int y, bool second)>;

struct LayoutLayer {
  std::vector<ClickTarget> targets;  // a later target lies over an earlier one
  KeySequence outside;               // a click on none of the targets (nor the resolver's)
  KeySequence wheel_up, wheel_down;  // one notch of the wheel
  ClickResolver resolve;             // asked after the targets, if any
};

class ScreenLayout {
 public:
  // The bottom layer (the main screen) is always there.
  ScreenLayout() : layers_(1) {}

  // A new layer on top, empty; returns its depth for SetLayer.
  int Push();
  // Removes the top layer (never the bottom one).
  void Pop();
  int depth() const { return static_cast<int>(layers_.size()) - 1; }
  // Replaces a layer's targets; a depth above the top does nothing.
  void SetLayer(int depth, LayoutLayer layer);
  const LayoutLayer& Layer(int depth) const { return layers_.at(static_cast<size_t>(depth)); }

  // The function-key row: ten boxes, F1 first, and the key each stands for
  // (none for an empty box).
  void SetLabels(const std::array<ClickTarget, 10>& labels) { labels_ = labels; }

  // The keys for a click at (x, y): a label, else the top layer's target
  // there, else what its resolver gives, else its `outside`. `second` is the second click of a double-click.
  KeySequence Click(int x, int y, bool second) const;
  // The keys for the wheel turned `notches` (positive away from the user).
  KeySequence Wheel(int notches) const;

 private:
  std::vector<LayoutLayer> layers_;
  std::array<ClickTarget, 10> labels_{};
};

// Key sequences that recur: `count` presses of `key`, then `then` (if any).
KeySequence Repeat(KeyCode key, int count, KeySequence then = {});

}  // namespace qel
