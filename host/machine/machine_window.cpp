/*
 * Turns a click or a turn of the wheel into palmtop keys by asking the screen layout; any other
 * input yields no keys.
 */
#include "host/machine/machine_window.h"

namespace qel {

KeySequence KeysOfPointer(const ScreenLayout& layout, const WindowInput& input) {
  switch (input.kind) {
    case WindowInput::Kind::kClick:
      return layout.Click(input.x, input.y, input.second);
    case WindowInput::Kind::kWheel:
      return layout.Wheel(input.notches);
    default:
      return {};
  }
}

}  // namespace qel
