/*
 * Lays out a menu record either as a horizontal bar or as a pull-down list, then draws it.
 * LayOutMenu resets a current entry that is out of range and picks the layout. The resulting
 * ShownMenu keeps the record, the first entry shown and one cell per shown entry; DrawMenu and
 * ToggleHighlight find an entry's cell by taking the entry minus that first. A pull-down drops
 * entries until it fits, with its shadow, above the screen's bottom, and it scrolls through the
 * record's first_visible. The highlight is an xor over the cell, so toggling the same entry twice
 * restores it.
 */
#include "toolkit/internal/menu_layout.h"

#include <algorithm>

#include "toolkit/hotkey_text.h"

namespace qel {
namespace {

constexpr int kCell_px = 10;
constexpr int kItemHeight_px = 13;
constexpr int kSeparatorHeight_px = 7;
constexpr int kShadow_px = 2;
constexpr int kScreenRight = Framebuffer::kWidth - 1;
constexpr int kScreenBottom = Framebuffer::kHeight - 1;

bool IsSeparator(const MenuItem& item) {
  return (item.flags & item_flag::kDisplayMask) == item_flag::kSeparator;
}

int LabelPx(const MenuItem& item) {
  // Ten pixels for each character that LabelLength counts.
  return LabelLength(item.text) * kCell_px;
}

int EntryHeight(const MenuItem& item) {
  return IsSeparator(item) ? kSeparatorHeight_px : kItemHeight_px;
}

ShownMenu LayOutBar(MenuRecord& record, int x, int y) {
  ShownMenu menu;
  menu.record = &record;
  menu.horizontal = true;
  int cell_x = x + 2;
  for (int i = 0; i < record.entry_count; ++i) {
    const MenuItem& item = record.items[i];
    // A separator takes one 10-pixel cell, and an item takes its label plus 8 pixels on each side:
    // a 4-character label gives 40 + 16 = 56.
    const int width = IsSeparator(item) ? kCell_px : LabelPx(item) + 16;
    menu.cells.push_back({cell_x, y + 1, cell_x + width - 1, y + kBarHeight_px - 2});
    cell_x += width;
  }
  // With kToRightEdge the bar's frame reaches the screen's right edge; otherwise it ends one pixel
  // past the last cell.
  const int right = record.flags & menu_flag::kToRightEdge ? kScreenRight : cell_x + 1;
  menu.frame = {x, y, right, y + kBarHeight_px - 1};
  return menu;
}

int PullDownHeight(const MenuRecord& record, int first, int visible) {
  // The 4 covers two border rows above the cells and two below them.
  int height = 4;
  for (int i = first; i < first + visible; ++i) height += EntryHeight(record.items[i]);
  return height;
}

// The first entry shown: the remembered one, moved as little as needed to
// show the current entry.
int FirstShown(MenuRecord& record, int visible) {
  int first = record.first_visible;
  if (record.current < first) first = record.current;
  if (record.current >= first + visible) first = record.current - visible + 1;
  // The clamp keeps a full run of entries in view. For example, first_visible 0, 5 visible,
  // current 7 and 10 entries give first 3, showing entries 3 to 7; the value is stored back so the
  // next layout starts from it.
  first = std::clamp(first, 0, record.entry_count - visible);
  record.first_visible = static_cast<uint16_t>(first);
  return first;
}

ShownMenu LayOutPullDown(MenuRecord& record, int x, int y) {
  ShownMenu menu;
  menu.record = &record;
  const int count = record.entry_count;
  // A visible_count of 0 or one larger than the entry count shows every entry.
  int visible =
      record.visible_count > 0 && record.visible_count <= count ? record.visible_count : count;
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    if (!IsSeparator(record.items[i])) widest = std::max(widest, LabelPx(record.items[i]));
  }
  const int width = widest + 20;
  menu.first = FirstShown(record, visible);
  // Drops one entry at a time while the menu and its shadow would pass the screen's bottom,
  // choosing the first again each time so the current entry stays shown; at least one entry
  // remains.
  while (visible > 1 &&
         y + PullDownHeight(record, menu.first, visible) + kShadow_px > kScreenBottom + 1) {
    --visible;
    menu.first = FirstShown(record, visible);
  }
  const int height = PullDownHeight(record, menu.first, visible);
  // Moves the menu left or up just enough for the frame plus its 2-pixel shadow to end on the
  // screen, but never past 0.
  x = std::max(0, std::min(x, kScreenRight - kShadow_px - width + 1));
  y = std::max(0, std::min(y, kScreenBottom - kShadow_px - height + 1));
  int row_y = y + 2;
  for (int i = menu.first; i < menu.first + visible; ++i) {
    const int entry_height = EntryHeight(record.items[i]);
    // Each cell is inset 2 pixels from the frame on both sides.
    menu.cells.push_back({x + 2, row_y, x + width - 3, row_y + entry_height - 1});
    row_y += entry_height;
  }
  menu.frame = {x, y, x + width - 1, y + height - 1};
  return menu;
}

// One bit of ink in two cleared, so a disabled entry looks grey.
void Grey(Graphics& gfx, const ScreenBox& box) {
  for (int y = box.y0; y <= box.y1; ++y) {
    // The starting column changes with the row's parity, which gives a checkerboard.
    for (int x = box.x0 + (y & 1); x <= box.x1; x += 2) gfx.frame().Set(x, y, false);
  }
}

void DrawEntry(Graphics& gfx, const ShownMenu& menu, const MenuItem& item, const ScreenBox& cell) {
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  if (IsSeparator(item)) {
    if (menu.horizontal) {
      gfx.Line((cell.x0 + cell.x1) / 2, cell.y0, (cell.x0 + cell.x1) / 2, cell.y1);
    } else {
      // A pull-down separator spans the whole frame width, 3 rows into its 7-row cell.
      gfx.Line(menu.frame.x0, cell.y0 + 3, menu.frame.x1, cell.y0 + 3);
    }
    return;
  }
  // The label is xored onto the background that DrawMenu cleared first.
  gfx.SetRule(Rule::kXor);
  DrawHotkeyText(gfx, cell.x0 + 8, cell.y0 + 1, Rule::kXor, kFont10x11, item.text);
  if (item.flags & item_flag::kDisabled) Grey(gfx, cell);
}

}  // namespace

bool IsSelectable(const MenuItem& item) {
  return (item.flags & item_flag::kDisabled) == 0 && !IsSeparator(item);
}

bool OpensPullDown(const MenuItem& item) {
  return (item.flags & item_flag::kActionMask) == item_flag::kOpenPullDown &&
         item.pull_down != nullptr && item.pull_down->entry_count > 0 &&
         item.pull_down->items != nullptr;
}

ShownMenu LayOutMenu(MenuRecord& record, int x, int y) {
  // A current entry out of range falls back to the first.
  if (record.current >= record.entry_count) record.current = 0;
  return record.flags & menu_flag::kHorizontal ? LayOutBar(record, x, y)
                                               : LayOutPullDown(record, x, y);
}

void DrawMenu(Graphics& gfx, const ShownMenu& menu) {
  KeepDrawingState pen(gfx);
  gfx.SetFont(kFont10x11);
  const ScreenBox& f = menu.frame;
  // Clears the whole frame with colour 0 before drawing the outline and the entries.
  pen.Use(0, Rule::kReplace).FillRectangle(f.x0, f.y0, f.x1, f.y1);
  gfx.SetColor(1);
  gfx.Rectangle(f.x0, f.y0, f.x1, f.y1);
  if (!menu.horizontal) {
    // The shadow is a 2-pixel band below the frame and another down its right side, both offset by
    // 2, and only for pull-downs.
    gfx.FillRectangle(f.x0 + kShadow_px, f.y1 + 1, f.x1 + kShadow_px, f.y1 + kShadow_px);
    gfx.FillRectangle(f.x1 + 1, f.y0 + kShadow_px, f.x1 + kShadow_px, f.y1);
  }
  for (size_t k = 0; k < menu.cells.size(); ++k) {
    // Cell k shows entry first + k.
    DrawEntry(gfx, menu, menu.record->items[menu.first + static_cast<int>(k)], menu.cells[k]);
  }
  const MenuRecord& record = *menu.record;
  // The current entry is highlighted only when it is selectable; one that is scrolled out of view
  // has no cell and is ignored by ToggleHighlight.
  if (record.current < record.entry_count && IsSelectable(record.items[record.current])) {
    ToggleHighlight(gfx, menu, record.current);
  }
}

void ToggleHighlight(Graphics& gfx, const ShownMenu& menu, int entry) {
  const int k = entry - menu.first;
  // An entry outside the shown cells, whether scrolled away or out of range, draws nothing.
  if (k < 0 || k >= static_cast<int>(menu.cells.size())) return;
  const ScreenBox& cell = menu.cells[static_cast<size_t>(k)];
  gfx.XorRectangle(cell.x0, cell.y0, cell.x1, cell.y1);
}

}  // namespace qel
