// The DOS program's heap, on a buffer of this machine.
#include "dos/segment_heap_dos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace korvalix::dos {
namespace {

using Outcome = SegmentHeap::Outcome;

class Heap : public ::testing::Test {
 protected:
  void SetUp() override { heap.reset(memory, sizeof memory); }

  void* take(std::size_t size) {
    Outcome outcome = Outcome::Corrupt;
    void* block = heap.allocate(size, outcome);
    EXPECT_EQ(outcome, block != nullptr ? Outcome::Done : Outcome::NoRoom) << size;
    return block;
  }

  alignas(4) unsigned char memory[1024];
  SegmentHeap heap;
};

TEST_F(Heap, BlocksAreAlignedApartAndInsideTheMemory) {
  std::vector<unsigned char*> blocks;
  for (std::size_t size : {1, 3, 4, 5, 17, 100}) {
    auto* block = static_cast<unsigned char*>(take(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4, 0U);
    EXPECT_GE(block, memory);
    EXPECT_LE(block + size, memory + sizeof memory);
    std::memset(block, 0xEE, size);  // overwrites no other block's header
    blocks.push_back(block);
  }
  for (unsigned char* block : blocks) EXPECT_EQ(heap.release(block), Outcome::Done);
  EXPECT_NE(take(sizeof memory - 4), nullptr);  // all of it again, behind one header
}

TEST_F(Heap, FreedNeighboursAreJoinedSoALargeBlockFitsAgain) {
  void* a = take(300);
  void* b = take(300);
  void* c = take(300);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(take(300), nullptr);
  EXPECT_EQ(heap.release(a), Outcome::Done);
  EXPECT_EQ(heap.release(b), Outcome::Done);
  EXPECT_NE(take(600), nullptr);
}

TEST_F(Heap, TooLittleRoomIsNoRoomAndLeavesTheHeapAsItWas) {
  const std::size_t before = heap.freeBytes();
  EXPECT_EQ(take(2000), nullptr);
  EXPECT_EQ(take(static_cast<std::size_t>(-1)), nullptr);
  EXPECT_EQ(heap.freeBytes(), before);
  EXPECT_NE(take(before), nullptr);  // the whole heap in one block
  EXPECT_EQ(take(1), nullptr);
}

TEST_F(Heap, AnOverwrittenHeaderOrAForeignPointerIsCorrupt) {
  auto* first = static_cast<unsigned char*>(take(8));
  auto* second = static_cast<unsigned char*>(take(8));
  int local = 0;
  EXPECT_EQ(heap.release(&local), Outcome::Corrupt);
  EXPECT_EQ(heap.release(first + 1), Outcome::Corrupt);
  EXPECT_EQ(heap.release(first), Outcome::Done);
  EXPECT_EQ(heap.release(first), Outcome::Corrupt);  // given back twice
  std::memset(first, 0x55, 12);                      // past its end, over the next header
  EXPECT_EQ(heap.release(second), Outcome::Corrupt);
  Outcome outcome = Outcome::Done;
  EXPECT_EQ(heap.allocate(600, outcome), nullptr);
  EXPECT_EQ(outcome, Outcome::Corrupt);
}

TEST(HeapMemory, LessThanAHeadersWorthGivesAnEmptyHeap) {
  alignas(4) unsigned char memory[16];
  SegmentHeap heap;
  heap.reset(memory + 1, 6);  // what is left after aligning holds no block
  Outcome outcome = Outcome::Done;
  EXPECT_EQ(heap.allocate(1, outcome), nullptr);
  EXPECT_EQ(outcome, Outcome::NoRoom);
  EXPECT_EQ(heap.freeBytes(), 0U);
}

}  // namespace
}  // namespace korvalix::dos
