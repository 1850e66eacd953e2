/*
 * Draws and measures hotkey labels. ShownText cuts the text at its first terminator and at 79
 * characters, then takes the first '&' out, so `mark` is the index of the underlined character in
 * the drawn text. DrawHotkeyText draws that text and underlines the marked cell. HotkeyTextWidth
 * measures the same cut text without copying it. LabelLength takes out every '&' and sets no
 * length limit.
 */
#include "toolkit/hotkey_text.h"

#include <algorithm>
#include <array>

namespace qel {
namespace {

constexpr size_t kMaxChars = 79;

// The text as drawn: at most kMaxChars characters up to a terminator, the
// first "&" taken out; `mark` is where it stood, or npos.
struct ShownText {
  std::array<char, kMaxChars> chars;
  size_t size = 0;
  size_t mark = std::string_view::npos;

  explicit ShownText(std::string_view text) {
    text = Visible(text);
    // The '&' is looked for only after the cut, so one past the 79th character marks nothing.
    mark = text.find('&');
    const std::string_view before = text.substr(0, mark);
    std::copy(before.begin(), before.end(), chars.begin());
    size = before.size();
    if (mark != std::string_view::npos) {
      const std::string_view after = text.substr(mark + 1);
      std::copy(after.begin(), after.end(), chars.begin() + size);
      size += after.size();
    }
  }
  // At most kMaxChars characters up to a terminator.
  static std::string_view Visible(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    return text.substr(0, std::min(text.size(), kMaxChars));
  }
  std::string_view view() const { return {chars.data(), size}; }
};

}  // namespace

void DrawHotkeyText(Graphics& gfx, int x, int y, Rule rule, FontCode font, std::string_view text) {
  const int w = FontWidth(font), h = FontHeight(font);
  const ShownText shown(text);

  const Rule caller_rule = gfx.rule();
  const FontCode caller_font = gfx.font();
  gfx.SetRule(rule);
  gfx.SetFont(font);
  gfx.Text(x, y, shown.view());
  gfx.SetRule(caller_rule);
  gfx.SetFont(caller_font);

  if (shown.mark != std::string_view::npos) {
    // The underline goes on row y + h, just below cells y to y + h - 1, and is drawn after the
    // caller's rule and font are back. Example: mark 2 in the 8 x 8 font covers x + 16 to x + 23.
    const int left = x + static_cast<int>(shown.mark) * w;
    gfx.Line(left, y + h, left + w - 1, y + h);
  }
}

int HotkeyTextWidth(FontCode font, std::string_view text) {
  text = ShownText::Visible(text);
  const size_t mark = text.find('&');
  // Example: for "Ab&", size is 3 and mark is 2, so max(2, 3) gives 3 cells; the third is the
  // underline's empty cell.
  const size_t cells = mark == std::string_view::npos
                           ? text.size()
                           : std::max(text.size() - 1, mark + 1);  // the underline's cell
  return static_cast<int>(cells) * FontWidth(font);
}

int LabelLength(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != '&'; }));
}

}  // namespace qel
