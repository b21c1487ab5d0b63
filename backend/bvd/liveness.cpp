// The dataflow solver, definition-use analysis and liveness.
#include "bvd/liveness.h"

#include <climits>

#include "cfg/graph.h"
#include "machine/contexts.h"
#include "machine/note.h"
#include "machine/substrate.h"

// Solves bit-vector dataflow problems over a flow graph and builds liveness on that solver. Each
// node's instructions are first condensed into one transfer function, then passes over the nodes
// combine neighbours' sets and apply those functions until nothing changes. For liveness the
// functions come from a definition-use analyzer, which enters operands in the catalog as it meets
// them, so the number of slots is known only after the local step.
static const char* const assert_source = "bvd/bvd";

void init_bvd(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  done = true;
  init_machine(env);
  init_cfg(env);
}

// ---------------------------------------------------------------- solver
Bvd::Bvd(Cfg* graph, int direction, int confluence, FlowFun* entry_flow, FlowFun* exit_flow, int slot_count_hint)
    : graph_(graph), entry_flow_(entry_flow), exit_flow_(exit_flow), slot_count_hint_(slot_count_hint),
      direction_(direction), confluence_(confluence) {
  // before_ is the side where the neighbours' results meet, and after_ is the side the transfer
  // function produces. For a backward problem these are the exit and the entry of a node.
  before_ = direction == forward ? &in_sets_ : &out_sets_;
  after_ = direction == forward ? &out_sets_ : &in_sets_;
}

namespace {
NatSetDense every_natural() {
  NatSetDense all;
  all.complement();
  return all;
}
} // namespace

void Bvd::compute_local_flow(CfgNode* node) {
  int n = node->get_number();
  // The boundary function comes first, so the instructions logged after it override it for the
  // slots they touch.
  FlowFun& flow = local_flows_[n];
  if (node == get_entry_node(graph_) && entry_flow_)
    flow = *entry_flow_;
  else if (node == get_exit_node(graph_) && exit_flow_)
    flow = *exit_flow_;
  // The last change of a slot wins in FlowFun, so instructions must be fed in the direction of the
  // flow.
  if (direction_ == forward)
    for (Instr* instr : node->get_instructions_list()) transfer_instr(instr, flow);
  else
    transfer_backward(node, flow);
  (*before_)[n] = confluence_ == all_paths ? every_natural() : NatSetDense();
  (*after_)[n] = flow.apply((*before_)[n]);
}

void Bvd::transfer_backward(CfgNode* node, FlowFun& flow) {
  auto& instrs = node->get_instructions_list();
  for (auto it = instrs.rbegin(); it != instrs.rend(); ++it) transfer_instr(*it, flow);
}

bool Bvd::solve_fixpoint(int limit) {
  // The vectors are indexed by node number, so the numbers must lie below the node count.
  int count = num_nodes(graph_);
  local_flows_.assign(count, FlowFun(slot_count_hint_));
  in_sets_.assign(count, NatSetDense());
  out_sets_.assign(count, NatSetDense());
  for (int n = 0; n < count; ++n) compute_local_flow(node_at(graph_, n));

  // The list holds only nodes reachable from the starting end; complete_reachability adds the
  // edges that bring in the others.
  CfgNodeListRpo order(graph_, direction_ == forward);
  passes_ = 0;
  bool changed = true;
  while (changed && passes_ < limit) {
    changed = false;
    ++passes_;
    for (CfgNode* node : order) {
      int n = node->get_number();
      CountedList<CfgNode>& neighbours = direction_ == forward ? node->get_predecessors() : node->get_successors();
      NatSetDense& before = (*before_)[n];
      // A node without neighbours gets the empty set here, and the full set under all_paths.
      if (confluence_ == any_path) {
        before = NatSetDense();
        for (CfgNode* other : neighbours)
          if (other) before |= (*after_)[other->get_number()];
      } else if (confluence_ == all_paths) {
        before = every_natural();
        for (CfgNode* other : neighbours)
          if (other) before &= (*after_)[other->get_number()];
      }
      // any_path starts from empty sets that only grow, and all_paths from full sets that only
      // shrink, so with finitely many slots the passes come to an end.
      NatSetDense after = local_flows_[n].apply(before);
      if (after != (*after_)[n]) {
        (*after_)[n] = after;
        changed = true;
      }
    }
  }
  local_flows_.clear();
  return passes_ < limit;
}

// ---------------------------------------------------------------- definitions and uses
namespace {
class DefUseTeller : public OpndFilter {
public:
  DefUseTeller(OpndCatalog* catalog, NatSetDense* defs, NatSetDense* uses)
      : OpndFilter(true), catalog_(catalog), defs_(defs), uses_(uses) {}
  // The operand is returned as it came, so the walk only collects slots. A rejected operand leaves
  // slot at -1 and sets no bit.
  Opnd operator()(Opnd opnd, bool is_dst) override {
    int slot = -1;
    catalog_->add(opnd, &slot);
    if (slot >= 0) (is_dst ? defs_ : uses_)->set_bit(slot);
    return opnd;
  }

private:
  OpndCatalog* catalog_;
  NatSetDense* defs_;
  NatSetDense* uses_;
};

// Adds the registers of a "regs_used" or "regs_defd" note as register
// operands; a register the catalog rejects is skipped.
void add_note_regs(OpndCatalog* catalog, Instr* instr, IdString key, NatSetDense* into) {
  auto* note = static_cast<NatSetNote*>(get_note(instr, key));
  if (!note) return;
  // Register numbers of 65536 and above are not visited.
  note->get_set().for_each_bit_below(1u << 16, [&](size_t reg) {
    int slot = -1;
    if (catalog_add_register(catalog, static_cast<int>(reg), &slot)) into->set_bit(slot);
  });
}
} // namespace

bool catalog_add_register(OpndCatalog* catalog, int reg, int* slot) {
  OpndReg probe;
  probe.set_register_number(reg);
  *slot = -1;
  // find only reads the register number, so a local operand will do as the key. add may keep its
  // operand in the record list and needs one that outlives this call.
  if (!catalog->find(Opnd(&probe), slot)) {
    // Only a register that gets a slot is made as an operand of its own.
    Opnd real = make_reg_opnd(reg, nullptr, false);
    catalog->add(real, slot);
  }
  return *slot >= 0;
}

void DefUseAnalyzer::compute_def_use(Instr* instr) {
  // The sets are reused, so defs_set and uses_set describe only the instruction analysed last.
  defs_.clear();
  uses_.clear();
  DefUseTeller teller(catalog_, &defs_, &uses_);
  map_opnds(instr, teller);
  add_note_regs(catalog_, instr, k_regs_used, &uses_);
  add_note_regs(catalog_, instr, k_regs_defd, &defs_);
}

void DefUseAnalyzer::transfer_backward(CfgNode* node, FlowFun& flow) {
  auto& instrs = node->get_instructions_list();
  for (auto it = instrs.rbegin(); it != instrs.rend(); ++it) transfer_instr(*it, flow);
}

void DefUseAnalyzer::transfer_instr(Instr* instr, FlowFun& flow) {
  compute_def_use(instr);
  // Read after compute_def_use, which may have added slots.
  size_t limit = static_cast<size_t>(catalog_->slot_count());
  // Definitions go before uses because the later change wins: in r = r + 1 the slot of r ends at
  // top, live before the instruction.
  defs_.for_each_bit_below(limit, [&flow](size_t slot) { flow.set_to_bottom(static_cast<int>(slot)); });
  uses_.for_each_bit_below(limit, [&flow](size_t slot) { flow.set_to_top(static_cast<int>(slot)); });
}

// ---------------------------------------------------------------- liveness
Liveness::Liveness(Cfg* graph, OpndCatalog* catalog, DefUseAnalyzer* analyzer)
    : Bvd(graph, backward, any_path, nullptr, nullptr, 0), catalog_(catalog), analyzer_(analyzer),
      owned_analyzer_(nullptr) {
  // The solver calls back into transfer_instr, so the analyzer must be in place before
  // solve_fixpoint runs.
  if (!analyzer_) analyzer_ = owned_analyzer_ = new DefUseAnalyzer(catalog);
  solve_fixpoint(INT_MAX);
}

// Null when the caller supplied the analyzer, which then stays the caller's to delete.
Liveness::~Liveness() { delete owned_analyzer_; }
