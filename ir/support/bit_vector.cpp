/*
 * Point updates and bulk set operations on a sparse list of 32-bit words, where an unlisted word
 * reads as the tail. Single-bit calls find their word through position, while the in-place
 * operators differ just in the word function and the new tail they hand to combine. Both paths
 * drop words that equal the fill, and the emptiness and equality tests rely on that canonical
 * form.
 */
#include "support/bit_vector.h"

#include <algorithm>

size_t BitVector::position(size_t index) const {
  // Sets are mostly built and read in ascending order: the last word first.
  if (words_.empty() || words_.back().index < index) return words_.size();
  // The check above has ruled out an index past the last word, so the search ends on a stored
  // word. That word may still have a higher index than the one asked for, so callers compare it.
  auto at = std::lower_bound(words_.begin(), words_.end(), index,
                             [](const Word& w, size_t i) { return w.index < i; });
  return static_cast<size_t>(at - words_.begin());
}

void BitVector::set_bit(size_t bit, bool value) {
  size_t index = bit / 32;
  uint32_t mask = 1u << (bit % 32);
  size_t at = position(index);
  if (at == words_.size() || words_[at].index != index) {
    // An absent word already reads as the tail in each of its bits, so storing this value would
    // add a word equal to the fill.
    if (value == tail_) return;
    // Flips one bit of the fill. Setting bit 37 in an empty vector stores index 1 with bits 0x20;
    // clearing it under a set tail stores 0xffffffdf.
    words_.insert(words_.begin() + static_cast<std::ptrdiff_t>(at), Word{index, fill() ^ mask});
    return;
  }
  uint32_t& w = words_[at].bits;
  if (value) w |= mask;
  else w &= ~mask;
  // A word back at the fill must go, or two equal sets could have different word lists and compare
  // unequal.
  if (w == fill()) words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool BitVector::get_bit(size_t bit) const {
  size_t index = bit / 32;
  size_t at = position(index);
  if (at == words_.size() || words_[at].index != index) return tail_;
  return (words_[at].bits >> (bit % 32)) & 1;
}

void BitVector::clear() {
  words_.clear();
  tail_ = false;
}

// Combines the two vectors word by word over the indices either stores, in
// place: the merged words are written from the back, where no word not yet
// read can be overwritten, and words equal to the result's fill are then
// squeezed out. The storage only grows when the union of indices needs it.
template <typename Combine> void BitVector::combine(const BitVector& other, bool tail, Combine op) {
  // Both fills are read before tail_ changes, because they stand in for the words that one side
  // does not store.
  uint32_t mine = fill(), theirs = other.fill(), result_fill = tail ? 0xffffffffu : 0u;
  size_t n = words_.size(), m = other.words_.size();
  size_t count = 0;
  // Counts the union of indices first, an index held by both sides once: {1, 4} with {2, 4} gives
  // 3.
  for (size_t i = 0, j = 0; i < n || j < m; ++count) {
    if (j == m || (i < n && words_[i].index < other.words_[j].index)) ++i;
    else if (i == n || other.words_[j].index < words_[i].index) ++j;
    else ++i, ++j;
  }
  words_.resize(count);
  const std::vector<Word>& theirs_words = &other == this ? words_ : other.words_;
  size_t i = n, j = m, out = count;
  while (i > 0 || j > 0) {
    Word w;
    if (j == 0 || (i > 0 && words_[i - 1].index > theirs_words[j - 1].index)) {
      --i;
      w = Word{words_[i].index, op(words_[i].bits, theirs)};
    } else if (i == 0 || theirs_words[j - 1].index > words_[i - 1].index) {
      --j;
      w = Word{theirs_words[j].index, op(mine, theirs_words[j].bits)};
    } else {
      --i, --j;
      w = Word{words_[i].index, op(words_[i].bits, theirs_words[j].bits)};
    }
    // out is the size of the union still to be merged, so it is never below i, and this slot holds
    // no unread word of ours.
    words_[--out] = w;
  }
  size_t kept = 0;
  for (size_t k = 0; k < count; ++k)
    if (words_[k].bits != result_fill) words_[kept++] = words_[k];
  words_.resize(kept);
  tail_ = tail;
}

BitVector& BitVector::operator&=(const BitVector& other) {
  combine(other, tail_ && other.tail_, [](uint32_t a, uint32_t b) { return a & b; });
  return *this;
}

BitVector& BitVector::operator|=(const BitVector& other) {
  combine(other, tail_ || other.tail_, [](uint32_t a, uint32_t b) { return a | b; });
  return *this;
}

BitVector& BitVector::subtract(const BitVector& other) {
  combine(other, tail_ && !other.tail_, [](uint32_t a, uint32_t b) { return a & ~b; });
  return *this;
}

bool BitVector::intersects(const BitVector& other) const {
  if (tail_ && other.tail_) return true; // both hold every bit past their last words
  size_t i = 0, j = 0;
  // At least one tail is zero here, so an index stored by neither side cannot intersect and the
  // walk can skip it.
  while (i < words_.size() || j < other.words_.size()) {
    uint32_t a = fill(), b = other.fill();
    if (j == other.words_.size() || (i < words_.size() && words_[i].index < other.words_[j].index)) {
      a = words_[i++].bits;
    } else if (i == words_.size() || other.words_[j].index < words_[i].index) {
      b = other.words_[j++].bits;
    } else {
      a = words_[i++].bits;
      b = other.words_[j++].bits;
    }
    if (a & b) return true;
  }
  return false;
}

void BitVector::complement() {
  // A word that differed from the old fill differs from the new one once both are inverted, so
  // nothing has to be erased.
  for (Word& w : words_) w.bits = ~w.bits;
  tail_ = !tail_;
}

// With a zero tail each stored word has some bit set, so an empty list is the whole test.
bool BitVector::is_empty() const { return !tail_ && words_.empty(); }

std::vector<size_t> BitVector::bits_below(size_t limit) const {
  std::vector<size_t> bits;
  for_each_bit_below(limit, [&bits](size_t bit) { bits.push_back(bit); });
  return bits;
}

bool operator==(const BitVector& a, const BitVector& b) {
  if (a.tail_ != b.tail_ || a.words_.size() != b.words_.size()) return false;
  for (size_t i = 0; i < a.words_.size(); ++i)
    if (a.words_[i].index != b.words_[i].index || a.words_[i].bits != b.words_[i].bits) return false;
  return true;
}
