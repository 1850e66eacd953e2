#pragma once
// Dialogs built from static templates. A constant array of control
// descriptions is the whole layout; a Dialog holds the live texts, check marks
// and focus while the operation that opened it runs. Keys come in one at a
// time, so a caller can act on the keys the dialog leaves alone (F8 to browse
// for a file, Enter to finish at once) and read or change the controls
// between keys.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/edit_line.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace qel {

enum class ControlKind : uint8_t { kEditField, kCheckBox, kRadioButton, kGroupFrame, kStaticText };

// One control of a template; x and y are relative to the dialog's client
// area. Group frames and static texts only draw: they never take the focus.
struct ControlTemplate {
  ControlKind kind = ControlKind::kStaticText;
  int x = 0;
  int y = 0;
  int width_px = 0;  // radio buttons: 0 takes the usual 15 x 15 button
  int height_px = 0;
  std::string_view label;      // "&" before the hotkey
  int max_chars = 0;           // edit fields: the longest text
  FontCode font = kFont10x11;  // edit fields: text and label font
  int group = 0;               // radio buttons: one button of a group is on
  bool centred = false;        // static texts: centred in their box
};

// An edit field: the label is drawn inside the field's width, the typing
// area takes the rest.
constexpr ControlTemplate EditField(int x, int y, int width_px, int height_px,
                                    std::string_view label, int max_chars,
                                    FontCode font = kFont10x11) {
  return {ControlKind::kEditField, x, y, width_px, height_px, label, max_chars, font, 0, false};
}
constexpr ControlTemplate CheckBox(int x, int y, int width_px, int height_px,
                                   std::string_view label) {
  return {ControlKind::kCheckBox, x, y, width_px, height_px, label, 0, kFont10x11, 0, false};
}
constexpr ControlTemplate RadioButton(int x, int y, std::string_view label, int group) {
  return {ControlKind::kRadioButton, x, y, 0, 0, label, 0, kFont10x11, group, false};
}
constexpr ControlTemplate GroupFrame(int x, int y, int width_px, int height_px,
                                     std::string_view label) {
  return {ControlKind::kGroupFrame, x, y, width_px, height_px, label, 0, kFont10x11, 0, false};
}
constexpr ControlTemplate StaticText(int x, int y, int width_px, int height_px,
                                     std::string_view label, bool centred = false) {
  return {ControlKind::kStaticText, x, y, width_px, height_px, label, 0, kFont10x11, 0, centred};
}

enum class DialogResult {
  kAccepted,    // F10
  kCancelled,   // F9, or Esc that no edit field took
  kKeyUsed,     // a control or the focus used the key
  kKeyNotUsed,  // the dialog has no use for the key; the caller may act on it
};

class Dialog {
 public:
  // Prepares the dialog: see Reset.
  Dialog(Toolkit& toolkit, std::span<const ControlTemplate> controls);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Every text empty, every box and button off, the focus on the first
  // control that takes it.
  void Reset();

  // A text longer than the control's maximum is cut to it. On the focused
  // field of an open dialog the cursor goes to the end of the new text.
  void SetText(int index, std::string_view text);
  const std::string& Text(int index) const;
  // Turning a radio button on turns the others of its group off.
  void SetChecked(int index, bool on);
  bool IsChecked(int index) const;
  // Ignored for controls that never take the focus.
  void SetFocus(int index);
  int focus() const { return focus_; }
  // The focused edit field's editing state.
  const EditLine& edit_line() const { return edit_; }

  // Opens the dialog in a window with corners (x, y) and (x + width_px - 1,
  // y + height_px - 1), draws the controls, and gives the focused control
  // the focus afresh.
  void Open(int x, int y, int width_px, int height_px, std::string_view title,
            const WindowStyle& style = {});
  bool IsOpen() const { return window_.has_value(); }
  int client_x() const { return window_ ? window_->client_x() : 0; }
  int client_y() const { return window_ ? window_->client_y() : 0; }

  // One key: F10 accepts, F9 cancels, Esc cancels unless the focused edit
  // field has a changed text to restore; the focus keys, hotkeys and the
  // focused control's keys are used; anything else is not.
  DialogResult HandleKey(KeyCode key);
  // Reads keys until the dialog is accepted or cancelled.
  DialogResult Run();
  // Restores the screen beneath; the texts and states stay readable.
  void Close();

 private:
  struct ControlState {
    std::string text;
    bool checked = false;
  };

  const ControlTemplate& At(int index) const { return controls_[static_cast<size_t>(index)]; }
  bool TakesFocus(int index) const;
  bool IsEdit(int index) const;
  int NextFocusable(int from, int step) const;
  void EnterFocus(int index);
  DialogResult MoveFocus(int step, bool by_arrow);
  DialogResult UseHotkey(char letter);
  void Choose(int index);
  DialogResult HandleEscape();
  DialogResult HandleEditKey(KeyCode key);
  void Redraw(int index);  // in place, over the clean window beneath
  void Draw(int index);
  void DrawAll();
  void PublishLayout();

  Toolkit& toolkit_;
  std::span<const ControlTemplate> controls_;
  std::vector<ControlState> states_;
  int focus_ = -1;
  EditLine edit_;
  std::optional<Window> window_;
  Framebuffer clean_;  // the open window before any control was drawn
};

}  // namespace qel
