#include <gtest/gtest.h>

#include <vector>

#include "applist/list_file.h"
#include "tests/support/fake_machine.h"

namespace qel {
namespace {

// DOS that keeps a copy of the screen at every write, to see what the user
// sees while the list is being saved.
class WatchingDos : public testing::FakeDos {
 public:
  explicit WatchingDos(Screen& screen) : screen_(screen) {}
  int Write(int handle, std::span<const uint8_t> data) override {
    screens.push_back(screen_.Frame());
    return FakeDos::Write(handle, data);
  }
  std::vector<Framebuffer> screens;

 private:
  Screen& screen_;
};

TEST(SaveAppListWindowTest, ShowsProgressAndGivesTheScreenBack) {
  testing::FakeMachine fake;
  WatchingDos dos(fake.screen);
  Machine machine{dos, fake.palmtop, fake.screen, fake.keys, fake.clock, fake.memory, fake.console};
  Toolkit toolkit(machine);
  dos.AddDirectory("c:\\_dat");
  AppList list;
  ASSERT_TRUE(InitAppList(fake.memory, list));
  for (int i = 0; i < 4; ++i) {
    auto block = fake.memory.Allocate(record::kSize);
    ASSERT_TRUE(block);
    list.slots[static_cast<size_t>(i)].emplace(std::move(*block));
  }
  list.count = 4;
  for (size_t i = 0; i < fake.screen.frame.bits.size(); ++i) {
    fake.screen.frame.bits[i] = static_cast<uint8_t>(i * 13 + 5);
  }
  const Framebuffer before = fake.screen.frame;

  ASSERT_EQ(SaveAppList(toolkit, "c:\\_dat\\applst.dat", list), ListResult::kDone);
  EXPECT_EQ(fake.screen.frame, before);
  ASSERT_GE(dos.screens.size(), 5u);  // the header and four records
  // The "Please wait..." window stands from (140, 50) to (470, 120) ...
  const Framebuffer& during = dos.screens.front();
  for (int x = 140; x <= 470; ++x) EXPECT_TRUE(during.Get(x, 50)) << x;
  EXPECT_TRUE(during.Get(470, 100));
  EXPECT_FALSE(during.Get(300, 100));
  // ... with the bar's outline at (145, 80), 300 wide, filling as records go.
  EXPECT_TRUE(during.Get(145, 80) && during.Get(444, 80));
  EXPECT_FALSE(during.Get(150, 86));
  EXPECT_TRUE(dos.screens.back().Get(150, 86));
}

}  // namespace
}  // namespace qel
