// The per-instruction operand lists of the register allocator.
#include "lsra/operand_index.h"

#include <algorithm>

#include "cfg/graph.h"
#include "machine/contexts.h"
#include "machine/note.h"
#include "machine/substrate.h"

// Flattens the operands of a procedure into shared arrays, so that liveness and the register scan
// can read slot lists by entry number. Building walks each node's instructions backwards, collects
// slots in two scratch lists and appends them to the arrays. The liveness transfer then replays
// those entries, which hold only while the instruction lists keep their length and order.
static const char* const assert_source = "lsra/operand_index";

namespace {
// Sorts the slots and drops repeats; the lists hold a few slots each.
void sort_unique(std::vector<int>& slots) {
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
}
} // namespace

void OperandIndex::build(Cfg* cfg) {
  int count = num_nodes(cfg);
  node_first_.assign(count + 1, 0);
  entries_.clear();
  refs_.clear();
  slots_.clear();
  for (int n = 0; n < count; ++n) {
    node_first_[n] = static_cast<int>(entries_.size());
    auto& instrs = node_at(cfg, n)->get_instructions_list();
    for (auto it = instrs.rbegin(); it != instrs.rend(); ++it) add_instr(*it);
  }
  node_first_[count] = static_cast<int>(entries_.size());
  // The end marker closes the last real entry, because a list ends where the next one begins.
  entries_.push_back(Entry{static_cast<int>(refs_.size()), static_cast<int>(slots_.size()), static_cast<int>(slots_.size())});
}

void OperandIndex::add_instr(Instr* instr) {
  defs_scratch_.clear();
  uses_scratch_.clear();
  // Taken before the walk, since visit() appends to refs_ directly, while slots wait in the
  // scratch lists for sorting.
  int first_ref = static_cast<int>(refs_.size());
  for_each_opnd_place(instr, [this](OpndVector& holder, int index, bool is_dst) { visit(holder, index, is_dst); });
  add_note_regs(instr, k_regs_used, uses_scratch_);
  add_note_regs(instr, k_regs_defd, defs_scratch_);
  sort_unique(defs_scratch_);
  sort_unique(uses_scratch_);
  int first_def = static_cast<int>(slots_.size());
  slots_.insert(slots_.end(), defs_scratch_.begin(), defs_scratch_.end());
  // With 10 slots stored, one definition and two uses give first_def 10 and first_use 11; the next
  // entry starts at 13.
  int first_use = static_cast<int>(slots_.size());
  slots_.insert(slots_.end(), uses_scratch_.begin(), uses_scratch_.end());
  entries_.push_back(Entry{first_ref, first_def, first_use});
}

void OperandIndex::visit(OpndVector& holder, int index, bool is_dst) {
  Opnd opnd(holder.get(index));
  int slot = -1;
  catalog_->add(opnd, &slot);
  if (slot < 0) return;
  (is_dst ? defs_scratch_ : uses_scratch_).push_back(slot);
  // Hard registers count for liveness but get no Ref, as the scan has no operand to rewrite there.
  if (!is_hard_reg(opnd)) refs_.push_back(Ref{&holder, index, slot});
}

// The registers of a "regs_used" or "regs_defd" note; a register the
// catalog rejects is skipped.
void OperandIndex::add_note_regs(Instr* instr, IdString key, std::vector<int>& into) {
  auto* note = static_cast<NatSetNote*>(get_note(instr, key));
  if (!note) return;
  note->get_set().for_each_bit_below(1u << 16, [&](size_t reg) {
    int slot = -1;
    if (catalog_add_register(catalog_, static_cast<int>(reg), &slot)) into.push_back(slot);
  });
}

void OperandIndex::transfer_backward(CfgNode* node, FlowFun& flow) {
  int first = first_entry(node);
  int last = first + entry_count(node);
  claim(static_cast<int>(node->get_instructions_list().size()) == last - first, "operand lists out of date");
  for (int entry = first; entry < last; ++entry) {
    // Definitions go first so that a slot both defined and used ends up live above the
    // instruction.
    for (int slot : defs(entry)) flow.set_to_bottom(slot);
    for (int slot : uses(entry)) flow.set_to_top(slot);
  }
}
