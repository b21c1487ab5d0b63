#pragma once
// The transfer function of a flow-graph node over the slot universe: slots
// in `id` pass through, slots in `top` become 1, every other slot becomes 0.
#include <vector>

#include "machine/note.h"

class FlowFun {
public:
  explicit FlowFun(int slot_count_hint = 0); // the identity
  void set_to_top(int slot);
  void set_to_bottom(int slot);
  // (in ∩ id) ∪ top
  NatSetDense apply(const NatSetDense& in) const;
  const NatSetDense& id() const;
  const NatSetDense& top() const;

private:
  // A node's function is built one slot at a time in the order of its
  // instructions, which is unrelated to slot order, and a set takes bits
  // cheaply only in ascending order: the changes are logged and applied,
  // sorted by slot, when the function is next read. The sequence number
  // keeps a slot's changes in their order without a stable sort's buffer.
  struct Change {
    int slot;
    int seq;
    bool top;
  };
  void settle() const;
  mutable std::vector<Change> changes_;
  mutable NatSetDense id_;
  mutable NatSetDense top_;
};
