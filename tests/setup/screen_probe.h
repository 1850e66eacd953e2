#pragma once
// Test helpers for the setup screens: a keyboard that photographs the screen
// each time a key is read (so a test sees what stood there while the program
// waited), and a check that a text stands at a position in a given font.

#include <deque>
#include <string_view>
#include <vector>

#include "palmtop/keyboard.h"
#include "palmtop/machine.h"
#include "tests/support/fake_machine.h"
#include "toolkit/graphics.h"

namespace qel::testing {

class SnapshotKeyboard : public Keyboard {
 public:
  explicit SnapshotKeyboard(Screen& screen) : screen_(screen) {}
  KeyCode ReadKey() override {
    snapshots.push_back(screen_.Frame());
    if (keys.empty()) return key::kEsc;
    const KeyCode code = keys.front();
    keys.pop_front();
    return code;
  }

  std::deque<KeyCode> keys;
  std::vector<Framebuffer> snapshots;

 private:
  Screen& screen_;
};

// The fake machine with the photographing keyboard in place of the key queue.
struct SnapshotMachine {
  FakeMachine fake;
  SnapshotKeyboard keyboard{fake.screen};
  Machine machine{fake.dos,   fake.palmtop, fake.screen, keyboard,
                  fake.clock, fake.memory,  fake.console};
};

// True when the character cells of `text` at (x, y) hold exactly what the
// font draws there in black on white.
inline bool TextAt(const Framebuffer& frame, int x, int y, std::string_view text,
                   FontCode font = kFont10x11) {
  Framebuffer expected;
  Graphics gfx(expected);
  gfx.SetFont(font);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.Text(x, y, text);
  const int width = static_cast<int>(text.size()) * FontWidth(font);
  for (int py = y; py < y + FontHeight(font); ++py) {
    for (int px = x; px < x + width; ++px) {
      if (frame.Get(px, py) != expected.Get(px, py)) return false;
    }
  }
  return true;
}

}  // namespace qel::testing
