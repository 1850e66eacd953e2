/*
 * Builds the main screen's menu from constant item tables: four pull-down records and a horizontal
 * bar whose entries either return a command word or open one of those pull-downs. RunMainMenu
 * hands the bar to the toolkit's RunMenu at the fixed corner. The records are mutable globals
 * reached through pointers, because each one keeps its last highlighted entry across calls.
 */
#include "shell/menu_bar.h"

#include "shell/commands.h"

namespace qel {
namespace {

// An entry with no pull-down: choosing it returns `command` as the menu's result.
constexpr MenuItem Command(std::string_view text, CommandCode command) {
  return {text, item_flag::kReturnCommand, command, nullptr};
}
// An entry that opens `menu` when chosen; its command slot is 0.
constexpr MenuItem PullDown(std::string_view text, MenuRecord* menu) {
  return {text, item_flag::kOpenPullDown, 0, menu};
}

// The texts are padded with blanks so that the key names line up.
constexpr MenuItem kApplicationItems[] = {
    Command("&Add                 F2", command::kAdd),
    Command("&Edit                F3", command::kEdit),
    Command("&Delete              F4", command::kDelete),
    MenuSeparator(),
    Command("&Change icon order   F7", command::kChangeOrder),
    Command("Extract selected &icon ", command::kExtractIcon),
    Command("&Sort icons by name    ", command::kSort),
    MenuSeparator(),
    Command("&Open                F5", command::kOpen),
    Command("O&pen with arguments F6", command::kOpenWithArguments),
    MenuSeparator(),
    Command("E&xit               ESC", command::kQuit),
};
constexpr MenuItem kSystemItems[] = {
    Command("&Battery    ", command::kBattery),
    Command("&Volume     ", command::kVolume),
    Command("&Information", command::kSystemInfo),
    Command("&Timeout    ", command::kTimeout),
};
constexpr MenuItem kSetupItems[] = {
    Command("&Owner                 ", command::kOwner),
    Command("&Icon Directory        ", command::kIconDirectory),
    Command("&Change font size  ZOOM", command::kNameFont),
};
constexpr MenuItem kAboutItems[] = {
    Command("&Help  F1", command::kHelp),
    Command("&About   ", command::kAbout),
};

// Not const: the bar items hold pointers to these records, and the records keep the highlighted
// entry between runs, so they live for the whole program.
MenuRecord application_menu = MenuOf(menu_flag::kSwitchNeighbours, kApplicationItems);
MenuRecord system_menu = MenuOf(menu_flag::kSwitchNeighbours, kSystemItems);
MenuRecord setup_menu = MenuOf(menu_flag::kSwitchNeighbours, kSetupItems);
MenuRecord about_menu = MenuOf(menu_flag::kSwitchNeighbours, kAboutItems);

// Five entries, in the order they appear on the bar. Quit returns the same kQuit word as the
// Application menu's Exit.
const MenuItem kBarItems[] = {
    PullDown("&Application", &application_menu),
    PullDown("&System", &system_menu),
    PullDown("Set&up", &setup_menu),
    Command("&Quit", command::kQuit),
    PullDown("A&bout", &about_menu),
};

}  // namespace

// Horizontal, reaching to the right edge of the screen; this is the record that RunMainMenu passes
// to RunMenu.
MenuRecord MenuBar = MenuOf(menu_flag::kHorizontal | menu_flag::kToRightEdge, kBarItems);

int RunMainMenu(Toolkit& toolkit) {
  return RunMenu(toolkit, MenuBar, kMenuBarX, kMenuBarY);
}

}  // namespace qel
