/*
 * Builds the ebp-based stack frame of one procedure once its registers are allocated. Operands are
 * first passed to note_operand, which collects the locals and callee-saved registers in use;
 * assign_frame_offsets then gives each local and parameter its place. Only after that can
 * rewrite_operand replace symbol addresses and build_entry_exit make the entry and exit code,
 * since they read the offsets, the frame size and the register set. The size is also recorded as a
 * note on the procedure, where a later run or another reader finds it.
 */
#include "x86/code_fin.h"

#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"
#include "x86/contexts.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

static const char* const assert_source = "x86/code_fin";

namespace x86 {

namespace {

IdString frame_size_key() {
  static IdString key("frame_size");
  return key;
}

// Rounds bits up to bytes, then bytes up to a multiple of 4: 8 bits take 4 bytes, 80 bits take 10
// and so 12.
int rounded_byte_size(Type* type) {
  int bits = get_c_bit_size(type);
  claim(bits >= 0);
  int bytes = (bits + 7) / 8;
  return (bytes + 3) / 4 * 4;
}

// Testing the widened number makes a use of part of ebx count as a use of ebx. The frame register
// ebp is not listed because the entry and exit code saves and restores it in all cases.
bool is_callee_saved(int reg) {
  int wide = widen_register(reg);
  return wide == kEbx || wide == kEsi || wide == kEdi;
}

// A local of the frame: exactly a VariableSymbol (not a parameter or a
// field), of local storage.
bool is_frame_variable(Symbol* symbol) {
  return symbol->get_class_code() == VariableSymbol::CODE && !is_global(symbol) &&
         static_cast<VariableSymbol*>(symbol)->get_definition() == nullptr;
}

// A word addressed from esp as it is before the instruction runs: a push writes at offset -4, a
// pop reads at 0.
Opnd stack_word(int offset) { return make_base_disp_opnd(opnd_reg_esp(), make_immed_int_opnd(offset, type_s32()), type_u32()); }

}  // namespace

int recorded_frame_size(ProcedureDefinition* procedure) {
  auto* note = dynamic_cast<OneNote<long>*>(get_note(procedure, frame_size_key()));
  return note ? static_cast<int>(note->get_value()) : -1;
}

void CodeFinX86::init(ProcedureDefinition* unit) {
  CodeFin::init(unit);
  saved_registers_.clear();
}

// Locals enter the map with a placeholder of 0 until assign_frame_offsets runs. Parameters are
// left out on purpose, as that method adds them itself and claims that they are absent.
void CodeFinX86::note_operand(Opnd operand) {
  if (is_hard_reg(operand)) {
    if (is_callee_saved(get_reg(operand))) saved_registers_.insert(widen_register(get_reg(operand)));
  } else if (is_addr_sym(operand)) {
    Symbol* symbol = get_sym(operand);
    if (is_frame_variable(symbol)) frame_map_.emplace(symbol, 0);
  } else if (is_virtual_reg(operand)) {
    claim(false, "unallocated virtual register");
  } else if (is_var(operand)) {
    claim(false, "unallocated symbolic register");
  }
}

int CodeFinX86::assign_frame_offsets() {
  debug(4, "... determine offsets from %%ebp for variables");
  int size = 0;
  // Walking the symbol table rather than the map fixes the layout to the table's order. Locals
  // never noted get no space.
  for (SymbolTableObject* object : get_proc_symtab(cur_unit_)->get_symbol_table_object_iterator()) {
    auto* symbol = ir_cast<Symbol>(object);
    if (!symbol || symbol->get_class_code() != VariableSymbol::CODE) continue;
    auto entry = frame_map_.find(symbol);
    if (entry == frame_map_.end()) continue;
    // Growing the size first makes the offset point at the local's lowest byte: a 1-byte local
    // gets -4, and an 8-byte one after it gets -12.
    size += rounded_byte_size(symbol->get_type());
    entry->second = -size;
  }
  claim(size % 4 == 0);

  debug(4, "... determine offsets from %%ebp for parameters");
  // The saved ebp is at offset 0 and the return address at 4, so parameters start at 8. With sizes
  // 4, 8 and 4 they land at 8, 12 and 20.
  int offset = 8;
  for (int i = 0; i < get_formal_count(cur_unit_); ++i) {
    ParameterSymbol* parameter = get_formal(cur_unit_, i);
    claim(frame_map_.count(parameter) == 0);
    frame_map_[parameter] = offset;
    offset += rounded_byte_size(parameter->get_type());
  }

  // A procedure finalised before has its frame references rewritten
  // already; its frame keeps the size they were given.
  size = std::max(size, recorded_frame_size(cur_unit_));
  frame_size_ = size;
  if (auto* note = dynamic_cast<OneNote<long>*>(get_note(cur_unit_, frame_size_key())))
    note->set_value(size);
  else
    set_note(cur_unit_, frame_size_key(), new OneNote<long>(size));
  return size;
}

// Handles a bare symbol address and a symbol plus displacement; a local at -12 with displacement 4
// becomes ebp-8. Symbols without a frame offset, such as globals, come back unchanged. The
// dereferenced type is kept so the access width stays the same.
Opnd CodeFinX86::rewrite_operand(Opnd operand) {
  if (is_addr_sym(operand)) {
    auto entry = frame_map_.find(get_sym(operand));
    if (entry == frame_map_.end()) return operand;
    return make_base_disp_opnd(opnd_reg_ebp(), make_immed_int_opnd(entry->second, type_s32()),
                               get_deref_type(operand));
  }
  if (!is_addr_exp(operand)) return operand;
  SymDispOpnd sym_disp(operand);
  if (sym_disp.is_valid()) {
    auto entry = frame_map_.find(get_sym(sym_disp.get_sym_addr()));
    if (entry == frame_map_.end()) return operand;
    IInteger offset = IInteger(entry->second) + get_immed_int(sym_disp.get_disp());
    return make_base_disp_opnd(opnd_reg_ebp(), make_immed_int_opnd(offset, type_s32()), get_deref_type(operand));
  }
  return operand;
}

void CodeFinX86::build_entry_exit() {
  header_.clear();
  trailer_.clear();
  // The driver inserts each header instruction right after the entry
  // marker, which reverses the list: each one goes to the front here.
  header_.push_front(new_instr_alm(stack_word(-4), kPush, opnd_reg_ebp()));
  header_.push_front(new_instr_alm(opnd_reg_ebp(), kMov, opnd_reg_esp()));
  // An empty frame needs no adjustment of esp. Otherwise eflags is added as a second destination,
  // because sub changes the flags.
  if (frame_size_ != 0) {
    Instr* sub = new_instr_alm(opnd_reg_esp(), kSub, opnd_reg_esp(), make_immed_int_opnd(frame_size_, type_s32()));
    append_dst(sub, opnd_reg_eflags());
    header_.push_front(sub);
  }
  // These pushes run after the sub, so the saved registers lie below the locals and do not disturb
  // their ebp offsets.
  for (int reg : saved_registers_)
    header_.push_front(new_instr_alm(stack_word(-4), kPush, make_reg_opnd(reg, type_u32())));
  // The exit pops in descending register order, then leave.
  for (int reg : saved_registers_)
    trailer_.push_front(new_instr_alm(make_reg_opnd(reg, type_u32()), kPop, stack_word(0)));
  // Must come last: leave resets esp from ebp, dropping the locals, and restores the caller's ebp.
  // The pops before it need esp still at the saved registers.
  trailer_.push_back(new_instr_alm(kLeave));
}

}  // namespace x86
