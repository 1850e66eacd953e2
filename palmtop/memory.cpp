/*
 * Keeps the arena's books apart from its host storage: Allocate and AllocateForOverwrite check the
 * limit, charge each block its 16-byte-rounded cost and track the peak, while Storage hands out
 * host bytes and GiveBack takes them back. Storage first reuses a block given back of the same
 * cost, then carves from 64 KiB pieces that live as long as the arena. HeapBlock::Release undoes
 * the charge and returns the bytes.
 */
#include "palmtop/memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qel {
namespace {

// Under AddressSanitizer every block has host memory of its own and of its
// exact size, so that a step past a block's end is caught where it happens.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBlockByBlock = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBlockByBlock = true;
#else
constexpr bool kBlockByBlock = false;
#endif
#else
constexpr bool kBlockByBlock = false;
#endif

constexpr size_t kPieceBytes = 64 * 1024;

}  // namespace

// The block held now goes back to the arena before the other's is taken over; a move onto itself
// changes nothing.
HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    Release();
    arena_ = std::exchange(other.arena_, nullptr);
    cost_ = std::exchange(other.cost_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void HeapBlock::Release() {
  if (arena_ != nullptr) {
    arena_->used_bytes_ -= cost_;
    arena_->GiveBack(data_, cost_);
  }
  arena_ = nullptr;
  cost_ = 0;
  data_ = nullptr;
  size_ = 0;
}

Memory::~Memory() = default;

std::optional<HeapBlock> Memory::Allocate(size_t size) {
  std::optional<HeapBlock> block = AllocateForOverwrite(size);
  // A zero-size block has no storage (Storage gives null for cost 0), so only a nonzero size is
  // cleared.
  if (block && size > 0) std::memset(block->bytes().data(), 0, size);
  return block;
}

std::optional<HeapBlock> Memory::AllocateForOverwrite(size_t size) {
  if (!CanAllocate(size)) return std::nullopt;
  const uint32_t cost = CostOf(size);
  used_bytes_ += cost;
  peak_bytes_ = std::max(peak_bytes_, used_bytes_);
  return HeapBlock(this, Storage(cost), size, cost);
}

uint32_t Memory::FreeBytes() const {
  const uint32_t free_bytes = limit_bytes_ - used_bytes_;
  // 8 bytes or fewer left reports 0 rather than wrapping below zero.
  return free_bytes > 8 ? free_bytes - 8 : 0;
}

uint8_t* Memory::Storage(uint32_t cost) {
  if (cost == 0) return nullptr;
  if constexpr (kBlockByBlock) return new uint8_t[cost];
  for (Spare& spare : spares_) {
    if (spare.cost == cost && spare.first != nullptr) {
      uint8_t* block = spare.first;
      // A spare block's first bytes hold the next spare of its cost, so copying them into the head
      // pops it.
      std::memcpy(&spare.first, block, sizeof spare.first);
      return block;
    }
  }
  // Above 16 KiB a block gets a piece of its own, so a 20,000-byte block never eats most of a
  // shared piece.
  if (cost > kPieceBytes / 4) {  // a big block is a piece of its own
    pieces_.push_back(std::make_unique_for_overwrite<uint8_t[]>(cost));
    return pieces_.back().get();
  }
  // What is left of the current piece is abandoned when the block does not fit.
  if (piece_left_ < cost) {
    pieces_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kPieceBytes));
    piece_next_ = pieces_.back().get();
    piece_left_ = kPieceBytes;
  }
  uint8_t* block = piece_next_;
  piece_next_ += cost;
  piece_left_ -= cost;
  return block;
}

void Memory::GiveBack(uint8_t* data, uint32_t cost) {
  if (data == nullptr) return;
  if constexpr (kBlockByBlock) {
    delete[] data;
    return;
  }
  Spare* spare = nullptr;
  for (Spare& kind : spares_) {
    if (kind.cost == cost) {  // one kind a cost
      spare = &kind;
      break;
    }
  }
  if (spare == nullptr) spare = &spares_.emplace_back(Spare{cost, nullptr});
  // Pushes the block: it stores the old head in its first bytes and becomes the head; every
  // nonzero cost is at least 16 bytes, room enough for the pointer.
  std::memcpy(data, &spare->first, sizeof spare->first);
  spare->first = data;
}

}  // namespace qel
