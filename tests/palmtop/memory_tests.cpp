#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "palmtop/memory.h"

namespace qel {
namespace {

TEST(MemoryTest, BlocksCostWholeParagraphsAndComeBack) {
  Memory memory(1000);
  {
    std::optional<HeapBlock> header = memory.Allocate(492);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->size(), 492u);
    EXPECT_EQ(memory.UsedBytes(), 496u);
    std::optional<HeapBlock> record = memory.Allocate(409);
    ASSERT_TRUE(record);
    EXPECT_EQ(memory.UsedBytes(), 496u + 416u);
    EXPECT_FALSE(memory.Allocate(409)) << "the third block does not fit in 1000 bytes";
  }
  EXPECT_EQ(memory.UsedBytes(), 0u);
  EXPECT_EQ(memory.FreeBytes(), 992u) << "DOS keeps 8 bytes at the heap's end";
}

TEST(MemoryTest, PeakIsTheMostInUseAtOnce) {
  Memory memory(1000);
  {
    std::optional<HeapBlock> a = memory.Allocate(100);
    std::optional<HeapBlock> b = memory.Allocate(200);
  }
  std::optional<HeapBlock> c = memory.Allocate(50);
  EXPECT_EQ(memory.PeakBytes(), 112u + 208u);
  EXPECT_FALSE(memory.Allocate(950));  // a refused block is never in use
  EXPECT_EQ(memory.PeakBytes(), 112u + 208u);
}

TEST(MemoryTest, MovedBlockIsReturnedOnce) {
  Memory memory(100);
  std::optional<HeapBlock> first = memory.Allocate(40);
  HeapBlock moved = std::move(*first);
  first.reset();
  EXPECT_EQ(memory.UsedBytes(), 48u);
  moved = HeapBlock();
  EXPECT_EQ(memory.UsedBytes(), 0u);
}

// A block for overwriting costs, counts and is refused as any other, and a
// zero-filled block that takes its place later is zero-filled all the same.
TEST(MemoryTest, BlockForOverwriteCountsAsAnyOther) {
  Memory memory(1000);
  {
    std::optional<HeapBlock> record = memory.AllocateForOverwrite(409);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), 409u);
    EXPECT_EQ(memory.UsedBytes(), 416u);
    std::fill(record->bytes().begin(), record->bytes().end(), uint8_t{0xA5});
    EXPECT_FALSE(memory.AllocateForOverwrite(600)) << "416 + 608 bytes do not fit in 1000";
    EXPECT_EQ(memory.PeakBytes(), 416u);
  }
  EXPECT_EQ(memory.UsedBytes(), 0u);
  std::optional<HeapBlock> again = memory.Allocate(409);
  ASSERT_TRUE(again);
  for (const uint8_t byte : again->bytes()) ASSERT_EQ(byte, 0);
}

// Blocks given back are used again for later blocks: whatever a block held,
// the next one is zero-filled, and no two blocks in use share a byte.
TEST(MemoryTest, EveryBlockIsZeroFilledAndApartFromTheOthers) {
  Memory memory(400000);
  std::vector<HeapBlock> live;
  const size_t sizes[] = {409, 492, 200, 409, 5000, 17, 0, 409, 40000, 200};
  for (int round = 0; round < 6; ++round) {
    for (size_t i = 0; i < std::size(sizes); ++i) {
      std::optional<HeapBlock> block = memory.Allocate(sizes[(i + round) % std::size(sizes)]);
      ASSERT_TRUE(block);
      for (const uint8_t byte : block->bytes()) ASSERT_EQ(byte, 0) << "round " << round;
      std::fill(block->bytes().begin(), block->bytes().end(), static_cast<uint8_t>(round + 1));
      live.push_back(std::move(*block));
    }
    // Each block still holds what was written into it, so none overlaps.
    for (const HeapBlock& block : live) {
      for (const uint8_t byte : block.bytes()) ASSERT_EQ(byte, block.bytes()[0]);
    }
    // Every other block goes back, the older ones first.
    for (size_t i = 0; i < live.size(); i += 2) live[i] = HeapBlock();
    std::erase_if(live, [](const HeapBlock& block) { return !block; });
  }
  live.clear();
  EXPECT_EQ(memory.UsedBytes(), 0u);
}

}  // namespace
}  // namespace qel
