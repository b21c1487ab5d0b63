#include "support/bit_vector.h"

#include <algorithm>

void BitVector::grow(size_t words) {
  if (words_.size() < words) words_.resize(words, tail_ ? 0xffffffffu : 0u);
}

void BitVector::set_bit(size_t bit, bool value) {
  if (bit / 32 >= words_.size()) {
    if (value == tail_) return;
    grow(bit / 32 + 1);
  }
  uint32_t mask = 1u << (bit % 32);
  if (value) words_[bit / 32] |= mask;
  else words_[bit / 32] &= ~mask;
}

bool BitVector::get_bit(size_t bit) const {
  if (bit / 32 >= words_.size()) return tail_;
  return (words_[bit / 32] >> (bit % 32)) & 1;
}

void BitVector::clear() {
  words_.clear();
  tail_ = false;
}

BitVector& BitVector::operator&=(const BitVector& other) {
  grow(other.words_.size());
  for (size_t i = 0; i < words_.size(); ++i)
    words_[i] &= i < other.words_.size() ? other.words_[i] : (other.tail_ ? 0xffffffffu : 0u);
  tail_ = tail_ && other.tail_;
  return *this;
}

BitVector& BitVector::operator|=(const BitVector& other) {
  grow(other.words_.size());
  for (size_t i = 0; i < words_.size(); ++i)
    words_[i] |= i < other.words_.size() ? other.words_[i] : (other.tail_ ? 0xffffffffu : 0u);
  tail_ = tail_ || other.tail_;
  return *this;
}

void BitVector::complement() {
  for (auto& w : words_) w = ~w;
  tail_ = !tail_;
}

bool BitVector::is_empty() const {
  return !tail_ && std::all_of(words_.begin(), words_.end(), [](uint32_t w) { return w == 0; });
}

std::vector<size_t> BitVector::bits_below(size_t limit) const {
  std::vector<size_t> bits;
  for (size_t bit = 0; bit < limit; ++bit) {
    if (bit / 32 >= words_.size() && !tail_) break;
    if (get_bit(bit)) bits.push_back(bit);
  }
  return bits;
}

bool operator==(const BitVector& a, const BitVector& b) {
  if (a.tail_ != b.tail_) return false;
  size_t n = std::max(a.words_.size(), b.words_.size());
  uint32_t fill = a.tail_ ? 0xffffffffu : 0u;
  for (size_t i = 0; i < n; ++i) {
    uint32_t x = i < a.words_.size() ? a.words_[i] : fill;
    uint32_t y = i < b.words_.size() ? b.words_[i] : fill;
    if (x != y) return false;
  }
  return true;
}
