#pragma once
// Menus from static tables: a menu record (a bar or a pull-down) holds its
// items and the entry last highlighted, so the bar and every pull-down open
// again where the user left them while the program runs. The items are
// constant data; only the records change.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolkit/toolkit.h"

namespace qel {

struct MenuRecord;

// Bits of a menu record's flags.
namespace menu_flag {
inline constexpr uint16_t kHorizontal = 0x01;   // a bar rather than a pull-down
inline constexpr uint16_t kToRightEdge = 0x02;  // the bar reaches the screen's right edge
inline constexpr uint16_t kSwitchNeighbours =
    0x04;  // Left/Right open the next bar entry's pull-down
}  // namespace menu_flag

// Bits of an item's flags.
namespace item_flag {
inline constexpr uint16_t kActionMask = 0x07;
inline constexpr uint16_t kReturnCommand = 0x00;  // the item returns its command word
inline constexpr uint16_t kOpenPullDown = 0x01;   // the item opens its pull-down
inline constexpr uint16_t kDisplayMask = 0x38;
inline constexpr uint16_t kSeparator = 0x08;  // a line between groups of items
inline constexpr uint16_t kDisabled = 0x80;   // cannot be selected
}  // namespace item_flag

inline constexpr std::string_view kSeparatorText = "-----------------------";

struct MenuItem {
  std::string_view text;  // "&" before the hotkey letter
  uint16_t flags = 0;
  uint16_t command = 0;             // returned when the action is kReturnCommand
  MenuRecord* pull_down = nullptr;  // opened when the action is kOpenPullDown
};

// A separator item as the tables hold it.
constexpr MenuItem MenuSeparator() {
  return {kSeparatorText, item_flag::kSeparator | item_flag::kDisabled, 0, nullptr};
}

struct MenuRecord {
  uint16_t flags = 0;
  uint16_t current = 0;        // the entry highlighted last
  uint16_t first_visible = 0;  // a pull-down taller than its visible count scrolls
  uint16_t visible_count = 0;
  uint16_t entry_count = 0;
  const MenuItem* items = nullptr;
};

// A record over a static item table with every entry visible and the first
// one current.
template <size_t N>
constexpr MenuRecord MenuOf(uint16_t flags, const MenuItem (&items)[N]) {
  return {flags, 0, 0, static_cast<uint16_t>(N), static_cast<uint16_t>(N), items};
}

// Shows `menu` with its top-left corner at (x, y) and runs it until the user
// chooses an entry (its command word) or backs out with Esc (-1). The screen
// under the menu is restored exactly before it returns.
int RunMenu(Toolkit& toolkit, MenuRecord& menu, int x, int y);

}  // namespace qel
