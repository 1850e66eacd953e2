/*
 * Runs a modal message box. The text splits at "|" into lines; when input is enabled, its last two
 * pieces become the field's opening text and label. The button list splits the same way into at
 * most five buttons, each with an optional "!" default mark, "&" hotkey and "[Fn]" function key.
 * The constructor parses and lays out the box. Run draws the window, shows any bound function keys
 * in the label row, publishes click targets as key sequences and feeds keys to HandleKey until one
 * gives a result, then puts back the labels and the screen.
 */
#include "toolkit/message_box.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "toolkit/hotkey_text.h"
#include "toolkit/internal/message_box_field.h"
#include "toolkit/window.h"

namespace qel {
namespace {

constexpr FontCode kFont = kFont10x11;
constexpr int kCharPx = 10;
constexpr int kLinePx = 12;
constexpr int kMarginPx = 12;
constexpr int kTopPx = 6;
constexpr int kBottomPx = 8;
constexpr int kButtonHeightPx = 15;
constexpr int kButtonPaddingPx = 4;
constexpr int kButtonGapPx = 10;
constexpr int kFieldHeightPx = 15;
constexpr int kMinClientPx = 160;
constexpr int kBorderPx = 2;
constexpr size_t kMaxButtons = 5;
constexpr size_t kDefaultMaxChars = 79;
constexpr size_t kMaxVisibleChars = 40;
// The tallest box, its shadow included, that leaves the function-key row.
constexpr int kMaxHeightPx = kLabelBarTop - Window::kShadowPx;

// An empty text gives no pieces; otherwise there is one piece more than there are "|", empty ones
// kept, so "a||b" gives "a", "" and "b", and a trailing "|" adds an empty last piece.
std::vector<std::string_view> SplitBars(std::string_view text) {
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  for (;;) {
    const size_t bar = text.find('|');
    pieces.push_back(text.substr(0, bar));
    if (bar == std::string_view::npos) return pieces;
    text.remove_prefix(bar + 1);
  }
}

// The cast to unsigned char keeps bytes above 127 out of the negative range that std::toupper does
// not accept.
char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// x is measured from the client area's left edge, and width_px includes the padding on both sides.
struct Button {
  std::string face;      // as drawn, with its "&"
  char hotkey = 0;       // upper case, or 0
  int function_key = 0;  // 1 to 10, or 0
  bool is_default = false;
  int x = 0;
  int width_px = 0;
};

// "[Fn]" in a button binds function key n to it and is not drawn.
int TakeFunctionKey(std::string& face) {
  // Each "[" is tried in turn, and a bracket needs at least one digit after "F", so "Save [F2]"
  // leaves "Save " and gives 2. "[F12]", "[Fx]" or "[F]" are not taken and stay in the face, and
  // only the first valid one is removed.
  for (size_t open = face.find('['); open != std::string::npos; open = face.find('[', open + 1)) {
    const size_t close = face.find(']', open);
    if (close == std::string::npos || close < open + 3 || Upper(face[open + 1]) != 'F') continue;
    const std::string digits = face.substr(open + 2, close - open - 2);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const int number = std::stoi(digits);
    if (number < 1 || number > 10) continue;
    face.erase(open, close - open + 1);
    return number;
  }
  return 0;
}

// A leading "!" marks the default button. The hotkey is the upper-cased character after the first
// "&", so a trailing "&" gives none. With a LabelLength of 3 the width is 3*10 + 2*4 = 38 pixels.
Button ParseButton(std::string_view piece) {
  Button button;
  if (!piece.empty() && piece[0] == '!') {
    button.is_default = true;
    piece.remove_prefix(1);
  }
  button.face = std::string(piece);
  button.function_key = TakeFunctionKey(button.face);
  const size_t amp = button.face.find('&');
  if (amp != std::string::npos && amp + 1 < button.face.size()) {
    button.hotkey = Upper(button.face[amp + 1]);
  }
  button.width_px = LabelLength(button.face) * kCharPx + 2 * kButtonPaddingPx;
  return button;
}

// A button's name in the function-key row: its face without "&" or blanks
// at either end.
std::string KeyLabel(const std::string& face) {
  std::string label;
  for (char c : face) {
    if (c != '&') label += c;
  }
  const size_t first = label.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return label.substr(first, label.find_last_not_of(' ') - first + 1);
}

// F1 to F10 as 1 to 10, any other key as 0.
int FunctionKeyNumber(KeyCode key) {
  if ((key & 0xFF) != 0 || key < key::kF1 || key > key::kF10) return 0;
  return ((key - key::kF1) >> 8) + 1;
}

// Every byte counts as one 10-pixel cell, "&" included, because the font is fixed-width.
int TextPx(std::string_view text) {
  return static_cast<int>(text.size()) * kCharPx;
}

// One open message box: its content, its layout on the screen and the keys.
class MessageBoxRun {
 public:
  // Constructs, parses and lays out the box; Run is then called once, and FieldText reads the
  // field after that. title_ and lines_ view the caller's strings, so those must outlive the run.
  MessageBoxRun(Toolkit& toolkit, std::string_view title, std::string_view text,
                std::string_view buttons, const MessageBoxInput& input);
  int Run();
  std::string FieldText() const { return field_ ? field_->text : std::string(); }

 private:
  void Layout(std::string_view title);
  void Draw();
  void PublishLayout();
  void DrawButton(size_t index);
  void DrawField();
  void SetFocus(size_t index);
  std::optional<int> HandleKey(KeyCode key);
  std::optional<int> ButtonOfHotkey(char letter) const;

  Toolkit& toolkit_;
  std::string_view title_;
  std::vector<std::string_view> lines_;
  std::string_view field_label_;
  // Present only when input is enabled.
  std::optional<MessageBoxField> field_;
  // The number of character cells the field shows at once.
  size_t visible_chars_ = 0;
  std::vector<Button> buttons_;
  // The index of the focused button; it stays 0 when there are no buttons.
  size_t focus_ = 0;
  int width_px_ = 0, height_px_ = 0;  // of the window
  int field_y_ = 0, buttons_y_ = 0;   // client rows
  // It is created in Draw, so PublishLayout does nothing before the box is first drawn.
  std::optional<Window> window_;
};

MessageBoxRun::MessageBoxRun(Toolkit& toolkit, std::string_view title, std::string_view text,
                             std::string_view buttons, const MessageBoxInput& input)
    : toolkit_(toolkit), title_(title), lines_(SplitBars(text)) {
  if (input.enabled) {
    std::string_view initial;
    // With a single piece the label stays empty, and with none both the label and the opening text
    // are empty.
    if (!lines_.empty()) initial = lines_.back(), lines_.pop_back();
    if (!lines_.empty()) field_label_ = lines_.back(), lines_.pop_back();
    const size_t max_chars =
        input.max_chars > 0 ? static_cast<size_t>(input.max_chars) : kDefaultMaxChars;
    field_.emplace(std::string(initial), max_chars);
    // One cell more than the limit, up to 40: a limit of 5 shows 6 cells, while the default 79
    // shows 40.
    visible_chars_ = std::min(max_chars + 1, kMaxVisibleChars);
  }
  for (std::string_view piece : SplitBars(buttons)) {
    // Buttons after the fifth are ignored.
    if (buttons_.size() == kMaxButtons) break;
    buttons_.push_back(ParseButton(piece));
  }
  // The first "!" button takes the focus, or else button 0.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].is_default) {
      focus_ = i;
      break;
    }
  }
  Layout(title);
}

void MessageBoxRun::Layout(std::string_view title) {
  // The client width is the widest of 160 pixels, the title, each line and the row of buttons,
  // each with a 12-pixel margin on both sides.
  int client_px = std::max(kMinClientPx, TextPx(title) + 2 * kMarginPx);
  for (std::string_view line : lines_)
    client_px = std::max(client_px, TextPx(line) + 2 * kMarginPx);
  int buttons_px = 0;
  for (const Button& button : buttons_) buttons_px += button.width_px + kButtonGapPx;
  // buttons_px counts one gap after each button, so the last gap is taken off. With no buttons
  // this gives 14, which never wins over 160.
  client_px = std::max(client_px, buttons_px - kButtonGapPx + 2 * kMarginPx);
  // The box stays above the function-key row with its buttons: a text of
  // more lines than fit (a help tip may hold many "|") shows the first ones.
  const int fixed_px = Window::kTitleBandPx + kTopPx + kBottomPx + kBorderPx +
                       (field_ ? kLinePx + kFieldHeightPx + 7 : 0) +
                       (buttons_.empty() ? 0 : 6 + kButtonHeightPx);
  // fixed_px is every row of height_px_ except the text lines (the field adds 12 + 15 + 7, the
  // buttons 6 + 15). So only as many lines are kept as fit under kMaxHeightPx; when the fixed rows
  // alone exceed it, no line is kept.
  const int fitting_lines = std::max(0, (kMaxHeightPx - fixed_px) / kLinePx);
  if (static_cast<int>(lines_.size()) > fitting_lines) lines_.resize(fitting_lines);
  int client_height = kTopPx + static_cast<int>(lines_.size()) * kLinePx;
  if (field_) {
    client_px = std::max(client_px, LabelLength(field_label_) * kCharPx + 2 * kMarginPx);
    client_px = std::max(client_px, static_cast<int>(visible_chars_) * kCharPx + 4 + 2 * kMarginPx);
    // One line above the field is left for its label, which Draw places kLinePx + 3 rows above
    // field_y_.
    field_y_ = client_height + kLinePx + 3;
    client_height = field_y_ + kFieldHeightPx + 4;
  }
  buttons_y_ = client_height + 6;
  if (!buttons_.empty()) client_height = buttons_y_ + kButtonHeightPx;
  client_height += kBottomPx;
  // The width is capped so that the box and its shadow fit across the screen.
  width_px_ = std::min(client_px + 2 * kBorderPx, Framebuffer::kWidth - Window::kShadowPx);
  height_px_ = Window::kTitleBandPx + client_height + kBorderPx;
  // The buttons are centred as one row. For widths of 48 and 38, buttons_px is 106 and the row
  // spans 96, so in a 160-pixel client they start at 32 and 90.
  int x = (client_px - (buttons_px - kButtonGapPx)) / 2;  // from the client area's left
  for (Button& button : buttons_) {
    button.x = x;
    x += button.width_px + kButtonGapPx;
  }
}

void MessageBoxRun::Draw() {
  // The box is centred horizontally. Vertically it is raised when needed so that its bottom stays
  // at or above kMaxHeightPx, but never above row 0.
  const int x0 = (Framebuffer::kWidth - width_px_ - Window::kShadowPx) / 2;
  const int centred_y0 = (Framebuffer::kHeight - height_px_ - Window::kShadowPx) / 2;
  const int y0 = std::max(0, std::min(centred_y0, kMaxHeightPx - height_px_));
  window_.emplace(toolkit_, x0, y0, x0 + width_px_ - 1, y0 + height_px_ - 1, title_,
                  WindowStyle{.border_px = kBorderPx, .shadow = true});
  Graphics& gfx = toolkit_.gfx();
  KeepDrawingState keep(gfx);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kGlyph);
  gfx.SetFont(kFont);
  for (size_t i = 0; i < lines_.size(); ++i) {
    // The lines use client-area coordinates, while the field label below adds client_x() and
    // client_y() itself.
    window_->Text(kMarginPx, kTopPx + static_cast<int>(i) * kLinePx, lines_[i]);
  }
  if (field_) {
    DrawHotkeyText(gfx, window_->client_x() + kMarginPx,
                   window_->client_y() + field_y_ - kLinePx - 3, Rule::kGlyph, kFont, field_label_);
    DrawField();
  }
  for (size_t i = 0; i < buttons_.size(); ++i) DrawButton(i);
}

// A button: a framed box with its face drawn in exclusive or; the focused
// one is shown inverted.
void MessageBoxRun::DrawButton(size_t index) {
  const Button& button = buttons_[index];
  Graphics& gfx = toolkit_.gfx();
  KeepDrawingState keep(gfx);
  const int x = window_->client_x() + button.x, y = window_->client_y() + buttons_y_;
  const int x1 = x + button.width_px - 1, y1 = y + kButtonHeightPx - 1;
  gfx.SetRule(Rule::kReplace);
  gfx.SetColor(0);
  gfx.FillRectangle(x, y, x1, y1);
  gfx.SetColor(1);
  gfx.Rectangle(x, y, x1, y1);
  gfx.SetRule(Rule::kXor);
  DrawHotkeyText(gfx, x + kButtonPaddingPx, y + 2, Rule::kXor, kFont, button.face);
  if (index == focus_) gfx.XorRectangle(x + 1, y + 1, x1 - 1, y1 - 1);
}

// The field: a framed box with the visible part of the text; a selected
// text is shown inverted, otherwise a bar marks the cursor.
void MessageBoxRun::DrawField() {
  MessageBoxField& field = *field_;
  // The field scrolls before drawing, so the text window and the cursor column below agree.
  field.ScrollToCursor(visible_chars_);
  Graphics& gfx = toolkit_.gfx();
  KeepDrawingState keep(gfx);
  const int x = window_->client_x() + kMarginPx, y = window_->client_y() + field_y_;
  const int x1 = x + static_cast<int>(visible_chars_) * kCharPx + 3;
  gfx.SetRule(Rule::kReplace);
  gfx.SetColor(0);
  gfx.FillRectangle(x, y, x1, y + kFieldHeightPx - 1);
  gfx.SetColor(1);
  gfx.Rectangle(x, y, x1, y + kFieldHeightPx - 1);
  // The min stops substr from throwing when first_shown lies past the end of the text.
  const std::string shown =
      field.text.substr(std::min(field.line.first_shown, field.text.size()), visible_chars_);
  gfx.SetRule(Rule::kGlyph);
  gfx.SetFont(kFont);
  gfx.Text(x + 2, y + 2, shown);
  // A selected empty text shows neither an inverted area nor a cursor.
  if (field.line.selected && !shown.empty()) {
    gfx.XorRectangle(x + 2, y + 2, x + 1 + TextPx(shown), y + 12);
  } else if (!field.line.selected) {
    // The cursor is a one-pixel bar at its cell's left edge, counted from the first shown
    // character.
    const int cursor_x =
        x + 2 + static_cast<int>(field.line.cursor - field.line.first_shown) * kCharPx;
    gfx.XorRectangle(cursor_x, y + 2, cursor_x, y + 12);
  }
}

// The old focus is repainted first, and the click targets are published again because their Tab
// counts depend on the focus.
void MessageBoxRun::SetFocus(size_t index) {
  const size_t old = focus_;
  focus_ = index;
  DrawButton(old);
  DrawButton(focus_);
  PublishLayout();
}

// A click on button i is published as Tab pressed (i - focus) mod count times, then Enter. With 3
// buttons and focus on 2, button 0 gets one Tab and Enter. With no buttons no target is made, so
// there is no modulo by zero.
void MessageBoxRun::PublishLayout() {
  if (!window_) return;
  LayoutLayer layer;
  const size_t count = buttons_.size();
  for (size_t i = 0; i < count; ++i) {
    const int x = window_->client_x() + buttons_[i].x, y = window_->client_y() + buttons_y_;
    const int tabs = static_cast<int>((i + count - focus_) % count);
    layer.targets.push_back({x,
                             y,
                             x + buttons_[i].width_px - 1,
                             y + kButtonHeightPx - 1,
                             Repeat(key::kTab, tabs, {key::kEnter}),
                             {}});
  }
  toolkit_.machine().screen.Layout().SetLayer(window_->layer(), std::move(layer));
}

// Matching ignores case, the first match wins, and buttons without a hotkey never match.
std::optional<int> MessageBoxRun::ButtonOfHotkey(char letter) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].hotkey != 0 && buttons_[i].hotkey == Upper(letter)) return static_cast<int>(i);
  }
  return std::nullopt;
}

// The result the key chooses, or nothing when the box stays open.
std::optional<int> MessageBoxRun::HandleKey(KeyCode key) {
  // A button bound to the function key wins over the built-in meanings, so a button on F10 or F9
  // replaces them. Other unbound function keys are ignored.
  if (const int number = FunctionKeyNumber(key)) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
      if (buttons_[i].function_key == number) return static_cast<int>(i);
    }
    if (number == 10) return kMessageBoxF10;
    if (number == 9) return kMessageBoxCancel;
    return std::nullopt;
  }
  const size_t count = buttons_.size();
  switch (key) {
    case key::kEsc:
      // With a changed field the first Esc only puts the opening text back, and a second Esc
      // cancels.
      if (field_ && field_->Restore()) {
        DrawField();
        return std::nullopt;
      }
      return kMessageBoxCancel;
    case key::kEnter:
      // Without buttons, Enter gives the same result as F10.
      return count == 0 ? kMessageBoxF10 : static_cast<int>(focus_);
    case key::kTab:
      if (count > 0) SetFocus((focus_ + 1) % count);
      return std::nullopt;
    case key::kShiftTab:
      if (count > 0) SetFocus((focus_ + count - 1) % count);
      return std::nullopt;
    default:
      break;
  }
  // An unmatched Alt letter leaves the box open. Because Alt letters are handled here, plain
  // letters still reach the field.
  if (const char letter = key::LetterOfAlt(key)) return ButtonOfHotkey(letter);
  // With a field every remaining key goes to it, so Left, Right, Space and plain hotkeys work only
  // in boxes without one.
  if (field_) {
    // The field is redrawn only when the key was used.
    if (field_->HandleKey(key)) DrawField();
    return std::nullopt;
  }
  if (count > 0 && (key == key::kLeft || key == key::kRight)) {
    SetFocus(key == key::kRight ? (focus_ + 1) % count : (focus_ + count - 1) % count);
    return std::nullopt;
  }
  if (key == key::kSpace && count > 0) return static_cast<int>(focus_);
  // Only printable characters above the blank are tried as hotkeys; control codes and special keys
  // are ignored.
  const char c = static_cast<char>(key & 0xFF);
  if (c > ' ') return ButtonOfHotkey(c);
  return std::nullopt;
}

// Shows the box with the function keys of its buttons in the label row,
// reads keys until one closes it, and gives back the screen and the labels.
int MessageBoxRun::Run() {
  const Framebuffer before = toolkit_.gfx().frame();
  const LabelSet previous = toolkit_.labels();
  // Function keys that no button binds get empty labels while the box is open.
  std::array<std::string, 10> key_texts;
  bool binds_keys = false;
  for (const Button& button : buttons_) {
    if (button.function_key == 0) continue;
    key_texts[button.function_key - 1] = KeyLabel(button.face);
    binds_keys = true;
  }
  // The label row is replaced only when some button binds a function key.
  if (binds_keys) {
    LabelSet labels;
    for (size_t i = 0; i < labels.size(); ++i) labels[i] = key_texts[i];
    toolkit_.ShowLabels(labels);
  }
  Draw();
  PublishLayout();
  std::optional<int> result;
  while (!result) result = HandleKey(toolkit_.ReadKey());
  window_->Close();
  // After the previous labels are shown again, a band at the bottom of the screen is copied back
  // from the frame saved before the box opened.
  if (binds_keys) {
    toolkit_.ShowLabels(previous);
    RestoreArea(before, toolkit_.gfx().frame(), 0, 190, Framebuffer::kWidth - 1, 199);
  }
  return *result;
}

}  // namespace

int MessageBox(Toolkit& toolkit, std::string_view title, std::string_view text,
               std::string_view buttons, const MessageBoxInput& input) {
  MessageBoxRun box(toolkit, title, text, buttons, input);
  const int result = box.Run();
  // The field text is handed back whatever closed the box, a cancel included.
  if (input.enabled && input.text != nullptr) *input.text = box.FieldText();
  return result;
}

// Yes is button 0 on F3 and has the focus at first, and No is button 1 on F6. So Enter alone
// answers yes, while No, Esc and F9 give false.
bool YesNoBox(Toolkit& toolkit, std::string_view question, std::string_view text) {
  // F10 accepts, and accepting a question means yes.
  const int result = MessageBox(toolkit, question, text, " &Yes [F3]| &No  [F6]");
  return result == 0 || result == kMessageBoxF10;
}

}  // namespace qel
