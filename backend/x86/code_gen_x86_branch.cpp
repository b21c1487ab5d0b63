// The x86 instruction selection: compares, conditional branches and the
// multi-way branch. Integer and pointer compares set the flags with cmp;
// floating compares go through the x87 status word.
#include "machine/substrate.h"
#include "machine/util.h"
#include "suifvm/opcodes.h"
#include "x86/code_gen_x86.h"
#include "x86/code_gen_x86_util.h"

static const char* const assert_source = "x86/translate";

namespace x86 {

void CodeGenX86::translate_set(int compare_opcode, int signed_set, int unsigned_set, Instr* instr) {
  Opnd t = make_vr_opnd(type_u8());
  int set_opcode = is_signed_integer(get_type(get_src(instr, 0))) ? signed_set : unsigned_set;
  Instr* set = new_instr_alm(t, set_opcode, opnd_reg_eflags());
  Instr* extend = new_instr_alm(get_dst(instr, 0), kMovsx, t);
  set_instr_opcode(instr, compare_opcode);
  set_dst(instr, 0, opnd_reg_eflags());
  emit(instr);
  emit(set);
  emit(extend);
}

void CodeGenX86::translate_compare_set(Instr* instr, int signed_set, int unsigned_set) {
  if (is_floating_opnd(get_src(instr, 0)))
    translate_fp(kFcompp, instr);
  else
    translate_set(kCmp, signed_set, unsigned_set, instr);
}

void CodeGenX86::translate_seq(Instr* instr) { translate_compare_set(instr, kSete, kSete); }
void CodeGenX86::translate_sne(Instr* instr) { translate_compare_set(instr, kSetne, kSetne); }
void CodeGenX86::translate_sl(Instr* instr) { translate_compare_set(instr, kSetl, kSetb); }
void CodeGenX86::translate_sle(Instr* instr) { translate_compare_set(instr, kSetle, kSetbe); }

// The compare and its consumer once the operands are placed: S1 on top of
// the x87 stack and S0 directly below it.
void CodeGenX86::translate_fp_compare(Instr* instr, int k) {
  Opnd s0 = get_src(instr, 0);
  Opnd s1 = get_src(instr, 1);
  Instr* compare = new_instr_alm(kFcompp, st_reg(k, get_type(s0)), st_reg(0, get_type(s1)));
  set_dst(compare, 1, fpsr());
  emit(compare);
  fp_stack.pop(Opnd());
  fp_stack.pop(Opnd());
  Opnd status = hard_reg(kEax, type_u16());
  Instr* store_status = new_instr_alm(status, kFstsw, fpsr());
  set_dst(store_status, 1, fpsr());
  emit(store_status);

  Opnd dst = get_dst(instr, 0);
  if (is_hard_reg(dst) && get_reg(dst) == kEflags) {
    // A compare made for a branch: carry is set when S1 is below S0, zero
    // when they are equal.
    set_instr_opcode(instr, kSahf);
    set_src(instr, 0, status);
    set_src(instr, 1, Opnd());
    emit(instr);
    return;
  }
  int mask = 0, set_opcode = kSete;
  switch (get_instr_opcode(instr)) {
    case suifvm::SEQ: mask = 0x4000; set_opcode = kSetne; break;
    case suifvm::SNE: mask = 0x4000; break;
    case suifvm::SL: mask = 0x4500; break;
    case suifvm::SLE: mask = 0x500; break;
    default: claim(false, "unexpected floating compare opcode %d", get_instr_opcode(instr));
  }
  set_src(instr, 0, status);
  set_src(instr, 1, make_immed_int_opnd(mask, type_u16()));
  translate_set(kTest, set_opcode, set_opcode, instr);
}

void CodeGenX86::translate_btrue(Instr* instr) {
  Opnd value = get_src(instr, 0);
  emit(new_instr_alm(opnd_reg_eflags(), kCmp, value, make_immed_int_opnd(0, get_type(value))));
  set_instr_opcode(instr, get_instr_opcode(instr) == suifvm::BTRUE ? kJne : kJe);
  set_src(instr, 0, opnd_reg_eflags());
  emit(instr);
}

void CodeGenX86::translate_bfalse(Instr* instr) { translate_btrue(instr); }

void CodeGenX86::translate_cbr(int signed_jump, int unsigned_jump, Instr* instr) {
  Opnd s0 = get_src(instr, 0);
  Opnd s1 = get_src(instr, 1);
  int jump;
  if (is_floating_opnd(s0)) {
    Instr* compare = new_instr_alm(opnd_reg_eflags(), kFcompp, s0, s1);
    translate_fp(kFcompp, compare);
    // The flags now compare S1 with S0: the unsigned jump of the mirrored
    // condition.
    switch (get_instr_opcode(instr)) {
      case suifvm::BEQ: jump = kJe; break;
      case suifvm::BNE: jump = kJne; break;
      case suifvm::BGE: jump = kJbe; break;
      case suifvm::BGT: jump = kJb; break;
      case suifvm::BLE: jump = kJae; break;
      default: jump = kJa; break;
    }
  } else {
    emit(new_instr_alm(opnd_reg_eflags(), kCmp, s0, s1));
    jump = is_signed_integer(get_type(s0)) ? signed_jump : unsigned_jump;
  }
  set_instr_opcode(instr, jump);
  set_src(instr, 0, opnd_reg_eflags());
  set_src(instr, 1, Opnd());
  emit(instr);
}

void CodeGenX86::translate_beq(Instr* instr) { translate_cbr(kJe, kJe, instr); }
void CodeGenX86::translate_bne(Instr* instr) { translate_cbr(kJne, kJne, instr); }
void CodeGenX86::translate_bge(Instr* instr) { translate_cbr(kJge, kJae, instr); }
void CodeGenX86::translate_bgt(Instr* instr) { translate_cbr(kJg, kJa, instr); }
void CodeGenX86::translate_ble(Instr* instr) { translate_cbr(kJle, kJbe, instr); }
void CodeGenX86::translate_blt(Instr* instr) { translate_cbr(kJl, kJb, instr); }

namespace {
// A jump table serves only when its entries are not mostly the default:
// sparse case values (0 and 10^9) would otherwise make a table of
// billions of words.
bool is_dense(const MbrNote* cases) {
  long long entries = static_cast<long long>(cases->case_values.back()) - cases->case_values.front() + 1;
  return entries <= 4LL * static_cast<long long>(cases->case_values.size());
}
}  // namespace

void CodeGenX86::translate_mbr(Instr* instr) {
  auto* cases = static_cast<MbrNote*>(get_note(instr, k_instr_mbr_tgts));
  claim_at(995, cases != nullptr);
  Opnd value = get_src(instr, 0);
  if (!cases->case_values.empty() && !is_dense(cases)) {
    // A chain of compares, then the default.
    for (int i = 0; i < cases->get_case_count(); ++i) {
      emit(new_instr_alm(opnd_reg_eflags(), kCmp, value, imm_s32(cases->case_values[i])));
      emit(new_instr_cti(kJe, cases->case_targets[i], opnd_reg_eflags()));
    }
    delete take_note(instr, k_instr_mbr_tgts);
    set_instr_opcode(instr, kJmp);
    set_src(instr, 0, Opnd());
    emit(instr);
    return;
  }
  VariableSymbol* table = build_mbr_table(cases);
  Opnd address = make_vr_opnd(type_addr());
  int lowest = cases->case_values.front();
  Opnd index = value;
  if (lowest != 0) {
    index = make_vr_opnd(type_s32());
    IInteger minus_lowest = reduce_to_width(-IInteger(lowest), 32, true);
    emit(make_two_address(flag_setting(index, kAdd, value, make_immed_int_opnd(minus_lowest, type_s32()))));
  }
  Opnd entry = make_index_scale_disp_opnd(index, make_immed_int_opnd(4, type_u8()), make_addr_sym_opnd(table), nullptr);
  Instr* load = new_instr_alm(address, kMov, entry);
  set_note(load, k_mbr_index_def, new Note());
  emit(load);
  set_instr_opcode(instr, kJmp);
  set_src(instr, 0, address);
  set_target(instr, nullptr);
  emit(instr);
}

}  // namespace x86
