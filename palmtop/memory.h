#pragma once
// The DOS heap as a simulated arena with a size limit. Every block QEL takes
// for its data comes from here, so running out of memory is a real path that
// tests can reach by giving the arena a small limit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qel {

class Memory;

// One allocated block. It gives its bytes back to the arena when destroyed,
// which must be before the arena itself goes.
class HeapBlock {
 public:
  HeapBlock() = default;
  // Here, where every caller sees them: most blocks destroyed are the empty
  // husks of blocks moved on, which then cost a test and no call.
  HeapBlock(HeapBlock&& other) noexcept
      : arena_(std::exchange(other.arena_, nullptr)),
        cost_(std::exchange(other.cost_, 0)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)) {}
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock() {
    if (arena_ != nullptr) Release();
  }

  std::span<uint8_t> bytes() { return {data_, size_}; }
  std::span<const uint8_t> bytes() const { return {data_, size_}; }
  size_t size() const { return size_; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  explicit operator bool() const { return arena_ != nullptr; }

 private:
  friend class Memory;
  HeapBlock(Memory* arena, uint8_t* data, size_t size, uint32_t cost)
      : arena_(arena), cost_(cost), data_(data), size_(size) {}
  void Release();

  Memory* arena_ = nullptr;
  uint32_t cost_ = 0;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

class Memory {
 public:
  explicit Memory(uint32_t limit_bytes) : limit_bytes_(limit_bytes) {}
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory();

  // A zero-filled block, or nothing when the arena cannot hold it.
  std::optional<HeapBlock> Allocate(size_t size);
  // The same for a caller that writes every byte before it reads any (or
  // gives the block back unread), such as a record read from a file: its
  // bytes are left as they come.
  std::optional<HeapBlock> AllocateForOverwrite(size_t size);
  // Whether Allocate(size) would give a block now.
  bool CanAllocate(size_t size) const {
    return size <= limit_bytes_ && CostOf(size) <= limit_bytes_ - used_bytes_;
  }
  // Bytes still free, less the 8 bytes DOS keeps at the end of the heap.
  uint32_t FreeBytes() const;
  uint32_t UsedBytes() const { return used_bytes_; }
  // The most that was ever in use at once.
  uint32_t PeakBytes() const { return peak_bytes_; }
  uint32_t LimitBytes() const { return limit_bytes_; }

  // A block costs its size rounded up to whole 16-byte paragraphs.
  static uint32_t CostOf(size_t size) { return static_cast<uint32_t>((size + 15) / 16 * 16); }

 private:
  friend class HeapBlock;

  // Where the blocks' bytes live on the host: carved from large pieces,
  // and a block given back kept for the next block of its cost (QEL's
  // blocks come in a handful of sizes: records, the list header, icons,
  // paths). What the arena allows is counted apart, by the costs alone.
  uint8_t* Storage(uint32_t cost);
  void GiveBack(uint8_t* data, uint32_t cost);

  // The blocks given back of one cost, each holding the address of the
  // next in its first bytes (a block of any cost has room for it).
  struct Spare {
    uint32_t cost;
    uint8_t* first;
  };

  uint32_t limit_bytes_;
  uint32_t used_bytes_ = 0;
  uint32_t peak_bytes_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> pieces_;
  uint8_t* piece_next_ = nullptr;
  size_t piece_left_ = 0;
  std::vector<Spare> spares_;
};

}  // namespace qel
