/*
 * Keeps the live state of a dialog whose layout is a fixed span of control templates: one
 * ControlState per template, the focus index, and a single EditLine for whichever edit field holds
 * the focus. Keys enter through HandleKey and end in focus moves, hotkeys, Choose, or the
 * edit-line rules, and every change calls Redraw. Redraw paints only while a window is open. Open
 * snapshots the empty window into clean_ before drawing, so Redraw can erase a control and paint
 * it again. PublishLayout turns each focusable control into a Tab count from the current focus, so
 * every focus change must publish again.
 */
#include "toolkit/dialog.h"

#include <algorithm>

#include "toolkit/graphics.h"
#include "toolkit/internal/dialog_draw.h"
#include "toolkit/internal/hotkey_letter.h"

namespace qel {

Dialog::Dialog(Toolkit& toolkit, std::span<const ControlTemplate> controls)
    : toolkit_(toolkit), controls_(controls), states_(controls.size()) {
  // The window is not open yet, so the redraws inside Reset do nothing here.
  Reset();
}

Dialog::~Dialog() {
  Close();
}

void Dialog::Reset() {
  for (ControlState& state : states_) state = ControlState{};
  // Starting from -1 with step +1 tests index 0 first; with no focusable control the focus stays
  // -1 and EnterFocus leaves edit_ blank.
  focus_ = NextFocusable(-1, 1);
  EnterFocus(focus_);
  for (int index = 0; index < static_cast<int>(controls_.size()); ++index) Redraw(index);
}

bool Dialog::TakesFocus(int index) const {
  // The bounds test lets callers pass focus_ even when it is -1.
  if (index < 0 || index >= static_cast<int>(controls_.size())) return false;
  const ControlKind kind = At(index).kind;
  return kind != ControlKind::kGroupFrame && kind != ControlKind::kStaticText;
}

bool Dialog::IsEdit(int index) const {
  return TakesFocus(index) && At(index).kind == ControlKind::kEditField;
}

// The next control that takes the focus, `step` (+1 or -1) at a time with
// wrap-round; -1 when none does.
int Dialog::NextFocusable(int from, int step) const {
  const int count = static_cast<int>(controls_.size());
  int index = from;
  for (int tries = 0; tries < count; ++tries) {
    // The double modulo keeps the index non-negative: from 0 with step -1 and 5 controls, (-1 % 5
    // + 5) % 5 = 4. With no controls the loop never runs, so nothing divides by zero.
    index = ((index + step) % count + count) % count;
    if (TakesFocus(index)) return index;
  }
  return -1;
}

void Dialog::SetText(int index, std::string_view text) {
  const ControlTemplate& control = controls_[static_cast<size_t>(index)];
  std::string& target = states_.at(static_cast<size_t>(index)).text;
  // Only edit fields are cut, and a negative max_chars counts as 0; with max_chars 8, a
  // 12-character text keeps its first 8.
  const size_t limit = control.kind == ControlKind::kEditField
                           ? static_cast<size_t>(std::max(control.max_chars, 0))
                           : text.size();
  target.assign(text.substr(0, std::min(limit, text.size())));
  if (index == focus_ && IsEdit(index)) {
    edit_.cursor = target.size();
    // While open, the new text is unselected and on_focus keeps the older text, so Esc still
    // brings that back; while closed, Open's EnterFocus redoes all of this anyway.
    edit_.selected = !IsOpen();
    if (!IsOpen()) edit_.on_focus = target;
  }
  Redraw(index);
}

const std::string& Dialog::Text(int index) const {
  return states_.at(static_cast<size_t>(index)).text;
}

void Dialog::SetChecked(int index, bool on) {
  const ControlTemplate& control = controls_[static_cast<size_t>(index)];
  states_.at(static_cast<size_t>(index)).checked = on;
  // Only turning a radio button on clears the checked peers of its group; turning one off leaves
  // the group with none on.
  if (on && control.kind == ControlKind::kRadioButton) {
    for (size_t other = 0; other < controls_.size(); ++other) {
      const ControlTemplate& peer = controls_[other];
      if (static_cast<int>(other) == index || peer.kind != ControlKind::kRadioButton ||
          peer.group != control.group || !states_[other].checked) {
        continue;
      }
      states_[other].checked = false;
      Redraw(static_cast<int>(other));
    }
  }
  Redraw(index);
}

bool Dialog::IsChecked(int index) const {
  return states_.at(static_cast<size_t>(index)).checked;
}

void Dialog::SetFocus(int index) {
  if (!TakesFocus(index)) return;
  const int before = focus_;
  focus_ = index;
  EnterFocus(index);
  // The old control is redrawn to remove its focus mark; a -1 there is ignored by Redraw.
  if (before != index) Redraw(before);
  Redraw(index);
  PublishLayout();
}

void Dialog::EnterFocus(int index) {
  edit_ = EditLine{};
  if (IsEdit(index)) FocusEditLine(edit_, states_[static_cast<size_t>(index)].text);
}

void Dialog::Open(int x, int y, int width_px, int height_px, std::string_view title,
                  const WindowStyle& style) {
  // Closing first lets a second Open replace the window instead of stacking one.
  Close();
  window_.emplace(toolkit_, x, y, x + width_px - 1, y + height_px - 1, title, style);
  // Taken before any control is drawn, this is the background every Redraw restores.
  clean_ = toolkit_.gfx().frame();
  EnterFocus(focus_);
  DrawAll();
  PublishLayout();
}

// Tab as often as it takes to bring the focus to a control, then Space for
// a check box (it toggles) or a radio button (it is chosen).
void Dialog::PublishLayout() {
  if (!IsOpen()) return;
  LayoutLayer layer;
  for (int index = 0; index < static_cast<int>(controls_.size()); ++index) {
    if (!TakesFocus(index)) continue;
    int tabs = 0;
    // Walks forward from the focus: with focusable 0, 2, 3 and the focus on 3, reaching 2 takes
    // 3→0→2, two tabs. The cap ends the walk if the index is never reached.
    for (int at = focus_; at != index && tabs <= static_cast<int>(controls_.size()); ++tabs) {
      at = NextFocusable(at, 1);
    }
    const ScreenBox box = ControlBox(At(index), client_x(), client_y());
    KeySequence keys = Repeat(key::kTab, tabs);
    if (!IsEdit(index)) keys.push_back(key::kSpace);
    layer.targets.push_back({box.x0, box.y0, box.x1, box.y1, keys, {}});
  }
  toolkit_.machine().screen.Layout().SetLayer(window_->layer(), std::move(layer));
}

void Dialog::Close() {
  if (window_) window_->Close();
  window_.reset();
}

DialogResult Dialog::Run() {
  for (;;) {
    // Keys the dialog did not use are dropped here; callers that want them call HandleKey
    // themselves.
    const DialogResult result = HandleKey(toolkit_.ReadKey());
    if (result == DialogResult::kAccepted || result == DialogResult::kCancelled) return result;
  }
}

DialogResult Dialog::HandleKey(KeyCode key) {
  if (key == key::kF10) return DialogResult::kAccepted;
  if (key == key::kF9) return DialogResult::kCancelled;
  if (key == key::kEsc) return HandleEscape();
  // True only for a focused check box or radio button.
  const bool toggle = TakesFocus(focus_) && !IsEdit(focus_);
  switch (key) {
    case key::kEnter:
    case key::kTab:
      return MoveFocus(1, false);
    case key::kDown:
      return MoveFocus(1, true);
    case key::kShiftTab:
      return MoveFocus(-1, false);
    case key::kUp:
      return MoveFocus(-1, true);
    case key::kLeft:
    case key::kRight:
      // In an edit field Left and Right fall through to move the cursor instead.
      if (toggle) return MoveFocus(key == key::kRight ? 1 : -1, true);
      break;
    case key::kSpace:
      if (toggle) {
        Choose(focus_);
        return DialogResult::kKeyUsed;
      }
      break;
    default:
      break;
  }
  // Alt hotkeys come before the edit field, while plain letters act as hotkeys only when the focus
  // is not in an edit field, since a field consumes printable keys.
  if (const char letter = key::LetterOfAlt(key)) return UseHotkey(letter);
  if (IsEdit(focus_)) return HandleEditKey(key);
  if (const char letter = PlainChar(key)) return UseHotkey(letter);
  return DialogResult::kKeyNotUsed;
}

// An edit field takes the first Esc to put back the text it had when it took
// the focus, whether or not anything was typed; only a second Esc, with
// nothing typed in between, cancels the dialog.
DialogResult Dialog::HandleEscape() {
  if (!IsEdit(focus_) || edit_.escape_used) return DialogResult::kCancelled;
  std::string& text = states_[static_cast<size_t>(focus_)].text;
  text = edit_.on_focus;
  // FocusEditLine also reselects the whole text and clears escape_used, so the flag must be set
  // after it.
  FocusEditLine(edit_, text);
  edit_.escape_used = true;
  Redraw(focus_);
  return DialogResult::kKeyUsed;
}

DialogResult Dialog::HandleEditKey(KeyCode key) {
  const ControlTemplate& control = At(focus_);
  std::string& text = states_[static_cast<size_t>(focus_)].text;
  const EditOutcome outcome =
      EditKey(edit_, text, static_cast<size_t>(std::max(control.max_chars, 0)), key);
  if (outcome == EditOutcome::kNotUsed) return DialogResult::kKeyNotUsed;
  // Only a real change re-arms Esc; cursor moves, and typing into a full field (kMoved), leave the
  // next Esc free to cancel.
  if (outcome == EditOutcome::kChanged) edit_.escape_used = false;
  Redraw(focus_);
  return DialogResult::kKeyUsed;
}

DialogResult Dialog::MoveFocus(int step, bool by_arrow) {
  const int next = NextFocusable(focus_, step);
  if (next < 0) return DialogResult::kKeyNotUsed;
  SetFocus(next);
  // Arrowing onto a radio button chooses it; Tab and Shift+Tab only move the focus.
  if (by_arrow && At(next).kind == ControlKind::kRadioButton) SetChecked(next, true);
  return DialogResult::kKeyUsed;
}

// The first control after the focus whose hotkey is `letter` takes the focus
// and is toggled or chosen.
DialogResult Dialog::UseHotkey(char letter) {
  const int count = static_cast<int>(controls_.size());
  for (int step = 1; step <= count; ++step) {
    // The search wraps round from just after the focus: with 4 controls and the focus on 2 it
    // tries 3, 0, 1, 2.
    const int index = ((focus_ < 0 ? -1 : focus_) + step) % count;
    if (!TakesFocus(index) || HotkeyLetter(At(index).label) != UpperChar(letter)) continue;
    SetFocus(index);
    if (!IsEdit(index)) Choose(index);
    return DialogResult::kKeyUsed;
  }
  return DialogResult::kKeyNotUsed;
}

void Dialog::Choose(int index) {
  const bool radio = At(index).kind == ControlKind::kRadioButton;
  // Choosing a radio button again keeps it on; a check box flips.
  SetChecked(index, radio ? true : !IsChecked(index));
}

void Dialog::Redraw(int index) {
  if (!IsOpen() || index < 0 || index >= static_cast<int>(controls_.size())) return;
  const ScreenBox box = ControlBox(At(index), client_x(), client_y());
  // Copies the clean pixels back over the control's box before it is drawn again.
  RestoreArea(clean_, toolkit_.gfx().frame(), box.x0, box.y0, box.x1, box.y1);
  Draw(index);
  // Frames and static texts that share the area are drawn again over it.
  for (int other = 0; other < static_cast<int>(controls_.size()); ++other) {
    // Only non-focusable neighbours are repainted; overlapping focusable controls are not.
    if (other == index || TakesFocus(other)) continue;
    if (ControlBox(At(other), client_x(), client_y()).Intersects(box)) Draw(other);
  }
}

void Dialog::Draw(int index) {
  const ControlState& state = states_[static_cast<size_t>(index)];
  const bool focused = index == focus_;
  const bool editing = focused && IsEdit(index);
  // Scrolling happens at draw time so the cursor is inside the typing area for the text as it now
  // is.
  if (editing) ScrollToCursor(edit_, state.text.size(), VisibleChars(At(index)));
  DrawControl(toolkit_.gfx(), client_x(), client_y(), At(index),
              {state.text, state.checked, focused, editing ? &edit_ : nullptr});
}

void Dialog::DrawAll() {
  // Draws without restoring first, so it suits only the freshly opened, clean window.
  for (int index = 0; index < static_cast<int>(controls_.size()); ++index) Draw(index);
}

}  // namespace qel
