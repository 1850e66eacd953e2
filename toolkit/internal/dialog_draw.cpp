/*
 * Draws dialog controls and works out the screen areas they take. DrawControl keeps the caller's
 * colour, rule and font in a KeepDrawingState and turns the control's offsets into screen
 * coordinates. It then hands each kind to its own drawer, which sets every colour and rule it
 * uses. TypingArea and VisibleChars share one edit-field layout: the label's cells in the field's
 * font come first, and the rest of the width is for typing. ControlBox gives each kind's drawn
 * area, counting labels and focus boxes that reach past the control's width.
 */
#include "toolkit/internal/dialog_draw.h"

#include <algorithm>
#include <string_view>

#include "toolkit/graphics.h"
#include "toolkit/hotkey_text.h"

namespace qel {
namespace {

constexpr int kLabelCell_px = 10;  // labels other than edit-field labels use the 10 x 11 font
constexpr int kLabelHeight_px = 11;

// The radio button's circle and the dot that marks it on, row by row.
constexpr std::string_view kCircle[kRadioSize_px] = {
    "    ###    ", "  ##   ##  ", " #       # ", " #       # ", "#         #", "#         #",
    "#         #", " #       # ", " #       # ", "  ##   ##  ", "    ###    "};
// This is plotted three pixels in from the circle's corner, so its five rows and columns sit in
// the middle of the circle's eleven.
constexpr std::string_view kDot[5] = {" ### ", "#####", "#####", "#####", " ### "};

// Only '#' pixels are plotted, with the current colour and rule; every other pixel keeps what lies
// under it.
void PlotPattern(Graphics& gfx, int x, int y, std::span<const std::string_view> rows) {
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t col = 0; col < rows[row].size(); ++col) {
      if (rows[row][col] == '#') gfx.Plot(x + static_cast<int>(col), y + static_cast<int>(row));
    }
  }
}

int LabelWidth(std::string_view label) {
  return LabelLength(label) * kLabelCell_px;
}

// A label drawn with rule 3 and, with the focus, its cells inverted.
void DrawToggleLabel(Graphics& gfx, int x, int y, std::string_view label, bool focused) {
  // These are set on gfx because the underline is drawn with the caller's colour and rule, so it
  // inverts like the text. The focus box then inverts one pixel around the cells, the underline
  // row at y + 11 included.
  gfx.SetColor(1);
  gfx.SetRule(Rule::kXor);
  DrawHotkeyText(gfx, x, y, Rule::kXor, kFont10x11, label);
  if (focused) gfx.XorRectangle(x - 1, y - 1, x + LabelWidth(label), y + kLabelHeight_px);
}

void DrawEditText(Graphics& gfx, const ScreenBox& area, int text_y, const ControlTemplate& control,
                  const ControlView& view) {
  const int char_px = FontWidth(control.font);
  const size_t first = view.edit ? std::min(view.edit->first_shown, view.text.size()) : 0;
  const std::string_view shown = std::string_view(view.text).substr(first, VisibleChars(control));
  gfx.SetColor(1);
  gfx.SetRule(Rule::kGlyph);
  gfx.Text(area.x0, text_y, shown);
  if (view.edit == nullptr) return;
  const int bottom = text_y + FontHeight(control.font) - 1;
  if (view.edit->selected && !shown.empty()) {
    const int right = area.x0 + static_cast<int>(shown.size()) * char_px - 1;
    gfx.XorRectangle(area.x0, text_y, std::min(right, area.x1 - 1), bottom);
    return;
  }
  // Example: cursor 5, first 2, an 8-pixel font and area.x0 100 put the one-pixel bar at x 124. No
  // bar is drawn on or past the frame's right side at area.x1.
  const int cursor_x = area.x0 + static_cast<int>(view.edit->cursor - first) * char_px;
  if (cursor_x < area.x1) gfx.XorRectangle(cursor_x, text_y, cursor_x, bottom);
}

void DrawEditField(Graphics& gfx, int x, int y, const ControlTemplate& control,
                   const ControlView& view) {
  const ScreenBox area = TypingArea(control, x - control.x, y - control.y);
  const int text_y = y + std::max(0, (control.height_px - FontHeight(control.font)) / 2);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  DrawHotkeyText(gfx, x, text_y, Rule::kGlyph, control.font, control.label);
  gfx.Rectangle(std::max(x, area.x0 - 1), area.y0, area.x1, area.y1);
  // The interior is cleared after the frame and before the text, so old text goes while the
  // frame's four sides stay.
  gfx.SetColor(0);
  gfx.FillRectangle(area.x0, area.y0 + 1, area.x1 - 1, area.y1 - 1);
  DrawEditText(gfx, area, text_y, control, view);
}

void DrawCheckBox(Graphics& gfx, int x, int y, const ControlTemplate& control,
                  const ControlView& view) {
  const int x1 = x + control.width_px - 1;
  const int y1 = y + control.height_px - 1;
  gfx.SetColor(0);
  gfx.SetRule(Rule::kReplace);
  gfx.FillRectangle(x, y, x1, y1);
  gfx.SetColor(1);
  gfx.Rectangle(x, y, x1, y1);
  if (view.checked) {
    gfx.Line(x + 3, y + 3, x1 - 3, y1 - 3);
    gfx.Line(x1 - 3, y + 3, x + 3, y1 - 3);
  }
  const int label_y = y + std::max(0, (control.height_px - kLabelHeight_px) / 2);
  DrawToggleLabel(gfx, x1 + 1 + kCheckLabelGap_px, label_y, control.label, view.focused);
}

void DrawRadioButton(Graphics& gfx, int x, int y, const ControlTemplate& control,
                     const ControlView& view) {
  const int top = y - 2;
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  PlotPattern(gfx, x, top, kCircle);
  if (view.checked) PlotPattern(gfx, x + 3, top + 3, kDot);
  DrawToggleLabel(gfx, x + kRadioLabelGap_px, top, control.label, view.focused);
}

void DrawGroupFrame(Graphics& gfx, int x, int y, const ControlTemplate& control) {
  // The frame's top runs through row 5 of the 11-row label. A colour-0 line clears it two pixels
  // either side of the label before the label is drawn over it.
  const int line_y = y + 5;
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.Rectangle(x, line_y, x + control.width_px - 1, y + control.height_px - 1);
  if (LabelLength(control.label) == 0) return;
  const int label_x = x + 8;
  gfx.SetColor(0);
  gfx.Line(label_x - 2, line_y, label_x + LabelWidth(control.label) + 1, line_y);
  gfx.SetColor(1);
  DrawHotkeyText(gfx, label_x, y, Rule::kGlyph, kFont10x11, control.label);
}

// A centred text wider than its box stands out evenly past both edges, so it
// stays centred under what the box was centred under.
int StaticTextX(int x, const ControlTemplate& control) {
  // Example: width 60 and an 8-character label (80 px) give spare -20, so the text starts 10
  // pixels left of x.
  const int spare_px = control.width_px - LabelWidth(control.label);
  return control.centred ? x + spare_px / 2 : x;
}

void DrawStaticText(Graphics& gfx, int x, int y, const ControlTemplate& control) {
  const int text_x = StaticTextX(x, control);
  const int text_y = y + std::max(0, (control.height_px - kLabelHeight_px) / 2);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  DrawHotkeyText(gfx, text_x, text_y, Rule::kGlyph, kFont10x11, control.label);
}

}  // namespace

ScreenBox TypingArea(const ControlTemplate& control, int origin_x, int origin_y) {
  const int x = origin_x + control.x;
  const int y = origin_y + control.y;
  return {x + LabelLength(control.label) * FontWidth(control.font), y, x + control.width_px - 1,
          y + control.height_px - 1};
}

size_t VisibleChars(const ControlTemplate& control) {
  // Example: width 120 and the label "&Name:" (5 cells) in an 8-pixel font leave 80 pixels, so 10
  // characters. A label as wide as the control leaves 0.
  const int area_px = control.width_px - LabelLength(control.label) * FontWidth(control.font);
  return area_px > 0 ? static_cast<size_t>(area_px / FontWidth(control.font)) : 0;
}

ScreenBox ControlBox(const ControlTemplate& control, int origin_x, int origin_y) {
  const int x = origin_x + control.x;
  const int y = origin_y + control.y;
  const int label_px = LabelWidth(control.label);
  switch (control.kind) {
    case ControlKind::kCheckBox: {
      const int label_y = y + std::max(0, (control.height_px - kLabelHeight_px) / 2);
      // The box reaches from one row above the label to the focus box's right column and bottom
      // row. DrawToggleLabel inverts those one pixel past the label.
      return {x, std::min(y, label_y - 1), x + control.width_px + kCheckLabelGap_px + label_px,
              std::max(y + control.height_px - 1, label_y + kLabelHeight_px)};
    }
    case ControlKind::kRadioButton:
      // This spans from one row above the circle's top to the row under the label, which is the
      // focus box's extent.
      return {x, y - 3, x + kRadioLabelGap_px + label_px, y - 2 + kLabelHeight_px};
    case ControlKind::kStaticText: {
      const int text_x = StaticTextX(x, control);
      // This is the union of the control and its text, at least 12 rows tall so the underline row
      // fits.
      return {std::min(x, text_x), y, std::max(x + control.width_px, text_x + label_px) - 1,
              y + std::max(control.height_px, kLabelHeight_px + 1) - 1};
    }
    default:
      return {x, y, x + control.width_px - 1, y + std::max(control.height_px, 12) - 1};
  }
}

void DrawControl(Graphics& gfx, int origin_x, int origin_y, const ControlTemplate& control,
                 const ControlView& view) {
  KeepDrawingState pen(gfx);
  // Labels use the 10 x 11 font. Only the edit field switches to its own font, the one TypingArea
  // and VisibleChars also measure with.
  gfx.SetFont(kFont10x11);
  const int x = origin_x + control.x;
  const int y = origin_y + control.y;
  switch (control.kind) {
    case ControlKind::kEditField:
      gfx.SetFont(control.font);
      DrawEditField(gfx, x, y, control, view);
      break;
    case ControlKind::kCheckBox:
      DrawCheckBox(gfx, x, y, control, view);
      break;
    case ControlKind::kRadioButton:
      DrawRadioButton(gfx, x, y, control, view);
      break;
    case ControlKind::kGroupFrame:
      DrawGroupFrame(gfx, x, y, control);
      break;
    case ControlKind::kStaticText:
      DrawStaticText(gfx, x, y, control);
      break;
  }
}

}  // namespace qel
