// Memory operands given as a symbol's address take their width from the
// symbol's type where it is narrow or floating, so that a 64-bit constant
// is loaded whole and a byte variable is written one byte at a time.
#include <gtest/gtest.h>

#include "x86_encoder_world.h"

using namespace enc_test;
using namespace x86;

namespace {

TEST(X86SymbolOperandWidth, SymbolAddressesUseTheSymbolsWidth) {
  world();
  VariableSymbol* f64 = world().variable("width_f64", float_type(64));
  VariableSymbol* f32 = world().variable("width_f32", float_type(32));
  VariableSymbol* u8 = world().variable("width_u8", generic_types[slot_u8]);
  VariableSymbol* s32 = world().variable("width_s32", int_type(32));
  for (VariableSymbol* v : {f64, f32, u8, s32}) asm386::set_asm_addr(v, 0x1234);
  struct Case {
    const char* what;
    Instr* instr;
    const char* bytes;
  };
  const Case cases[] = {
      {"fld qword [f64]", new_instr_alm(reg(kSt0), kFld, make_addr_sym_opnd(f64)), "DD 05 34 12 00 00"},
      {"fstp qword [f64]", new_instr_alm(make_addr_sym_opnd(f64), kFstp, reg(kSt0)), "DD 1D 34 12 00 00"},
      {"fld dword [f32]", new_instr_alm(reg(kSt0), kFld, make_addr_sym_opnd(f32)), "D9 05 34 12 00 00"},
      {"mov byte [u8],5", new_instr_alm(make_addr_sym_opnd(u8), kMov, imm(5, 8)), "C6 05 34 12 00 00 05"},
      {"mov dword [s32],5", new_instr_alm(make_addr_sym_opnd(s32), kMov, imm(5)), "C7 05 34 12 00 00 05 00 00 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(encode(c.instr)), c.bytes) << c.what;
}

}  // namespace
