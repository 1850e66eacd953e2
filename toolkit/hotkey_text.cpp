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
    text = text.substr(0, text.find('\0'));
    text = text.substr(0, std::min(text.size(), kMaxChars));
    mark = text.find('&');
    for (size_t i = 0; i < text.size(); ++i) {
      if (i != mark) chars[size++] = text[i];
    }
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
    const int left = x + static_cast<int>(shown.mark) * w;
    gfx.Line(left, y + h, left + w - 1, y + h);
  }
}

int HotkeyTextWidth(FontCode font, std::string_view text) {
  const ShownText shown(text);
  const size_t cells = shown.mark == std::string_view::npos
                           ? shown.size
                           : std::max(shown.size, shown.mark + 1);  // the underline's cell
  return static_cast<int>(cells) * FontWidth(font);
}

int LabelLength(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != '&'; }));
}

}  // namespace qel
