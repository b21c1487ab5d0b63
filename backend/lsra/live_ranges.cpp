// The allocator's per-file and per-procedure driver: register classes,
// candidates, the backward numbering of instructions, live intervals and
// fixed ranges of hard registers, and the debug output.
#include <algorithm>
#include <cstdio>

#include "cfg/graph.h"
#include "ir_utils.h"
#include "lsra/lsra.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"

static const char* const assert_source = "lsra/lsra";

namespace {
constexpr int kTableSize = 1000;

int bit_size(Opnd opnd) { return get_c_bit_size(get_type(opnd)); }

void set_number_note(AnnotableObject* object, IdString key, long value) {
  if (auto* note = static_cast<OneNote<long>*>(get_note(object, key)))
    note->set_value(value);
  else
    set_note(object, key, new OneNote<long>(value));
}

// A local variable that can live in a register: not file-level, without a
// definition, its address never taken.
bool is_register_variable(VariableSymbol* var) {
  return !is_global(var) && var->get_definition() == nullptr && !is_addr_taken(var);
}

} // namespace

LsraAllocator::LsraAllocator() = default;

LsraAllocator::~LsraAllocator() { clean_up(); }

// ---------------------------------------------------------------- per file block
void LsraAllocator::initialize() {
  if (debug_procs.empty()) debug_level = debug_option;
  debug(1, "Debug level is %d", debug_option);
  // Each entry collects the classes in which its register can be chosen.
  reg_class_table_.resize(kTableSize, 0);
  for (int cls = 1; cls <= 128; cls <<= 1) {
    for (int width : {8, 16, 32}) {
      NatSetDense excluded;
      for (;;) {
        bool found = false;
        for (const NatSetDense* pool : {reg_caller_saves(false), reg_callee_saves(false)}) {
          int reg = reg_choice(pool, cls, &excluded, width, true);
          if (reg < 0) continue;
          excluded |= parts_of(reg);
          reg_class_table_[reg] |= cls;
          found = true;
        }
        if (!found) break;
      }
    }
  }
}

// ---------------------------------------------------------------- per procedure
void LsraAllocator::do_opt_unit(ProcedureDefinition* proc_def) {
  IdString name = get_proc_name(proc_def);
  bool traced = debug_procs.count(name) > 0;
  if (traced) debug_level = debug_option;
  debug(2, "Translating procedure \"%s\"", name.c_str());
  claim(has_note(proc_def, k_stack_frame_info), "Missing stack_frame_info");
  cfg_ = ir_cast<Cfg>(get_body(proc_def));
  claim(cfg_ != nullptr, "Body is not in CFG form");
  spill_loads_ = spill_stores_ = 0;
  allocate();
  debug(2, "Spills: %d loads and %d stores", spill_loads_, spill_stores_);
  delete liveness_;
  delete operands_;
  delete catalog_;
  liveness_ = nullptr;
  operands_ = nullptr;
  catalog_ = nullptr;
  if (debug_level > 4) {
    std::fputs("\nFinal CFG:\n", stderr);
    print_cfg(stderr, cfg_, false, true);
  }
  if (traced) debug_level = 0;
}

void LsraAllocator::allocate() {
  intervals_.clear();
  // The classes are found again for each procedure: a slot number means a
  // different operand in the next procedure, and a narrowing carried over
  // from an earlier one only takes registers away from it.
  class_map_.assign(kTableSize, ~0);
  catalog_ = new RegSymCatalog(debug_level > 0, [this](Opnd opnd) { return is_candidate(opnd); }, 4096);
  enrol_temporaries();
  walk_candidates();
  if (debug_level > 3) {
    std::printf("Operand catalog:\n");
    catalog_->print(stdout);
    std::printf("\n");
  }
  operands_ = new OperandIndex(catalog_);
  operands_->build(cfg_);
  liveness_ = new Liveness(cfg_, catalog_, operands_);
  claim(catalog_->slot_count() >= static_cast<int>(intervals_.size()));
  build_live_ranges();
  if (debug_level > 3) print_cfg(stdout, cfg_, false, true);
  if (debug_level > 2) print_ranges(stdout);
  end_sets_.assign(num_nodes(cfg_), NatSetDense());
  start_sets_.assign(num_nodes(cfg_), NatSetDense());
  linear_scan();
  resolve_boundaries();
  drop_self_moves();
  clean_up();
}

bool LsraAllocator::is_candidate(Opnd opnd) {
  if (is_virtual_reg(opnd)) return true;
  if (is_hard_reg(opnd)) return reg_allocables(false)->get_bit(get_reg(opnd));
  if (is_var(opnd)) return is_register_variable(get_var(opnd));
  return false;
}

LiveInterval* LsraAllocator::interval_of(Opnd opnd) {
  int slot = -1;
  if (!catalog_->find(opnd, &slot)) return nullptr;
  claim(slot >= 0);
  return slot < static_cast<int>(intervals_.size()) ? intervals_[slot] : nullptr;
}

void LsraAllocator::note_candidate(Opnd opnd) {
  int slot = -1;
  catalog_->add(opnd, &slot);
  if (slot >= 0) note_slot(opnd, slot);
}

void LsraAllocator::note_slot(Opnd opnd, int slot) {
  if (slot < static_cast<int>(intervals_.size()) && intervals_[slot]) {
    LiveInterval* interval = intervals_[slot];
    if (slot < static_cast<int>(class_map_.size())) interval->class_mask = class_map_[slot];
    if (is_virtual_reg(opnd) && bit_size(opnd) > bit_size(interval->opnd)) interval->opnd = opnd;
    return;
  }
  new_interval(slot, opnd);
}

// A hard register that occurs anywhere (operand or register note) gets an
// interval, and so does the full register that holds it: the ranges of
// busy hard registers are kept on the full register.
void LsraAllocator::note_hard_register(int reg) {
  if (reg < static_cast<int>(reg_intervals_.size()) && reg_intervals_[reg]) return;
  if (!reg_allocables(false)->get_bit(reg)) return;
  note_candidate(make_reg_opnd(reg, type_v0()));
}

LiveInterval* LsraAllocator::new_interval(int slot, Opnd opnd) {
  if (slot >= static_cast<int>(class_map_.size())) {
    warn("reg_classify missed a valid register candidate: id = %d", slot);
    class_map_.resize(slot + 1, ~0);
  }
  if (slot >= static_cast<int>(intervals_.size())) intervals_.resize(slot + 1, nullptr);
  auto* interval = new LiveInterval();
  interval->slot = slot;
  interval->opnd = opnd;
  interval->class_mask = class_map_[slot];
  intervals_[slot] = interval;
  if (is_hard_reg(opnd)) {
    int reg = get_reg(opnd);
    if (reg >= static_cast<int>(reg_intervals_.size())) {
      reg_intervals_.resize(reg + 1, nullptr);
      open_ranges_.resize(reg + 1, nullptr);
    }
    reg_intervals_[reg] = interval;
    note_hard_register(reg_maximal(reg));
  }
  return interval;
}

void LsraAllocator::enrol_temporaries() {
  int count = static_cast<int>(reg_name_table()->size());
  for (size_t reg : reg_caller_saves(true)->bits_below(count)) {
    Opnd opnd = make_reg_opnd(static_cast<int>(reg), type_v0());
    int slot = -1;
    bool fresh = catalog_->add(opnd, &slot);
    claim(fresh && slot == static_cast<int>(intervals_.size()));
    new_interval(slot, opnd);
  }
}

// A hard register by number, made as an operand only when it is new to
// the catalog.
void LsraAllocator::enrol_register(int reg) {
  OpndReg probe;
  probe.set_register_number(reg);
  if (!catalog_->find(Opnd(&probe), nullptr)) catalog_->add(make_reg_opnd(reg, type_v0()), nullptr);
}

// The target's classification narrows the classes of the operands the
// catalog holds, so every candidate of the instruction is enrolled first
// (a hard register with its full register, as noting it does): a candidate
// met for the first time is narrowed by the instruction where it appears,
// and the class map covers every slot, a new entry allowing every class
// until an instruction narrows it. The walk keeps the registers and
// register variables met, with their slots, for noting once the
// instruction is classified, and where each other variable stands.
void LsraAllocator::enrol_operands(Instr* instr) {
  met_.clear();
  memory_places_.clear();
  // A call through a file-level variable reads the routine's address from
  // memory itself.
  IrOpnd* callee = is_call(instr) && srcs_size(instr) > 0 ? get_src(instr, 0).node() : nullptr;
  for_each_opnd_place(instr, [this, callee](OpndVector& holder, int index, bool is_dst) {
    Opnd opnd(holder.get(index));
    int slot = -1;
    catalog_->add(opnd, &slot);
    if (is_hard_reg(opnd)) enrol_register(reg_maximal(get_reg(opnd)));
    if (slot >= 0)
      met_.push_back(Met{opnd, slot});
    else if (is_var(opnd) && holder.get(index) == callee && !is_dst && is_global(get_var(opnd)))
      holder.set(index, make_addr_sym_opnd(get_var(opnd)).node());
    else if (is_var(opnd))
      memory_places_.push_back(Place{&holder, index, is_dst});
  });
  for (IdString key : {k_regs_used, k_regs_defd})
    if (auto* note = static_cast<NatSetNote*>(get_note(instr, key)))
      note->get_set().for_each_bit_below(reg_name_table()->size(), [&](size_t reg) {
        enrol_register(static_cast<int>(reg));
        enrol_register(reg_maximal(static_cast<int>(reg)));
      });
  int slots = catalog_->slot_count();
  if (slots > static_cast<int>(class_map_.size())) class_map_.resize(slots, ~0);
}

// Registers and register variables are noted; every other variable is
// replaced by a new virtual register loaded before the instruction or
// stored after it.
void LsraAllocator::walk_candidates() {
  CfgNodeListRpo order(cfg_, true);
  std::vector<Opnd> temps;
  for (CfgNode* node : order) {
    for (CfgInstrHandle it = node_instrs_begin(node); it != node_instrs_end(node);) {
      CfgInstrHandle next = std::next(it);
      Instr* instr = *it;
      enrol_operands(instr);
      reg_classify(instr, static_cast<OpndCatalog*>(catalog_), &class_map_);
      for (const Met& met : met_) note_slot(met.opnd, met.slot);
      if (!memory_places_.empty()) {
        temps.clear();
        for (const Place& place : memory_places_) {
          VariableSymbol* var = get_var(Opnd(place.holder->get(place.index)));
          Opnd temp = make_vr_opnd(unqualified_data_type(var->get_type()));
          if (place.is_dst)
            node_insert_after(node, it, make_spill_instr(false, temp, var));
          else
            node_insert_before(node, it, make_spill_instr(true, temp, var));
          place.holder->set(place.index, temp.node());
          temps.push_back(temp);
        }
        enrol_operands(instr);
        reg_classify(instr, static_cast<OpndCatalog*>(catalog_), &class_map_);
        for (Opnd temp : temps) note_candidate(temp);
      }
      for (IdString key : {k_regs_used, k_regs_defd})
        if (auto* note = static_cast<NatSetNote*>(get_note(instr, key)))
          note->get_set().for_each_bit_below(reg_name_table()->size(),
                                             [this](size_t reg) { note_hard_register(static_cast<int>(reg)); });
      it = next;
    }
  }
}

// ---------------------------------------------------------------- numbering
LiveInterval* LsraAllocator::representative_interval(int slot) {
  LiveInterval* interval = intervals_[slot];
  int rep = reg_maximal(get_reg(interval->opnd));
  LiveInterval* rep_interval = rep < static_cast<int>(reg_intervals_.size()) ? reg_intervals_[rep] : nullptr;
  claim(rep_interval != nullptr);
  return rep_interval;
}

void LsraAllocator::open_range(LiveInterval* rep, int c) {
  auto* range = new FixedRange();
  fixed_.push_back(range);
  open_ranges_[get_reg(rep->opnd)] = range;
  rep->start = c;
}

void LsraAllocator::build_live_ranges() {
  int slots = catalog_->slot_count();
  auto interval_at = [&](size_t slot) {
    LiveInterval* interval = slot < intervals_.size() ? intervals_[slot] : nullptr;
    claim(interval != nullptr);
    return interval;
  };
  auto start_here = [&](LiveInterval* interval, int c) {
    if (interval->start != -1) return;
    interval->start = c;
    unhandled_.push_back(interval);
  };
  // A value live at c: an interval starts, a hard register's range opens.
  auto live_here = [&](size_t slot, int c) {
    LiveInterval* interval = interval_at(slot);
    if (!is_hard_reg(interval->opnd)) {
      start_here(interval, c);
      return;
    }
    LiveInterval* rep = representative_interval(static_cast<int>(slot));
    if (rep->start == -1) open_range(rep, c);
  };
  CfgNode* entry = get_entry_node(cfg_);
  int c = 0;
  CfgNodeListRpo order(cfg_, false);
  for (CfgNode* node : order) {
    set_number_note(node, k_end_rpo_inum, c);
    if (node == entry) {
      set_number_note(node, k_rpo_inum, c);
      continue;
    }
    liveness_->exit_set(node).for_each_bit_below(slots, [&](size_t slot) { live_here(slot, c); });
    auto& instrs = node->get_instructions_list();
    int entry = operands_->first_entry(node);
    claim(operands_->entry_count(node) == static_cast<int>(instrs.size()), "operand lists out of date");
    for (auto it = instrs.rbegin(); it != instrs.rend(); ++it, ++c, ++entry) {
      if (debug_level >= 4) set_number_note(*it, k_rpo_inum, c);
      OperandIndex::Range<int> uses = operands_->uses(entry);
      for (int slot : operands_->defs(entry)) {
        LiveInterval* interval = interval_at(slot);
        if (!is_hard_reg(interval->opnd)) {
          start_here(interval, c);
          interval->end = c;
        } else if (std::binary_search(uses.begin(), uses.end(), slot)) {
          interval->end = c; // read and written here: the range stays open
        } else {
          LiveInterval* rep = representative_interval(static_cast<int>(slot));
          int reg = get_reg(rep->opnd);
          FixedRange* range = rep->start != -1 ? open_ranges_[reg] : nullptr;
          if (!range) {
            range = new FixedRange();
            fixed_.push_back(range);
          }
          close_range(rep, range, c);
          rep->end = c;
        }
      }
      for (int slot : uses) live_here(slot, c);
    }
    set_number_note(node, k_rpo_inum, c - 1);
    // A value live into the node is in its register at the node's top,
    // also when the walk meets the node after the value's definition (a
    // loop's body after its header): its interval reaches that far.
    liveness_->entry_set(node).for_each_bit_below(slots, [&](size_t slot) {
      LiveInterval* interval = interval_at(slot);
      if (!is_hard_reg(interval->opnd) && interval->end < c - 1) interval->end = c - 1;
    });
  }
  // Ranges still open reach the procedure's entry.
  for (int reg = static_cast<int>(reg_intervals_.size()) - 1; reg >= 0; --reg) {
    LiveInterval* rep = reg_intervals_[reg];
    FixedRange* range = open_ranges_[reg];
    if (rep && rep->start != -1 && range) close_range(rep, range, c);
  }
}

// The range of a full register ends at `end` and starts where it was
// opened, or at `end` when it never was.
void LsraAllocator::close_range(LiveInterval* rep, FixedRange* range, int end) {
  int reg = get_reg(rep->opnd);
  range->reg = reg;
  range->opnd = rep->opnd;
  range->end = end;
  range->start = rep->start >= 0 ? rep->start : end;
  open_ranges_[reg] = nullptr;
  rep->start = -1;
}

// ---------------------------------------------------------------- debug output and clean-up
void LsraAllocator::print_ranges(FILE* file) {
  for (LiveInterval* interval : unhandled_) {
    if (is_var(interval->opnd))
      std::fprintf(file, "%s: ", get_var(interval->opnd)->get_name().c_str());
    else
      std::fprintf(file, "$vr%d: ", get_reg(interval->opnd));
    std::fprintf(file, "%d -> %d\n", interval->start, interval->end);
  }
  for (FixedRange* range : fixed_) {
    std::fprintf(file, "%s: ", (*reg_name_table())[range->reg]);
    std::fprintf(file, "%d -> %d\n", range->start, range->end);
  }
}

void LsraAllocator::clean_up() {
  end_sets_.clear();
  start_sets_.clear();
  unhandled_.clear();
  active_.clear();
  active_slots_.clear();
  for (FixedRange* range : fixed_) delete range;
  fixed_.clear();
  for (LiveInterval*& interval : reg_intervals_) interval = nullptr;
  for (FixedRange*& range : open_ranges_) range = nullptr;
  for (LiveInterval* interval : intervals_) delete interval;
  intervals_.clear();
  for (Instr* instr : pending_) delete_ir_object(instr);
  pending_.clear();
}
