/*
 * Tests the system information screen: the helpers that format free memory and free disk space,
 * and ShowSystemInformation. The screen must draw its values, wait for one key, and then put back
 * the screen, the current drive and the critical-error setting. A DOS that records its state when
 * drive A: is queried shows how that query is set up.
 */
#include <gtest/gtest.h>

#include "setup/system_info.h"
#include "tests/setup/screen_probe.h"

namespace qel {
namespace {

using testing::SnapshotMachine;
using testing::TextAt;

TEST(SystemInfoTextTest, FreeMemoryInThousands) {
  // The byte count is divided by 1000 and truncated: 1234567 gives 1234K, and 999 gives 0K.
  EXPECT_EQ(FreeMemoryText(1234567), "1234K");
  EXPECT_EQ(FreeMemoryText(999), "0K");
  EXPECT_EQ(FreeMemoryText(4294967295u), "4294967K");
}

TEST(SystemInfoTextTest, FreeSpaceMultipliedInThirtyTwoBits) {
  struct Case {
    std::optional<DiskFree> free;
    const char* text;
  };
  const Case cases[] = {
      {std::nullopt, "0 bytes"},
      {DiskFree{0, 4, 512}, "0 bytes"},
      {DiskFree{1000, 4, 512}, "2048000 bytes"},
      {DiskFree{65535, 64, 512}, "2147450880 bytes"},
      {DiskFree{65535, 128, 512}, "4294901760 bytes"},  // never shown negative
      {DiskFree{65535, 255, 65535}, "4294967295 bytes"},
  };
  // Each text is the product of the three DiskFree fields, e.g. 1000 × 4 × 512 = 2048000. 65535 ×
  // 128 × 512 = 4294901760 lies above 2^31 and must print unsigned, and the last case expects
  // 4294967295.
  for (const Case& c : cases) EXPECT_EQ(FreeSpaceText(c.free), c.text);
  // Drive C: alone reads "unknown" when no value is available, where the plain helper gives "0
  // bytes".
  EXPECT_EQ(DriveCFreeSpaceText(std::nullopt), "unknown");
  EXPECT_EQ(DriveCFreeSpaceText(DiskFree{0, 4, 512}), "0 bytes");
}

// Records, at the moment drive A: is queried, the handler and current drive.
class WatchingDos : public testing::FakeDos {
 public:
  std::optional<DiskFree> FreeSpace(int drive) override {
    if (drive == 0) {
      // Recorded only for drive 0, A:, so queries of other drives leave the record alone.
      quiet_at_query = critical_errors_fail;
      drive_at_query = CurrentDrive();
    }
    return FakeDos::FreeSpace(drive);
  }
  bool quiet_at_query = false;
  int drive_at_query = -1;
};

struct InfoFixture {
  SnapshotMachine m;
  WatchingDos dos;
  // Wraps the watching DOS with the SnapshotMachine's screen and keyboard. dos is declared before
  // machine, so it is built first.
  Machine machine{dos,          m.fake.palmtop, m.fake.screen, m.keyboard,
                  m.fake.clock, m.fake.memory,  m.fake.console};
  Toolkit toolkit{machine};
};

TEST(SystemInfoTest, ShowsTheValuesAtTheirPositionsAndRestoresEverything) {
  InfoFixture f;
  f.dos.AddDrive('A');
  f.dos.SetFreeSpace('A', DiskFree{10, 2, 512});
  f.dos.SetFreeSpace('C', DiskFree{100, 4, 512});
  f.dos.SelectDrive(3);  // D:
  f.m.fake.palmtop.system_manager = false;
  // 400000 - 1008 - 8 leaves 398984 bytes, which shows as 398K.
  std::optional<HeapBlock> taken = f.m.fake.memory.Allocate(1000);  // 400000 - 1008 - 8 left
  f.m.fake.screen.frame.bits.fill(0x5A);
  const Framebuffer before = f.m.fake.screen.frame;
  f.m.keyboard.keys = {key::kF1};

  ShowSystemInformation(f.toolkit);

  ASSERT_EQ(f.m.keyboard.snapshots.size(), 1u);
  EXPECT_TRUE(f.m.keyboard.keys.empty()) << "the key is consumed";
  const Framebuffer& shown = f.m.keyboard.snapshots[0];
  EXPECT_TRUE(TextAt(shown, 390, 62, "NO"));
  EXPECT_TRUE(TextAt(shown, 350, 81, "398K"));
  EXPECT_TRUE(TextAt(shown, 365, 120, "204800 bytes"));
  EXPECT_TRUE(TextAt(shown, 365, 103, "10240 bytes"));
  // The labels centred in their boxes from the client area at (72,44).
  EXPECT_TRUE(TextAt(shown, 72 + 91, 44 + 18, "System Manager loaded:"));
  EXPECT_TRUE(TextAt(shown, 72 + 141, 44 + 37, "Free memory:"));
  EXPECT_TRUE(TextAt(shown, 72 + 91, 44 + 58, "Drive A: free space:"));
  EXPECT_TRUE(TextAt(shown, 72 + 91, 44 + 75, "Drive C: free space:"));
  // The prompt's 28 characters take 280 pixels, wider than its 238-pixel box. Centring therefore
  // gives an offset of -21, so x = 182.
  EXPECT_TRUE(TextAt(shown, 72 + 131 + (238 - 280) / 2, 44 + 95, "Press any key to continue..."));

  // Drive A: must be queried with critical errors set to fail quietly and with A: made the current
  // drive.
  EXPECT_TRUE(f.dos.quiet_at_query) << "no prompt for an empty slot";
  EXPECT_EQ(f.dos.drive_at_query, 0);
  EXPECT_EQ(f.dos.CurrentDrive(), 3) << "the current drive comes back";
  EXPECT_FALSE(f.dos.critical_errors_fail) << "the previous handler comes back";
  EXPECT_EQ(f.m.fake.screen.frame, before);
  EXPECT_EQ(f.m.fake.palmtop.log, std::vector<std::string>{"system_manager no"});
}

TEST(SystemInfoTest, EmptyCardSlotShowsZeroAndKeepsTheHandlerSetting) {
  InfoFixture f;                      // no drive A: at all
  f.dos.critical_errors_fail = true;  // whatever was set before stays
  f.m.fake.palmtop.system_manager = true;
  f.dos.SetFreeSpace('C', DiskFree{0, 0, 0});
  ShowSystemInformation(f.toolkit);
  ASSERT_EQ(f.m.keyboard.snapshots.size(), 1u);
  const Framebuffer& shown = f.m.keyboard.snapshots[0];
  EXPECT_TRUE(TextAt(shown, 390, 62, "YES"));
  EXPECT_TRUE(TextAt(shown, 365, 103, "0 bytes"));
  EXPECT_TRUE(TextAt(shown, 365, 120, "0 bytes"));
  // With no drive A:, the current drive stays at its starting 2.
  EXPECT_EQ(f.dos.CurrentDrive(), 2);
  EXPECT_TRUE(f.dos.critical_errors_fail);
}

}  // namespace
}  // namespace qel
