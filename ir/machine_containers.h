#pragma once
// Containers of the machine-level nodes: the operand vector of instructions
// and address expressions, and the counted list with a cursor that flow
// graphs use for their nodes and edges.
#include <cstdint>
#include <cstdlib>
#include <list>

#include "ir_fatal.h"

class IrOpnd;

// Operands held by reference: adding or replacing an operand never touches
// its parent. The first allocation holds two entries and the capacity
// doubles; count and capacity are 32-bit, so a long vector grows instead of
// wrapping.
class OpndVector {
public:
  OpndVector() = default;
  ~OpndVector() { std::free(entries_); }
  OpndVector(const OpndVector&) = delete;
  OpndVector& operator=(const OpndVector&) = delete;

  void append(IrOpnd* operand) {
    if (count_ == capacity_) {
      uint32_t capacity = capacity_ ? capacity_ : 2;
      while (count_ >= capacity) {
        if (capacity > 0x40000000u) ir_fatal_error(nullptr, msg_index_too_large);
        capacity *= 2;
      }
      auto* grown = static_cast<IrOpnd**>(std::realloc(entries_, capacity * sizeof(IrOpnd*)));
      if (!grown) ir_fatal_error(nullptr, "Out of memory!");
      entries_ = grown;
      capacity_ = capacity;
    }
    entries_[count_++] = operand;
  }
  // Index n compares unsigned with the count.
  IrOpnd* get(int n) const {
    if (static_cast<uint32_t>(n) >= count_) ir_fatal_error(nullptr, msg_index_too_large);
    return entries_[n];
  }
  void set(int n, IrOpnd* operand) {
    if (static_cast<uint32_t>(n) >= count_) ir_fatal_error(nullptr, msg_index_too_large);
    entries_[n] = operand;
  }
  int count() const { return static_cast<int>(count_); }
  uint32_t capacity() const { return capacity_; }
  IrOpnd* const* begin() const { return entries_; }
  IrOpnd* const* end() const { return entries_ + count_; }

private:
  IrOpnd** entries_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};

// A list that also remembers the last cell reached by index, so walking
// through consecutive indexes costs one step each.
template <class T> class CountedList {
public:
  using iterator = typename std::list<T*>::iterator;
  using const_iterator = typename std::list<T*>::const_iterator;

  void push_back(T* element) { cells_.push_back(element); }
  // Any erase forgets the cursor: its cell or its position may be stale.
  iterator erase(iterator it) {
    has_cursor_ = false;
    return cells_.erase(it);
  }
  bool unlink(const void* element) {
    for (auto it = cells_.begin(); it != cells_.end(); ++it)
      if (static_cast<const void*>(*it) == element) {
        erase(it);
        return true;
      }
    return false;
  }
  int count() const { return static_cast<int>(cells_.size()); }

  T* get(int n) {
    if (n < 0) ir_fatal_error(nullptr, msg_invalid_index);
    if (static_cast<unsigned>(n) >= cells_.size()) ir_fatal_error(nullptr, msg_index_too_large);
    if (!has_cursor_) {
      cursor_ = cells_.begin();
      cursor_position_ = 0;
      has_cursor_ = true;
    }
    while (cursor_position_ < n) {
      ++cursor_;
      ++cursor_position_;
      ++steps_;
    }
    while (cursor_position_ > n) {
      --cursor_;
      --cursor_position_;
      ++steps_;
    }
    return *cursor_;
  }

  bool has_cursor() const { return has_cursor_; }
  int cursor_position() const { return cursor_position_; }
  // Cells stepped over by indexed access so far (lets tests see the cursor).
  long steps() const { return steps_; }

  iterator begin() { return cells_.begin(); }
  iterator end() { return cells_.end(); }
  const_iterator begin() const { return cells_.begin(); }
  const_iterator end() const { return cells_.end(); }

private:
  std::list<T*> cells_;
  iterator cursor_{};
  int cursor_position_ = 0;
  bool has_cursor_ = false;
  long steps_ = 0;
};
