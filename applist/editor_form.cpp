/*
 * Moves an application's values between its list record and the editor's dialog. Two tables pair
 * controls with record bytes: option boxes with an on and an off byte, and zoom buttons with a
 * zoom letter. FillFromRecord and WriteToRecord walk the same tables, so an entry added to a table
 * is both shown and saved. Each filling starts from Dialog::Reset, so nothing checked for an
 * earlier record stays checked.
 */
#include "applist/editor_form.h"

namespace qel {
namespace ec = editor_control;

// The order here is the editor_control numbering. kZoomL is 8 because the name, the help box,
// three fields and three group frames come first, so inserting a control moves every later index.
const std::array<ControlTemplate, ec::kCount> kEditorControls = {
    EditField(14, 6, 342, 14, "Application &Name:", kNameMax),
    CheckBox(420, 5, 15, 15, "&Enable Help"),
    EditField(14, 25, 570, 14, "Path + &filename:", kPathMax),
    EditField(14, 44, 570, 14, "&Command tail:", kTailMax),
    EditField(15, 63, 570, 14, "&Help:", kHelpTextMax),
    GroupFrame(12, 85, 112, 62, "Zoom mode"),
    GroupFrame(137, 85, 210, 62, "Display"),
    GroupFrame(359, 85, 230, 62, "System"),
    RadioButton(33, 103, "40&x16", 1),
    RadioButton(33, 118, "64x18", 1),
    RadioButton(33, 134, "80x25", 1),
    CheckBox(148, 97, 15, 15, "&B/W (mono)."),
    CheckBox(148, 113, 15, 15, "&Invert (negative)."),
    CheckBox(148, 130, 15, 15, "&Dithered shading."),
    CheckBox(367, 98, 15, 15, "Enable &Serial port."),
    CheckBox(367, 114, 15, 15, "&Pause upon return."),
    CheckBox(367, 130, 15, 15, "&Open with arguments."),
    StaticText(200, 151, 210, 10, "F9:Cancel    F10:O.K."),
};

namespace {

// A check box and the option byte it stands for.
struct OptionBox {
  int control;
  size_t offset;
  uint8_t on;
  uint8_t off;
};
// A box is read as on only for its exact on byte, and it is written back as on or off. A mono byte
// of 'X' therefore shows unchecked and is saved as 'C'. Help and serial port write 0 when off.
constexpr OptionBox kOptionBoxes[] = {
    {ec::kHelpEnabled, record::kHelpEnabled, option_on::kHelpEnabled, 0},
    {ec::kMono, record::kMono, option_on::kMono, option_off::kMono},
    {ec::kInvert, record::kInvert, option_on::kInvert, option_off::kInvert},
    {ec::kDither, record::kDither, option_on::kDither, option_off::kDither},
    {ec::kSerialPort, record::kSerialPort, option_on::kSerialPort, 0},
    {ec::kPause, record::kPause, option_on::kPause, option_off::kPause},
    {ec::kAskArguments, record::kAskArguments, option_on::kAskArguments, option_off::kAskArguments},
};

// A zoom button and the zoom byte it stands for.
struct ZoomButton {
  int control;
  uint8_t zoom;
};
constexpr ZoomButton kZoomButtons[] = {
    {ec::kZoomL, 'L'},
    {ec::kZoomM, 'M'},
    {ec::kZoomS, 'S'},
};

}  // namespace

// The 80 x 25 button starts checked, so a new record written without touching the zoom group gets
// 'S'.
void PrepareNewApplication(Dialog& dialog) {
  dialog.Reset();
  dialog.SetChecked(ec::kZoomS, true);
}

void FillFromRecord(Dialog& dialog, const AppRecord& app) {
  dialog.Reset();
  dialog.SetText(ec::kName, app.name());
  dialog.SetText(ec::kPath, app.path());
  dialog.SetText(ec::kTail, app.tail());
  dialog.SetText(ec::kHelpText, app.help_text());
  for (const ZoomButton& button : kZoomButtons) {
    if (app.option(record::kZoom) == button.zoom) dialog.SetChecked(button.control, true);
  }
  for (const OptionBox& box : kOptionBoxes) {
    dialog.SetChecked(box.control, app.option_is(box.offset, box.on));
  }
}

bool HasNameAndPath(const Dialog& dialog) {
  return !dialog.Text(ec::kName).empty() && !dialog.Text(ec::kPath).empty();
}

void WriteToRecord(const Dialog& dialog, AppRecord& app) {
  app.set_name(dialog.Text(ec::kName));
  app.set_path(dialog.Text(ec::kPath));
  app.set_tail(dialog.Text(ec::kTail));
  app.set_help_text(dialog.Text(ec::kHelpText));
  for (const ZoomButton& button : kZoomButtons) {
    if (dialog.IsChecked(button.control)) app.set_option(record::kZoom, button.zoom);
  }
  for (const OptionBox& box : kOptionBoxes) {
    app.set_option(box.offset, dialog.IsChecked(box.control) ? box.on : box.off);
  }
}

}  // namespace qel
