#pragma once
// Small helpers shared by the files of the x86 instruction selection:
// the predefined types it names, typed hard-register and immediate
// operands, and the memory operands it builds.
#include "machine/instr.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/types.h"
#include "x86/contexts.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

namespace x86 {

inline Type* type_s8() { return generic_types[slot_i8]; }
inline Type* type_u8() { return generic_types[slot_u8]; }
inline Type* type_u16() { return generic_types[slot_u16]; }
inline Type* type_f64() { return generic_types[slot_f64]; }

// The 32-bit integer type of the same signedness as `type`.
inline Type* wide_type(Type* type) { return is_signed(type) ? type_s32() : type_u32(); }

inline Opnd hard_reg(int reg, Type* type) { return make_reg_opnd(reg, type); }
inline Opnd st_reg(int depth, Type* type) { return make_reg_opnd(kSt0 + depth, type); }
inline Opnd fpsr() { return make_reg_opnd(kFpsr, type_u16()); }
inline Opnd imm_s32(long value) { return make_immed_int_opnd(value, type_s32()); }

inline Type* opnd_type(Opnd opnd) { return get_type(opnd); }
inline int opnd_bits(Opnd opnd) { return get_c_bit_size(get_type(opnd)); }
inline bool is_floating_opnd(Opnd opnd) { return is_floating_point(get_type(opnd)); }
// Integer and enumeration types carry a sign; every other scalar is unsigned.
inline bool is_signed_integer(Type* type) { return is_integral(type) && is_signed(type); }

// [base + displacement], the displacement a signed 32-bit immediate.
inline Opnd base_disp(Opnd base, long displacement, Type* deref_type) {
  return make_base_disp_opnd(base, imm_s32(displacement), deref_type);
}
inline Opnd esp_at(long displacement, Type* deref_type = nullptr) {
  return base_disp(opnd_reg_esp(), displacement, deref_type);
}

inline Opnd src_or_null(Instr* instr, int n) { return n < srcs_size(instr) ? get_src(instr, n) : Opnd(); }
inline Opnd dst_or_null(Instr* instr, int n) { return n < dsts_size(instr) ? get_dst(instr, n) : Opnd(); }

// An instruction of `opcode` that also changes the flags.
inline Instr* flag_setting(Opnd dst, int opcode, Opnd src) {
  Instr* instr = new_instr_alm(dst, opcode, src);
  set_dst(instr, 1, opnd_reg_eflags());
  return instr;
}
inline Instr* flag_setting(Opnd dst, int opcode, Opnd src1, Opnd src2) {
  Instr* instr = new_instr_alm(dst, opcode, src1, src2);
  set_dst(instr, 1, opnd_reg_eflags());
  return instr;
}

}  // namespace x86
