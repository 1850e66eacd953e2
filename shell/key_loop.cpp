#include "shell/key_loop.h"

#include "applist/icons.h"
#include "setup/help_about.h"
#include "setup/palmtop_dialogs.h"
#include "setup/system_info.h"
#include "shell/grid_navigation.h"
#include "shell/launch.h"
#include "shell/list_commands.h"
#include "shell/main_screen.h"
#include "shell/menu_bar.h"
#include "shell/settings.h"
#include "shell/setup_commands.h"

namespace qel {
namespace {

// Rows of hotkeys: each addresses the eight cells of one grid row on the page
// shown, not fixed applications.
struct HotkeyRow {
  KeyCode first;   // the key of the row's first cell (with F1)
  int first_cell;  // the cell it addresses, counted from `first_visible`
};
constexpr HotkeyRow kHotkeyRows[kGridRows] = {
    {key::kCtrlF1, 0},
    {key::kShiftF1, kGridColumns},
    {key::kAltF1, 2 * kGridColumns},
};

// The frame is shown only while the loop waits for the key,
// and the title bar's clock shows the time of the last key press.
KeyCode ReadMainKey(Launcher& launcher) {
  ToggleSelection(launcher);
  const KeyCode code = launcher.toolkit.ReadKey();
  launcher.toolkit.DrawTitleBar(kTitleText);
  ToggleSelection(launcher);
  return ReduceKey(code);
}

// Move mode ends with Enter or F10 (the move is made) or Esc or F9
// (cancelled); either way the key is spent.
KeyCode EndMoveMode(Launcher& launcher, KeyCode key) {
  const bool commit = key == command::kEnter || key == key::kF10;
  const bool cancel = key == command::kQuit || key == key::kF9;
  if (!commit && !cancel) return key;
  if (commit) MoveApplication(launcher, launcher.move_source, launcher.settings.selection);
  launcher.toolkit.ShowLabels(kMainLabels);
  launcher.move_mode = false;
  if (commit) DrawGrid(launcher);
  return 0;
}

void ToggleNameFont(Launcher& launcher) {
  launcher.settings.small_names = static_cast<uint16_t>(1 - launcher.settings.small_names);
  DrawGrid(launcher);
  SaveSettings(launcher);
}

bool GridMoveOf(KeyCode key, GridMove& move) {
  switch (key) {
    case key::kF9:
    case key::kPgUp:
      move = GridMove::kPageUp;
      return true;
    case key::kF10:
    case key::kPgDn:
      move = GridMove::kPageDown;
      return true;
    case key::kHome:
      move = GridMove::kHome;
      return true;
    case key::kUp:
      move = GridMove::kUp;
      return true;
    case key::kDown:
      move = GridMove::kDown;
      return true;
    case key::kLeft:
      move = GridMove::kLeft;
      return true;
    case key::kRight:
      move = GridMove::kRight;
      return true;
    default:
      return false;
  }
}

// Commands and navigation: these work in move mode as well.
void RunCommandKey(Launcher& launcher, KeyCode key) {
  switch (key) {
    case command::kOwner:
      RunOwnerDialog(launcher);
      return;
    case command::kVolume:
      RunVolumeDialog(launcher.toolkit);
      return;
    case command::kBattery:
      RunBatteryDialog(launcher.toolkit);
      return;
    case command::kIconDirectory:
      RunIconDirectoryDialog(launcher);
      return;
    case command::kTimeout:
      RunTimeoutDialog(launcher.toolkit);
      return;
    case command::kSystemInfo:
    case command::kSpace:
      ShowSystemInformation(launcher.toolkit);
      return;
    case command::kNameFont:
    case key::kZoom:
      ToggleNameFont(launcher);
      return;
    case command::kSort:
      SortApplications(launcher);
      return;
    case command::kExtractIcon:
      if (launcher.list.count > 0)
        ExtractIcon(launcher.toolkit, launcher.list, launcher.settings.selection);
      return;
    default:
      break;
  }
  GridMove move;
  if (GridMoveOf(key, move) && MoveOnGrid(launcher.settings, launcher.list.count, move)) {
    DrawGrid(launcher);
  }
}

void EnterMoveMode(Launcher& launcher) {
  if (launcher.list.count < 2) return;
  launcher.move_mode = true;
  launcher.move_source = launcher.settings.selection;
  launcher.toolkit.ShowLabels(kConfirmLabels);
}

// The cell a hotkey of the three rows addresses, or -1 for another key.
int HotkeyCell(KeyCode key) {
  for (const HotkeyRow& row : kHotkeyRows) {
    const int n = (key - row.first) / 0x100;
    if (key >= row.first && n < kGridColumns && (key & 0xFF) == 0) return row.first_cell + n;
  }
  return -1;
}

// Function keys and launches: outside move mode only.
void RunFunctionKey(Launcher& launcher, KeyCode key) {
  switch (key) {
    case command::kAbout:
      ShowAbout(launcher.toolkit);
      return;
    case command::kHelp:
      ShowQuickHelp(launcher.toolkit);
      return;
    case command::kAdd:
      EditApplication(launcher, EditorMode::kAdd);
      return;
    case command::kEdit:
      EditApplication(launcher, EditorMode::kEdit);
      return;
    case command::kDelete:
    case key::kDel:
      if (launcher.list.count > 0) DeleteApplication(launcher, launcher.settings.selection);
      return;
    case command::kEnter:
    case command::kOpen:
      LaunchApplication(launcher, LaunchMode::kAsSet);
      return;
    case command::kOpenWithArguments:
      LaunchApplication(launcher, LaunchMode::kAskArguments);
      return;
    case command::kChangeOrder:
      EnterMoveMode(launcher);
      return;
    case command::kTopCard:
      ShowTopCard(launcher);
      DrawGrid(launcher);
      return;
    default:
      break;
  }
  const int cell = HotkeyCell(key);
  if (cell < 0) return;
  launcher.settings.selection = static_cast<int16_t>(launcher.settings.first_visible + cell);
  LaunchApplication(launcher, LaunchMode::kAsSet);
}

// A letter marked in a name launches that application at once.
void LaunchByLetter(Launcher& launcher, KeyCode key) {
  int ch = key & 0xFF;
  if (ch > 'Z') ch -= 32;
  if (ch < 'A' || ch > 'Z') return;
  const int index = launcher.letters[static_cast<size_t>(ch - 'A')];
  if (index == -1) return;
  launcher.settings.selection = static_cast<int16_t>(index);
  launcher.letter_launch = true;
  LaunchApplication(launcher, LaunchMode::kAsSet);
}

}  // namespace

KeyCode ReduceKey(KeyCode code) {
  return (code & 0xFF) != 0 ? static_cast<KeyCode>(code & 0xFF) : code;
}

void RunKeyLoop(Launcher& launcher) {
  // Published once: the layout works the cells out when a click comes.
  struct MainLayout {
    explicit MainLayout(Launcher& launcher) : launcher(launcher) { PublishMainLayout(launcher); }
    ~MainLayout() { WithdrawMainLayout(launcher); }
    Launcher& launcher;
  } layout(launcher);
  for (;;) {
    KeyCode key = ReadMainKey(launcher);
    if (key == key::kMenu || key == key::kAltF10) {
      key = static_cast<KeyCode>(RunMainMenu(launcher.toolkit));  // Esc: -1, FFFFh
    }
    if (launcher.move_mode) key = EndMoveMode(launcher, key);
    RunCommandKey(launcher, key);
    if (launcher.move_mode) key = 0;  // no launches, hotkeys or letters while moving
    RunFunctionKey(launcher, key);
    LaunchByLetter(launcher, key);
    if (ScrollToSelection(launcher.settings)) DrawGrid(launcher);
    if (key == command::kQuit) return;
  }
}

}  // namespace qel
