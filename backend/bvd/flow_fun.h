#pragma once
// The transfer function of a flow-graph node over the slot universe: slots
// in `id` pass through, slots in `top` become 1, every other slot becomes 0.
#include "machine/note.h"

class FlowFun {
public:
  explicit FlowFun(int slot_count_hint = 0); // the identity
  void set_to_top(int slot);
  void set_to_bottom(int slot);
  // (in ∩ id) ∪ top
  NatSetDense apply(const NatSetDense& in) const;
  const NatSetDense& id() const { return id_; }
  const NatSetDense& top() const { return top_; }

private:
  NatSetDense id_;
  NatSetDense top_;
};
