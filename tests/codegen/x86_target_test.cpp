// The x86 target description: opcode and register tables, register
// classes and choice, instruction tests and the opcode choices by type.
#include <gtest/gtest.h>

#include "bvd/catalog.h"
#include "suif_asmutl/asm_pass.h"
#include "x86/contexts.h"
#include "x86_encoder_world.h"

using namespace enc_test;
using namespace x86;

namespace {

// Builds the one machine context the tests share, on first use, and keeps it for the rest of the
// process. The order inside matters: world() comes first because init_x86 takes its env, and the
// context is constructed after init_x86. Tests call context() up front even where they use only
// free functions such as choose_reg_x86, so the set-up is done whichever test runs first or alone.
MachineContextX86& context() {
  static MachineContextX86* c = [] {
    world();
    init_x86(world().env);
    return new MachineContextX86();
  }();
  return *c;
}

// Walks register numbers upward, so expected lists must be written in ascending register order.
std::vector<int> members(const NatSetDense* set) {
  std::vector<int> out;
  for (int r = 0; r < kRegisterCount; ++r)
    if (set->get_bit(r)) out.push_back(r);
  return out;
}

TEST(X86Target, OpcodeTables) {
  EXPECT_STREQ(kOpcodeNames[13], "# .loc");
  EXPECT_STREQ(kOpcodeNames[kMov], "mov");
  EXPECT_STREQ(kOpcodeNames[126], "das");
  EXPECT_STREQ(kOpcodeNames[kJmp], "jmp");
  EXPECT_STREQ(kOpcodeNames[kSahf], "sahf");
  EXPECT_STREQ(kOpcodeNames[kFxam], "fxam");
  EXPECT_STREQ(kPrefixNames[kPrefixRep], "rep");
  struct Case { int opcode, inverse; };
  // Several pairs appear in both directions, because inverting twice has to give back the first
  // opcode. An opcode without an inverse gives -1, be it a conditional jump such as kJecxz or no
  // jump at all such as kMov.
  const Case cases[] = {{kJa, 137}, {137, kJa}, {153, 154}, {154, 153}, {kLoopz, 161},
                        {159, 160}, {147, 151}, {kJz, 150},  {131, 141}, {kJecxz, -1}, {kMov, -1}};
  for (const Case& c : cases) EXPECT_EQ(inverse_jump(c.opcode), c.inverse) << c.opcode;
  EXPECT_EQ(context().opcode_cbr_inverse(kJa), 137);
  EXPECT_EQ(failure_of([] { context().opcode_cbr_inverse(kJecxz); }), "");
}

TEST(X86Target, RegisterTablesAndWidening) {
  context();
  // Stops the test on a wrong size, since the checks below index into these tables.
  ASSERT_EQ(context().reg_name_table()->size(), 42u);
  EXPECT_STREQ((*context().reg_name_table())[kSt0 + 1], "st(1)");
  EXPECT_EQ((*context().reg_width_table())[kAh], 8);
  // Overlap means shared bits, not a shared parent: AH is the upper half of AX, while AL and AH
  // are both in AX yet have no bit in common.
  EXPECT_TRUE(registers_overlap(kAx, kAh));
  EXPECT_FALSE(registers_overlap(kAl, kAh));
  EXPECT_FALSE(registers_overlap(kSi, kEdi));
  struct Case { int reg, wide; };
  // Each part widens to the 32-bit register that contains it, high bytes included (AH to EAX), and
  // a register that is already 32 bits wide maps to itself.
  const Case cases[] = {{kAh, kEax}, {kSi, kEsi}, {kEsp, kEsp}, {kDx, kEdx}, {kBl, kEbx}, {kDi, kEdi}};
  for (const Case& c : cases) EXPECT_EQ(context().reg_maximal(c.reg), c.wide);
  EXPECT_EQ(context().reg_kind_from_flags(3), 6);
  EXPECT_EQ(context().reg_kind_from_flags(2), 2);
}

TEST(X86Target, RegisterClasses) {
  context();
  EXPECT_EQ(members(context().reg_caller_saves(true)), (std::vector<int>{kEax, kEcx, kEdx}));
  EXPECT_EQ(members(context().reg_allocables(true)), (std::vector<int>{kEax, kEcx, kEdx, kEbx, kEsi, kEdi}));
  // With false the set also holds the narrower parts: EBX brings BL, BH and BX, but ESI and EDI
  // bring just their 16-bit halves.
  EXPECT_EQ(members(context().reg_callee_saves(false)),
            (std::vector<int>{kBl, kBh, kBx, kEbx, kSi, kEsi, kDi, kEdi}));
}

TEST(X86Target, RegisterChoice) {
  context();
  const NatSetDense* callee = context().reg_callee_saves(false);
  const NatSetDense* caller = context().reg_caller_saves(false);
  NatSetDense ebx_parts;
  ebx_parts.set_bit(8);
  ebx_parts.set_bit(9);
  EXPECT_EQ(choose_reg_x86(callee, 0, nullptr, 32, false), kEbx);
  // With EBX ruled out by the excluded bits, a second argument of 0 yields -1, where 2 moves on to
  // another register, ESI.
  EXPECT_EQ(choose_reg_x86(callee, 0, &ebx_parts, 32, false), -1);
  EXPECT_EQ(choose_reg_x86(callee, 2, &ebx_parts, 32, false), kEsi);
  // The order of these two calls matters: with true as the last argument, the same request gives
  // EAX and then ECX, so the choice depends on the call before.
  EXPECT_EQ(choose_reg_x86(caller, 2, nullptr, 32, true), kEax);
  EXPECT_EQ(choose_reg_x86(caller, 2, nullptr, 32, true), kEcx);
  EXPECT_EQ(choose_reg_x86(caller, 0, nullptr, 8, false), kAl);
  EXPECT_EQ(failure_of([] { choose_reg_x86(nullptr, 0, nullptr, 32, false); }), "");
}

TEST(X86Target, OpcodesByType) {
  context();
  EXPECT_EQ(context().opcode_load(float_type(32)), kFld);
  EXPECT_EQ(context().opcode_load(int_type(16)), kMov);
  EXPECT_EQ(context().opcode_store(float_type(64)), kFstp);
  EXPECT_EQ(context().opcode_move(float_type(64)), kFld);
  // Width alone does not decide: 64-bit floats are accepted above, but a 64-bit integer is refused
  // with a message.
  EXPECT_EQ(failure_of([] { context().opcode_load(int_type(64)); }),
            "opcode_load_x86() -- can only load 64-bit FP numbers");
  EXPECT_EQ(failure_of([] { context().opcode_move(int_type(64)); }),
            "opcode_move_x86() -- can only move 64-bit FP numbers");
}

TEST(X86Target, InstructionTests) {
  context();
  world().procedure("tests");
  EXPECT_TRUE(context().is_ldc(new_instr_alm(reg(kEax), kMov, imm(3))));
  // A constant written to memory is a store, so it does not count as loading a constant.
  EXPECT_FALSE(context().is_ldc(new_instr_alm(mem(kEbp, 8), kMov, imm(3))));
  EXPECT_TRUE(context().is_move(new_instr_alm(reg(kEax), kMov, reg(kEcx))));
  // The widths differ, 32 bits against 8, so this is not a plain register copy.
  EXPECT_FALSE(context().is_move(new_instr_alm(reg(kEax), kMov, reg(kCl))));
  // LEA only computes the address, so having a memory operand is not enough to count as a read.
  EXPECT_FALSE(context().reads_memory(new_instr_alm(reg(kEax), kLea, mem(kEbp, 8))));
  EXPECT_TRUE(context().reads_memory(new_instr_alm(reg(kEax), kMov, mem(kEbp, 8))));
  EXPECT_TRUE(context().writes_memory(new_instr_alm(mem(kEbp, 8), kMov, reg(kEax))));
  EXPECT_TRUE(context().is_two_opnd(new_instr_alm(reg(kEax), kShl, reg(kEax), reg(kCl))));
  EXPECT_TRUE(context().is_cbr(new_instr_alm(kLoopz)));
  EXPECT_FALSE(context().is_cbr(new_instr_alm(kJmp)));
  EXPECT_TRUE(context().is_ubr(new_instr_alm(kJmp)));
  EXPECT_EQ(failure_of([] { context().is_binary_exp(new_instr_alm(kNop)); }), "is_binary_exp_x86 not implemented");
  EXPECT_EQ(failure_of([] { context().target_c_printer(); }), "Printing to C is not implemented for x86");
}

TEST(X86Target, RegisterClassifyMarksByteUse) {
  context();
  world().procedure("classify");
  Opnd v8 = make_vr_opnd(int_type(8)), v32 = make_vr_opnd(int_type(32)), w32 = make_vr_opnd(int_type(32));
  RegSymCatalog catalog;
  int slot;
  for (Opnd o : {v8, v32, w32}) catalog.add(o, &slot);
  // Starts empty and goes through all three calls; afterwards it has one entry per catalogued
  // register, in the order added: v8, v32, w32.
  std::vector<int> masks;
  context().reg_classify(new_instr_alm(v8, kSete, reg(kEflags)), &catalog, &masks);
  context().reg_classify(new_instr_alm(v32, kMov, w32), &catalog, &masks);
  context().reg_classify(new_instr_alm(v32, kMovzx, v8), &catalog, &masks);
  ASSERT_EQ(masks.size(), 3u);
  EXPECT_EQ(masks[0] & 3, 1);  // used at 8 bits
  EXPECT_EQ(masks[1] & 3, 3);
  EXPECT_EQ(masks[2] & 3, 3);
}

TEST(X86Target, TargetLibraryRegistration) {
  context();
  EXPECT_STREQ(asm386::asm_target_lib(), "-target_lib x86");
  // The cast gives null for a null pointer and for a note of another type, so the ASSERT below
  // covers both.
  auto* note = dynamic_cast<OneNote<IdString>*>(get_note(world().file_set, k_target_lib));
  ASSERT_NE(note, nullptr);
  EXPECT_STREQ(note->get_value().c_str(), "x86");
  EXPECT_EQ(get_reg(opnd_reg_esp()), kEsp);
  EXPECT_EQ(get_reg(opnd_reg_eflags()), kEflags);
}

}  // namespace
