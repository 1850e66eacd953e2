#pragma once
// What the setup dialog tests share: a launcher on the photographing machine
// with a patterned screen and the main labels shown, so that a test can see
// that a dialog gives back exactly the screen it opened over.

#include <string>

#include "shell/launcher.h"
#include "shell/main_screen.h"
#include "shell/settings.h"
#include "shell/setup_commands.h"
#include "tests/setup/screen_probe.h"

namespace qel::testing {

struct DialogFixture {
  SnapshotMachine m;
  Toolkit toolkit{m.machine};
  Launcher launcher{toolkit};
  Framebuffer before;

  DialogFixture() {
    m.fake.dos.AddDirectory("c:\\_dat");
    for (size_t i = 0; i < m.fake.screen.frame.bits.size(); ++i) {
      m.fake.screen.frame.bits[i] = static_cast<uint8_t>(i * 11);
    }
    toolkit.ShowLabels(kMainLabels);
    before = m.fake.screen.frame;
  }

  void Keys(std::initializer_list<KeyCode> keys) {
    m.keyboard.keys.insert(m.keyboard.keys.end(), keys);
  }
  void Type(std::string_view text) {
    for (char c : text) m.keyboard.keys.push_back(key::OfChar(c));
  }
  bool SettingsWritten() const { return m.fake.dos.HasFile(kSettingsPath); }
  std::string SettingsFileText() const { return m.fake.dos.FileText(kSettingsPath); }
};

// The function-key row as the toolkit draws `labels` (rows 190 to 199).
inline bool LabelRowShows(const Framebuffer& frame, const LabelSet& labels) {
  FakeScreen screen;
  FakeMachine other;
  Machine machine{other.dos,   other.palmtop, screen,       other.keys,
                  other.clock, other.memory,  other.console};
  Toolkit toolkit(machine);
  toolkit.ShowLabels(labels);
  for (int y = 190; y < 200; ++y) {
    for (int x = 0; x < Framebuffer::kWidth; ++x) {
      if (frame.Get(x, y) != screen.frame.Get(x, y)) return false;
    }
  }
  return true;
}

}  // namespace qel::testing
