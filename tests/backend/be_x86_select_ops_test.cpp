// The x86 instruction selection, second half: integer arithmetic, shifts
// and division, compares and branches, multi-way branches, calls, returns
// and the variable-argument builtins. Each case compares the listing over
// virtual registers with a golden one.
#include <gtest/gtest.h>

#include <climits>

#include "be_x86_select.h"

using namespace x86_select;
namespace vm = suifvm;

namespace {

// The goldens name registers by number, so the order of the vr() declarations matters: a is $vr0,
// n is $vr7, and the first temporary the translation makes is $vr8. Adding or reordering a
// declaration renumbers the whole listing.
TEST_F(X86Select, NarrowArithmeticIsWidenedAndNarrowedBack) {
  Opnd a = vr(t_u8()), b = vr(t_u8()), c = vr(t_u8());
  Opnd p = vr(t_p32()), k = vr(t_s16()), q = vr(t_p32());
  Opnd h = vr(t_s16()), n = vr(t_s16());
  // Both bytes are zero-extended, the second source before the first, added in 32 bits and cut
  // back by a plain mov to the u8 result: 200 + 100 gives 300, which leaves 44 in c.
  add(new_instr_alm(c, vm::ADD, a, b));
  add(new_instr_alm(q, vm::ADD, p, k));                     // a 16-bit offset is sign-extended
  add(new_instr_alm(q, vm::SUB, p, imm(3, t_s8())));        // an 8-bit immediate goes to a register first
  // The operand is copied after it is extended because neg overwrites its operand: $vr14 keeps the
  // widened h while $vr15 is negated and then narrowed into n.
  add(new_instr_alm(n, vm::NEG, h));
  // Here n is both a source and the result. It is read into $vr16 before anything writes $vr7, so
  // the product uses the value that the negation left there.
  add(new_instr_alm(n, vm::MUL, h, n));
  EXPECT_EQ(translate(), lines({
                             "movz $vr8.u32 <- $vr1.u8",
                             "movz $vr9.u32 <- $vr0.u8",
                             "mov $vr10.u32 <- $vr9.u32",
                             "add $vr10.u32, %eflags.u32 <- $vr10.u32, $vr8.u32",
                             "mov $vr2.u8 <- $vr10.u32",
                             "movs $vr11.s32 <- $vr4.s16",
                             "mov $vr5.p32 <- $vr3.p32",
                             "add $vr5.p32, %eflags.u32 <- $vr5.p32, $vr11.s32",
                             "mov $vr12.s8 <- $3.s8",
                             "movs $vr13.s32 <- $vr12.s8",
                             "mov $vr5.p32 <- $vr3.p32",
                             "sub $vr5.p32, %eflags.u32 <- $vr5.p32, $vr13.s32",
                             "movs $vr14.s32 <- $vr6.s16",
                             "mov $vr15.s32 <- $vr14.s32",
                             "neg $vr15.s32, %eflags.u32 <- $vr15.s32",
                             "mov $vr7.s16 <- $vr15.s32",
                             "movs $vr16.s32 <- $vr7.s16",
                             "movs $vr17.s32 <- $vr6.s16",
                             "mov $vr18.s32 <- $vr17.s32",
                             "imul $vr18.s32, %eflags.u32 <- $vr18.s32, $vr16.s32",
                             "mov $vr7.s16 <- $vr18.s32",
                         }));
}

// x86 has no logic operation on operands of two widths: a byte source of
// a 32-bit and, or or xor is extended by its own signedness first; sources
// as wide as the result, immediates and results narrower than 32 bits
// are taken as they are.
TEST_F(X86Select, LogicOnANarrowSourceWidensIt) {
  // Signedness differs on purpose: b must be extended with movz and s with movs, although both
  // feed an unsigned 32-bit result.
  Opnd w = vr(t_u32()), b = vr(t_u8()), s = vr(t_s8()), r = vr(t_u32());
  Opnd x = vr(t_u8()), y = vr(t_u8());
  add(new_instr_alm(r, vm::AND, w, b));
  // The signed byte is the first source here. A value of -1 becomes 0xFFFFFFFF before the or, so
  // the extension follows the source's type and not the u32 type of the result.
  add(new_instr_alm(r, vm::IOR, s, w));
  add(new_instr_alm(r, vm::XOR, w, imm(1, t_u8())));
  // Result and first source are the same register, yet the copy that sets up the two-address form
  // is still emitted, as a move of $vr4 to itself.
  add(new_instr_alm(x, vm::AND, x, y));
  EXPECT_EQ(translate(), lines({
                             "movz $vr6.u32 <- $vr1.u8",
                             "mov $vr3.u32 <- $vr0.u32",
                             "and $vr3.u32, %eflags.u32 <- $vr3.u32, $vr6.u32",
                             "movs $vr7.s32 <- $vr2.s8",
                             "mov $vr3.u32 <- $vr7.s32",
                             "or $vr3.u32, %eflags.u32 <- $vr3.u32, $vr0.u32",
                             "mov $vr3.u32 <- $vr0.u32",
                             "xor $vr3.u32, %eflags.u32 <- $vr3.u32, $1.u8",
                             "mov $vr4.u8 <- $vr4.u8",
                             "and $vr4.u8, %eflags.u32 <- $vr4.u8, $vr5.u8",
                         }));
}

// Subtracting zero leaves the value alone and only sets the flags; jns then jumps over the neg.
// For -5 the sign flag is set, the jump falls through and neg makes 5; for 5 the jump is taken.
// The work is done in a temporary, so the source register keeps its value.
TEST_F(X86Select, AbsoluteValue) {
  Opnd a = vr(t_s32()), b = vr(t_s32()), c = vr(t_s8()), d = vr(t_s8());
  add(new_instr_alm(b, vm::ABS, a));
  // A small negative value is extended with its sign before the test.
  add(new_instr_alm(d, vm::ABS, c));
  EXPECT_EQ(translate(), lines({
                             "mov $vr4.s32 <- $vr0.s32",
                             "sub $vr4.s32, %eflags.u32 <- $vr4.s32, $0.s8",
                             "jns %eflags.u32 -> _label0",
                             "neg $vr4.s32, %eflags.u32 <- $vr4.s32",
                             "_label0:",
                             "mov $vr1.s32 <- $vr4.s32",
                             "movs $vr5.s32 <- $vr2.s8",
                             "mov $vr6.s32 <- $vr5.s32",
                             "sub $vr6.s32, %eflags.u32 <- $vr6.s32, $0.s8",
                             "jns %eflags.u32 -> _label1",
                             "neg $vr6.s32, %eflags.u32 <- $vr6.s32",
                             "_label1:",
                             "mov $vr3.s8 <- $vr6.s32",
                         }));
}

TEST_F(X86Select, Shifts) {
  Opnd a = vr(t_s32()), n = vr(t_s32()), d = vr(t_s32());
  add(new_instr_alm(d, vm::LSL, a, n));
  add(new_instr_alm(d, vm::ASR, a, n));
  // The operand is signed, but LSR still gives shr: the opcode picks between the logical and the
  // arithmetic right shift, not the type. The constant count goes through ecx like a variable one.
  add(new_instr_alm(d, vm::LSR, a, imm(3, t_s32())));
  EXPECT_EQ(translate(), lines({
                             "mov %ecx.u32 <- $vr1.s32",
                             "mov $vr2.s32 <- $vr0.s32",
                             "shl $vr2.s32, %eflags.u32 <- $vr2.s32, %cl.u8",
                             "mov %ecx.u8 <- $vr1.s32",
                             "mov $vr2.s32 <- $vr0.s32",
                             "sar $vr2.s32, %eflags.u32 <- $vr2.s32, %ecx.u8",
                             "mov %ecx.u8 <- $3.s32",
                             "mov $vr2.s32 <- $vr0.s32",
                             "shr $vr2.s32, %eflags.u32 <- $vr2.s32, %ecx.u8",
                         }));
}

// The x86 divide takes a 64-bit dividend in edx:eax, so edx has to be filled first: by cltd with
// the sign of eax for signed operands, by xor with zero for unsigned ones. For -7 / 2, edx must be
// all ones to get -3; with zero there the dividend would be a large positive number.
TEST_F(X86Select, SignedAndUnsignedDivision) {
  Opnd a = vr(t_s32()), b = vr(t_s32()), d = vr(t_s32());
  Opnd ua = vr(t_u32()), ub = vr(t_u32()), ud = vr(t_u32());
  add(new_instr_alm(d, vm::DIV, a, b));
  // A remainder uses the same divide as a quotient; what differs is the final move, which reads
  // edx instead of eax.
  add(new_instr_alm(ud, vm::REM, ua, ub));
  EXPECT_EQ(translate(), lines({
                             "mov %eax.s32 <- $vr0.s32",
                             "cltd %edx.s32 <- %eax.s32",
                             "idiv %eax.s32, %eflags.u32, %edx.s32 <- %eax.s32, $vr1.s32, %edx.s32",
                             "mov $vr2.s32 <- %eax.s32",
                             "mov %eax.u32 <- $vr3.u32",
                             "xor %edx.u32, %eflags.u32 <- %edx.u32, %edx.u32",
                             "div %eax.u32, %eflags.u32, %edx.u32 <- %eax.u32, $vr4.u32, %edx.u32",
                             "mov $vr5.u32 <- %edx.u32",
                         }));
}

// The expected text starts with a blank because this check has no message in front of its place;
// the check on a too deep FP stack further down shows the form with one.
TEST_F(X86Select, FloatingRemainderIsRefused) {
  Opnd a = vr(t_f32()), b = vr(t_f32());
  add(new_instr_alm(vr(t_f32()), vm::REM, a, b));
  EXPECT_EQ(failing_check(), " @x86/translate:617");
}

// ---------------------------------------------------------------- compares and branches

TEST_F(X86Select, SetOnCondition) {
  // The operand type decides the condition: signed types get setl and setle, unsigned ones and
  // pointers setb and setbe. Equality needs no such distinction.
  struct Case { int opcode; Type* type; const char* set; };
  const Case cases[] = {
      {vm::SEQ, t_s32(), "sete"}, {vm::SNE, t_u32(), "setne"}, {vm::SL, t_s16(), "setl"},
      {vm::SL, t_u16(), "setb"},  {vm::SL, t_p32(), "setb"},   {vm::SLE, t_s32(), "setle"},
      {vm::SLE, t_u8(), "setbe"},
  };
  // The fixture is torn down and set up by hand so that register numbers start again at 0. The
  // golden has $vr2 and $vr3 fixed, which holds only if a, b and d are the first three registers
  // of the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(type_name(c.type) + " " + c.set);
    TearDown();
    SetUp();
    Opnd a = vr(c.type), b = vr(c.type), d = vr(t_s32());
    add(new_instr_alm(d, c.opcode, a, b));
    // A set instruction writes just one byte, so it goes to a byte temporary that is then widened
    // to the 32-bit result. The byte is 0 or 1, so movs yields the same value as a zero extension
    // would.
    EXPECT_EQ(translate(), lines({
                               "cmp %eflags.u32 <- " + opnd_text(a) + ", " + opnd_text(b),
                               std::string(c.set) + " $vr3.u8 <- %eflags.u32",
                               "movs $vr2.s32 <- $vr3.u8",
                           }));
  }
}

// The loads leave b in st and a in st(1), so the status word describes b compared with a. Equality
// is tested as a bit that is set, hence setne after the test; the other three are tested as bits
// that are clear, hence sete.
TEST_F(X86Select, FloatingSetOnCondition) {
  struct Case { int opcode; const char* mask; const char* set; };
  // 17664 is 16384 + 1280. Less-than needs the equality bit 16384 clear as well as the bits of
  // 1280; less-or-equal leaves that bit out, so that equal operands pass.
  const Case cases[] = {
      {vm::SEQ, "16384", "setne"}, {vm::SNE, "16384", "sete"}, {vm::SL, "17664", "sete"}, {vm::SLE, "1280", "sete"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    TearDown();
    SetUp();
    // The operands are variables and not registers, so d is $vr0 and the byte temporary $vr1.
    Opnd a = v("a", t_f32()), b = v("b", t_f32()), d = vr(t_s32());
    add(new_instr_alm(d, c.opcode, a, b));
    EXPECT_EQ(translate(), lines({
                               "fld %st.f32, %fpsr.u16 <- &a",
                               "fld %st.f32, %fpsr.u16 <- &b",
                               "fcompp -, %fpsr.u16 <- %st(1).f32, %st.f32",
                               "fstsw %eax.u16, %fpsr.u16 <- %fpsr.u16",
                               "test %eflags.u32 <- %eax.u16, $" + std::string(c.mask) + ".u16",
                               std::string(c.set) + " $vr1.u8 <- %eflags.u32",
                               "movs $vr0.s32 <- $vr1.u8",
                           }));
  }
}

// This case runs the translated code through run_x87 instead of comparing a listing, so it fixes
// the values that meet in the compare and leaves the choice of exchanges and copies open.
TEST_F(X86Select, FloatingCompareOfADeepFirstOperand) {
  // a, b and c pushed in that order: a < c compares with a two deep; the
  // compare instruction only ever looks at st(1) and st.
  Opnd ra = vr(t_f32()), rb = vr(t_f32()), rc = vr(t_f32()), d = vr(t_s32());
  add(new_instr_alm(ra, vm::MOV, v("a", t_f32())));
  add(new_instr_alm(rb, vm::MOV, v("b", t_f32())));
  add(new_instr_alm(rc, vm::MOV, v("c", t_f32())));
  add(new_instr_alm(d, vm::SL, ra, rc));
  // This use comes after the compare and keeps rb live across it. The compare pops two values, so
  // a translation that consumed b in place of a or c would show up here.
  add(new_instr_alm(v("x", t_f32()), vm::MOV, rb));
  translate();
  // The three values differ, so each expectation below tells which variable reached its place: 1
  // is a as first operand, 3 is c as second, 2 is b still intact.
  std::map<std::string, double> memory = {{"a", 1}, {"b", 2}, {"c", 3}};
  run_x87(body, memory);
  EXPECT_EQ(memory["compared0"], 1.0);
  EXPECT_EQ(memory["compared1"], 3.0);
  EXPECT_EQ(memory["x"], 2.0);
}

TEST_F(X86Select, ConditionalBranches) {
  struct Case { int opcode; Type* type; const char* jump; };
  // In the integer rows the type picks between the signed jumps and the unsigned ones, with
  // pointers on the unsigned side.
  const Case cases[] = {
      {vm::BEQ, t_s32(), "je"}, {vm::BNE, t_u32(), "jne"}, {vm::BGE, t_s32(), "jge"}, {vm::BGE, t_u8(), "jae"},
      {vm::BGT, t_s32(), "jg"}, {vm::BGT, t_p32(), "ja"},  {vm::BLE, t_s16(), "jle"}, {vm::BLE, t_u32(), "jbe"},
      {vm::BLT, t_s32(), "jl"}, {vm::BLT, t_u16(), "jb"},
      // Floating compares leave the flags comparing the second operand with
      // the first: the unsigned jump of the mirrored condition.
      {vm::BEQ, t_f32(), "je"}, {vm::BNE, t_f32(), "jne"}, {vm::BGE, t_f32(), "jbe"}, {vm::BGT, t_f64(), "jb"},
      {vm::BLE, t_f32(), "jae"}, {vm::BLT, t_f32(), "ja"},
  };
  // Each case starts from a fresh fixture, as in the set-on-condition tests, so the instructions
  // of one case do not end up in the listing of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(type_name(c.type) + " " + c.jump);
    TearDown();
    SetUp();
    CodeLabelSymbol* target = world().label((name + "_t").c_str());
    std::vector<std::string> golden;
    Opnd a, b;
    // Floating operands are variables, since the golden then can name their loads; a is loaded
    // first and ends up in st(1). The status word goes through eax, and sahf turns it into the
    // flags the jump reads. With a = 1 and b = 2, BLT sees 2 compared with 1, so ja is taken.
    if (is_floating_point(c.type)) {
      a = v("a", c.type);
      b = v("b", c.type);
      std::string t = type_name(c.type);
      golden = {"fld %st." + t + ", %fpsr.u16 <- &a", "fld %st." + t + ", %fpsr.u16 <- &b",
                "fcompp -, %fpsr.u16 <- %st(1)." + t + ", %st." + t, "fstsw %eax.u16, %fpsr.u16 <- %fpsr.u16",
                "sahf %eflags.u32 <- %eax.u16, -"};
    } else {
      a = vr(c.type);
      b = vr(c.type);
      golden = {"cmp %eflags.u32 <- " + opnd_text(a) + ", " + opnd_text(b)};
    }
    // Both kinds of operand end in the same form of jump. The dash after the flags is the emptied
    // second source of a two-operand branch; the one-operand branches of BranchOnTruth print none.
    golden.push_back(std::string(c.jump) + " %eflags.u32, - -> " + name + "_t");
    add(new_instr_cti(c.opcode, target, a, b));
    EXPECT_EQ(translate(), lines(golden));
  }
}

// The byte is compared with a zero of its own type, without being widened. Each branch emits a
// compare of its own, even though the second one tests the same register right after the first.
TEST_F(X86Select, BranchOnTruth) {
  Opnd a = vr(t_u8());
  CodeLabelSymbol* target = world().label((name + "_t").c_str());
  add(new_instr_cti(vm::BTRUE, target, a));
  add(new_instr_cti(vm::BFALSE, target, a));
  EXPECT_EQ(translate(), lines({
                             "cmp %eflags.u32 <- $vr0.u8, $0.u8",
                             "jne %eflags.u32 -> " + name + "_t",
                             "cmp %eflags.u32 <- $vr0.u8, $0.u8",
                             "je %eflags.u32 -> " + name + "_t",
                         }));
}

// A multi-way branch on `value` with the given cases, each to a label of
// its own, and a default label.
Instr* multiway(const std::string& prefix, Opnd value, const std::vector<int>& values) {
  // The note holds two parallel lists: the case value at an index belongs to the target at the
  // same index, so both must be appended together.
  auto* cases = new MbrNote();
  cases->default_label = world().label((prefix + "_default").c_str());
  for (int v : values) {
    cases->case_values.push_back(v);
    // Labels are named by prefix and case value, so two multi-way branches in one test need
    // different prefixes.
    cases->case_targets.push_back(world().label((prefix + "_" + std::to_string(v)).c_str()));
  }
  Instr* instr = new_instr_cti(vm::MBR, cases->default_label, value);
  // The instruction itself carries only the selector and the default label. The cases travel in
  // this note, and a branch without it is refused, as MultiwayBranchWithoutCases shows.
  set_note(instr, k_instr_mbr_tgts, cases);
  return instr;
}

// The smallest case is subtracted to make a table index, which is scaled by 4 for 32-bit entries:
// a value of 6 becomes index 3, byte offset 12. The second branch starts at 0, so it needs no
// subtraction and indexes with $vr0 itself.
TEST_F(X86Select, MultiwayBranchThroughATable) {
  Opnd d = vr(t_s32());
  Instr* mbr = multiway(name, d, {3, 4, 6});
  // The note is picked up before the translation, because the table that the translation creates
  // is checked through it afterwards.
  auto* cases = static_cast<MbrNote*>(get_note(mbr, k_instr_mbr_tgts));
  add(mbr);
  add(multiway(name + "z", d, {0, 1}));
  EXPECT_EQ(translate(), lines({
                             "mov $vr2.s32 <- $vr0.s32",
                             "add $vr2.s32, %eflags.u32 <- $vr2.s32, $-3.s32",
                             "mov $vr1.p32 <- [$vr2.s32*4+&_var0] {mbr_index_def}",
                             "jmp $vr1.p32 {mbr}",
                             "mov $vr3.p32 <- [$vr0.s32*4+&_var1] {mbr_index_def}",
                             "jmp $vr3.p32 {mbr}",
                         }));
  // This must be an ASSERT: the next line reads through the pointer, so the test has to stop here
  // if no table was made.
  ASSERT_NE(cases->table, nullptr);
  // The table spans 3 to 6 without holes, so it has four 32-bit entries although there are only
  // three cases; 5 has its own slot.
  EXPECT_EQ(get_c_bit_size(cases->table->get_type()), 4 * 32);
}

// A table from 0 to 1000000000 would need 1000000001 entries, about 4 GB, for two targets. Instead
// each case gets a compare and a je, in the order of the list, and the chain closes with a jump to
// the default label, which a value that matches nothing reaches.
TEST_F(X86Select, SparseCasesBecomeACompareChain) {
  Opnd d = vr(t_s32());
  add(multiway(name, d, {0, 1000000000}));
  EXPECT_EQ(translate(), lines({
                             "cmp %eflags.u32 <- $vr0.s32, $0.s32",
                             "je %eflags.u32 -> " + name + "_0",
                             "cmp %eflags.u32 <- $vr0.s32, $1000000000.s32",
                             "je %eflags.u32 -> " + name + "_1000000000",
                             "jmp - -> " + name + "_default",
                         }));
}

// The largest case has no successor in int, so sizing or walking the range by going one past its
// end would overflow. The range is still just two values wide and gets a table: 2147483646 maps to
// index 0 and 2147483647 to index 1.
TEST_F(X86Select, CasesAtTheTopOfTheIntRange) {
  Opnd d = vr(t_s32());
  add(multiway(name, d, {INT_MAX - 1, INT_MAX}));
  EXPECT_EQ(translate(), lines({
                             "mov $vr2.s32 <- $vr0.s32",
                             "add $vr2.s32, %eflags.u32 <- $vr2.s32, $-2147483646.s32",
                             "mov $vr1.p32 <- [$vr2.s32*4+&_var0] {mbr_index_def}",
                             "jmp $vr1.p32 {mbr}",
                         }));
}

TEST_F(X86Select, MultiwayBranchWithoutCases) {
  add(new_instr_cti(vm::MBR, world().label((name + "_d").c_str()), vr(t_s32())));
  EXPECT_EQ(failing_check(), " @x86/translate:995");
}

// ---------------------------------------------------------------- calls and returns

ProcedureSymbol* callee(const char* name) {
  // Callees are all given the same bare type, whatever a test passes or takes back. The argument
  // and result code in the goldens therefore follows from the operands of the call instruction.
  auto* type = create_c_procedure_type(world().env, nullptr, false, false, 0, emptyIdString);
  // The type goes into the table of the file set, the symbol into that of the file block. Callers
  // build the symbol's name from the test's own name to keep it distinct.
  world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
  auto* symbol = create_procedure_symbol(world().env, type, name, false, nullptr);
  world().file_block->get_symbol_table()->add_symbol(symbol);
  return symbol;
}

// A direct call passes a target and an empty address; an indirect one passes a null target and the
// register that holds the address.
Instr* call(ProcedureSymbol* target, Opnd callee_address, std::vector<Opnd> args, Opnd result = Opnd()) {
  Instr* instr = new_instr_cti(vm::CAL, target, callee_address);
  // The callee address is already a source, even when it is empty, so the arguments come after it,
  // in the order of the call.
  for (Opnd arg : args) append_src(instr, arg);
  // The result is optional; without one the instruction keeps no destination and the listing has
  // no move out of eax.
  if (!is_null(result)) set_dst(instr, result);
  return instr;
}

// Arguments are pushed from last to first, so a ends up at the lowest address. Each push takes 4
// bytes, for the u8 argument too, and the caller drops all 8 after the call before it copies the
// result out of eax.
TEST_F(X86Select, CallWithIntegerArguments) {
  Opnd a = vr(t_s32()), b = vr(t_u8()), r = vr(t_s32());
  add(call(callee((name + "_f").c_str()), Opnd(), {a, b}, r));
  // Without arguments there is nothing to drop, so no add to esp follows this call.
  add(call(callee((name + "_g").c_str()), Opnd(), {}));
  EXPECT_EQ(translate(), lines({
                             "push [%esp.p32+-4], %esp.p32 <- $vr1.u8",
                             "push [%esp.p32+-4], %esp.p32 <- $vr0.s32",
                             "call [%esp.p32+0], %esp.p32 <- - -> " + name + "_f {defd eax ecx edx}",
                             "add %esp.p32, %eflags.u32 <- %esp.p32, $8.s32",
                             "mov $vr2.s32 <- %eax.s32",
                             "call [%esp.p32+0], %esp.p32 <- - -> " + name + "_g {defd eax ecx edx}",
                         }));
  EXPECT_FALSE(frame()->is_leaf);
  // The frame keeps the largest argument area of its calls, here the larger of 8 and 0 bytes.
  EXPECT_EQ(frame()->max_arg_area, 8);
}

// The arguments are laid down from last to first again, but with sub and moves instead of push.
// The 4-byte record goes as one 32-bit move, the 12-byte one as three words, and x is popped from
// the x87 stack into its slot. As y was loaded later and lies above x, an fxch has to bring x up
// first.
TEST_F(X86Select, CallWithFloatingAndAggregateArguments) {
  Type* rec = record_type(12, 32);
  Opnd x = vr(t_f64()), y = vr(t_f64()), p = vr(t_p32()), r = vr(rec);
  Opnd s = v("s", record_type(4, 32));
  add(new_instr_alm(x, vm::MOV, v("a", t_f64())));
  add(new_instr_alm(y, vm::MOV, v("b", t_f64())));
  // This load emits nothing where it stands. The record is copied straight from the address in p
  // to the argument area when the call is translated.
  add(new_instr_alm(r, vm::LOD, mem(p, rec)));
  add(call(callee((name + "_f").c_str()), Opnd(), {x, r, s}));
  // Using y after the call makes it live across it, which is why it is stored to _fp_stack_safe0
  // before the call and loaded again after esp is restored.
  add(new_instr_alm(v("z", t_f64()), vm::MOV, y));
  EXPECT_EQ(translate(), lines({
                             "fld %st.f64, %fpsr.u16 <- &a",
                             "fld %st.f64, %fpsr.u16 <- &b",
                             "sub %esp.p32, %eflags.u32 <- %esp.p32, $4.s32",
                             "mov $vr4.m32 <- &s",
                             "mov [%esp.p32+0].m32 <- $vr4.m32",
                             "sub %esp.p32, %eflags.u32 <- %esp.p32, $12.s32",
                             "null # BEGIN structure move",
                             "lea $vr5.p32 <- [$vr2.p32+0].m96",
                             "lea $vr6.p32 <- [%esp.p32+0].m96",
                             "mov $vr7.u32 <- [$vr5.p32+0].u32",
                             "mov [$vr6.p32+0].u32 <- $vr7.u32",
                             "mov $vr8.u32 <- [$vr5.p32+4].u32",
                             "mov [$vr6.p32+4].u32 <- $vr8.u32",
                             "mov $vr9.u32 <- [$vr5.p32+8].u32",
                             "mov [$vr6.p32+8].u32 <- $vr9.u32",
                             "null # END structure move",
                             "sub %esp.p32, %eflags.u32 <- %esp.p32, $8.s32",
                             "fxch %st.f64, %st(1).f64, %fpsr.u16 <- %st(1).f64, %st.f32",
                             "fstp [%esp.p32+0].f64, %fpsr.u16 <- %st.f64",
                             "fstp [&_fp_stack_safe0+0].f64, %fpsr.u16 <- %st.f64",
                             "call [%esp.p32+0], %esp.p32 <- - -> " + name + "_f {defd eax ecx edx}",
                             "add %esp.p32, %eflags.u32 <- %esp.p32, $24.s32",
                             "fld %st.f64, %fpsr.u16 <- [&_fp_stack_safe0+0].f64",
                             "fstp &z, %fpsr.u16 <- %st.f64",
                         }));
  // 4 bytes for s, 12 for r and 8 for x.
  EXPECT_EQ(frame()->max_arg_area, 24);
}

// Values are parked from the top of the stack down, y at offset 0 and x at offset 8, each as f64
// although they are f32. They are loaded back in reverse, which restores their order but buries
// the result beneath them; it is therefore copied to the top and its old register freed.
TEST_F(X86Select, LiveFloatsAreParkedAcrossACall) {
  Opnd x = vr(t_f32()), y = vr(t_f32()), r = vr(t_f32());
  add(new_instr_alm(x, vm::MOV, v("a", t_f32())));
  add(new_instr_alm(y, vm::MOV, v("b", t_f32())));
  add(call(callee((name + "_f").c_str()), Opnd(), {}, r));
  // The uses follow the stack from the top down, r, then y, then x, so each one is a plain fstp
  // with no exchange before it.
  add(new_instr_alm(v("rx", t_f32()), vm::MOV, r));
  add(new_instr_alm(v("bx", t_f32()), vm::MOV, y));
  add(new_instr_alm(v("ax", t_f32()), vm::MOV, x));
  EXPECT_EQ(translate(), lines({
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "fld %st.f32, %fpsr.u16 <- &b",
                             "fstp [&_fp_stack_safe0+0].f64, %fpsr.u16 <- %st.f64",
                             "fstp [&_fp_stack_safe0+8].f64, %fpsr.u16 <- %st.f64",
                             "call [%esp.p32+0], %esp.p32 <- - -> " + name + "_f {defd eax ecx edx st}",
                             "fld %st.f64, %fpsr.u16 <- [&_fp_stack_safe0+8].f64",
                             "fld %st.f64, %fpsr.u16 <- [&_fp_stack_safe0+0].f64",
                             "fld %st.f64, %fpsr.u16 <- %st(2).f64",
                             "ffree -, %fpsr.u16 <- %st(3).f64",
                             "fstp &rx, %fpsr.u16 <- %st.f32",
                             "fstp &bx, %fpsr.u16 <- %st.f32",
                             "fstp &ax, %fpsr.u16 <- %st.f32",
                         }));
  // The entry "result" supplies what the simulated call leaves in st. After the reloads the stack
  // reads 2.5, 1.5, 9 from the top, and the copy makes it 9, 2.5, 1.5 with the old 9 freed.
  std::map<std::string, double> memory = {{"a", 1.5}, {"b", 2.5}, {"result", 9}};
  run_x87(body, memory);
  EXPECT_EQ(memory["rx"], 9.0);
  EXPECT_EQ(memory["bx"], 2.5);
  EXPECT_EQ(memory["ax"], 1.5);
}

TEST_F(X86Select, TooManyLiveFloatsForAFloatResult) {
  // The x87 stack has eight registers. After the call it must hold the reloaded values, the result
  // below them and the copy of the result on top: 6 + 2 fits exactly, 7 + 2 does not.
  for (int live : {6, 7}) {
    TearDown();
    SetUp();
    // Each constant gets a register of its own that nothing consumes, so all of them are still on
    // the FP stack when the call is reached.
    for (int i = 0; i < live; ++i) add(new_instr_alm(vr(t_f32()), vm::LDC, make_immed_string_opnd("1.0", t_f32())));
    add(call(callee((name + "_f").c_str()), Opnd(), {}, vr(t_f32())));
    EXPECT_EQ(failing_check(), live == 6 ? "<no error>" : "FP stack too deep across call @x86/translate:1216");
  }
}

// The two halves differ only in the import_sym note. With it, the address load vanishes and the
// call names the routine; without it, the lea stays and the call goes through $vr2.
TEST_F(X86Select, CallThroughAnImportedRoutineIsDirect) {
  ProcedureSymbol* routine = callee((name + "_import").c_str());
  set_note(routine, IdString("import_sym"), new OneNote<long>(16));
  Opnd address = vr(t_p32()), a = vr(t_s32());
  add(new_instr_alm(address, vm::LDA, make_addr_sym_opnd(routine)));
  add(call(nullptr, address, {a}));
  Opnd other = vr(t_p32());
  ProcedureSymbol* local = callee((name + "_local").c_str());
  add(new_instr_alm(other, vm::LDA, make_addr_sym_opnd(local)));
  add(call(nullptr, other, {}));
  EXPECT_EQ(translate(), lines({
                             "push [%esp.p32+-4], %esp.p32 <- $vr1.s32",
                             "call [%esp.p32+0], %esp.p32 <- - -> " + name + "_import {defd eax ecx edx}",
                             "add %esp.p32, %eflags.u32 <- %esp.p32, $4.s32",
                             "lea $vr2.p32 <- &" + name + "_local",
                             "call [%esp.p32+0], %esp.p32 <- $vr2.p32 {defd eax ecx edx}",
                         }));
}

// The load of an imported routine's address is dropped in favour of a direct call, so an address
// that no call takes up has nothing to stand for it and is refused with a message.
TEST_F(X86Select, ImportedRoutineAddressOutsideACall) {
  ProcedureSymbol* routine = callee((name + "_import").c_str());
  set_note(routine, IdString("import_sym"), new OneNote<long>(16));
  add(new_instr_alm(vr(t_p32()), vm::LDA, make_addr_sym_opnd(routine)));
  EXPECT_EQ(failure_of([&] { translate(); }), "address of an imported routine used other than by a call");
}

// An integer result is moved to eax in its own width, while a floating one is already in st and
// needs no move. The return also records which register it uses, so that the value counts as read
// there.
TEST_F(X86Select, Returns) {
  Opnd h = vr(t_s16()), f = vr(t_f32());
  // f is loaded ahead of all three returns but belongs to the last, so it has to stay in st past
  // the other two.
  add(new_instr_alm(f, vm::MOV, v("a", t_f32())));
  add(new_instr_cti(vm::RET, nullptr, h));
  add(new_instr_cti(vm::RET, nullptr, Opnd()));
  add(new_instr_cti(vm::RET, nullptr, f));
  EXPECT_EQ(translate(), lines({
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "mov %eax.s16 <- $vr0.s16",
                             "ret %esp.p32 <- [%esp.p32+0] {used eax} {ret s16} {exit}",
                             "ret %esp.p32 <- [%esp.p32+0] {ret} {exit}",
                             "ret %esp.p32 <- [%esp.p32+0] {used st} {ret f32} {exit}",
                         }));
}

// ---------------------------------------------------------------- variable arguments

Instr* builtin(const char* name, Opnd dst, std::vector<Opnd> srcs) {
  Instr* instr = new_instr_alm(vm::ANY);
  for (Opnd s : srcs) append_src(instr, s);
  if (!is_null(dst)) set_dst(instr, dst);
  // The list is empty, since the operands travel as sources; it is the note itself that marks the
  // instruction as a builtin. BuiltinChecks leaves it out to provoke the error.
  set_note(instr, k_builtin_args, new ListNote<AnnotableObject*>());
  set_note(instr, k_instr_opcode, new OneNote<IdString>(IdString(name)));
  return instr;
}

// The parameter is an s16 but fills a 4-byte argument slot, so the variable arguments start at
// &last+4 and not at +2. The third operand of va_start chooses the form: 1 gives the address after
// last, 0 gives %ebp+8, where the arguments begin above the saved ebp and the return address.
TEST_F(X86Select, VariableArguments) {
  auto* last = create_parameter_symbol(world().env, get_qualified_type_of(t_s16()), "last", false);
  proc->get_symbol_table()->add_symbol(last);
  proc->append_formal_parameter(last);
  // Without this flag va_start fails a check, as the end of BuiltinChecks shows.
  frame()->is_varargs = true;
  Opnd ap = v("ap", t_p32());
  Opnd next = vr(get_sized_pointer_type(t_f64()));
  add(builtin("__builtin_va_start", Opnd(), {ap, make_var_opnd(last), imm(1, t_s32())}));
  add(builtin("__builtin_va_start", Opnd(), {ap, make_var_opnd(last), imm(0, t_s32())}));
  // The result is the old value of ap, and only then is ap advanced, by 8, the size of the f64
  // that the result points to. The va_end that follows leaves no instruction behind.
  add(builtin("__builtin_va_arg", next, {ap}));
  add(builtin("__builtin_va_end", Opnd(), {ap}));
  EXPECT_EQ(translate(), lines({
                             "lea ap <- [&last+4]",
                             "lea ap <- [%ebp.p32+8]",
                             "mov $vr0.p32 <- ap",
                             "mov $vr1.p32 <- ap",
                             "add $vr1.p32, %eflags.u32 <- $vr1.p32, $8.s32",
                             "mov ap <- $vr1.p32",
                         }));
  // The lea exposes the parameter's address, so the symbol has to be marked; later code could
  // otherwise assume that last is not reached through memory.
  EXPECT_TRUE(is_addr_taken(last));
}

TEST_F(X86Select, BuiltinChecks) {
  // The instruction has a known builtin's name but lacks the k_builtin_args note, so it is refused
  // before the name counts.
  Instr* plain = new_instr_alm(vm::ANY);
  set_note(plain, k_instr_opcode, new OneNote<IdString>(IdString("__builtin_va_end")));
  add(plain);
  EXPECT_EQ(failure_of([&] { translate(); }), "Found an ANY instruction that's not a builtin");
  // A refused instruction would still be in the body, so the fixture is renewed before the next
  // one is added.
  TearDown();
  SetUp();
  add(builtin("__builtin_frobnicate", Opnd(), {}));
  EXPECT_EQ(failure_of([&] { translate(); }), "translate_any() -- unexpected builtin name");
  TearDown();
  SetUp();
  // The fresh frame has not been marked as varargs, which is what makes an otherwise known builtin
  // fail here.
  add(builtin("__builtin_va_start", Opnd(), {v("ap", t_p32()), imm(0, t_s32()), imm(0, t_s32())}));
  EXPECT_EQ(failing_check(), " @x86/translate:890") << "not a varargs procedure";
}

}  // namespace
