/*
 * Runs the program-wide screen: switching graphics on and off, reading keys, the title band with
 * its clock, the function-key row, and the fatal exit. The title band and the label band are drawn
 * once, and their pixels are kept. A later call with the same texts skips the drawing: the title
 * band is left alone while the screen still holds the kept pixels, and the label band gets the
 * kept pixels copied back. ShowLabels also gives the screen layout one F-key click target per
 * non-empty label, but only when the set of filled slots changes.
 */
#include "toolkit/toolkit.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string>

#include "toolkit/hotkey_text.h"

namespace qel {
namespace {

constexpr int kTitleBarBottom = 9;
// The kept title pixels are sized by kTitleBandRows, so the bar's rows 0 to 9 must match that
// count exactly.
static_assert(Toolkit::kTitleBandRows == kTitleBarBottom + 1);
constexpr int kTitleTextY = 1;
constexpr int kClockRightEdge = 637;
constexpr int kLabelBarBottom = 199;
constexpr int kLabelTextY = 191;
// Boxes are 58 pixels wide and spaced 60 apart, which leaves a 2-pixel gap between them.
constexpr int kLabelBoxWidth = 58;

// Day of the week, 0 = Sunday, for a date of the Gregorian calendar.
int DayOfWeek(int year, int month, int day) {
  static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as months of the previous year, so that a leap day falls at the end
  // of the counted year.
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffset[(month + 11) % 12] + day) % 7;
}

}  // namespace

// The palmtop shows the date and time as "Sat Dec 12, 2026  9:30am".
std::string FormatClock(const DateTime& now) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1 to 12 is shown as January, so the table lookups here and in DayOfWeek stay
  // in range.
  const int month = now.month >= 1 && now.month <= 12 ? now.month : 1;
  const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
  // Put together by hand: this is drawn at every start, where the C
  // library's formatter would cost more than all the rest of the title.
  std::string text;
  text.reserve(32);
  // Writes value right-aligned in width characters, padded with pad; a width of 0 adds no padding.
  const auto number = [&text](int value, size_t width, char pad) {
    char digits[16];
    const size_t length = static_cast<size_t>(
        std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (length < width) text.append(width - length, pad);
    text.append(digits, length);
  };
  text.append(kDays[DayOfWeek(now.year, month, now.day)]).append(1, ' ');
  text.append(kMonths[month - 1]).append(1, ' ');
  number(now.day, 0, ' ');
  text.append(", ");
  number(now.year, 0, ' ');
  text.append(1, ' ');
  // The hour is padded with a space to two characters, which puts two spaces after the year before
  // a one-digit hour.
  number(hour12, 2, ' ');
  text.append(1, ':');
  number(now.minute, 2, '0');
  text.append(now.hour < 12 ? "am" : "pm");
  return text;
}

int LabelBoxX(int index) {
  // An extra 4 pixels after every fourth box splits the row into groups: F1 at 31, F4 at 211, F5
  // at 275, F9 at 519 and F10 at 579, ending at 636.
  return 31 + 60 * index + 4 * (index / 4);
}

bool Toolkit::StartGraphics() {
  // The check comes first, so a palmtop without the service never has its screen switched.
  if (!machine_.palmtop.GraphicsCheck()) return false;
  machine_.palmtop.GetMachineType();
  machine_.screen.OpenGraphics();
  machine_.screen.Frame().Clear();
  return true;
}

void Toolkit::EndGraphics() {
  // Only an open graphics screen has a text mode to go back to: a fatal stop
  // before the start must not tell the palmtop that graphics closed.
  if (!machine_.screen.InGraphics()) return;
  machine_.screen.CloseGraphics();
  machine_.palmtop.GraphicsClosed();
}

KeyCode Toolkit::ReadKey() {
  return machine_.keyboard.ReadKey();
}

KeyCode Toolkit::ReadAnyKey() {
  ScreenLayout& layout = machine_.screen.Layout();
  // The layer pops on every way out of this method, ReadKey throwing included, so the windows
  // beneath get their clicks back.
  struct Layer {
    explicit Layer(ScreenLayout& layout) : layout(layout), depth(layout.Push()) {}
    ~Layer() { layout.Pop(); }
    ScreenLayout& layout;
    int depth;
  } layer(layout);
  LayoutLayer any;
  any.outside = {key::kEnter};
  layout.SetLayer(layer.depth, std::move(any));
  return ReadKey();
}

void Toolkit::Bell() {
  machine_.console.Out("\a");
  machine_.console.Flush();
}

void Toolkit::DrawTitleBar(std::string_view title) {
  // The band is the same pixels for the same texts, whatever was beneath:
  // a key that changes neither the texts nor the band costs no drawing.
  const DateTime now = machine_.clock.Now();
  // The band is the first kTitleBandRows rows of the frame's bytes. Comparing its pixels catches a
  // window that drew over the band since it was last drawn.
  std::span<uint8_t> band(gfx_.frame().bits.data(), title_band_.rows.size());
  if (title_band_.drawn && title_band_.title == title && title_band_.clock == now &&
      std::equal(band.begin(), band.end(), title_band_.rows.begin())) {
    return;
  }
  KeepDrawingState keep(gfx_);
  gfx_.SetColor(1);
  gfx_.SetRule(Rule::kReplace);
  gfx_.FillRectangle(0, 0, Framebuffer::kWidth - 1, kTitleBarBottom);
  gfx_.SetColor(0);
  gfx_.SetRule(Rule::kGlyph);
  gfx_.SetFont(kFont8x8);
  gfx_.Text(0, kTitleTextY, title);
  const std::string clock = FormatClock(now);
  // The last character ends at x 637: 23 characters of 8 pixels start at 638 - 184 = 454.
  gfx_.Text(kClockRightEdge + 1 - 8 * static_cast<int>(clock.size()), kTitleTextY, clock);
  title_band_.title = title;
  title_band_.clock = now;
  std::copy(band.begin(), band.end(), title_band_.rows.begin());
  title_band_.drawn = true;
}

void Toolkit::ShowLabels(const LabelSet& labels) {
  // Only which slots are empty matters for click places, so changing "Cancel" to "Close" in slot 9
  // keeps the targets.
  const bool same_places =
      label_places_set_ && std::equal(labels.begin(), labels.end(), labels_.begin(),
                                      [](std::string_view a, std::string_view b) {
                                        return a.empty() == b.empty();
                                      });
  labels_ = labels;
  if (!same_places) {
    // Empty slots keep default targets, so their boxes take no clicks.
    std::array<ClickTarget, 10> targets;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
      if (labels[static_cast<size_t>(i)].empty()) continue;
      targets[static_cast<size_t>(i)] = {
          LabelBoxX(i),    kLabelBarTop,    LabelBoxX(i) + kLabelBoxWidth - 1,
          kLabelBarBottom, {key::F(i + 1)}, {}};
    }
    machine_.screen.Layout().SetLabels(targets);
    label_places_set_ = true;
  }
  const std::span<uint8_t> band(&gfx_.frame().bits[kLabelBarTop * Framebuffer::kStrideBytes],
                                label_band_.rows.size());
  // Unlike the title band, the cached pixels are always written back, since the screen may have
  // been drawn over.
  if (label_band_.drawn && std::equal(labels.begin(), labels.end(), label_band_.texts.begin())) {
    std::copy(label_band_.rows.begin(), label_band_.rows.end(), band.begin());
    return;
  }
  DrawLabels(labels);
  // The texts are kept as strings, so the cache does not depend on the storage behind the caller's
  // views.
  std::copy(labels.begin(), labels.end(), label_band_.texts.begin());
  std::copy(band.begin(), band.end(), label_band_.rows.begin());
  label_band_.drawn = true;
}

void Toolkit::DrawLabels(const LabelSet& labels) {
  KeepDrawingState keep(gfx_);
  gfx_.SetRule(Rule::kReplace);
  gfx_.SetColor(0);
  gfx_.FillRectangle(0, kLabelBarTop, Framebuffer::kWidth - 1, kLabelBarBottom);
  for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
    const int box_x = LabelBoxX(i);
    gfx_.SetColor(1);
    gfx_.SetRule(Rule::kReplace);
    gfx_.FillRectangle(box_x, kLabelBarTop, box_x + kLabelBoxWidth - 1, kLabelBarBottom);
    if (labels[i].empty()) continue;
    gfx_.SetColor(0);
    gfx_.SetRule(Rule::kGlyph);
    // Centred in a 57-pixel span: "Cancel" (6 characters, 48 pixels) starts 4 pixels into its box.
    const int text_x = box_x + (57 - 8 * LabelLength(labels[i])) / 2;
    DrawHotkeyText(gfx_, text_x, kLabelTextY, Rule::kGlyph, kFont8x8, labels[i]);
  }
}

void FatalExit(Toolkit& toolkit, std::string_view message, int code) {
  // Graphics end first, so the message shows in text mode. The throw lets KeepLabels destructors
  // see the exception and draw nothing.
  toolkit.EndGraphics();
  Console& console = toolkit.machine().console;
  console.Err("Fatal error: ");
  console.Err(message);
  console.Err("\n");
  console.Flush();
  throw ProgramExit{code};
}

}  // namespace qel
