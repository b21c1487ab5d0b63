// The x86 instruction selection: calls, returns and the variable-argument
// builtins. Arguments go on the machine stack from last to first and the
// caller removes them; results come back in eax or on top of the x87
// stack. The called code may use every x87 register, so the values the
// stack model holds are parked in memory across a call.
#include "machine/contexts.h"
#include "machine/substrate.h"
#include "machine/util.h"
#include "suifvm/opcodes.h"
#include "x86/code_gen_x86.h"
#include "x86/code_gen_x86_util.h"

static const char* const assert_source = "x86/translate";

namespace x86 {

namespace {
int round_up_to_word(int bytes) { return (bytes + 3) / 4 * 4; }

// Entry j of the parking area, 64 bits at byte offset 8j.
Opnd parking_slot(VariableSymbol* area, int j) {
  return make_sym_disp_opnd(make_addr_sym_opnd(area), imm_s32(8 * j), type_f64());
}
}  // namespace

void CodeGenX86::translate_cal(Instr* instr) {
  // Arguments, last first.
  int argument_bytes = 0;
  for (int i = srcs_size(instr) - 1; i >= 1; --i) {
    Opnd arg = get_src(instr, i);
    Type* type = get_type(arg);
    int size = round_up_to_word(get_c_bit_size(type) / 8);
    argument_bytes += size;
    if (!is_scalar(type)) {
      emit(flag_setting(opnd_reg_esp(), kSub, opnd_reg_esp(), imm_s32(size)));
      Instr* load = take_pending_load(arg);
      if (!load) {
        claim(is_var(arg), "translate_cal() -- aggregate argument %d is neither loaded nor a variable", i);
        load = new_instr_alm(make_vr_opnd(type), suifvm::LOD, make_addr_sym_opnd(get_var(arg)));
      }
      Instr* store = new_instr_alm(esp_at(0, type), suifvm::STR, get_dst(load, 0));
      translate_struct_move(load, store);
    } else if (is_floating_point(type)) {
      emit(flag_setting(opnd_reg_esp(), kSub, opnd_reg_esp(), imm_s32(size)));
      claim_at(1112, is_var(arg) || is_reg(arg), "translate_cal() -- unexpected opnd for arg %d", i);
      place_on_top(arg);
      // The slot is addressed with the argument's own width, so a 64-bit
      // value is stored whole.
      emit(fp_stack.pop(esp_at(0, type)));
    } else {
      Instr* push = new_instr_alm(esp_at(-4), kPush, arg);
      set_dst(push, 1, opnd_reg_esp());
      emit(push);
    }
  }

  // Park the live x87 values: entry j holds the value that was j deep.
  int parked = fp_depth();
  for (int j = 0; j < parked; ++j) {
    Instr* park = new_instr_alm(parking_slot(fp_stack_safe, j), kFstp, st_reg(0, type_f64()));
    set_dst(park, 1, fpsr());
    emit(park);
  }

  Symbol* target = get_target(instr);
  Opnd callee = get_src(instr, 0);
  if (!target && is_virtual_reg(callee)) {
    auto imported = imported_routines.find(get_reg(callee));
    if (imported != imported_routines.end()) {
      target = imported->second;
      callee = Opnd();
      imported_routines.erase(imported);
    }
  }
  Instr* call = new_instr_cti(kCall, target, callee);
  set_dst(call, 0, esp_at(0));
  set_dst(call, 1, opnd_reg_esp());
  copy_notes(instr, call);
  emit(call);
  fp_stack.push_result(instr);

  if (argument_bytes > 0) emit(flag_setting(opnd_reg_esp(), kAdd, opnd_reg_esp(), imm_s32(argument_bytes)));

  NatSetDense regs = *reg_caller_saves(true);
  Opnd result = dst_or_null(instr, 0);
  bool result_on_stack = false;
  if (!is_null(result)) {
    Type* type = get_type(result);
    claim_at(1171, is_scalar(type));
    if (is_floating_point(type)) {
      if (is_var(result)) {
        emit(fp_stack.pop(result));
      } else {
        fp_stack.rename_st(get_reg(result));
        result_on_stack = true;
      }
      regs.set_bit(kSt0);
    } else {
      emit(new_instr_alm(result, kMov, hard_reg(kEax, type)));
    }
  }
  auto* defined = new NatSetNote();
  defined->set_set(regs);
  set_note(call, k_regs_defd, defined);

  // The parked values return in their former order above the result.
  for (int j = parked - 1; j >= 0; --j) {
    Instr* reload = new_instr_alm(st_reg(0, type_f64()), kFld, parking_slot(fp_stack_safe, j));
    set_dst(reload, 1, fpsr());
    emit(reload);
  }
  if (result_on_stack && parked > 0) {
    // The result lies under the reloaded values: copy it on top and free
    // the old register.
    Instr* copy = new_instr_alm(st_reg(0, type_f64()), kFld, st_reg(parked, type_f64()));
    set_dst(copy, 1, fpsr());
    emit(copy);
    claim_at(1216, parked < 7, "FP stack too deep across call");
    Instr* release = new_instr_alm(kFfree, st_reg(parked + 1, type_f64()));
    set_dst(release, 1, fpsr());
    emit(release);
  }
  claim_at(1223, argument_bytes % 4 == 0);
  is_leaf_ = false;
  if (argument_bytes > max_arg_area_) max_arg_area_ = argument_bytes;
  delete_ir_object(instr);
}

void CodeGenX86::translate_ret(Instr* instr) {
  Type* type = nullptr;
  if (srcs_size(instr) > 0) {
    Opnd value = get_src(instr, 0);
    type = get_type(value);
    if (is_void(type)) type = nullptr;
    if (type && is_floating_point(type)) {
      // The value is left on top of the x87 stack.
      place_on_top(value);
    } else if (type) {
      emit(new_instr_alm(hard_reg(kEax, type), kMov, value));
    }
  }
  set_instr_opcode(instr, kRet);
  set_src(instr, 0, make_base_disp_opnd(opnd_reg_esp(), make_immed_int_opnd(0, type_s8()), nullptr));
  set_dst(instr, 0, opnd_reg_esp());
  auto* returned = new ListNote<AnnotableObject*>();
  if (type) returned->append(type);
  set_note(instr, k_instr_ret, returned);
  if (type) {
    NatSetDense used;
    used.set_bit(is_floating_point(type) ? kSt0 : kEax);
    auto* note = new NatSetNote();
    note->set_set(used);
    set_note(instr, k_regs_used, note);
  }
  set_note(instr, k_incomplete_proc_exit, new Note());
  emit(instr);
}

void CodeGenX86::translate_any(Instr* instr) {
  Note* builtin = take_note(instr, k_builtin_args);
  claim_at(882, builtin != nullptr, "Found an ANY instruction that's not a builtin");
  delete builtin;
  auto* opcode_note = static_cast<OneNote<IdString>*>(take_note(instr, k_instr_opcode));
  claim_at(886, opcode_note != nullptr);
  std::string name = opcode_note->get_value().c_str();
  delete opcode_note;

  if (name == "__builtin_va_start") {
    claim_at(890, is_varargs_ && get_formal_count(cur_unit_) > 0);
    claim_at(899, srcs_size(instr) == 3);
    claim_at(900, dsts_size(instr) == 0);
    Opnd pointer = get_src(instr, 0);
    Opnd which = get_src(instr, 2);
    claim_at(905, is_var(pointer));
    claim_at(909, is_immed_integer(which));
    if (get_immed_int(which) == IInteger(1)) {
      // Just past the last named parameter.
      VariableSymbol* last = get_var(get_src(instr, 1));
      set_addr_taken(last, true);
      int size = (get_c_bit_size(last->get_type()) + 31) / 32 * 4;
      emit(new_instr_alm(pointer, kLea, make_sym_disp_opnd(make_addr_sym_opnd(last), imm_s32(size), nullptr)));
    } else {
      claim_at(911, get_immed_int(which) == IInteger(0));
      // The first parameter slot.
      emit(new_instr_alm(pointer, kLea, base_disp(opnd_reg_ebp(), 8, nullptr)));
    }
    delete_ir_object(instr);
    return;
  }
  if (name == "__builtin_va_arg") {
    claim_at(941, srcs_size(instr) == 1);
    claim_at(944, dsts_size(instr) == 1);
    Opnd dst = get_dst(instr, 0);
    Opnd pointer = get_src(instr, 0);
    emit(new_instr_alm(dst, kMov, pointer));
    int size = (get_c_bit_size(get_referenced_type(get_type(dst))) + 31) / 32 * 4;
    emit(make_two_address(flag_setting(pointer, kAdd, pointer, imm_s32(size))));
    delete_ir_object(instr);
    return;
  }
  if (name == "__builtin_va_end") {
    delete_ir_object(instr);
    return;
  }
  claim_at(966, false, "translate_any() -- unexpected builtin name");
}

}  // namespace x86
