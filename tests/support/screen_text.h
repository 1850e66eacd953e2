#pragma once
// Finding a text on the screen wherever it stands: for boxes whose place the
// test need not know, to see what they said.

#include <optional>
#include <string_view>

#include "palmtop/screen.h"
#include "toolkit/graphics.h"

namespace qel::testing {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// The top-left corner of the first place where the cells of `text` hold
// exactly what `font` draws, black on white; nothing when there is none.
inline std::optional<ScreenPoint> FindText(const Framebuffer& frame, std::string_view text,
                                           FontCode font = kFont10x11) {
  const int width = static_cast<int>(text.size()) * FontWidth(font);
  const int height = FontHeight(font);
  Framebuffer drawn;
  Graphics gfx(drawn);
  gfx.SetFont(font);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.Text(0, 0, text);
  for (int y = 0; y + height <= Framebuffer::kHeight; ++y) {
    for (int x = 0; x + width <= Framebuffer::kWidth; ++x) {
      bool same = true;
      for (int dy = 0; dy < height && same; ++dy) {
        for (int dx = 0; dx < width && same; ++dx) {
          same = frame.Get(x + dx, y + dy) == drawn.Get(dx, dy);
        }
      }
      if (same) return ScreenPoint{x, y};
    }
  }
  return std::nullopt;
}

}  // namespace qel::testing
