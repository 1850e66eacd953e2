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

class Window {
 public:
  // Opens the window with corners (x0, y0) and (x1, y1), both inclusive,
  // and the title centred in white in the black band along its top edge.
  Window(Toolkit& toolkit, int x0, int y0, int x1, int y1, std::string_view title,
         const WindowStyle& style = {});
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

 private:
  Toolkit& toolkit_;
  Framebuffer saved_;
  bool open_ = true;
  int client_x_ = 0;
  int client_y_ = 0;
};

}  // namespace qel
