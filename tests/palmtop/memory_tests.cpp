#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qel
