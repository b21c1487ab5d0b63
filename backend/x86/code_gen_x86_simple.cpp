// The x86 instruction selection: the translations that keep the
// instruction (markers, addresses, constants, moves, jumps), the
// two-operand form of arithmetic and the parameter transfer at entry.
#include "machine/contexts.h"
#include "machine/substrate.h"
#include "machine/util.h"
#include "x86/code_gen_x86.h"
#include "x86/code_gen_x86_util.h"

// Rewrites simple instructions mostly in place, by changing the opcode and emitting the same
// object. Floating constants and moves are passed on to the x87 routines, and instructions with
// nothing left to say are deleted. translate_null also starts the parameter transfer when it meets
// the procedure entry marker, so the parameter loads follow that marker in the output.
static const char* const assert_source = "x86/translate";

namespace x86 {

// Makes the first source and the destination the same register, and returns the last instruction
// without emitting it, which is left to the caller. For a register d, d = a - b emits mov d, a and
// returns d = d - b. For any other destination a fresh register t does the work and the returned
// instruction is mov d, t.
Instr* CodeGenX86::make_two_address(Instr* instr) {
  Opnd dst = get_dst(instr, 0);
  Opnd t = is_reg(dst) ? dst : make_vr_opnd(get_type(dst));
  emit(new_instr_alm(t, kMov, get_src(instr, 0)));
  set_src(instr, 0, t);
  set_dst(instr, 0, t);
  if (is_reg(dst)) return instr;
  emit(instr);
  return new_instr_alm(dst, kMov, t);
}

void CodeGenX86::translate_null(Instr* instr) {
  if (!has_notes(instr)) {
    delete_ir_object(instr);
    return;
  }
  bool entry = has_note(instr, k_proc_entry);
  emit(instr);
  if (entry) transfer_params(cur_unit_, is_varargs_);
}

void CodeGenX86::translate_nop(Instr* instr) {
  // An instruction with notes is kept as their carrier.
  if (has_notes(instr))
    emit(instr);
  else
    delete_ir_object(instr);
}

namespace {
// The symbol's "import_sym" note marks a runtime entry that the loader binds.
bool is_imported_routine(Symbol* symbol) {
  static IdString key("import_sym");
  return ir_cast<ProcedureSymbol>(symbol) && has_note(symbol, key);
}
}  // namespace

void CodeGenX86::translate_lda(Instr* instr) {
  Opnd source = get_src(instr, 0);
  Opnd dst = get_dst(instr, 0);
  // No instruction defines dst after this, so the entry in imported_routines is the only record of
  // the address. Other destinations get a real lea.
  if (is_addr_sym(source) && is_imported_routine(get_sym(source)) && is_virtual_reg(dst)) {
    // Such an address only ever feeds the call that follows; the call
    // names the routine itself.
    imported_routines[get_reg(dst)] = get_sym(source);
    delete_ir_object(instr);
    return;
  }
  set_instr_opcode(instr, kLea);
  emit(instr);
}

void CodeGenX86::translate_ldc(Instr* instr) {
  if (is_floating_opnd(get_dst(instr, 0))) {
    // create_fld_const deletes the instruction itself and returns the last one of its sequence
    // still to be emitted, so nothing is deleted here, unlike in translate_mov.
    emit(create_fld_const(instr));
    return;
  }
  set_instr_opcode(instr, kMov);
  emit(instr);
}

void CodeGenX86::translate_mov(Instr* instr) {
  if (is_floating_opnd(get_dst(instr, 0))) {
    // Opcode 0 asks for placement and renaming only, with no arithmetic; the old instruction is
    // still ours to delete.
    translate_fp(0, instr);
    delete_ir_object(instr);
    return;
  }
  set_instr_opcode(instr, kMov);
  emit(instr);
}

void CodeGenX86::translate_jmp(Instr* instr) {
  set_instr_opcode(instr, kJmp);
  emit(instr);
}

void CodeGenX86::translate_jmpi(Instr* instr) { translate_jmp(instr); }

void CodeGenX86::translate_mrk(Instr* instr) {
  auto* line = static_cast<LineNote*>(get_note(instr, k_line));
  // A mark without a line note stays as a null instruction, which keeps its place and its other
  // notes.
  if (!line) {
    set_instr_opcode(instr, opcode_null);
    emit(instr);
    return;
  }
  const char* file = line->get_file().c_str();
  claim_at(164, file && *file, "line note with null file name");
  set_instr_opcode(instr, kLocDirective);
  emit(instr);
}

void CodeGenX86::transfer_params(ProcedureDefinition* unit, bool is_varargs) {
  int count = get_formal_count(unit);
  if (count == 0) return;
  debug(4, "..transfer parameters to appropriate symbols (%s)", get_proc_name(unit).c_str());
  for (int i = 0; i < count; ++i) {
    ParameterSymbol* param = get_formal(unit, i);
    if (!is_varargs && std::string(get_name(param).c_str()) == "va_alist") {
      // The va_alist name is accepted only as the last formal, and it ends the transfer.
      claim_at(127, i == count - 1);
      return;
    }
    Type* type = param->get_type();
    // Aggregates and floating-point parameters get no load here.
    if (!is_scalar(type) || is_floating_point(type)) continue;
    // The value comes from the parameter's incoming stack slot.
    emit(new_instr_alm(make_var_opnd(param), opcode_load(type), make_addr_sym_opnd(param)));
  }
}

// These four operations have no translation; reaching one fails the claim.
void CodeGenX86::translate_mod(Instr*) { claim_at(862, false); }
void CodeGenX86::translate_min(Instr*) { claim_at(850, false); }
void CodeGenX86::translate_max(Instr*) { claim_at(856, false); }
void CodeGenX86::translate_rot(Instr*) { claim_at(868, false); }

}  // namespace x86
