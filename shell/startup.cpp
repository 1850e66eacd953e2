#include "shell/startup.h"

#include "shell/grid_navigation.h"
#include "shell/list_commands.h"
#include "shell/main_screen.h"
#include "shell/settings.h"
#include "shell/setup_commands.h"

namespace qel {
namespace {

constexpr uint16_t kService61Open = 0x6120;
constexpr uint16_t kService61Close = 0x6160;

// Every start begins from the built-in values; the file then overrides what
// it holds.
void ResetSettingsTexts(Launcher& launcher) {
  launcher.move_mode = false;
  ShellSettings& settings = launcher.settings;
  settings.owner.clear();
  settings.owner_title.clear();
  settings.owner_company.clear();
  settings.top_card_path = kDefaultTopCardPath;
  settings.icon_directory = kDefaultIconDirectory;
}

// A fresh start records the zoom the user left DOS in, to give it back at
// the quit, and marks the chain as started.
void RecordFreshStart(Launcher& launcher) {
  ShellSettings& settings = launcher.settings;
  if (settings.fresh_start != 1) return;
  settings.saved_zoom = launcher.machine().palmtop.GetZoom();
  settings.fresh_start = 0;
  SaveSettings(launcher);
}

// Still in text mode: the pause an application asked for, or the title. A
// program that could not run left the reason on the text screen, and that
// waits to be read whatever the application asked for.
void GreetInTextMode(Launcher& launcher) {
  Console& console = launcher.machine().console;
  if (launcher.settings.pause_on_return == 1 || launcher.machine().dos.LastLaunchFailed()) {
    console.Out(kPausePrompt);
    console.Flush();
    launcher.toolkit.ReadKey();
    return;
  }
  console.Out(std::string("\n") + kTitleText + "\n");
  console.Out("Loading...");
  console.Flush();
}

void LoadTheList(Launcher& launcher) {
  if (!InitAppList(launcher.machine().memory, launcher.list)) {
    FatalExit(launcher.toolkit, kInitFailedMessage, kQuitCode);
  }
  if (LoadAppList(launcher) != ListResult::kDone) FreeAppRecords(launcher.list);
  SetListMagic(launcher.list);
}

// Whatever the last application was given, QEL runs with the serial port
// off and the display not inverted; the shading stays as the launch set it.
void ResetPalmtop(Launcher& launcher) {
  PalmtopServices& palmtop = launcher.machine().palmtop;
  palmtop.Service4E(1);
  palmtop.SetSerialPort(false);
  palmtop.ChangeDisplayBits(display_bit::kInverse, 0);
}

}  // namespace

bool HasLoaderMarker(const std::vector<std::string>& arguments) {
  return arguments.size() >= 2 && !arguments[1].empty() && arguments[1][0] == '~';
}

std::string ListPathFrom(const std::vector<std::string>& arguments) {
  if (arguments.size() == 3 && !arguments[2].empty() && arguments[2].size() <= kPathTextMax) {
    return arguments[2];
  }
  return kDefaultListPath;
}

void StartUp(Launcher& launcher) {
  ResetSettingsTexts(launcher);
  LoadSettings(launcher);
  RecordFreshStart(launcher);
  GreetInTextMode(launcher);
  LoadTopCard(launcher);
  if (!launcher.toolkit.StartGraphics()) {
    FatalExit(launcher.toolkit, kNoGraphicsMessage, kQuitCode);
  }
  ShowTopCard(launcher);  // clears `skip_top_card` when it was set
  launcher.toolkit.DrawTitleBar(kTitleText);
  launcher.toolkit.ShowLabels(kMainLabels);
  launcher.machine().palmtop.Service61(kService61Open);
  LoadTheList(launcher);
  ResetPalmtop(launcher);
  BringSelectionIntoRange(launcher.settings, launcher.list.count);
  RebuildLetterTable(launcher);
  DrawGrid(launcher);
}

int QuitQel(Launcher& launcher) {
  PalmtopServices& palmtop = launcher.machine().palmtop;
  palmtop.Service61(kService61Close);
  launcher.toolkit.EndGraphics();
  ShellSettings& settings = launcher.settings;
  settings.skip_top_card = 0;
  settings.pause_on_return = 0;
  settings.fresh_start = 1;
  SaveSettings(launcher);
  palmtop.SetZoom(static_cast<uint8_t>(settings.saved_zoom));
  launcher.machine().console.Out(kClosingNotice);
  launcher.machine().console.Flush();
  return kQuitCode;
}

}  // namespace qel
