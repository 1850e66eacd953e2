#pragma once
// Something like a page of the grid for the window benchmarks, so that the
// frames they show are not blank: the title band and 24 cells, each with an
// icon's outline and a name.

#include "toolkit/graphics.h"

namespace qel::bench {

inline void DrawSamplePage(Framebuffer& frame) {
  Graphics gfx(frame);
  gfx.FillRectangle(0, 0, 639, 9);
  for (int cell = 0; cell < 24; ++cell) {
    const int x = 10 + cell % 8 * 78, y = 11 + cell / 8 * 59;
    gfx.Rectangle(x + 17, y + 5, x + 60, y + 36);
    gfx.Text(x + 4, y + 40, "Spreadsheet");
  }
}

}  // namespace qel::bench
