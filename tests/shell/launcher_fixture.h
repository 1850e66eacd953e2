#pragma once
// A launcher on the fake machine with the graphics screen open and a command
// interpreter on drive D, ready for the key loop and launches.

#include <gtest/gtest.h>

#include <string>

#include "applist/list_file.h"
#include "shell/list_commands.h"
#include "shell/main_screen.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_machine.h"

namespace qel::testing {

inline constexpr int kLoopQuit = -1;  // RunLoop's result when the loop returned
inline constexpr const char* kInterpreter = "d:\\dos\\command.com";

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() : toolkit(fake.machine), launcher(toolkit) {
    fake.dos.AddDirectory("c:\\_dat");
    fake.dos.AddDirectory("d:\\dos");
    fake.dos.SetFile(kInterpreter, "interpreter");
    EXPECT_TRUE(InitAppList(fake.memory, launcher.list));
    toolkit.StartGraphics();
    toolkit.ShowLabels(kMainLabels);
    fake.palmtop.log.clear();
  }

  // An empty list in a fresh header block, as the start-up leaves it.
  void ResetList() {
    launcher.list = AppList{};
    EXPECT_TRUE(InitAppList(fake.memory, launcher.list));
  }
  // Applications "App0", "App1", ... at "c:\apps\app<i>.exe".
  void AddApps(int count) {
    for (int i = launcher.list.count; i < count; ++i) {
      const std::string n = std::to_string(i);
      AddApp(launcher.list, fake.memory, "App" + n, "c:\\apps\\app" + n + ".exe");
    }
    RebuildLetterTable(launcher);
  }
  AppRecord& Add(std::string_view name, std::string_view path) {
    AppRecord& app = AddApp(launcher.list, fake.memory, name, path);
    RebuildLetterTable(launcher);
    return app;
  }
  void Place(int first_visible, int selection) {
    launcher.settings.first_visible = static_cast<int16_t>(first_visible);
    launcher.settings.selection = static_cast<int16_t>(selection);
  }

  // The exit code of a launch or a fatal stop, or kLoopQuit.
  template <typename Run>
  int Catching(Run run) {
    try {
      run();
      return kLoopQuit;
    } catch (const ProgramExit& exit) {
      return exit.code;
    }
  }

  FakeMachine fake;
  Toolkit toolkit;
  Launcher launcher;
};

}  // namespace qel::testing
