// Code from the x86 instruction selection, run: procedures whose values
// live on the x87 stack, in parameters or in registers that the test
// assigns by hand go through selection, frame finalisation and the encoder
// and are called as C functions.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "../backend/be_x86_select.h"
#include "asmsuif_386/asm_state.h"
#include "asmsuif_386/procedure.h"
#include "fin/suif_pass.h"

using namespace x86_select;
namespace vm = suifvm;

namespace {

// Takes the place of a register allocator: each virtual register gets the next hard register of
// the list at its first appearance and keeps it. A list must therefore follow the order of
// appearance in the selected code, and a change in selection can call for new lists.
class HandAllocation : public OpndFilter {
public:
  explicit HandAllocation(std::vector<int> regs) : regs_(std::move(regs)) {}
  Opnd operator()(Opnd opnd, bool) override {
    if (!is_virtual_reg(opnd)) return opnd;
    auto found = given_.find(get_reg(opnd));
    if (found == given_.end()) {
      // Running out is reported here, and the at() below then throws, so no operand is left
      // virtual.
      EXPECT_LT(given_.size(), regs_.size()) << "no hard register left";
      found = given_.emplace(get_reg(opnd), regs_.at(given_.size())).first;
    }
    return make_reg_opnd(found->second, get_type(opnd));
  }

private:
  std::vector<int> regs_;
  std::map<int, int> given_;
};

class X86SelectExec : public X86Select {
protected:
  // The symbol needs both the symbol table entry and a place in the formal list; the order of
  // calls decides which C argument it receives.
  ParameterSymbol* parameter(const char* param_name, Type* type) {
    auto* p = create_parameter_symbol(world().env, get_qualified_type_of(type), param_name, false);
    proc->get_symbol_table()->add_symbol(p);
    proc->append_formal_parameter(p);
    return p;
  }
  Opnd hard(int reg, Type* type) { return make_reg_opnd(reg, type); }
  // A new register loaded from the parameter's stack slot.
  Opnd read(ParameterSymbol* param, Type* type) {
    Opnd reg = vr(type);
    add(new_instr_alm(reg, vm::LOD, make_addr_sym_opnd(param)));
    return reg;
  }

  // Selects, finalises and encodes the body into executable memory;
  // returns the procedure's address. Virtual registers that the selection
  // makes take the hard registers of `allocation`, by their order of
  // appearance.
  void* build(std::vector<int> allocation = {}) {
    // Selection must come first, since it makes virtual registers that the filter has to map, and
    // finalisation runs once the hard registers are in place.
    translate();
    // The entry marker comes after selection: parameters are read where
    // the test reads them, not moved to variables first.
    prepend(body, marker_with_proc_entry());
    HandAllocation filter(std::move(allocation));
    for (InstrHandle h = instrs_begin(body); h != instrs_end(body); ++h) map_opnds(*h, filter);
    fin_unit(target_code_fin(), proc);
    asm386::g_asm = asm386::AsmState();
    asm386::asm_procedure_code(body, false, asm386::ProcedureListeners());
    size_t size = asm386::g_asm.position;
    // The bytes are encoded before their address is known, so a body cannot reach outside code by
    // a relative call; the call test takes its callee as a pointer argument.
    code = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::memcpy(code, asm386::g_asm.buffer.data(), size);
    return code;
  }
  void TearDown() override {
    // The loops below call TearDown and SetUp themselves between cases, so this can run many times
    // per test and has to cope with no code built yet.
    if (code) munmap(code, 4096);
    X86Select::TearDown();
  }

  void* code = nullptr;
};

using FloatFunction = float (*)(float, float, float);
using IntFunction = int (*)(float, float, float);

// build() gets no registers here, so a float that selection left in a virtual register would fail
// in HandAllocation; the values have to live on the x87 stack or in memory.
TEST_F(X86SelectExec, DeepOperandsComputeTheirExpression) {
  Opnd a = make_var_opnd(parameter("a", t_f32())), b = make_var_opnd(parameter("b", t_f32()));
  Opnd c = make_var_opnd(parameter("c", t_f32()));
  Opnd ra = vr(t_f32()), rb = vr(t_f32()), rc = vr(t_f32()), ab = vr(t_f32()), ca = vr(t_f32());
  Opnd sum = vr(t_f32()), diff = vr(t_f32()), ra2 = vr(t_f32());
  add(new_instr_alm(ra, vm::MOV, a));
  add(new_instr_alm(rb, vm::MOV, b));
  add(new_instr_alm(rc, vm::MOV, c));
  add(new_instr_alm(ra2, vm::MOV, a));
  add(new_instr_alm(ab, vm::MUL, ra, rb));     // a three deep
  add(new_instr_alm(ca, vm::MUL, rc, ra2));
  add(new_instr_alm(sum, vm::ADD, ab, ca));
  add(new_instr_alm(diff, vm::SUB, sum, b));
  add(new_instr_cti(vm::RET, nullptr, diff));
  auto f = reinterpret_cast<FloatFunction>(build());
  // The inputs and the results, 13 and -34.5, are exact in binary, so plain equality works.
  EXPECT_EQ(f(2, 3, 5), 2 * 3 + 5 * 2 - 3);
  EXPECT_EQ(f(-4, 0.5, 8), -4 * 0.5 + 8 * -4 - 0.5);
}

// The taken path returns 1 and the fall-through 0, so the returned float tells which way the
// branch went. The pairs give less, greater and equal for each opcode.
TEST_F(X86SelectExec, FloatingBranchesTakeTheMirroredJump) {
  struct Case { int opcode; bool (*holds)(float, float); };
  const Case cases[] = {
      {vm::BEQ, [](float x, float y) { return x == y; }}, {vm::BNE, [](float x, float y) { return x != y; }},
      {vm::BGE, [](float x, float y) { return x >= y; }}, {vm::BGT, [](float x, float y) { return x > y; }},
      {vm::BLE, [](float x, float y) { return x <= y; }}, {vm::BLT, [](float x, float y) { return x < y; }},
  };
  const float pairs[][2] = {{1, 2}, {2, 1}, {3, 3}, {-1, 0.5}};
  for (const Case& c : cases) {
    // The fixture holds one procedure, so each opcode needs a new one; the first TearDown undoes
    // gtest's own SetUp.
    TearDown();
    SetUp();
    Opnd a = make_var_opnd(parameter("a", t_f32())), b = make_var_opnd(parameter("b", t_f32()));
    CodeLabelSymbol* taken = world().label((name + "_taken").c_str());
    Opnd ra = vr(t_f32()), rb = vr(t_f32()), one = vr(t_f32()), zero = vr(t_f32());
    add(new_instr_alm(ra, vm::MOV, a));
    add(new_instr_alm(rb, vm::MOV, b));
    add(new_instr_cti(c.opcode, taken, ra, rb));
    add(new_instr_alm(zero, vm::LDC, make_immed_string_opnd("0.0", t_f32())));
    add(new_instr_cti(vm::RET, nullptr, zero));
    add(new_instr_label(taken));
    add(new_instr_alm(one, vm::LDC, make_immed_string_opnd("1.0", t_f32())));
    add(new_instr_cti(vm::RET, nullptr, one));
    auto f = reinterpret_cast<FloatFunction>(build());
    for (const auto& p : pairs)
      EXPECT_EQ(f(p[0], p[1], 7), c.holds(p[0], p[1]) ? 1.0f : 0.0f)
          << suifvm_opcode_name(c.opcode) << " " << p[0] << ", " << p[1];
  }
}

TEST_F(X86SelectExec, FloatingSetsWithAFirstOperandTwoDeep) {
  struct Case { int opcode; bool (*holds)(float, float); };
  const Case cases[] = {
      {vm::SEQ, [](float x, float y) { return x == y; }}, {vm::SNE, [](float x, float y) { return x != y; }},
      {vm::SL, [](float x, float y) { return x < y; }},   {vm::SLE, [](float x, float y) { return x <= y; }},
  };
  const float pairs[][2] = {{1, 2}, {2, 1}, {3, 3}, {-1, 0.5}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Opnd a = make_var_opnd(parameter("a", t_f32())), b = make_var_opnd(parameter("b", t_f32()));
    Opnd m = make_var_opnd(parameter("m", t_f32()));
    Opnd ra = vr(t_f32()), rb = vr(t_f32()), rm = vr(t_f32());
    Opnd eax = hard(x86::kEax, t_s32());
    add(new_instr_alm(ra, vm::MOV, a));
    add(new_instr_alm(rm, vm::MOV, m));  // between the operands
    add(new_instr_alm(rb, vm::MOV, b));
    add(new_instr_alm(eax, c.opcode, ra, rb));
    // Storing rm after the comparison keeps it live across it, so the set may not simply pop
    // everything: with b on top and m below it, a sits at st(2).
    add(new_instr_alm(v("sink", t_f32()), vm::MOV, rm));
    add(new_instr_cti(vm::RET, nullptr, eax));
    // The result is pinned to EAX, where an int is returned; CL is for a register that selection
    // makes itself.
    auto f = reinterpret_cast<IntFunction>(build({x86::kCl}));
    for (const auto& p : pairs)
      EXPECT_EQ(f(p[0], p[1], 7), c.holds(p[0], p[1]) ? 1 : 0)
          << suifvm_opcode_name(c.opcode) << " " << p[0] << ", " << p[1];
  }
}

// Unlike a C cast, which truncates 2.6 to 2, CVT must give 3, and -2.6 must give -3.
TEST_F(X86SelectExec, FloatToIntegerRoundsToNearest) {
  Opnd a = make_var_opnd(parameter("a", t_f32()));
  Opnd eax = hard(x86::kEax, t_s32());
  add(new_instr_alm(eax, vm::CVT, a));
  add(new_instr_cti(vm::RET, nullptr, eax));
  auto f = reinterpret_cast<IntFunction>(build());
  EXPECT_EQ(f(2.6f, 0, 0), 3);
  EXPECT_EQ(f(-2.6f, 0, 0), -3);
  EXPECT_EQ(f(2.4f, 0, 0), 2);
  EXPECT_EQ(f(7.0f, 0, 0), 7);
}

// Signed division truncates toward zero: -7 / 2 is -3 with remainder -1. As unsigned, -1 is
// 4294967295, so half of it is INT32_MAX and its remainder by 10 is 5.
TEST_F(X86SelectExec, DivisionAndRemainder) {
  struct Case { int opcode; Type* type; int a, b, result; };
  const Case cases[] = {
      {vm::DIV, t_s32(), -7, 2, -3},  {vm::REM, t_s32(), -7, 2, -1},       {vm::DIV, t_s32(), 100, -7, -14},
      {vm::DIV, t_u32(), -1, 2, INT32_MAX}, {vm::REM, t_u32(), -1, 10, 5}, {vm::REM, t_s32(), 9, 9, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    ParameterSymbol *a = parameter("a", c.type), *b = parameter("b", c.type);
    Opnd ra = read(a, c.type);
    Opnd rb = read(b, c.type);
    Opnd d = vr(c.type);
    add(new_instr_alm(d, c.opcode, ra, rb));
    add(new_instr_cti(vm::RET, nullptr, d));
    // The listed registers stay out of EAX and EDX, which the machine's divide uses implicitly;
    // ECX can appear twice as the dividend is dead once the result is written.
    auto f = reinterpret_cast<int (*)(int, int)>(build({x86::kEcx, x86::kEbx, x86::kEcx}));
    EXPECT_EQ(f(c.a, c.b), c.result) << suifvm_opcode_name(c.opcode) << " " << type_name(c.type) << " " << c.a
                                     << ", " << c.b;
  }
}

// -128 has no positive counterpart in eight bits, so the value has to be widened before it is
// negated to give 128.
TEST_F(X86SelectExec, AbsoluteValueOfSmallNegativeIntegers) {
  ParameterSymbol* p = parameter("c", t_s8());
  Opnd c = read(p, t_s8());
  Opnd d = vr(t_s32());
  add(new_instr_alm(d, vm::ABS, c));
  add(new_instr_cti(vm::RET, nullptr, d));
  auto f = reinterpret_cast<int (*)(int)>(build({x86::kCl, x86::kEdx, x86::kEcx, x86::kEdx}));
  EXPECT_EQ(f(-5), 5);
  EXPECT_EQ(f(-128), 128);
  EXPECT_EQ(f(100), 100);
}

TEST_F(X86SelectExec, AggregateCopies) {
  struct Case { int bytes, align; std::vector<int> allocation; };
  using namespace x86;
  // The sizes cover single words, odd tails and both sides of 128 bytes. Seven bytes split into 4
  // + 2 + 1, for which the list ends in a 16-bit and an 8-bit register.
  const Case cases[] = {
      {4, 32, {kEax, kEdx, kEcx}},
      {7, 32, {kEax, kEdx, kEcx, kEbx, kEsi, kSi, kAl}},
      {12, 32, {kEax, kEdx, kEcx, kEbx, kEsi, kEsi, kEsi}},
      {128, 32, {kEax, kEdx, kEcx, kEbx, kEsi}},
      {129, 8, {kEax, kEdx}},
      {200, 32, {kEax, kEdx}},
      {203, 16, {kEax, kEdx, kBl}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Type* type = record_type(c.bytes, c.align);
    ParameterSymbol *to = parameter("to", t_p32()), *from = parameter("from", t_p32());
    Opnd q = read(to, t_p32());
    Opnd p = read(from, t_p32());
    Opnd r = vr(type);
    add(new_instr_alm(r, vm::LOD, mem(p, type)));
    add(new_instr_alm(mem(q, type), vm::STR, r));
    add(new_instr_cti(vm::RET, nullptr, Opnd()));
    std::vector<int> allocation = c.allocation;
    // Every chunk register of a long unrolled copy may be the same one.
    while (allocation.size() < 40) allocation.push_back(kEsi);
    auto f = reinterpret_cast<void (*)(uint8_t*, const uint8_t*)>(build(allocation));
    // Eight guard bytes past the end show an overrun. The source pattern repeats only after 256
    // bytes, so a misplaced chunk is seen, and none of its values in the guard area is 0xEE.
    std::vector<uint8_t> source(c.bytes + 8), target(c.bytes + 8, 0xEE);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
    f(target.data(), source.data());
    for (int i = 0; i < c.bytes; ++i) ASSERT_EQ(target[i], source[i]) << c.bytes << " bytes, byte " << i;
    for (int i = c.bytes; i < c.bytes + 8; ++i) EXPECT_EQ(target[i], 0xEE) << c.bytes << " bytes: written past the end";
  }
}

// The callee of the call test: a C function with the calling convention
// of generated code (a 32-bit float argument, the result on the x87 stack).
__attribute__((force_align_arg_pointer)) float times_ten(float x) { return x * 10; }

// A callee may overwrite the x87 registers, so a and b have to survive the call elsewhere, while
// the result arrives on top of the x87 stack before a - b is computed.
TEST_F(X86SelectExec, FloatsLiveAcrossACallKeepTheirValues) {
  // (a - b) * g(c), with a and b loaded before the call.
  Opnd a = make_var_opnd(parameter("a", t_f32())), b = make_var_opnd(parameter("b", t_f32()));
  Opnd c = make_var_opnd(parameter("c", t_f32()));
  ParameterSymbol* g = parameter("g", t_p32());
  Opnd callee = read(g, t_p32());
  Opnd ra = vr(t_f32()), rb = vr(t_f32()), result = vr(t_f32()), difference = vr(t_f32()), product = vr(t_f32());
  add(new_instr_alm(ra, vm::MOV, a));
  add(new_instr_alm(rb, vm::MOV, b));
  // With no target symbol the call goes through the register; the callee is the first source and
  // the argument follows it.
  Instr* call = new_instr_cti(vm::CAL, nullptr, callee);
  append_src(call, c);
  set_dst(call, result);
  add(call);
  add(new_instr_alm(difference, vm::SUB, ra, rb));
  add(new_instr_alm(product, vm::MUL, difference, result));
  add(new_instr_cti(vm::RET, nullptr, product));
  // g was declared after a, b and c, so it is the fourth argument.
  auto f = reinterpret_cast<float (*)(float, float, float, float (*)(float))>(build({x86::kEbx}));
  EXPECT_EQ(f(7, 2, 3, times_ten), (7 - 2) * 30);
  EXPECT_EQ(f(0.25f, -1, 100, times_ten), 1.25f * 1000);
}

}  // namespace
