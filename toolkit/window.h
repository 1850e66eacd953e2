#pragma once
// A framed window that saves the screen beneath it when it opens and puts it
// back, byte for byte, when it closes. Windows nest: close them in reverse.

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"

namespace qel {

struct WindowStyle {
  int border_px = 2;
  bool shadow = true;
  bool double_frame = false;
  FontCode title_font = kFont10x11;
};

// A window's size in pixels, as dialogs give it: a window `width_px` wide
// has its right edge at x + width_px - 1, the same rule Dialog::Open uses.
struct WindowSize {
  int width_px;
  int height_px;
};

// The look: the title band is max(border, 12) pixels high; the border's
// outermost and innermost pixel lines are black and any pixels between them
// grey; the shadow is kShadowPx wide to the right and below; a double frame
// adds a line one pixel inside the client area's edge.
class Window {
 public:
  static constexpr int kShadowPx = 3;
  static constexpr int kTitleBandPx = 12;

  // Opens the window with corners (x0, y0) and (x1, y1), both inclusive,
  // and the title centred in white in the black band along its top edge.
  Window(Toolkit& toolkit, int x0, int y0, int x1, int y1, std::string_view title,
         const WindowStyle& style = {});
  // Opens the window at (x, y) with corners (x, y) and
  // (x + width - 1, y + height - 1).
  Window(Toolkit& toolkit, int x, int y, WindowSize size, std::string_view title,
         const WindowStyle& style = {})
      : Window(toolkit, x, y, x + size.width_px - 1, y + size.height_px - 1, title, style) {}
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Restores the screen beneath; later calls do nothing.
  void Close();
  bool IsOpen() const { return open_; }

  // The client area's top-left corner on the screen: right of the border and
  // below the title band.
  int client_x() const { return client_x_; }
  int client_y() const { return client_y_; }
  // Text at a client position in the current font, colour and rule.
  void Text(int x, int y, std::string_view text);
  // Its layer of the screen's layout: while the window is open only its
  // targets take clicks (besides the function-key row).
  int layer() const { return layer_; }

 private:
  void Draw(std::string_view title, const WindowStyle& style);

  Toolkit& toolkit_;
  Framebuffer saved_;
  bool open_ = true;
  int x0_, y0_, x1_, y1_;
  int covered_x1_, covered_y1_;  // the right and bottom edge with the shadow
  int client_x_ = 0;
  int client_y_ = 0;
  int layer_ = 0;
};

}  // namespace qel
