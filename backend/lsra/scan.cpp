// The linear scan: register assignment in the backward numbering, eviction
// and spill code, and the reconciliation of register and memory locations
// on the edges of the flow graph.
//
// The scan runs from the end of the procedure to its start, so code that
// the scan has already passed runs later. Evicting an interval at an
// instruction X puts a load of its value right after X; giving a spilled
// interval a new register at a reference X puts a store of that register
// right after X.
#include <cstdio>

#include "cfg/graph.h"
#include "factory.h"
#include "ir_utils.h"
#include "lsra/lsra.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"
#include "type_builder.h"

static const char* const assert_source = "lsra/lsra";

namespace {
int spill_counter = 0;

NatSetDense minus(const NatSetDense& a, const NatSetDense& b) {
  NatSetDense result = a;
  result.subtract(b);
  return result;
}

long number_note(CfgNode* node, IdString key) {
  auto* note = static_cast<OneNote<long>*>(get_note(node, key));
  claim(note != nullptr);
  return note->get_value();
}
long get_end_rpo_num(CfgNode* node) { return number_note(node, k_end_rpo_inum); }
long get_rpo_num(CfgNode* node) { return number_note(node, k_rpo_inum); }

int bit_size(Opnd opnd) { return get_c_bit_size(get_type(opnd)); }

// The first position after a node's leading labels.
CfgInstrHandle top_position(CfgNode* node) {
  CfgInstrHandle it = node_instrs_begin(node);
  while (it != node_instrs_end(node) && is_label(*it)) ++it;
  return it;
}

// Where code that must run at the end of a node goes: before its control
// transfer, or at its end when it has none (or only a call).
CfgInstrHandle bottom_position(CfgNode* node) {
  Instr* cti = get_cti(node);
  if (!cti || is_call(cti)) return node_instrs_end(node);
  return find_cti_position(node);
}

// Inserts the instructions before `at`, each before the one inserted just
// before it, so they end up in reverse order of creation.
void insert_reversed(CfgNode* node, CfgInstrHandle at, const std::vector<Instr*>& instrs) {
  for (Instr* instr : instrs) at = node_insert_before(node, at, instr);
}

// The register parts that an instruction reads or writes.
class PartsTeller : public OpndFilter {
public:
  PartsTeller(const std::vector<NatSetDense>& parts) : OpndFilter(false), parts_(parts) {}
  Opnd operator()(Opnd opnd, bool is_dst) override {
    if (is_addr_exp(opnd)) {
      for (int i = 0; i < srcs_size(opnd); ++i) add(get_src(opnd, i), false);
      return opnd;
    }
    add(opnd, is_dst);
    return opnd;
  }
  void add_note(Instr* instr, IdString key, bool written) {
    if (auto* note = static_cast<NatSetNote*>(get_note(instr, key)))
      note->get_set().for_each_bit_below(parts_.size(),
                                         [&](size_t reg) { (written ? writes : reads) |= parts_[reg]; });
  }
  NatSetDense reads, writes;

private:
  void add(Opnd opnd, bool written) {
    if (is_hard_reg(opnd) && get_reg(opnd) < static_cast<int>(parts_.size()))
      (written ? writes : reads) |= parts_[get_reg(opnd)];
  }
  const std::vector<NatSetDense>& parts_;
};

PartsTeller register_parts(Instr* instr) {
  PartsTeller teller(*reg_part_table());
  map_opnds(instr, teller);
  teller.add_note(instr, k_regs_used, false);
  teller.add_note(instr, k_regs_defd, true);
  return teller;
}

} // namespace

int next_spill_number() { return spill_counter; }

const NatSetDense& LsraAllocator::parts_of(int reg) { return (*reg_part_table())[reg]; }

// ---------------------------------------------------------------- the scan
void LsraAllocator::linear_scan() {
  in_use_.clear();
  fixed_starts_.assign(reg_intervals_.size(), std::vector<int>());
  next_fixed_.assign(reg_intervals_.size(), 0);
  for (FixedRange* range : fixed_) fixed_starts_[range->reg].push_back(range->start);
  int c = 0;
  CfgNode* entry = get_entry_node(cfg_);
  CfgNodeListRpo order(cfg_, false);
  for (CfgNode* node : order) {
    if (node == entry) continue;
    int n = node->get_number();
    claim(get_end_rpo_num(node) == c, "get_end_rpo_num(cnode)==inum");
    NatSetDense& end_set = end_sets_[n];
    end_set = active_slots_;
    const NatSetDense& live_out = liveness_->exit_set(node);
    for (LiveInterval* interval : unhandled_) {
      if (interval->start > c) break;
      if (live_out.get_bit(interval->slot)) end_set.set_bit(interval->slot);
    }

    // The instructions as numbered; spill code inserted now is not scanned.
    std::vector<CfgInstrHandle> handles;
    for (CfgInstrHandle it = node_instrs_begin(node); it != node_instrs_end(node); ++it) handles.push_back(it);
    int entry = operands_->first_entry(node);
    claim(operands_->entry_count(node) == static_cast<int>(handles.size()), "operand lists out of date");
    for (auto h = handles.rbegin(); h != handles.rend(); ++h, ++c, ++entry) {
      while (!active_.empty() && active_.front()->end < c) {
        LiveInterval* done = active_.front();
        active_.pop_front();
        deactivate(done);
      }
      while (!fixed_.empty() && fixed_.front()->start <= c) {
        FixedRange* range = fixed_.front();
        fixed_.pop_front();
        ++next_fixed_[range->reg];
        start_fixed_range(range);
        delete range;
      }
      mark_references(entry, c);
      while (!unhandled_.empty() && unhandled_.front()->start <= c) {
        LiveInterval* interval = unhandled_.front();
        unhandled_.pop_front();
        assign_register(interval, node, **h, c);
      }
      rewrite_operands(entry);
      place_pending(node, *h);
    }

    // Above the node's top, every value with a home is in memory.
    for (auto it = active_.begin(); it != active_.end();) {
      LiveInterval* interval = *it;
      if (!interval->has_home) {
        ++it;
        continue;
      }
      spill_interval(interval);
      active_slots_.clear_bit(interval->slot);
      it = active_.erase(it);
    }
    insert_reversed(node, top_position(node), pending_);
    pending_.clear();
    evicted_slots_.clear();

    // A value defined by the node's first instruction is not in a register
    // at its top, unless the value is also live into the node.
    int first_number = handles.empty() ? c : c - 1;
    const NatSetDense& live_in = liveness_->entry_set(node);
    for (LiveInterval* interval : active_) {
      if (interval->end != first_number) break;
      if (!live_in.get_bit(interval->slot)) active_slots_.clear_bit(interval->slot);
    }
    start_sets_[n] = active_slots_;
  }
}

// Spill code of instruction X runs right after X. When X ends its node
// with a jump, code after it would run on one path or never. A value
// evicted there is in memory at the node's end, not in its register: its
// load is dropped and the value leaves the node's end set, so that the
// boundary resolution loads it on each edge that needs it. A store of a
// register that X does not write goes just before X. Nothing runs after a
// return, so spill code there is dropped.
void LsraAllocator::place_pending(CfgNode* node, CfgInstrHandle at) {
  Instr* instr = *at;
  if (instr != get_cti(node) || is_call(instr)) {
    for (Instr* spill : pending_) node_insert_after(node, at, spill);
  } else if (is_return(instr)) {
    for (Instr* spill : pending_) delete_ir_object(spill);
  } else {
    for (int slot : evicted_slots_) end_sets_[node->get_number()].clear_bit(slot);
    NatSetDense branch_writes = register_parts(instr).writes;
    std::vector<Instr*> stores;
    for (Instr* spill : pending_) {
      if (writes_memory(spill)) {
        claim(!branch_writes.intersects(register_parts(spill).reads), "spill code needed after a branch that sets its register");
        stores.push_back(spill);
      } else {
        delete_ir_object(spill);
      }
    }
    insert_reversed(node, at, stores);
  }
  pending_.clear();
  evicted_slots_.clear();
}

void LsraAllocator::deactivate(LiveInterval* interval) {
  in_use_.subtract(parts_of(interval->reg));
  active_slots_.clear_bit(interval->slot);
  interval->active = false;
}

void LsraAllocator::insert_active(LiveInterval* interval) {
  auto it = active_.begin();
  while (it != active_.end() && (*it)->end < interval->end) ++it;
  active_.insert(it, interval);
  active_slots_.set_bit(interval->slot);
  interval->active = true;
}

// An operand shared with an instruction scanned earlier may hold a hard
// register already: it is no candidate any more.
void LsraAllocator::mark_references(int entry, int c) {
  for (const OperandIndex::Ref& ref : operands_->refs(entry)) {
    if (is_hard_reg(Opnd(ref.holder->get(ref.index)))) continue;
    LiveInterval* interval = ref.slot < static_cast<int>(intervals_.size()) ? intervals_[ref.slot] : nullptr;
    if (!interval || interval->referenced) continue;
    if (interval->has_home && !interval->active) {
      interval->start = c;
      unhandled_.push_front(interval);
    }
    interval->referenced = true;
  }
}

void LsraAllocator::rewrite_operands(int entry) {
  for (const OperandIndex::Ref& ref : operands_->refs(entry)) {
    Opnd opnd(ref.holder->get(ref.index));
    if (is_hard_reg(opnd)) continue;
    LiveInterval* interval = ref.slot < static_cast<int>(intervals_.size()) ? intervals_[ref.slot] : nullptr;
    if (!interval) continue;
    interval->referenced = false;
    if (interval->reg >= 0) ref.holder->set(ref.index, make_reg_opnd(interval->reg, unqualified_type(get_type(opnd))).node());
  }
}

int LsraAllocator::choose_register(LiveInterval* interval, const NatSetDense& avoid) {
  int width = bit_size(interval->opnd);
  int reg = reg_choice(reg_caller_saves(false), interval->class_mask, &avoid, width, false);
  if (reg < 0) reg = reg_choice(reg_callee_saves(false), interval->class_mask, &avoid, width, false);
  return reg;
}

// Spills the active interval with the largest end that the current
// instruction does not use, is no hard register, is of a compatible class
// and, when size matters, at least as wide as the interval.
bool LsraAllocator::evict_victim(LiveInterval* interval, bool size_matters) {
  int width = bit_size(interval->opnd);
  for (auto it = active_.end(); it != active_.begin();) {
    --it;
    LiveInterval* victim = *it;
    if (victim->referenced || is_hard_reg(victim->opnd)) continue;
    if (size_matters && bit_size(victim->opnd) < width) continue;
    if ((reg_class_table_[victim->reg] & interval->class_mask) == 0) continue;
    spill_interval(victim);
    active_slots_.clear_bit(victim->slot);
    active_.erase(it);
    return true;
  }
  return false;
}

// The value that the instruction `at` (numbered c) copies the interval's
// value into, when that copy is the interval's last use and the value's
// first definition, both are virtual and of one width, and the value does
// not live on past the copy into the top of the node: the interval may then
// take the value's register, and the copy moves a register to itself.
LiveInterval* LsraAllocator::copy_partner(LiveInterval* interval, CfgNode* node, Instr* at, int c) {
  if (interval->has_home || interval->start != c || !is_move(at)) return nullptr;
  Opnd source = get_src(at, 0), destination = get_dst(at, 0);
  if (!is_virtual_reg(source) && !is_var(source)) return nullptr;
  if (interval_of(source) != interval) return nullptr;
  LiveInterval* partner = interval_of(destination);
  if (!partner || partner == interval || !partner->active || partner->has_home || partner->end != c ||
      partner->reg < 0 || is_hard_reg(partner->opnd) || bit_size(partner->opnd) != bit_size(interval->opnd))
    return nullptr;
  if ((reg_class_table_[partner->reg] & interval->class_mask) == 0) return nullptr;
  if (at == *top_position(node) && liveness_->entry_set(node).get_bit(partner->slot)) return nullptr;
  return partner;
}

void LsraAllocator::assign_register(LiveInterval* interval, CfgNode* node, Instr* at, int c) {
  // A copy's destination ends at the copy: its register is released now so
  // that the copied value can take it.
  LiveInterval* partner = copy_partner(interval, node, at, c);
  if (partner) {
    for (auto it = active_.begin(); it != active_.end(); ++it)
      if (*it == partner) {
        active_.erase(it);
        break;
      }
    deactivate(partner);
  }
  // Hard registers busy during the interval's lifetime are avoided first.
  NatSetDense excluded = in_use_;
  for (size_t reg = 0; reg < fixed_starts_.size(); ++reg) {
    const std::vector<int>& starts = fixed_starts_[reg];
    if (next_fixed_[reg] < starts.size() && starts[next_fixed_[reg]] <= interval->end) excluded |= parts_of(static_cast<int>(reg));
  }
  int reg = -1;
  if (partner && !parts_of(partner->reg).intersects(excluded)) reg = partner->reg;
  if (reg < 0) reg = choose_register(interval, excluded);
  if (reg < 0) reg = choose_register(interval, in_use_);
  if (reg < 0) {
    if (evict_victim(interval, true)) {
      reg = choose_register(interval, in_use_);
      claim(reg >= 0);
    } else {
      while (reg < 0) {
        claim(evict_victim(interval, false));
        reg = choose_register(interval, in_use_);
      }
    }
  }
  interval->reg = reg;
  in_use_ |= parts_of(reg);
  insert_active(interval);
  if (interval->has_home) {
    pending_.push_back(home_instr(false, reg, interval->opnd));
  } else {
    interval->first_start = interval->start;
    interval->first_reg = reg;
  }
}

void LsraAllocator::start_fixed_range(FixedRange* range) {
  LiveInterval* owner = interval_of(range->opnd);
  claim(owner != nullptr);
  const NatSetDense& busy = parts_of(range->reg);
  for (auto it = active_.begin(); it != active_.end();) {
    LiveInterval* other = *it;
    if (!parts_of(other->reg).intersects(busy)) {
      ++it;
      continue;
    }
    spill_interval(other);
    active_slots_.clear_bit(other->slot);
    it = active_.erase(it);
  }
  owner->reg = range->reg;
  owner->end = range->end;
  owner->start = range->start;
  in_use_ |= busy;
  insert_active(owner);
}

void LsraAllocator::spill_interval(LiveInterval* interval) {
  in_use_.subtract(parts_of(interval->reg));
  claim(!is_hard_reg(interval->opnd), "!is_hard_reg(e->opnd)");
  if (!is_var(interval->opnd)) interval->opnd = make_var_opnd(new_spill_var(get_type(interval->opnd)));
  pending_.push_back(home_instr(true, interval->reg, interval->opnd));
  evicted_slots_.push_back(interval->slot);
  interval->has_home = true;
  interval->active = false;
}

// ---------------------------------------------------------------- spill code
Instr* LsraAllocator::home_instr(bool is_load, int reg, Opnd home) {
  VariableSymbol* var = get_var(home);
  return make_spill_instr(is_load, make_reg_opnd(reg, unqualified_data_type(var->get_type())), var);
}

Instr* LsraAllocator::make_spill_instr(bool is_load, Opnd reg_opnd, VariableSymbol* var) {
  if (!is_global(var) && var->get_definition() == nullptr && !is_addr_taken(var)) ++(is_load ? spill_loads_ : spill_stores_);
  DataType* type = unqualified_data_type(var->get_type());
  Opnd memory = make_addr_sym_opnd(var);
  Instr* instr = is_load ? new_instr_alm(reg_opnd, opcode_load(type), memory)
                         : new_instr_alm(memory, opcode_store(type), reg_opnd);
  if (note_spills) set_note(instr, k_empty, new Note());
  return instr;
}

VariableSymbol* LsraAllocator::new_spill_var(Type* type) {
  std::string name = "_spill" + std::to_string(spill_counter++);
  auto* qualified = ir_cast<QualifiedType>(type);
  if (!qualified) qualified = get_qualified_type_of(type);
  VariableSymbol* var = create_variable_symbol(get_suif_env(), qualified, name.c_str(), false);
  nearest_symbol_table(get_current_proc_def())->add_symbol(var);
  return var;
}

// ---------------------------------------------------------------- boundaries
void LsraAllocator::resolve_boundaries() {
  // Code at the end of a node is placed last, stores before loads: a store
  // reads a register that a load on the same edge may overwrite.
  std::vector<std::vector<Instr*>> end_stores(num_nodes(cfg_)), end_loads(num_nodes(cfg_));
  CfgNodeListRpo order(cfg_, false);
  for (CfgNode* node : order) {
    int n = node->get_number();
    std::vector<Instr*> stores, loads;

    // Values in a register here that a successor expects in memory. An
    // interval spans every number from its start to its end, also nodes
    // where its value is dead (a loop's counter in a branch that leaves the
    // loop): only a value live into the successor needs its home there.
    NatSetDense unstored = end_sets_[n];
    for (CfgNode* succ : node->get_successors()) {
      if (!succ) continue;
      NatSetDense differ = minus(unstored, start_sets_[succ->get_number()]);
      differ &= liveness_->entry_set(succ);
      for (size_t slot : differ.bits_below(intervals_.size())) {
        LiveInterval* interval = intervals_[slot];
        if (get_rpo_num(succ) < interval->first_start || is_hard_reg(interval->opnd)) continue;
        claim(interval->has_home);
        stores.push_back(home_instr(false, interval->first_reg, interval->opnd));
        unstored.clear_bit(slot);
      }
    }

    // Values expected in a register here that a predecessor holds in memory
    // (again only values live into this node).
    NatSetDense shared_loads;
    for (CfgNode* pred : node->get_predecessors()) {
      if (!pred) continue;
      NatSetDense differ = minus(start_sets_[n], end_sets_[pred->get_number()]);
      differ &= liveness_->entry_set(node);
      for (size_t slot : differ.bits_below(intervals_.size())) {
        LiveInterval* interval = intervals_[slot];
        if (interval->end < get_end_rpo_num(pred) || is_hard_reg(interval->opnd)) differ.clear_bit(slot);
      }
      if (succs_size(pred) != 1) {
        shared_loads |= differ;
        continue;
      }
      for (size_t slot : differ.bits_below(intervals_.size())) {
        LiveInterval* interval = intervals_[slot];
        claim(interval->has_home);
        end_loads[pred->get_number()].push_back(home_instr(true, interval->first_reg, interval->opnd));
      }
    }
    for (size_t slot : shared_loads.bits_below(intervals_.size())) {
      LiveInterval* interval = intervals_[slot];
      claim(interval->has_home);
      for (CfgNode* pred : node->get_predecessors())
        if (pred && end_sets_[pred->get_number()].get_bit(slot))
          end_stores[pred->get_number()].push_back(home_instr(false, interval->first_reg, interval->opnd));
      loads.push_back(home_instr(true, interval->first_reg, interval->opnd));
    }
    insert_reversed(node, top_position(node), loads);
    std::vector<Instr*>& node_stores = end_stores[n];
    node_stores.insert(node_stores.end(), stores.rbegin(), stores.rend());
  }
  for (CfgNode* node : order) {
    for (Instr* store : end_stores[node->get_number()]) node_insert_before(node, bottom_position(node), store);
    for (Instr* load : end_loads[node->get_number()]) node_insert_before(node, bottom_position(node), load);
  }
}

// Copies of a register to itself, left by values that took the register
// of the value they were copied into, are dropped.
void LsraAllocator::drop_self_moves() {
  CfgNodeListRpo order(cfg_, false);
  for (CfgNode* node : order)
    for (CfgInstrHandle it = node_instrs_begin(node); it != node_instrs_end(node);) {
      Instr* instr = *it++;
      if (!is_move(instr)) continue;
      Opnd source = get_src(instr, 0), destination = get_dst(instr, 0);
      if (!is_hard_reg(source) || !is_hard_reg(destination) || get_reg(source) != get_reg(destination)) continue;
      if (!has_only_a_line_note(instr)) continue;
      delete_ir_object(node_remove(node, std::prev(it)));
    }
}
