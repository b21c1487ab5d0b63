// Node transfer functions of the bit-vector dataflow solver.
#include "bvd/flow_fun.h"

#include "machine/substrate.h"

static const char* const assert_source = "bvd/flow_fun";

FlowFun::FlowFun(int) { id_.complement(); }

void FlowFun::set_to_top(int slot) {
  claim(slot >= 0, "FlowFun::set_to_top - negative slot %d", slot);
  id_.clear_bit(slot);
  top_.set_bit(slot);
}

void FlowFun::set_to_bottom(int slot) {
  claim(slot >= 0, "FlowFun::set_to_bottom - negative slot %d", slot);
  id_.clear_bit(slot);
  top_.clear_bit(slot);
}

NatSetDense FlowFun::apply(const NatSetDense& in) const {
  NatSetDense out = in;
  out &= id_;
  out |= top_;
  return out;
}
