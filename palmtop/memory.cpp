#include "palmtop/memory.h"

#include <algorithm>
#include <utility>

namespace qel {

HeapBlock::HeapBlock(Memory* arena, size_t size, uint32_t cost)
    : arena_(arena), cost_(cost), data_(size, 0) {}

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : arena_(std::exchange(other.arena_, nullptr)),
      cost_(std::exchange(other.cost_, 0)),
      data_(std::move(other.data_)) {}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    Release();
    arena_ = std::exchange(other.arena_, nullptr);
    cost_ = std::exchange(other.cost_, 0);
    data_ = std::move(other.data_);
  }
  return *this;
}

HeapBlock::~HeapBlock() {
  Release();
}

void HeapBlock::Release() {
  if (arena_ != nullptr) arena_->used_bytes_ -= cost_;
  arena_ = nullptr;
  cost_ = 0;
  data_.clear();
}

std::optional<HeapBlock> Memory::Allocate(size_t size) {
  if (!CanAllocate(size)) return std::nullopt;
  const uint32_t cost = CostOf(size);
  used_bytes_ += cost;
  peak_bytes_ = std::max(peak_bytes_, used_bytes_);
  return HeapBlock(this, size, cost);
}

uint32_t Memory::FreeBytes() const {
  const uint32_t free_bytes = limit_bytes_ - used_bytes_;
  return free_bytes > 8 ? free_bytes - 8 : 0;
}

}  // namespace qel
