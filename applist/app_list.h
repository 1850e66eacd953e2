#pragma once
// The application list in memory: the 492-byte header block and one record
// block per application, and the letter table derived from the names.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "applist/app_record.h"
#include "palmtop/machine.h"

namespace qel {

namespace list_header {
inline constexpr size_t kSize = 492;
inline constexpr size_t kMagicOffset = 0;
inline constexpr size_t kMagicSize = 10;
inline constexpr size_t kCountOffset = 10;
inline constexpr size_t kSlotsOffset = 12;
inline constexpr size_t kSlotSize = 4;
inline constexpr int kMaxCount = 120;
}  // namespace list_header

inline constexpr std::string_view kListMagic = "QEL240";
inline constexpr int kNoIndex = 255;  // "no record to skip"

struct AppList {
  HeapBlock header;  // list_header::kSize bytes: magic, count, slot values
  int count = 0;     // the header's count, as a number
  std::array<std::optional<AppRecord>, list_header::kMaxCount> slots;

  AppRecord& at(int index) { return *slots[static_cast<size_t>(index)]; }
  const AppRecord& at(int index) const { return *slots[static_cast<size_t>(index)]; }
};

// 26 list indexes for the hotkey letters A to Z, -1 where no application has it.
using LetterTable = std::array<int16_t, 26>;

}  // namespace qel
