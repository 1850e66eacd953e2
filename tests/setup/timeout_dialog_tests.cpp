/*
 * Tests the timeout dialog. TimeoutTicks turns typed minutes into ticks at 1092 a minute, held
 * between one and sixty minutes. RunTimeoutDialog must log the new timeout only when confirmed,
 * read every queued key, and restore the screen.
 */
#include <gtest/gtest.h>

#include "setup/palmtop_dialogs.h"
#include "tests/setup/screen_probe.h"

namespace qel {
namespace {

TEST(TimeoutTicksTest, MinutesToTicksWithinOneToSixtyMinutes) {
  struct Case {
    const char* text;
    uint16_t ticks;
  };
  // Leading blanks and + are accepted, and reading stops at a letter. 0, empty, negative or
  // unreadable text gives the one-minute 1092, while anything above 60, even past 32 bits, gives
  // 65520.
  const Case cases[] = {
      {"5", 5460},     {"60", 65520}, {"1", 1092},  {"0", 1092},   {"", 1092},
      {"abc", 1092},   {"  7", 7644}, {"+2", 2184}, {"3x", 3276},  {"61", 65520},
      {"9999", 65520}, {"-5", 1092},  {"-0", 1092}, {"- 5", 1092}, {"99999999999", 65520},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeoutTicks(c.text), c.ticks) << '"' << c.text << '"';
}

struct TimeoutCase {
  const char* what;
  std::vector<KeyCode> keys;
  std::vector<std::string> log;
};

std::vector<KeyCode> Typed(std::string_view text, std::vector<KeyCode> then) {
  std::vector<KeyCode> keys{key::kBackspace};  // the field starts with "3"
  for (char c : text) keys.push_back(key::OfChar(c));
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

TEST(TimeoutDialogTest, SetsTheTimeoutUnlessCancelled) {
  // F10 and Enter confirm. F9, two Esc presses, and Tab to Cancel then Enter each leave the log
  // empty.
  const TimeoutCase cases[] = {
      {"5 and F10", Typed("5", {key::kF10}), {"timeout_set 5460"}},
      {"60 and Enter", Typed("60", {key::kEnter}), {"timeout_set 65520"}},
      {"0", Typed("0", {key::kF10}), {"timeout_set 1092"}},
      {"empty", Typed("", {key::kF10}), {"timeout_set 1092"}},
      {"letters", Typed("ab", {key::kF10}), {"timeout_set 1092"}},
      {"90 is held to an hour", Typed("90", {key::kF10}), {"timeout_set 65520"}},
      {"-5 gives a minute", Typed("-5", {key::kF10}), {"timeout_set 1092"}},
      {"the starting 3 as it stands", {key::kEnter}, {"timeout_set 3276"}},
      {"F9", Typed("5", {key::kF9}), {}},
      {"Esc restores, second Esc cancels", Typed("5", {key::kEsc, key::kEsc}), {}},
      {"Cancel button", Typed("5", {key::kTab, key::kEnter}), {}},
  };
  for (const TimeoutCase& c : cases) {
    testing::SnapshotMachine m;
    Toolkit toolkit(m.machine);
    for (size_t i = 0; i < m.fake.screen.frame.bits.size(); ++i) {
      // An uneven byte pattern, so any pixel the dialog leaves behind changes the frame.
      m.fake.screen.frame.bits[i] = static_cast<uint8_t>(i * 13);
    }
    const Framebuffer before = m.fake.screen.frame;
    m.keyboard.keys.assign(c.keys.begin(), c.keys.end());
    RunTimeoutDialog(toolkit);
    EXPECT_EQ(m.fake.palmtop.log, c.log) << c.what;
    EXPECT_TRUE(m.keyboard.keys.empty()) << c.what << ": every key read";
    EXPECT_EQ(m.fake.screen.frame, before) << c.what << ": screen restored";
  }
}

}  // namespace
}  // namespace qel
