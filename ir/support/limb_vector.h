#pragma once
// The limbs of an arbitrary-precision integer: a vector of 32-bit words that
// keeps up to two words in place. The code generator makes and copies
// integers for every constant, offset and size it handles; nearly all of
// them fit in 64 bits and so need no heap block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

class LimbVector {
public:
  LimbVector() = default;
  LimbVector(size_t count, uint32_t value) { assign(count, value); }
  LimbVector(std::initializer_list<uint32_t> values) {
    reserve(values.size());
    for (uint32_t value : values) data_[size_++] = value;
  }
  LimbVector(const LimbVector& other) { copy_from(other); }
  LimbVector(LimbVector&& other) noexcept { take_from(other); }
  LimbVector& operator=(const LimbVector& other) {
    if (this != &other) copy_from(other);
    return *this;
  }
  LimbVector& operator=(LimbVector&& other) noexcept {
    if (this != &other) {
      release();
      take_from(other);
    }
    return *this;
  }
  ~LimbVector() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint32_t& operator[](size_t i) { return data_[i]; }
  uint32_t operator[](size_t i) const { return data_[i]; }
  uint32_t& back() { return data_[size_ - 1]; }
  uint32_t back() const { return data_[size_ - 1]; }
  uint32_t* begin() { return data_; }
  uint32_t* end() { return data_ + size_; }
  const uint32_t* begin() const { return data_; }
  const uint32_t* end() const { return data_ + size_; }

  void push_back(uint32_t value) {
    if (size_ == capacity_) reserve(2 * capacity_);
    data_[size_++] = value;
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  void assign(size_t count, uint32_t value) {
    size_ = 0;
    reserve(count);
    for (size_t i = 0; i < count; ++i) data_[i] = value;
    size_ = count;
  }

private:
  static constexpr size_t inline_capacity = 2;

  // Room for `count` words; the words held so far stay.
  void reserve(size_t count) {
    if (count <= capacity_) return;
    auto* fresh = new uint32_t[count];
    if (size_ > 0) std::memcpy(fresh, data_, size_ * sizeof(uint32_t));
    if (data_ != inline_) delete[] data_;
    data_ = fresh;
    capacity_ = count;
  }
  void release() {
    if (data_ != inline_) delete[] data_;
    data_ = inline_;
    capacity_ = inline_capacity;
    size_ = 0;
  }
  void copy_from(const LimbVector& other) {
    size_ = 0;
    reserve(other.size_);
    if (other.size_ > 0) std::memcpy(data_, other.data_, other.size_ * sizeof(uint32_t));
    size_ = other.size_;
  }
  // Takes the other's words (its heap block when it has one) and leaves it
  // empty; this vector holds nothing on the heap when called.
  void take_from(LimbVector& other) {
    if (other.data_ == other.inline_) {
      if (other.size_ > 0) std::memcpy(inline_, other.inline_, other.size_ * sizeof(uint32_t));
    } else {
      data_ = other.data_;
      capacity_ = other.capacity_;
      other.data_ = other.inline_;
      other.capacity_ = inline_capacity;
    }
    size_ = other.size_;
    other.size_ = 0;
  }

  uint32_t* data_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = inline_capacity;
  uint32_t inline_[inline_capacity] = {};
};
