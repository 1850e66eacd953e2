#include <gtest/gtest.h>

#include "shell/entry.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

// A window that the user closes after a few keys.
class ClosingKeyboard : public Keyboard {
 public:
  explicit ClosingKeyboard(int keys_before_close) : keys_left_(keys_before_close) {}
  KeyCode ReadKey() override {
    ++reads;
    if (keys_left_-- <= 0) throw CloseRequested{};
    return key::kRight;
  }
  int reads = 0;

 private:
  int keys_left_;
};

// Closing the window is a quit: the zoom goes back, the settings are
// written for the next fresh start, and the loader is told to stop.
TEST(CloseRequested, QuitsCleanlyFromTheMainScreen) {
  for (int keys : {0, 3}) {
    testing::FakeMachine fake;
    fake.dos.AddDirectory("c:\\_dat");
    fake.palmtop.zoom_number = 0x81;
    ClosingKeyboard keyboard(keys);
    Machine machine{fake.dos,   fake.palmtop, fake.screen, keyboard,
                    fake.clock, fake.memory,  fake.console};
    const QelEnd end = RunQelToEnd(machine, {"qel", "~qelrun"});
    EXPECT_EQ(end.exit_code, kQuitCode);
    EXPECT_TRUE(end.quit) << "a quit, not a stop";
    EXPECT_EQ(keyboard.reads, keys + 1);
    ASSERT_GE(fake.palmtop.log.size(), 3u);
    const std::vector<std::string> last(fake.palmtop.log.end() - 3, fake.palmtop.log.end());
    EXPECT_EQ(last, (std::vector<std::string>{"service61 6160", "graphics_close", "zoom_set 81"}));
    EXPECT_FALSE(fake.screen.graphics);
    const std::string settings = fake.dos.FileText("c:\\_dat\\applst.env");
    EXPECT_TRUE(settings.ends_with("\r\n129\r\n1\r\n")) << settings;  // saved_zoom, fresh_start
    EXPECT_TRUE(fake.console.out.ends_with("\nQEL has ended.\n"));
  }
}

}  // namespace
}  // namespace qel
