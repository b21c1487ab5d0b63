#pragma once
// Adaptive bit vector: a set of natural numbers that grows as bits are set.
// Only the words that differ from the tail are stored, with their index in
// ascending order; every other word equals the tail (all zeros or all ones),
// so a complement stays exact without a fixed size and a set costs memory
// and time in proportion to its words that hold something, not to its
// highest bit (the register allocator keeps one set per flow-graph node over
// all the candidates of a procedure).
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
  BitVector& subtract(const BitVector& other);   // difference: the bits of `other` cleared
  bool intersects(const BitVector& other) const;  // some bit set in both
  void complement();
  bool is_empty() const; // no bit set
  // Set bits in ascending order, up to but excluding `limit` (a complemented
  // vector has infinitely many).
  std::vector<size_t> bits_below(size_t limit) const;
  // The same bits handed one by one to `visit`, without building a list:
  // the register allocator asks for them at every instruction.
  template <typename Visit> void for_each_bit_below(size_t limit, Visit visit) const;

  friend bool operator==(const BitVector& a, const BitVector& b);
  friend bool operator!=(const BitVector& a, const BitVector& b) { return !(a == b); }

private:
  // The stored words, each unequal to the fill, by ascending index.
  struct Word {
    size_t index;
    uint32_t bits;
  };
  std::vector<Word> words_;
  bool tail_ = false;
  uint32_t fill() const { return tail_ ? 0xffffffffu : 0u; }
  // The position of the first stored word whose index is not below `index`.
  size_t position(size_t index) const;
  template <typename Combine> void combine(const BitVector& other, bool tail, Combine op);
};

template <typename Visit> void BitVector::for_each_bit_below(size_t limit, Visit visit) const {
  // Word by word: a stored word costs one count of trailing zeros per set
  // bit; the words between stored ones have bits only under a set tail.
  size_t next = 0; // the first index not yet given
  auto give = [&](size_t index, uint32_t w) {
    for (; w; w &= w - 1) {
      size_t bit = index * 32 + static_cast<size_t>(__builtin_ctz(w));
      if (bit >= limit) return false;
      visit(bit);
    }
    return true;
  };
  for (const Word& w : words_) {
    if (w.index * 32 >= limit) break;
    if (tail_)
      for (; next < w.index; ++next)
        if (!give(next, 0xffffffffu)) return;
    if (!give(w.index, w.bits)) return;
    next = w.index + 1;
  }
  if (tail_)
    for (; next * 32 < limit; ++next)
      if (!give(next, 0xffffffffu)) return;
}
