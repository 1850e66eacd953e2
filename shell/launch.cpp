#include "shell/launch.h"

#include <cstdio>
#include <vector>

#include "shell/arguments_dialog.h"
#include "shell/main_screen.h"
#include "shell/settings.h"
#include "toolkit/message_box.h"

namespace qel {
namespace {

constexpr uint16_t kService61Close = 0x6160;
constexpr size_t kTipLineChars = 40;

// The launch options as they count: only a byte's "on" value is on.
struct LaunchSetup {
  bool serial_port;
  bool mono;
  uint8_t zoom;
  bool dither;
  bool invert;
  bool pause;
};

LaunchSetup SetupOf(const AppRecord& app) {
  return {app.option_is(record::kSerialPort, option_on::kSerialPort),
          app.option_is(record::kMono, option_on::kMono),
          app.option(record::kZoom),
          app.option_is(record::kDither, option_on::kDither),
          app.option_is(record::kInvert, option_on::kInvert),
          app.option_is(record::kPause, option_on::kPause)};
}

void ShowHelpTip(Launcher& launcher, const AppRecord& app) {
  if (!app.option_is(record::kHelpEnabled, option_on::kHelpEnabled)) return;
  if (app.help_text().size() <= 1) return;
  const TipLines lines = SplitHelpText(app.help_text());
  MessageBox(launcher.toolkit, "Tip", " | " + lines.first + " | " + lines.second + " |", "  OK  ");
}

// DOS would cut or refuse a longer tail; the user hears of it while the
// screen and the palmtop are still untouched, and nothing is launched.
bool CommandTailFits(Launcher& launcher, std::string_view path, std::string_view arguments) {
  const size_t length = CommandTail(path, arguments).size();
  if (length <= kCommandTailMax) return true;
  char text[120];
  std::snprintf(text, sizeof text, " | The command line is %zu characters long; | DOS takes %zu. |",
                length, kCommandTailMax);
  launcher.toolkit.ShowLabels(kMainLabels);  // the arguments dialog has closed
  MessageBox(launcher.toolkit, "Cannot open", text, "  OK  ");
  return false;
}

uint8_t ZoomNumberOf(uint8_t zoom_letter) {
  switch (zoom_letter) {
    case 'M':
      return zoom::k64x18;
    case 'S':
      return zoom::k80x25;
    case 'L':
      return zoom::k40x16;
    default:
      return 0;
  }
}

// From here on the launch cannot be abandoned: the graphics screen closes
// and the palmtop is set up as the application asked.
void PreparePalmtop(Launcher& launcher, const LaunchSetup& setup) {
  PalmtopServices& palmtop = launcher.machine().palmtop;
  palmtop.Service61(kService61Close);
  launcher.toolkit.EndGraphics();
  palmtop.SetSerialPort(false);
  if (setup.serial_port) palmtop.SetSerialPort(true);
  if (setup.mono) palmtop.TextMode();
  if (const uint8_t zoom_number = ZoomNumberOf(setup.zoom)) palmtop.SetZoom(zoom_number);
  if (setup.dither) {
    palmtop.ChangeDisplayBits(display_bit::kNoDither, 0);
  } else {
    palmtop.ChangeDisplayBits(0, display_bit::kNoDither);
  }
  if (setup.invert) palmtop.ChangeDisplayBits(0, display_bit::kInverse);
}

// What the next start must know: whether to pause, to skip the TopCard, and
// where the user was. A launch by letter leaves the file as it was.
void RecordLaunch(Launcher& launcher, const LaunchSetup& setup) {
  ShellSettings& settings = launcher.settings;
  settings.pause_on_return = setup.pause ? 1 : 0;
  settings.skip_top_card = 1;
  settings.fresh_start = 0;
  if (!launcher.letter_launch) SaveSettings(launcher);
}

[[noreturn]] void RunInterpreter(Launcher& launcher, const std::string& path,
                                 const std::string& arguments) {
  std::vector<std::string> argv = {kCommandInterpreter, "/c", path};
  if (!arguments.empty()) argv.push_back(arguments);
  launcher.machine().dos.Exec(kCommandInterpreter, argv, CommandTail(path, arguments));
  launcher.machine().palmtop.SetSerialPort(false);
  // No application ran, so the next start has nothing to pause after: the
  // file no longer asks for the pause that this launch (or, after a letter
  // launch, the last recorded one) wrote into it.
  launcher.settings.pause_on_return = 0;
  SaveSettings(launcher);
  FatalExit(launcher.toolkit, kNoInterpreterMessage, kQuitCode);
}

}  // namespace

std::string CommandTail(std::string_view path, std::string_view arguments) {
  std::string tail = " /c ";
  tail += path;
  if (!arguments.empty()) {
    tail += ' ';
    tail += arguments;
  }
  return tail;
}

TipLines SplitHelpText(std::string_view help_text) {
  if (help_text.size() <= kTipLineChars) return {std::string(help_text), ""};
  return {std::string(help_text.substr(0, kTipLineChars)),
          std::string(help_text.substr(kTipLineChars, kTipLineChars))};
}

void LaunchApplication(Launcher& launcher, LaunchMode mode) {
  ShellSettings& settings = launcher.settings;
  if (launcher.list.count == 0) return;
  if (settings.selection < 0 || settings.selection >= launcher.list.count) {
    settings.selection = settings.first_visible;
    return;
  }
  const AppRecord& app = launcher.list.at(settings.selection);
  ShowHelpTip(launcher, app);
  launcher.machine().console.Flush();

  std::string arguments;
  if (app.option_is(record::kAskArguments, option_on::kAskArguments))
    mode = LaunchMode::kAskArguments;
  if (mode == LaunchMode::kAskArguments && !AskForArguments(launcher, arguments)) return;
  const std::string path(app.path());
  if (arguments.empty()) arguments = app.tail();
  if (!CommandTailFits(launcher, path, arguments)) return;

  const LaunchSetup setup = SetupOf(app);
  PreparePalmtop(launcher, setup);
  ChangeToAppDirectory(launcher.machine().dos, path);
  RecordLaunch(launcher, setup);
  RunInterpreter(launcher, path, arguments);
}

}  // namespace qel
