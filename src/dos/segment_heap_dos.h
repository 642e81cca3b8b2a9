#pragma once

#include <cstddef>
#include <cstdint>

namespace korvalix::dos {

// The heap of the program's texts, in the part of its one segment between the zeroed data and
// the stack. Blocks lie end to end, each behind a header that says its size, whether it is in
// use, and a check of both; free neighbours are joined as the list is walked. A header that
// fails its check means the list has been overwritten: the heap says so, and never walks on
// into what it cannot trust.
class SegmentHeap {
 public:
  enum class Outcome : std::uint8_t { Done, NoRoom, Corrupt };

  // Takes the bytes from begin for the heap; fewer than a header's worth gives an empty heap.
  void reset(void* begin, std::size_t size);

  // A block of at least the size, 4-byte aligned; nullptr with NoRoom or Corrupt.
  void* allocate(std::size_t size, Outcome& outcome);
  // Gives a block back; Corrupt when the pointer is not a block in use of this heap.
  Outcome release(void* block);

  // Free bytes, counting every free block's payload; for the size check and the tests.
  std::size_t freeBytes() const;

 private:
  struct Header {
    std::uint16_t units;  // the block's size in 4-byte units, header included
    std::uint16_t check;  // units and the in-use bit, scrambled
  };

  static std::uint16_t checkOf(std::uint16_t units, bool used);
  bool valid(const Header& header, bool& used) const;
  Header* at(std::size_t unit) const;
  void write(std::size_t unit, std::uint16_t units, bool used);

  std::uint8_t* base_ = nullptr;
  std::size_t units_ = 0;
};

}  // namespace korvalix::dos
