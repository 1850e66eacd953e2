#pragma once
// How each kind of dialog control looks, apart from the dialog's key logic.
//
// Edit field: the label from the field's left edge (rule 8), the typing area
// in the rest of the width, framed from one pixel left of it to the field's
// right edge; the text one row below the top. With the focus, the whole
// selected text is shown inverted, else a one-pixel cursor bar stands at the
// left edge of the cursor's cell.
// Check box: a square outline of the control's size, both diagonals when on;
// the label 6 pixels right of the square, 2 rows down.
// Radio button: a circle 11 pixels across from (x, y - 2), a 5 x 5 dot in it
// when on; the label from x + 16, y - 2.
// Check box and radio button labels are drawn with rule 3; with the focus the
// label's cells (one row more above and below) are inverted.
// Group frame: an outline from 5 rows below y to the bottom, the label from
// x + 8, y on a gap in the top line. Static text: rule 8, centred when the
// template says so.

#include <string>

#include "toolkit/dialog.h"
#include "toolkit/graphics.h"

namespace qel {

inline constexpr int kRadioSize_px = 11;
inline constexpr int kRadioLabelGap_px = 16;
inline constexpr int kCheckLabelGap_px = 6;

// The screen area a control's drawing covers.
ScreenBox ControlBox(const ControlTemplate& control, int origin_x, int origin_y);
// The typing area of an edit field, on the screen.
ScreenBox TypingArea(const ControlTemplate& control, int origin_x, int origin_y);
// How many characters an edit field's typing area shows.
size_t VisibleChars(const ControlTemplate& control);

struct ControlView {
  const std::string& text;
  bool checked = false;
  bool focused = false;
  const EditLine* edit = nullptr;  // set for the focused edit field
};

void DrawControl(Graphics& gfx, int origin_x, int origin_y, const ControlTemplate& control,
                 const ControlView& view);

}  // namespace qel
