// Node transfer functions of the bit-vector dataflow solver.
#include "bvd/flow_fun.h"

#include <algorithm>

#include "machine/substrate.h"

// Holds a node's transfer function as two bit sets plus a log of pending changes. The setters only
// append to the log, and id, top and apply first call settle, which folds the log into the sets.
// Reading a const object can therefore modify its mutable members.
static const char* const assert_source = "bvd/flow_fun";

FlowFun::FlowFun(int) { id_.complement(); }

void FlowFun::set_to_top(int slot) {
  claim(slot >= 0, "FlowFun::set_to_top - negative slot %d", slot);
  changes_.push_back(Change{slot, static_cast<int>(changes_.size()), true});
}

void FlowFun::set_to_bottom(int slot) {
  claim(slot >= 0, "FlowFun::set_to_bottom - negative slot %d", slot);
  changes_.push_back(Change{slot, static_cast<int>(changes_.size()), false});
}

// The last change of a slot decides: the sort keeps each slot's changes in
// their order.
void FlowFun::settle() const {
  if (changes_.empty()) return;
  std::sort(changes_.begin(), changes_.end(),
            [](const Change& a, const Change& b) { return a.slot != b.slot ? a.slot < b.slot : a.seq < b.seq; });
  for (size_t k = 0; k < changes_.size(); ++k) {
    const Change& change = changes_[k];
    // Only a slot's last entry counts: bottom at seq 0 and top at seq 2 leave the slot at top.
    if (k + 1 < changes_.size() && changes_[k + 1].slot == change.slot) continue;
    // Either change overrides the incoming bit, so the slot leaves id_, and top_ alone then gives
    // its value, replacing one settled earlier.
    id_.clear_bit(static_cast<size_t>(change.slot));
    top_.set_bit(static_cast<size_t>(change.slot), change.top);
  }
  changes_.clear();
  changes_.shrink_to_fit();
}

const NatSetDense& FlowFun::id() const {
  settle();
  return id_;
}

const NatSetDense& FlowFun::top() const {
  settle();
  return top_;
}

NatSetDense FlowFun::apply(const NatSetDense& in) const {
  settle();
  NatSetDense out = in;
  out &= id_;
  out |= top_;
  return out;
}
