#pragma once
// Building an application list in a test: records taken from the machine's
// heap arena, as the list loader takes them.

#include <memory>
#include <string_view>

#include "applist/app_list.h"
#include "palmtop/memory.h"

namespace qel::testing {

inline AppRecord& AddApp(AppList& list, Memory& memory, std::string_view name,
                         std::string_view path = "") {
  std::optional<HeapBlock> block = memory.Allocate(record::kSize);
  auto& slot = list.slots[static_cast<size_t>(list.count)];
  slot.emplace(std::move(*block));
  slot->set_name(name);
  slot->set_path(path);
  ++list.count;
  return *slot;
}

}  // namespace qel::testing
