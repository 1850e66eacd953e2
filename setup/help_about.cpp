/*
 * Draws the two fixed text windows. Each entry point builds a Window with its own size, border,
 * shadow and title font. ShowLines then draws a table of lines at fixed client positions in the 10
 * x 11 font, waits for one key and closes the window.
 */
#include "setup/help_about.h"

#include <span>
#include <string_view>

#include "toolkit/window.h"

namespace qel {
namespace {

// One line of a window's text at a client position.
struct WindowLine {
  // Client y of the line's top; the x is shared by the whole table.
  int y;
  std::string_view text;
};

constexpr int kHelpLineX = 40;
// The last line sits 13 pixels below the one before it instead of 10, which sets it apart.
constexpr WindowLine kHelpLines[] = {
    {8, "   PREDEFINED  L A U N C H   H O T K E Y S     "},
    {18, "       CTRL  F1-F8 = First row hotkeys.        "},
    {28, "       SHIFT F1-F8 = Second row hotkeys.       "},
    {38, "       ALT   F1-F8 = Third row hotkeys.        "},
    {48, "                                               "},
    {58, "         F U N C T I O N   K E Y S:            "},
    {68, " F1 = This help screen  F6 = Run with arguments"},
    {78, " F2 = Add application   F7 = Move application. "},
    {88, " F3 = Edit application  F8 = Display Topcard.  "},
    {98, " F4 = DEL  application  F9 = Page up [PGUP].   "},
    {108, " F5 = Run app. [ENTER]  F10= Page down [PGDN]. "},
    {118, "                                               "},
    {128, "        ARROWS = Select application.           "},
    {141, "   ESC = Quits QEL.  [SPACE] Info. screen."},
};

constexpr int kAboutLineX = 35;
// All lines 25 characters wide, centred; the credits name the project.
constexpr WindowLine kAboutLines[] = {
    {4, "         QEL 2.4         "},  {18, "        Tavolette        "},
    {32, "     The QEL project     "}, {50, "  Application launcher   "},
    {65, " for the HP 100LX/200LX  "}, {80, "    Press any key...     "},
};

// Draws the lines, waits for one key (consumed) and closes the window.
void ShowLines(Toolkit& toolkit, Window& window, int x, std::span<const WindowLine> lines) {
  // Colour, rule and font are set here, so the lines look the same whatever graphics state earlier
  // drawing left behind.
  Graphics& gfx = toolkit.gfx();
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.SetFont(kFont10x11);
  for (const WindowLine& line : lines) window.Text(x, line.y, line.text);
  // Closing only after the key keeps the window on screen while the user reads it.
  toolkit.ReadAnyKey();
  window.Close();
}

}  // namespace

void ShowQuickHelp(Toolkit& toolkit) {
  Window window(toolkit, 30, 10, 600, 190, "Quick-Help",
                WindowStyle{.border_px = 13, .shadow = false, .title_font = kFont8x8});
  ShowLines(toolkit, window, kHelpLineX, kHelpLines);
}

void ShowAbout(Toolkit& toolkit) {
  Window window(toolkit, 140, 50, 470, 160, "About QEL",
                WindowStyle{.border_px = 2, .shadow = true, .title_font = kFont10x11});
  ShowLines(toolkit, window, kAboutLineX, kAboutLines);
}

}  // namespace qel
