/*
 * Opens a framed window over the screen and restores what lay beneath it when closed. The
 * constructor puts the corners in order, works out the covered area with the shadow and the client
 * origin, pushes a layout layer and draws. Close pops the layer and restores the covered area
 * once; the destructor calls it, so windows must be destroyed in reverse order of opening.
 */
#include "toolkit/window.h"

#include <algorithm>
#include <utility>

namespace qel {
namespace {

// A 50 % grey: every other pixel black, in a checkerboard.
void FillGrey(Framebuffer& frame, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Only pixels with an even x + y are set; the others keep whatever was drawn beneath them.
      if ((x + y) % 2 == 0) frame.Set(x, y, true);
    }
  }
}

// The frame between the window's edge and its client area: black outer and
// inner lines, grey between them.
void DrawBorder(Graphics& gfx, int x0, int y0, int x1, int y1, int border) {
  gfx.SetColor(1);
  for (int i = 0; i < border; ++i) {
    // Ring i lies i pixels inside the edge. A border of 1 or 2 is solid black rings only, a border
    // of 4 has two grey rings between black ones, and a border of 0 draws nothing.
    const bool line = i == 0 || i == border - 1;
    if (line) {
      gfx.Rectangle(x0 + i, y0 + i, x1 - i, y1 - i);
      continue;
    }
    FillGrey(gfx.frame(), x0 + i, y0 + i, x1 - i, y0 + i);
    FillGrey(gfx.frame(), x0 + i, y1 - i, x1 - i, y1 - i);
    FillGrey(gfx.frame(), x0 + i, y0 + i, x0 + i, y1 - i);
    FillGrey(gfx.frame(), x1 - i, y0 + i, x1 - i, y1 - i);
  }
}

}  // namespace

Window::Window(Toolkit& toolkit, int x0, int y0, int x1, int y1, std::string_view title,
               const WindowStyle& style)
    : toolkit_(toolkit), saved_(toolkit.gfx().frame()) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
  covered_x1_ = style.shadow ? x1 + kShadowPx : x1;
  covered_y1_ = style.shadow ? y1 + kShadowPx : y1;
  const int border = std::max(style.border_px, 0);
  client_x_ = x0 + border;
  // A border of 2 still gives a 12-pixel title band: client_y_ = y0 + 12, client_x_ = x0 + 2.
  client_y_ = y0 + std::max(border, kTitleBandPx);
  layer_ = toolkit.machine().screen.Layout().Push();
  Draw(title, style);
}

Window::~Window() {
  Close();
}

void Window::Draw(std::string_view title, const WindowStyle& style) {
  Graphics& gfx = toolkit_.gfx();
  KeepDrawingState keep(gfx);
  const int border = std::max(style.border_px, 0);
  gfx.SetRule(Rule::kReplace);
  if (style.shadow) {
    gfx.SetColor(1);
    // Each strip starts kShadowPx in from the window's corner, which offsets the shadow down and
    // to the right.
    gfx.FillRectangle(x1_ + 1, y0_ + kShadowPx, covered_x1_, covered_y1_);
    gfx.FillRectangle(x0_ + kShadowPx, y1_ + 1, x1_, covered_y1_);
  }
  gfx.SetColor(0);
  gfx.FillRectangle(x0_, y0_, x1_, y1_);
  DrawBorder(gfx, x0_, y0_, x1_, y1_, border);
  gfx.SetColor(1);
  // The black band is drawn over the top border, across the whole width.
  gfx.FillRectangle(x0_, y0_, x1_, client_y_ - 1);
  if (style.double_frame)
    gfx.Rectangle(client_x_ + 1, client_y_ + 1, x1_ - border - 1, y1_ - border - 1);

  // The title, centred in the band and cut to the characters that fit.
  const FontCode font = style.title_font == kFont8x8 ? kFont8x8 : kFont10x11;
  const int width = x1_ - x0_ + 1, char_px = FontWidth(font);
  // Example: 100 pixels wide with 8-pixel characters fits 12 characters, 96 pixels, starting 2
  // pixels in.
  const auto fitting = static_cast<size_t>(std::max(width / char_px, 0));
  title = title.substr(0, std::min(title.size(), fitting));
  const int text_px = static_cast<int>(title.size()) * char_px;
  gfx.SetColor(0);
  gfx.SetRule(Rule::kGlyph);
  gfx.SetFont(font);
  gfx.Text(x0_ + (width - text_px) / 2, y0_ + (client_y_ - y0_ - FontHeight(font)) / 2, title);
}

void Window::Close() {
  if (!open_) return;
  open_ = false;
  // The layer is popped and the screen restored only once, because open_ is cleared first.
  toolkit_.machine().screen.Layout().Pop();
  RestoreArea(saved_, toolkit_.gfx().frame(), x0_, y0_, covered_x1_, covered_y1_);
}

void Window::Text(int x, int y, std::string_view text) {
  toolkit_.gfx().Text(client_x_ + x, client_y_ + y, text);
}

}  // namespace qel
