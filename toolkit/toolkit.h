#pragma once
// The toolkit's program-wide state: the machine it draws on and reads keys
// from, the drawing state, and the label set shown in the function-key row.

#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "palmtop/machine.h"
#include "toolkit/graphics.h"

namespace qel {

// The ten texts of the function-key row, F1 first; an empty text leaves an
// empty box.
using LabelSet = std::array<std::string_view, 10>;

// The function-key row: the screen's rows from here to the bottom.
inline constexpr int kLabelBarTop = 190;

class Toolkit {
 public:
  explicit Toolkit(Machine& machine) : machine_(machine), gfx_(machine.screen.Frame()) {}
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  Machine& machine() { return machine_; }
  Graphics& gfx() { return gfx_; }

  // Graphics check and machine type through the palmtop services, then the
  // graphics screen, cleared. False when the palmtop has no graphics service.
  bool StartGraphics();
  // Back to text mode.
  void EndGraphics();
  KeyCode ReadKey();
  // A wait for any key ("Press any key..."): a click anywhere on the screen
  // counts as Enter, as a pointer user expects of such a box.
  KeyCode ReadAnyKey();
  // The BEL character on standard output.
  void Bell();

  // The black title band with the title from x 0 and the date and time
  // right-aligned to x 637. Every key redraws it; when the band on screen is
  // still the one it would draw, it is left as it is.
  void DrawTitleBar(std::string_view title);
  static constexpr int kTitleBandRows = 10;
  void ShowLabels(const LabelSet& labels);
  const LabelSet& labels() const { return labels_; }

 private:
  Machine& machine_;
  Graphics gfx_;
  LabelSet labels_{};
  // Whether the screen's click places for the labels are this toolkit's:
  // they follow only from which labels are there, so a set with the same
  // ones there leaves them as they are.
  bool label_places_set_ = false;

  // The title band as last drawn: its texts and its pixels.
  struct TitleBand {
    std::string title;
    DateTime clock;
    std::array<uint8_t, kTitleBandRows * Framebuffer::kStrideBytes> rows{};
    bool drawn = false;
  };
  TitleBand title_band_;

  // The label band as last drawn for its texts: its pixels are those texts'
  // alone, so the same texts again are those pixels again.
  struct LabelBand {
    std::array<std::string, 10> texts;
    std::array<uint8_t, (Framebuffer::kHeight - kLabelBarTop) * Framebuffer::kStrideBytes> rows{};
    bool drawn = false;
  };
  LabelBand label_band_;
  void DrawLabels(const LabelSet& labels);
};

// The function-key row follows the view on top: a dialog or a mode shows its
// own labels and, when it ends, puts back whatever labels it found, so that
// it need not know the view beneath. Leaving by an exception (a fatal stop, a
// closed window) draws nothing.
class KeepLabels {
 public:
  explicit KeepLabels(Toolkit& toolkit)
      : toolkit_(toolkit), labels_(toolkit.labels()), exceptions_(std::uncaught_exceptions()) {}
  KeepLabels(const KeepLabels&) = delete;
  KeepLabels& operator=(const KeepLabels&) = delete;
  ~KeepLabels() {
    if (std::uncaught_exceptions() == exceptions_) toolkit_.ShowLabels(labels_);
  }

 private:
  Toolkit& toolkit_;
  LabelSet labels_;
  int exceptions_;
};

// The labels of a dialog that F9 cancels and F10 accepts.
inline constexpr LabelSet kConfirmLabels = {"", "", "", "", "", "", "", "", "Cancel", "O.K."};

// The date and time as the title bar shows them: "Sat Dec 12, 2026  9:30am".
std::string FormatClock(const DateTime& now);
// The left edge of a label box in the function-key row, 0 for F1.
int LabelBoxX(int index);

// Text mode, "Fatal error: <message>\n" on standard error, and the end of the
// program with `code`.
[[noreturn]] void FatalExit(Toolkit& toolkit, std::string_view message, int code);

}  // namespace qel
