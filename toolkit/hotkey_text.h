#pragma once
// Texts with a hotkey letter: the first "&" is not drawn and the character
// after it is underlined. Every label the toolkit draws goes through here, so
// hotkey letters look the same in menus, buttons, fields and the icon grid.

#include <string_view>

#include "toolkit/graphics.h"

namespace qel {

// Draws `text` without its first "&" at (x, y), the top-left corner of the
// first character, with `rule` and `font`; then underlines the character
// that followed the "&" on the row just below the cells, in the caller's
// colour and rule. At most 79 characters are drawn. The graphics state is
// left as it was.
void DrawHotkeyText(Graphics& gfx, int x, int y, Rule rule, FontCode font, std::string_view text);

// The number of characters that are not "&".
int LabelLength(std::string_view text);
// How far to the right of its x what DrawHotkeyText draws reaches, in
// pixels: the text without its first "&", or its underline where that lies
// further (a mark after the last character underlines an empty cell).
int HotkeyTextWidth(FontCode font, std::string_view text);

}  // namespace qel
