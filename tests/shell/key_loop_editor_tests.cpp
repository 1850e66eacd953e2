#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/key_loop.h"
#include "tests/shell/launcher_fixture.h"

namespace qel {
namespace {

class KeyLoopEditorTest : public testing::LauncherTest {
 protected:
  void RunLoop() {
    Catching([this] { RunKeyLoop(launcher); });
  }
  // Name, past "Enable Help", path, accepted.
  void NewApplication(std::string_view name, std::string_view path) {
    fake.keys.Type(name);
    fake.keys.Push({key::kTab, key::kTab});
    fake.keys.Type(path);
    fake.keys.Push(key::kF10);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < launcher.list.count; ++i) names.emplace_back(launcher.list.at(i).name());
    return names;
  }
};

TEST_F(KeyLoopEditorTest, F2AndTheMenuAddAnApplicationAtTheEnd) {
  Add("One", "c:\\one.exe");
  fake.keys.Push(key::kF2);
  NewApplication("Two", "c:\\two.exe");
  fake.keys.Push({key::kMenu, key::OfChar('a'), key::OfChar('a')});
  NewApplication("Three", "c:\\three.exe");

  RunLoop();

  EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(launcher.settings.selection, 0);
  EXPECT_TRUE(fake.dos.HasFile(kDefaultListPath));
}

TEST_F(KeyLoopEditorTest, F3EditsTheSelectedApplication) {
  Add("One", "c:\\one.exe");
  Add("Two", "c:\\two.exe");
  Place(0, 1);
  fake.keys.Push(key::kF3);
  fake.keys.Type("Second");
  fake.keys.Push({key::kF10, key::kF9});  // accept, keep the icon

  RunLoop();

  EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Second"}));
}

TEST_F(KeyLoopEditorTest, OnAnEmptyListF3DoesNothingAndF2StillAdds) {
  fake.keys.Push(key::kF3);
  fake.keys.Push(key::kF2);
  NewApplication("First", "c:\\first.exe");

  RunLoop();

  EXPECT_EQ(Names(), (std::vector<std::string>{"First"}));
}

// A hotkey on an empty list leaves the frame on its cell, and an add keeps
// the selection there: commands on the selection must find no application.
TEST_F(KeyLoopEditorTest, AfterAHotkeyOnAnEmptyListTheSelectionNamesNoApplication) {
  fake.keys.Push({static_cast<KeyCode>(key::kCtrlF1 + 4 * 0x100), key::kF2});  // Ctrl+F5
  NewApplication("First", "c:\\first.exe");
  fake.keys.Push({0x1011, key::kF3, key::kF4});  // extract the icon, edit, delete

  RunLoop();

  EXPECT_EQ(Names(), (std::vector<std::string>{"First"}));
  EXPECT_EQ(launcher.settings.selection, 4);
  EXPECT_FALSE(fake.dos.HasFile("c:\\First.icn"));
  EXPECT_EQ(fake.keys.reads_after_end, 1);  // no notice or question took the quitting Esc
}

TEST_F(KeyLoopEditorTest, F2AndF3AreDroppedInMoveMode) {
  Add("One", "c:\\one.exe");
  Add("Two", "c:\\two.exe");
  fake.keys.Push({key::kF7, key::kF2, key::kF3, key::kF9});

  RunLoop();

  EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_FALSE(fake.dos.HasFile(kDefaultListPath));
  EXPECT_EQ(fake.keys.reads, 5);  // the four keys and the Esc that quits
}

}  // namespace
}  // namespace qel
