#include "toolkit/hotkey_text.h"

#include <algorithm>
#include <string>

namespace qel {
namespace {
constexpr size_t kMaxChars = 79;
}  // namespace

void DrawHotkeyText(Graphics& gfx, int x, int y, Rule rule, FontCode font, std::string_view text) {
  const int w = FontWidth(font), h = FontHeight(font);
  text = text.substr(0, text.find('\0'));
  std::string copy(text.substr(0, std::min(text.size(), kMaxChars)));
  const size_t p = copy.find('&');
  if (p != std::string::npos) copy.erase(p, 1);

  const Rule caller_rule = gfx.rule();
  const FontCode caller_font = gfx.font();
  gfx.SetRule(rule);
  gfx.SetFont(font);
  gfx.Text(x, y, copy);
  gfx.SetRule(caller_rule);
  gfx.SetFont(caller_font);

  if (p != std::string::npos) {
    const int left = x + static_cast<int>(p) * w;
    gfx.Line(left, y + h, left + w - 1, y + h);
  }
}

int LabelLength(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != '&'; }));
}

}  // namespace qel
