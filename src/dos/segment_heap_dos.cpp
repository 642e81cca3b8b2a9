/*
 * Keeps a first-fit heap as an unbroken run of blocks that starts at base_ and ends exactly at
 * units_. There is no separate free list: every walk steps from header to header by the size each
 * one states, so a wrong size would lead it astray, and headers are checked before they are
 * followed. reset must lay the first blocks before allocate can find room; release only marks a
 * block free, and a later allocate joins it to its neighbours.
 */
#include "dos/segment_heap_dos.h"

namespace korvalix::dos {

namespace {

constexpr std::size_t UNIT = 4;
constexpr std::uint16_t USED_BIT = 0x8000;
constexpr std::uint16_t CHECK_SALT = 0x5AC3;
// A header covers one unit; a block holds at most what 15 bits of units say.
constexpr std::size_t HEADER_UNITS = 1;
constexpr std::size_t LARGEST_BLOCK_UNITS = 0x7FFF;

}  // namespace

std::uint16_t SegmentHeap::checkOf(std::uint16_t units, bool used) {
  // For a used block of 3 units the word is 8003h, its complement 7FFCh, and the check 253Fh.
  return static_cast<std::uint16_t>(~(units | (used ? USED_BIT : 0)) ^ CHECK_SALT);
}

bool SegmentHeap::valid(const Header& header, bool& used) const {
  const std::uint16_t units = header.units & ~USED_BIT;
  used = (header.units & USED_BIT) != 0;
  // Refusing a size of zero also guarantees that a walk moves forward.
  return units >= HEADER_UNITS && header.check == checkOf(units, used);
}

SegmentHeap::Header* SegmentHeap::at(std::size_t unit) const {
  return reinterpret_cast<Header*>(base_ + unit * UNIT);
}

void SegmentHeap::write(std::size_t unit, std::uint16_t units, bool used) {
  Header* header = at(unit);
  header->units = static_cast<std::uint16_t>(units | (used ? USED_BIT : 0));
  header->check = checkOf(units, used);
}

void SegmentHeap::reset(void* begin, std::size_t size) {
  const auto address = reinterpret_cast<std::uintptr_t>(begin);
  // Bytes skipped to reach a 4-byte boundary: an address ending in 2 loses 2, an aligned one none.
  const std::size_t lost = (UNIT - address % UNIT) % UNIT;
  base_ = static_cast<std::uint8_t*>(begin) + lost;
  units_ = size > lost ? (size - lost) / UNIT : 0;
  // One free block after another, each as large as a header can say.
  std::size_t unit = 0;
  while (units_ - unit > HEADER_UNITS) {
    std::size_t units = units_ - unit;
    if (units > LARGEST_BLOCK_UNITS) units = LARGEST_BLOCK_UNITS;
    write(unit, static_cast<std::uint16_t>(units), false);
    unit += units;
  }
  // A single unit left over could hold only a header, so it is cut off and the last block ends at
  // units_.
  units_ = unit;
}

void* SegmentHeap::allocate(std::size_t size, Outcome& outcome) {
  // Rounds up and adds the header: 10 bytes need 3 units, 4 in all. A huge size may wrap here, but
  // the next test turns it away before the result is used.
  const std::size_t wanted = HEADER_UNITS + (size + UNIT - 1) / UNIT;
  if (size > LARGEST_BLOCK_UNITS * UNIT) {
    outcome = Outcome::NoRoom;
    return nullptr;
  }
  std::size_t unit = 0;
  while (unit < units_) {
    bool used = false;
    if (!valid(*at(unit), used) || unit + (at(unit)->units & ~USED_BIT) > units_) {
      outcome = Outcome::Corrupt;
      return nullptr;
    }
    std::size_t units = at(unit)->units & ~USED_BIT;
    if (!used) {
      // Join the free blocks that follow.
      while (unit + units < units_) {
        bool nextUsed = false;
        const Header& next = *at(unit + units);
        if (!valid(next, nextUsed) || unit + units + (next.units & ~USED_BIT) > units_) {
          outcome = Outcome::Corrupt;
          return nullptr;
        }
        const std::size_t joined = units + (next.units & ~USED_BIT);
        // A larger sum would run into the in-use bit, so such neighbours stay separate.
        if (nextUsed || joined > LARGEST_BLOCK_UNITS) break;
        units = joined;
        // Written at once, so the join lasts even if the block proves too small.
        write(unit, static_cast<std::uint16_t>(units), false);
      }
      if (units >= wanted) {
        // The rest stays a free block of its own when it can hold a header and a unit.
        if (units - wanted > HEADER_UNITS) {
          write(unit + wanted, static_cast<std::uint16_t>(units - wanted), false);
          units = wanted;
        }
        write(unit, static_cast<std::uint16_t>(units), true);
        outcome = Outcome::Done;
        return base_ + (unit + HEADER_UNITS) * UNIT;
      }
    }
    unit += units;
  }
  outcome = Outcome::NoRoom;
  return nullptr;
}

SegmentHeap::Outcome SegmentHeap::release(void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  const auto first = reinterpret_cast<std::uintptr_t>(base_) + HEADER_UNITS * UNIT;
  const auto end = reinterpret_cast<std::uintptr_t>(base_) + units_ * UNIT;
  if (address < first || address >= end || (address - first) % UNIT != 0) return Outcome::Corrupt;
  // Steps back over the header: base_ + 4 is the payload of unit 0.
  const std::size_t unit = (address - reinterpret_cast<std::uintptr_t>(base_)) / UNIT - 1;
  bool used = false;
  // A block released twice in a row is caught here, its in-use bit being clear already.
  if (!valid(*at(unit), used) || !used) return Outcome::Corrupt;
  const std::uint16_t units = at(unit)->units & ~USED_BIT;
  if (unit + units > units_) return Outcome::Corrupt;
  write(unit, units, false);
  return Outcome::Done;
}

std::size_t SegmentHeap::freeBytes() const {
  std::size_t total = 0;
  std::size_t unit = 0;
  while (unit < units_) {
    bool used = false;
    // A broken header ends the count with what was found so far.
    if (!valid(*at(unit), used)) return total;
    const std::size_t units = at(unit)->units & ~USED_BIT;
    // Each free block gives up its own header, so joining raises the total: two free blocks of 3
    // units count 16 bytes, one of 6 counts 20.
    if (!used) total += (units - HEADER_UNITS) * UNIT;
    unit += units;
  }
  return total;
}

}  // namespace korvalix::dos
