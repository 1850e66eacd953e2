#include "shell/menu_bar.h"

#include "palmtop/keyboard.h"

namespace qel {
namespace {

constexpr MenuItem Command(std::string_view text, uint16_t command) {
  return {text, item_flag::kReturnCommand, command, nullptr};
}
constexpr MenuItem PullDown(std::string_view text, MenuRecord* menu) {
  return {text, item_flag::kOpenPullDown, 0, menu};
}

// The texts are padded with blanks so that the key names line up.
constexpr MenuItem kApplicationItems[] = {
    Command("&Add                 F2", key::kF2),
    Command("&Edit                F3", key::kF3),
    Command("&Delete              F4", key::kF4),
    MenuSeparator(),
    Command("&Change icon order   F7", key::kF7),
    Command("Extract selected &icon ", 17),
    Command("&Sort icons by name    ", 16),
    MenuSeparator(),
    Command("&Open                F5", key::kF5),
    Command("O&pen with arguments F6", key::kF6),
    MenuSeparator(),
    Command("E&xit               ESC", 27),
};
constexpr MenuItem kSystemItems[] = {
    Command("&Battery    ", 7),
    Command("&Volume     ", 6),
    Command("&Information", 14),
    Command("&Timeout    ", 12),
};
constexpr MenuItem kSetupItems[] = {
    Command("&Owner                 ", 5),
    Command("&Icon Directory        ", 9),
    Command("&Change font size  ZOOM", 15),
};
constexpr MenuItem kAboutItems[] = {
    Command("&Help  F1", key::kF1),
    Command("&About   ", 1),
};

MenuRecord application_menu = MenuOf(menu_flag::kSwitchNeighbours, kApplicationItems);
MenuRecord system_menu = MenuOf(menu_flag::kSwitchNeighbours, kSystemItems);
MenuRecord setup_menu = MenuOf(menu_flag::kSwitchNeighbours, kSetupItems);
MenuRecord about_menu = MenuOf(menu_flag::kSwitchNeighbours, kAboutItems);

const MenuItem kBarItems[] = {
    PullDown("&Application", &application_menu),
    PullDown("&System", &system_menu),
    PullDown("Set&up", &setup_menu),
    Command("&Quit", 27),
    PullDown("A&bout", &about_menu),
};

}  // namespace

MenuRecord MenuBar = MenuOf(menu_flag::kHorizontal | menu_flag::kToRightEdge, kBarItems);

int RunMainMenu(Toolkit& toolkit) {
  return RunMenu(toolkit, MenuBar, kMenuBarX, kMenuBarY);
}

}  // namespace qel
