#pragma once
// Adaptive bit vector: a set of natural numbers that grows as bits are set.
// Bits past the stored words all equal the tail bit, so a complement stays
// exact without a fixed size.
#include <cstddef>
#include <cstdint>
#include <vector>

class BitVector {
public:
  BitVector() = default;

  void set_bit(size_t bit, bool value = true);
  void clear_bit(size_t bit) { set_bit(bit, false); }
  bool get_bit(size_t bit) const;
  void clear(); // all bits zero

  BitVector& operator&=(const BitVector& other); // intersection
  BitVector& operator|=(const BitVector& other); // union
  void complement();
  bool is_empty() const; // no bit set
  // Set bits in ascending order, up to but excluding `limit` (a complemented
  // vector has infinitely many).
  std::vector<size_t> bits_below(size_t limit) const;

  friend bool operator==(const BitVector& a, const BitVector& b);
  friend bool operator!=(const BitVector& a, const BitVector& b) { return !(a == b); }

private:
  std::vector<uint32_t> words_;
  bool tail_ = false;
  void grow(size_t words);
};
