#include "shell/main_screen.h"

#include <algorithm>
#include <string_view>

#include "applist/icon_image.h"
#include "shell/grid_navigation.h"
#include "toolkit/hotkey_text.h"

namespace qel {

const LabelSet kMainLabels = {"Help",    "Add",   "Edit",    "Delete", "Open",
                              "OpenArg", "Order", "TopCard", "PageUp", "PageDn"};
const LabelSet kBrowseLabels = {"", "", "", "", "", "", "", "Browse", "Cancel", "O.K."};

namespace {

// The icon grid: 8 x 3 cells of 78 x 59 pixels from (10, 11), no gaps.
constexpr int kGridLeft = 10;
constexpr int kGridTop = 11;
constexpr int kCellWidth_px = 78;
constexpr int kCellHeight_px = 59;
constexpr int kIconDx = 16;
constexpr int kIconDy = 2;
constexpr int kNameDx = 5;
constexpr int kNameLine1Dy = 35;
constexpr int kNameLine2Dy = 46;
constexpr int kSmallNameShift_px = 5;  // the narrower font is moved right to sit centred
constexpr int kNameChars = 7;          // visible characters on the first line
constexpr int kTitleBandBottom = 9;    // the title bar's last row: a click there is the menu key

struct CellOrigin {
  int x0;
  int y0;
};

bool OnPage(const Launcher& launcher, int index) {
  const int first = launcher.settings.first_visible;
  return index >= first && index < first + kGridCellsPerPage;
}

CellOrigin OriginOf(const Launcher& launcher, int index) {
  const int offset = index - launcher.settings.first_visible;
  return {kGridLeft + kCellWidth_px * (offset % kGridColumns),
          kGridTop + kCellHeight_px * (offset / kGridColumns)};
}

}  // namespace

void PublishMainLayout(Launcher& launcher) {
  LayoutLayer layer;
  layer.targets.push_back({0, 0, Framebuffer::kWidth - 1, kTitleBandBottom, {key::kMenu}, {}});
  // The cells' keys are moves from the selection, so they are worked out
  // from the launcher as it stands when the click comes.
  layer.resolve = [&launcher](int x, int y, bool second) -> std::optional<KeySequence> {
    const int column = (x - kGridLeft) / kCellWidth_px;
    const int row = (y - kGridTop) / kCellHeight_px;
    if (x < kGridLeft || y < kGridTop || column >= kGridColumns || row >= kGridRows) {
      return std::nullopt;
    }
    const int index = launcher.settings.first_visible + row * kGridColumns + column;
    if (index >= launcher.list.count) return std::nullopt;
    KeySequence keys = KeysToSelect(launcher.settings.selection, index);
    if (second) keys.push_back(key::kEnter);
    return keys;
  };
  layer.wheel_up = {key::kPgUp};
  layer.wheel_down = {key::kPgDn};
  launcher.toolkit.machine().screen.Layout().SetLayer(0, std::move(layer));
}

void WithdrawMainLayout(Launcher& launcher) {
  launcher.toolkit.machine().screen.Layout().SetLayer(0, LayoutLayer{});
}

namespace {

struct NameLines {
  std::string_view first;   // up to seven visible characters
  std::string_view second;  // whatever follows, or nothing
};

// The name in two lines: the first holds seven visible characters (eight
// bytes when a hotkey mark is among them), the second whatever follows.
NameLines SplitName(std::string_view name) {
  const size_t k = name.find('&') == std::string_view::npos ? kNameChars : kNameChars + 1;
  const std::string_view first = name.substr(0, std::min(k, name.size()));
  return {first, LabelLength(name) > kNameChars ? name.substr(first.size()) : std::string_view()};
}

void DrawName(Graphics& gfx, int x, int y0, FontCode font, const NameLines& lines) {
  if (!lines.second.empty()) {
    DrawHotkeyText(gfx, x, y0 + kNameLine2Dy, Rule::kGlyph, font, lines.second);
  }
  if (LabelLength(lines.first) > 0) {
    DrawHotkeyText(gfx, x, y0 + kNameLine1Dy, Rule::kGlyph, font, lines.first);
  }
}

// The icon and the name on a cell that is already white; 1 when an
// application was drawn.
int DrawCellContents(Launcher& launcher, int index, CellOrigin origin) {
  if (index < 0 || index >= launcher.list.count) return 0;
  Graphics& gfx = launcher.toolkit.gfx();
  const auto [x0, y0] = origin;
  const AppRecord& app = launcher.list.at(index);
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.PutImage(x0 + kIconDx, y0 + kIconDy,
               app.has_icon() ? app.icon() : std::span<const uint8_t>(DefaultIcon()));
  const bool small = launcher.settings.small_names == 1;
  const FontCode font = small ? kFont8x8 : kFont10x11;
  const int d = small ? kSmallNameShift_px : 0;
  gfx.SetRule(Rule::kGlyph);
  DrawName(gfx, x0 + kNameDx + d, y0, font, SplitName(app.name()));
  gfx.SetRule(Rule::kReplace);
  gfx.SetFont(kFont10x11);
  return 1;
}

// Whether every name on the page ends inside its cell. A name's second line
// may run on to the right, over the next cells, which their own clearing
// then covers again; only the last column keeps what runs into the margin.
bool NamesStayInCells(const Launcher& launcher) {
  const FontCode font = launcher.settings.small_names == 1 ? kFont8x8 : kFont10x11;
  const int room_px = kCellWidth_px - kNameDx - (font == kFont8x8 ? kSmallNameShift_px : 0);
  const int first = launcher.settings.first_visible;
  for (int index = first; index < std::min(first + kGridCellsPerPage, launcher.list.count);
       ++index) {
    if ((index - first) % kGridColumns == kGridColumns - 1) continue;
    const NameLines lines = SplitName(launcher.list.at(index).name());
    if (HotkeyTextWidth(font, lines.first) > room_px ||
        HotkeyTextWidth(font, lines.second) > room_px) {
      return false;
    }
  }
  return true;
}

}  // namespace

void ClearToMainScreen(Toolkit& toolkit) {
  Graphics& gfx = toolkit.gfx();
  gfx.SetColor(0);
  gfx.SetRule(Rule::kReplace);
  gfx.FillRectangle(0, 0, Framebuffer::kWidth - 1, Framebuffer::kHeight - 1);
  gfx.SetColor(1);
  toolkit.DrawTitleBar(kTitleText);
  toolkit.ShowLabels(kMainLabels);
}

void DrawGrid(Launcher& launcher) {
  const int first = launcher.settings.first_visible;
  if (!NamesStayInCells(launcher)) {
    for (int offset = 0; offset < kGridCellsPerPage; ++offset) DrawCell(launcher, first + offset);
    return;
  }
  // No name reaches into the next cell: clearing the whole grid at once
  // leaves the same screen as clearing each cell before it is drawn.
  Graphics& gfx = launcher.toolkit.gfx();
  gfx.SetColor(0);
  gfx.SetRule(Rule::kReplace);
  gfx.FillRectangle(kGridLeft, kGridTop, kGridLeft + kGridColumns * kCellWidth_px - 1,
                    kGridTop + kGridRows * kCellHeight_px - 1);
  gfx.SetColor(1);
  for (int offset = 0; offset < kGridCellsPerPage; ++offset) {
    DrawCellContents(launcher, first + offset, OriginOf(launcher, first + offset));
  }
}

int DrawCell(Launcher& launcher, int index) {
  // A cell off the page has no place in the grid; drawing it would land
  // outside the grid.
  if (!OnPage(launcher, index)) return 0;
  Graphics& gfx = launcher.toolkit.gfx();
  const CellOrigin origin = OriginOf(launcher, index);
  gfx.SetColor(0);
  gfx.SetRule(Rule::kReplace);
  gfx.FillRectangle(origin.x0, origin.y0, origin.x0 + kCellWidth_px - 1,
                    origin.y0 + kCellHeight_px - 1);
  gfx.SetColor(1);
  return DrawCellContents(launcher, index, origin);
}

void ToggleSelection(Launcher& launcher) {
  const int selection = launcher.settings.selection;
  if (!OnPage(launcher, selection)) return;
  Graphics& gfx = launcher.toolkit.gfx();
  const auto [x0, y0] = OriginOf(launcher, selection);
  const int x1 = x0 + kCellWidth_px - 1;
  const int y1 = y0 + kCellHeight_px - 1;
  const int color = gfx.color();
  const Rule rule = gfx.rule();
  gfx.SetColor(1);
  gfx.SetRule(Rule::kXor);
  if (launcher.move_mode) {
    gfx.FillRectangle(x0, y0, x1, y1);  // the cell being moved is shown inverted
  } else {
    gfx.ThickRectangle(x0, y0, x1, y1, 2);
  }
  gfx.SetColor(color);
  gfx.SetRule(rule);
}

}  // namespace qel
