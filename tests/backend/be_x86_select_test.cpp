// The x86 instruction selection, first half: the simple translations, the
// parameter transfer, floating-point code on the x87 stack model,
// conversions, loads, stores and aggregate moves. Each case compares the
// listing over virtual registers with a golden one.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "be_x86_select.h"
#include "ir_utils.h"

using namespace x86_select;
namespace vm = suifvm;

namespace {

// The generator that the fixture holds in cg and the one the target hands out must be the same
// object, so that state set through one is seen through the other.
TEST_F(X86Select, ContextHandsOutOneCodeGenerator) {
  EXPECT_NE(cg, nullptr);
  EXPECT_EQ(target_code_gen(), cg);
}

TEST_F(X86Select, SimpleTranslations) {
  // Virtual registers are numbered in the order of the vr calls, so a prints as $vr0 and p as
  // $vr1. Reordering these calls changes the golden text.
  Opnd a = vr(t_s32()), p = vr(t_p32());
  VariableSymbol* x = var("x", t_s32());
  CodeLabelSymbol* l = world().label((name + "_l").c_str());
  add(new_instr_alm(vm::null_op));                                  // dropped: no notes
  add(new_instr_alm(vm::NOP));                                      // dropped
  add(new_instr_alm(a, vm::LDC, imm(-7, t_s32())));
  add(new_instr_alm(p, vm::LDA, make_addr_sym_opnd(x)));
  add(new_instr_alm(a, vm::MOV, make_var_opnd(x)));
  add(new_instr_cti(vm::JMP, l));
  // An indirect jump has no label; its target is the address in p, which the listing shows as a
  // source operand without an arrow.
  add(new_instr_cti(vm::JMPI, nullptr, p));
  add(new_instr_label(l));
  EXPECT_EQ(translate(), lines({
                             "mov $vr0.s32 <- $-7.s32",
                             "lea $vr1.p32 <- &x",
                             "mov $vr0.s32 <- x",
                             "jmp -> " + name + "_l",
                             "jmp $vr1.p32",
                             name + "_l:",
                         }));
}

// An unsigned constant above the int range prints as the negative number with the same 32 bits:
// 4294967295 - 4294967296 gives $-1, and 2147483648 - 4294967296 gives $-2147483648.
TEST_F(X86Select, ImmediatesOutsideTheIntRangeAreTakenModulo2To32) {
  Opnd a = vr(t_u32());
  add(new_instr_alm(a, vm::LDC, make_immed_int_opnd(IInteger(4294967295u), t_u32())));
  // Destination and first source are the same register here, yet the copy that starts the
  // two-address form is still emitted, as a move of $vr0 to itself.
  add(new_instr_alm(a, vm::AND, a, make_immed_int_opnd(IInteger(2147483648u), t_u32())));
  EXPECT_EQ(translate(), lines({
                             "mov $vr0.u32 <- $-1.u32",
                             "mov $vr0.u32 <- $vr0.u32",
                             "and $vr0.u32, %eflags.u32 <- $vr0.u32, $-2147483648.u32",
                         }));
}

// An x86 operation overwrites its first source, so the selector copies that source into the
// destination and then operates on the copy. This keeps a and b intact for later uses.
TEST_F(X86Select, TwoAddressFormWithARegisterOrAVariableDestination) {
  Opnd a = vr(t_s32()), b = vr(t_s32()), d = vr(t_s32());
  Opnd x = v("x", t_s32());
  add(new_instr_alm(d, vm::XOR, a, b));
  // With a variable as destination the work is done in a fresh register, $vr3, the next number
  // after d, and the result is moved to x as a last step.
  add(new_instr_alm(x, vm::XOR, a, b));
  add(new_instr_alm(d, vm::NOT, a));
  EXPECT_EQ(translate(), lines({
                             "mov $vr2.s32 <- $vr0.s32",
                             "xor $vr2.s32, %eflags.u32 <- $vr2.s32, $vr1.s32",
                             "mov $vr3.s32 <- $vr0.s32",
                             "xor $vr3.s32, %eflags.u32 <- $vr3.s32, $vr1.s32",
                             "mov x <- $vr3.s32",
                             "mov $vr2.s32 <- $vr0.s32",
                             "not $vr2.s32, %eflags.u32 <- $vr2.s32",
                         }));
}

// Makes a formal parameter of the procedure. The symbol goes into the symbol table and onto the
// end of the formal list, so the order of the calls is the order of the parameters that the entry
// marker walks through.
ParameterSymbol* parameter(ProcedureDefinition* proc, const char* name, Type* type) {
  auto* p = create_parameter_symbol(world().env, get_qualified_type_of(type), name, false);
  proc->get_symbol_table()->add_symbol(p);
  proc->append_formal_parameter(p);
  return p;
}

// Integers and pointers are moved from their slots to the parameter symbols. The float r and the
// record rec get no move, but they do not end the walk: c after r and q after rec are still
// transferred.
TEST_F(X86Select, EntryMarkerLoadsIntegerParametersFromTheirSlots) {
  parameter(proc, "i", t_s32());
  parameter(proc, "r", t_f32());
  parameter(proc, "c", t_u8());
  parameter(proc, "rec", record_type(8, 32));
  parameter(proc, "q", t_p32());
  add(marker_with_proc_entry());
  EXPECT_EQ(translate(), lines({
                             "null {entry}",
                             "mov i <- &i",
                             "mov c <- &c",
                             "mov q <- &q",
                         }));
}

// A further formal after va_alist trips a check instead of being skipped. The expected text ends
// in the place of the check, which tells it from the other checks of the selector.
TEST_F(X86Select, VaAlistMustBeTheLastParameter) {
  parameter(proc, "a", t_s32());
  parameter(proc, "va_alist", t_s32());
  parameter(proc, "b", t_s32());
  add(marker_with_proc_entry());
  EXPECT_EQ(failing_check(), " @x86/translate:127");
}

// In the last position va_alist is accepted and gets no move of its own, so the listing stops
// after a.
TEST_F(X86Select, VaAlistEndsTheTransfer) {
  parameter(proc, "a", t_s32());
  parameter(proc, "va_alist", t_s32());
  add(marker_with_proc_entry());
  EXPECT_EQ(translate(), lines({"null {entry}", "mov a <- &a"}));
}

TEST_F(X86Select, LineMarks) {
  Instr* mark = new_instr_dot(vm::MRK);
  set_note(mark, k_line, new LineNote(7, "design.vhd"));
  add(mark);
  add(new_instr_alm(vr(t_s32()), vm::LDC, imm(1, t_s32())));
  translate();
  // The count comes first because the loop would pass without looking at anything if the body were
  // empty. The two instructions are the null of the mark and the mov of the constant.
  ASSERT_EQ(instr_count(body), 2);
  for (InstrHandle h = instrs_begin(body); h != instrs_end(body); ++h) {
    auto* line = static_cast<LineNote*>(get_note(*h, k_line));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->get_line(), 7);
  }
  EXPECT_EQ(get_instr_opcode(*instrs_begin(body)), opcode_null);
}

// The first note is complete, so the failure shows that a further line note on the same mark is
// examined as well, and that an empty file name is refused there.
TEST_F(X86Select, LineMarkWithASecondLineNoteOfNoFile) {
  Instr* mark = new_instr_dot(vm::MRK);
  set_note(mark, k_line, new LineNote(7, "design.vhd"));
  set_note(mark, k_line, new LineNote(8, ""));
  add(mark);
  EXPECT_EQ(failing_check(), "line note with null file name @x86/translate:164");
}

// An aggregate load emits no code by itself; it waits for the store that consumes it. Here no
// store follows, so the pending load is caught when the generator finishes, in code_gen rather
// than in translate.
TEST_F(X86Select, AggregateLoadWithoutConsumerStopsAtFinish) {
  Opnd r = vr(record_type(12, 32));
  add(new_instr_alm(r, vm::LOD, make_addr_sym_opnd(var("x", record_type(12, 32)))));
  EXPECT_EQ(failing_check(), " @x86/code_gen:48");
}

// These opcodes have no translation and each stops at a check of its own, so the expected place
// differs from case to case.
TEST_F(X86Select, UnsupportedOpcodes) {
  struct Case { int opcode; int line; };
  for (Case c : {Case{vm::MIN, 850}, Case{vm::MAX, 856}, Case{vm::MOD, 862}, Case{vm::ROT, 868}}) {
    // A failed check leaves a half-translated body behind, so each case gets a fresh fixture.
    // TearDown comes first because the framework has already called SetUp once; the framework's
    // own TearDown then matches the last SetUp. Operands must be made after this point, as they
    // belong to the new body.
    TearDown();
    SetUp();
    Opnd a = vr(t_s32()), b = vr(t_s32());
    add(new_instr_alm(vr(t_s32()), c.opcode, a, b));
    EXPECT_EQ(failing_check(), " @x86/translate:" + std::to_string(c.line));
  }
}

// ---------------------------------------------------------------- x87 code

TEST_F(X86Select, FloatExpressionsAndTheirExchanges) {
  Opnd a = v("a", t_f32()), b = v("b", t_f32()), c = v("c", t_f32()), c2 = v("c2", t_f32()), c3 = v("c3", t_f32());
  Opnd r0 = vr(t_f32()), r1 = vr(t_f32()), r2 = vr(t_f32());
  add(new_instr_alm(c, vm::ADD, a, b));                 // variables: fld, fld, faddp, fstp
  // The last value pushed is on top, so a ends up in st(1) and b in st. In this listing fsubrp
  // computes st(1) - st, which gives a - b = 5 - 2 = 3 for r2.
  add(new_instr_alm(r0, vm::MOV, a));                   // a, then b on the stack
  add(new_instr_alm(r1, vm::MOV, b));
  add(new_instr_alm(r2, vm::SUB, r0, r1));              // b on top: no fxch
  add(new_instr_alm(r0, vm::MOV, b));                   // pushed b first, then a
  add(new_instr_alm(r1, vm::MOV, a));
  add(new_instr_alm(r1, vm::SUB, r0, r1));              // ... b - a needs no fxch either
  // r1 is on top with b - a = -3, and r2 lies below it with 3. The first operand is therefore in
  // st, and fsubp, which computes st - st(1), gives -3 - 3 = -6 without an exchange.
  add(new_instr_alm(r0, vm::SUB, r1, r2));              // r2 is deeper: the reversed subtract
  add(new_instr_alm(c2, vm::MOV, r0));
  // The chain works on the top of the stack in place: fchs makes -5, the move to r1 only renames
  // the top, and fabs makes 5. After b is loaded above it, fdivrp computes st(1) / st = 5 / 2 =
  // 2.5.
  add(new_instr_alm(r0, vm::NEG, a));
  add(new_instr_alm(r1, vm::MOV, r0));                  // on top already: nothing
  add(new_instr_alm(r2, vm::ABS, r1));
  add(new_instr_alm(c3, vm::DIV, r2, b));
  EXPECT_EQ(translate(), lines({
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "fld %st.f32, %fpsr.u16 <- &b",
                             "faddp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                             "fstp &c, %fpsr.u16 <- %st.f32",
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "fld %st.f32, %fpsr.u16 <- &b",
                             "fsubrp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                             "fld %st.f32, %fpsr.u16 <- &b",
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "fsubrp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                             "fsubp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                             "fstp &c2, %fpsr.u16 <- %st.f32",
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "fchs %st.f32, %fpsr.u16 <- %st.f32, %st.f32",
                             "fabs %st.f32, %fpsr.u16 <- %st.f32, %st.f32",
                             "fld %st.f32, %fpsr.u16 <- &b",
                             "fdivrp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                             "fstp &c3, %fpsr.u16 <- %st.f32",
                         }));
  // The listing alone would not show a subtract or divide with its operands swapped, so the code
  // is also run on numbers. Since 5 and 2 differ, a reversed operation gives another result, and
  // the values are exact in binary, which permits comparing with EXPECT_EQ.
  std::map<std::string, double> memory = {{"a", 5}, {"b", 2}};
  run_x87(body, memory);
  EXPECT_EQ(memory["c"], 7.0);
  EXPECT_EQ(memory["c2"], (2.0 - 5) - (5.0 - 2));
  EXPECT_EQ(memory["c3"], 2.5);
}

// A first operand that comes on top while the second is on the stack
// already: the reversed divide or subtract, with no exchange.
TEST_F(X86Select, FirstOperandOnTopTakesTheReversedOperation) {
  Opnd a = v("a", t_f32()), b = v("b", t_f32());
  Opnd q = v("q", t_f32()), d = v("d", t_f32()), q2 = v("q2", t_f32());
  Opnd r0 = vr(t_f32()), r1 = vr(t_f32());
  add(new_instr_alm(r0, vm::MOV, b));
  // b is on the stack before the variable a is loaded, so the dividend is in st and the divisor in
  // st(1). fdivp computes st / st(1) = 5 / 2; fdivrp would give 0.4.
  add(new_instr_alm(q, vm::DIV, a, r0));                // a loaded above b
  add(new_instr_alm(r0, vm::MOV, b));
  add(new_instr_alm(d, vm::SUB, a, r0));
  // The same layout reached with both operands in registers: the choice of instruction depends on
  // where the operands lie, not on whether the first one had to be loaded.
  add(new_instr_alm(r0, vm::MOV, b));
  add(new_instr_alm(r1, vm::MOV, a));
  add(new_instr_alm(q2, vm::DIV, r1, r0));              // a on top, b below it
  EXPECT_EQ(translate(), lines({
                             "fld %st.f32, %fpsr.u16 <- &b",
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "fdivp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                             "fstp &q, %fpsr.u16 <- %st.f32",
                             "fld %st.f32, %fpsr.u16 <- &b",
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "fsubp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                             "fstp &d, %fpsr.u16 <- %st.f32",
                             "fld %st.f32, %fpsr.u16 <- &b",
                             "fld %st.f32, %fpsr.u16 <- &a",
                             "fdivp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                             "fstp &q2, %fpsr.u16 <- %st.f32",
                         }));
  std::map<std::string, double> memory = {{"a", 5}, {"b", 2}};
  run_x87(body, memory);
  EXPECT_EQ(memory["q"], 2.5);
  EXPECT_EQ(memory["d"], 3.0);
  EXPECT_EQ(memory["q2"], 2.5);
}

// Operands pushed out of order leave a first operand deeper than st(1);
// the result is named where it really is.
TEST_F(X86Select, DeepFirstOperandsKeepTheirValues) {
  Opnd a = v("a", t_f32()), b = v("b", t_f32()), c = v("c", t_f32()), d = v("d", t_f32()), e = v("e", t_f32());
  Opnd x = v("x", t_f32()), y = v("y", t_f32()), z = v("z", t_f32());
  Opnd ra = vr(t_f32()), rb = vr(t_f32()), rc = vr(t_f32()), rd = vr(t_f32()), re = vr(t_f32());
  Opnd ab = vr(t_f32()), cd = vr(t_f32()), sum = vr(t_f32()), diff = vr(t_f32());
  // Pushes a first and e last, so that e is on top and a is at st(4). The products below then name
  // operands that are not at the top of the stack.
  for (auto [reg, val] : {std::pair{ra, a}, {rb, b}, {rc, c}, {rd, d}, {re, e}}) add(new_instr_alm(reg, vm::MOV, val));
  add(new_instr_alm(ab, vm::MUL, ra, rb));
  add(new_instr_alm(cd, vm::MUL, rc, rd));
  add(new_instr_alm(sum, vm::ADD, ab, cd));
  // re was pushed before the sum was formed and has to keep its name while the values around it
  // are consumed. The result is 15 + 77 - 13 = 79.
  add(new_instr_alm(diff, vm::SUB, sum, re));
  add(new_instr_alm(x, vm::MOV, diff));
  // A first operand three deep into a variable destination, and a compare
  // whose first operand is deep.
  Opnd r1 = vr(t_f32()), r2 = vr(t_f32()), r3 = vr(t_f32());
  add(new_instr_alm(r1, vm::MOV, a));
  add(new_instr_alm(r2, vm::MOV, b));
  add(new_instr_alm(r3, vm::MOV, c));
  // c is on top, b in st(1) and a in st(2). The division takes the outer two and must leave b
  // reachable under the name r2; the store to z below proves that it does.
  add(new_instr_alm(y, vm::DIV, r1, r3));
  add(new_instr_alm(z, vm::MOV, r2));
  // The listing is not compared here. Any exchanges that keep the values right are acceptable, so
  // the test judges the code by the results of running it.
  translate();
  std::map<std::string, double> memory = {{"a", 3}, {"b", 5}, {"c", 7}, {"d", 11}, {"e", 13}};
  // The inputs are distinct primes, so an operand taken from the wrong stack position shows up as
  // a different result.
  run_x87(body, memory);
  EXPECT_EQ(memory["x"], 3.0 * 5 + 7.0 * 11 - 13);
  EXPECT_EQ(memory["y"], 3.0 / 7);
  EXPECT_EQ(memory["z"], 5.0);
}

// Zero and one have load instructions of their own, fldz and fld1. Another constant is placed in a
// generated variable, here _var0, and loaded from memory.
TEST_F(X86Select, FloatConstants) {
  Opnd r0 = vr(t_f32()), r1 = vr(t_f32()), r2 = vr(t_f64());
  Opnd x = v("x", t_f64());
  add(new_instr_alm(r0, vm::LDC, make_immed_string_opnd("0.0", t_f32())));
  add(new_instr_alm(r1, vm::LDC, make_immed_string_opnd("1.0", t_f32())));
  add(new_instr_alm(r2, vm::LDC, make_immed_string_opnd("2.5", t_f64())));
  add(new_instr_alm(x, vm::LDC, make_immed_string_opnd("0.0", t_f64())));
  // r2 is on top with 2.5 and r1 below it with 1.0, so one faddp stores 3.5 over the zero in x. r0
  // is still on the stack for the next addition, which gives 0.0 + 3.5.
  add(new_instr_alm(x, vm::ADD, r2, r1));
  add(new_instr_alm(x, vm::ADD, r0, x));
  EXPECT_EQ(translate(), lines({
                             "fldz %st.f32, %fpsr.u16",
                             "fld1 %st.f32, %fpsr.u16",
                             "fld %st.f64, %fpsr.u16 <- &_var0",
                             "fldz %st.f32, %fpsr.u16",
                             "fstp &x, %fpsr.u16 <- %st.f64",
                             "faddp %st(1).f64, %fpsr.u16 <- %st(1).f64, %st.f32",
                             "fstp &x, %fpsr.u16 <- %st.f64",
                             "fld %st.f64, %fpsr.u16 <- &x",
                             "faddp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f64",
                             "fstp &x, %fpsr.u16 <- %st.f64",
                         }));
  // The value of the generated constant is supplied by hand, because the simulated run starts from
  // this map.
  std::map<std::string, double> memory = {{"_var0", 2.5}};
  run_x87(body, memory);
  EXPECT_EQ(memory["x"], 3.5);
}

TEST_F(X86Select, FloatConstantOfAnUnknownSize) {
  // The value is 2.0 because 0.0 and 1.0 take their own instructions, while this one needs a
  // constant in memory, whose size has to be recognized.
  add(new_instr_alm(vr(t_f128()), vm::LDC, make_immed_string_opnd("2.0", t_f128())));
  EXPECT_EQ(failure_of([&] { translate(); }), "create_fld_const() -- unrecognized FP ldc size (128 bits)");
}

// Neither operand was ever loaded. The message names vr1, which is b, so the second operand is the
// one found missing first.
TEST_F(X86Select, FloatOperandMissingFromTheStack) {
  Opnd a = vr(t_f32()), b = vr(t_f32());
  add(new_instr_alm(v("x", t_f32()), vm::ADD, a, b));
  EXPECT_EQ(failure_of([&] { translate(); }), "FpStack::exchange() -- vr1 not on FpStack");
}

// ---------------------------------------------------------------- conversions

TEST_F(X86Select, IntegerConversionsExtendByTheSourceAlone) {
  // The source type decides the kind of extension: s8 to u32 is movs, although the destination is
  // unsigned, and u8 to s32 is movz. Conversions to the same or a smaller size are a plain mov.
  Type* types[] = {t_u8(), t_s8(), t_u16(), t_s16(), t_u32(), t_s32()};
  // Rows: source; columns: destination, in the order of `types`.
  const char* table[6][6] = {
      {"mov", "mov", "movz", "movz", "movz", "movz"},
      {"mov", "mov", "movs", "movs", "movs", "movs"},
      {"mov", "mov", "mov", "mov", "movz", "movz"},
      {"mov", "mov", "mov", "mov", "movs", "movs"},
      {"mov", "mov", "mov", "mov", "mov", "mov"},
      {"mov", "mov", "mov", "mov", "mov", "mov"},
  };
  std::vector<std::string> golden;
  for (int s = 0; s < 6; ++s) {
    for (int d = 0; d < 6; ++d) {
      // Each pair gets new registers, and the golden line is built from their printed names, so
      // the 36 expectations need no numbering by hand.
      Opnd src = vr(types[s]), dst = vr(types[d]);
      add(new_instr_alm(dst, vm::CVT, src));
      golden.push_back(std::string(table[s][d]) + " " + opnd_text(dst) + " <- " + opnd_text(src));
    }
  }
  Opnd p = vr(t_p32()), c = vr(t_u8());
  add(new_instr_alm(p, vm::CVT, c));  // pointers count as unsigned
  golden.push_back("movz " + opnd_text(p) + " <- " + opnd_text(c));
  EXPECT_EQ(translate(), lines(golden));
}

TEST_F(X86Select, ConversionsBetweenIntegersAndFloats) {
  Opnd i = vr(t_s32()), f = vr(t_f64()), g = vr(t_f32());
  Opnd x = v("x", t_f32()), n = vr(t_s16());
  // The x87 loads integers from memory only, so the register is first stored in a temporary,
  // _var0, and fild reads it from there.
  add(new_instr_alm(f, vm::CVT, i));
  add(new_instr_alm(g, vm::CVT, f));   // floating to floating: a renaming
  add(new_instr_alm(x, vm::CVT, g));
  add(new_instr_alm(f, vm::CVT, x));
  // The control word is stored twice: _var1 keeps the original, _var2 is changed and loaded. The
  // mask 62463 is 0xF3FF and clears bits 10 and 11, the rounding control, which selects rounding
  // to nearest. Once loaded, _var2 is free to receive the integer from fistp. The last fldcw puts
  // the original mode back; without it later code would run with the changed rounding.
  add(new_instr_alm(n, vm::CVT, f));
  EXPECT_EQ(translate(), lines({
                             "mov &_var0 <- $vr0.s32",
                             "fild %st.s32, %fpsr.u16 <- &_var0",
                             "fstp &x, %fpsr.u16 <- %st.f32",
                             "fld %st.f32, %fpsr.u16 <- &x",
                             "fstcw &_var1 <- %fpsr.u16",
                             "fstcw &_var2 <- %fpsr.u16",
                             "and &_var2, %eflags.u32 <- $62463.u16",
                             "fldcw %fpsr.u16 <- &_var2",
                             "fistp &_var2, %fpsr.u16 <- %st.s32",
                             "mov $vr3.s16 <- &_var2",
                             "fldcw %fpsr.u16 <- &_var1",
                         }));
  // The code reaches the temporaries through their addresses, so their symbols must be marked as
  // address-taken, or later passes could treat them as plain scalars.
  for (const char* temporary : {"_var0", "_var1", "_var2"}) {
    VariableSymbol* symbol = lookup_var(proc->get_symbol_table(), String(temporary));
    ASSERT_NE(symbol, nullptr) << temporary;
    EXPECT_TRUE(is_addr_taken(symbol)) << temporary;
  }
}

TEST_F(X86Select, ConversionChecks) {
  struct Case { Type* from; Type* to; int line; };
  const Case cases[] = {
      {t_s16(), t_f32(), 114},  // only 32-bit integers reach the x87
      {t_f32(), generic_types[slot_i64], 174},
      {generic_types[slot_i64], t_s32(), 182},
      {t_s32(), generic_types[slot_i64], 183},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Opnd from = vr(c.from), to = vr(c.to);
    // A floating-point source must be on the x87 stack before it can be converted. Loading it
    // first leaves the 64-bit destination as the sole reason for the failure.
    if (is_floating_point(c.from)) add(new_instr_alm(from, vm::LDC, make_immed_string_opnd("2.5", c.from)));
    add(new_instr_alm(to, vm::CVT, from));
    EXPECT_EQ(failing_check(), " @x86/translate_cvt:" + std::to_string(c.line));
  }
}

// ---------------------------------------------------------------- loads, stores, aggregate moves

TEST_F(X86Select, ScalarLoadsAndStores) {
  Opnd p = vr(t_p32()), i = vr(t_s32()), f = vr(t_f64());
  Opnd x = v("x", t_f64());
  add(new_instr_alm(i, vm::LOD, mem(p, t_s32())));
  add(new_instr_alm(mem(p, t_s32()), vm::STR, i));
  add(new_instr_alm(f, vm::LOD, mem(p, t_f64())));  // only an fld: f names the top
  // fstp pops the value, so the stack is empty again before the next load.
  add(new_instr_alm(mem(p, t_f64()), vm::STR, f));
  add(new_instr_alm(x, vm::LOD, mem(p, t_f64())));
  add(new_instr_alm(mem(p, t_f64()), vm::STR, x));
  Opnd q = vr(t_p32());
  // A scalar MEMCPY becomes a load and a store through a new register, $vr4, since an x86 mov
  // cannot take two memory operands.
  add(new_instr_alm(mem(q, t_s32()), vm::MEMCPY, mem(p, t_s32())));
  EXPECT_EQ(translate(), lines({
                             "mov $vr1.s32 <- [$vr0.p32+0].s32",
                             "mov [$vr0.p32+0].s32 <- $vr1.s32",
                             "fld %st.f64, %fpsr.u16 <- [$vr0.p32+0].f64",
                             "fstp [$vr0.p32+0].f64, %fpsr.u16 <- %st.f64",
                             "fld %st.f64, %fpsr.u16 <- [$vr0.p32+0].f64",
                             "fstp &x, %fpsr.u16 <- %st.f64",
                             "fld %st.f64, %fpsr.u16 <- &x",
                             "fstp [$vr0.p32+0].f64, %fpsr.u16 <- %st.f64",
                             "mov $vr4.s32 <- [$vr0.p32+0].s32",
                             "mov [$vr3.p32+0].s32 <- $vr4.s32",
                         }));
}

// A one-word record moves through a single register, small ones are unrolled, and large ones use a
// repeated string move. The unrolled copy takes the widest pieces first: 7 bytes are 4 + 2 + 1 at
// offsets 0, 4 and 6.
TEST_F(X86Select, AggregateMovesBySize) {
  struct Case { int bytes, align; std::vector<std::string> golden; };
  // In the string cases the alignment sets the element: 8 bits gives movsb, 16 movsw and 32 movsl.
  // The count is the size divided by the element, so 200 / 4 = 50 and 203 / 2 = 101 with one byte
  // left. That byte is moved at offset 0 because %esi and %edi have already advanced past the
  // rest. cld makes them count upwards.
  const Case cases[] = {
      {4, 32, {"mov $vr2.m32 <- [$vr0.p32+0].m32", "mov [$vr1.p32+0].m32 <- $vr2.m32"}},
      {7, 32,
       {"null # BEGIN structure move", "lea $vr3.p32 <- [$vr0.p32+0].m56", "lea $vr4.p32 <- [$vr1.p32+0].m56",
        "mov $vr5.u32 <- [$vr3.p32+0].u32", "mov [$vr4.p32+0].u32 <- $vr5.u32",
        "mov $vr6.u16 <- [$vr3.p32+4].u16", "mov [$vr4.p32+4].u16 <- $vr6.u16",
        "mov $vr7.u8 <- [$vr3.p32+6].u8", "mov [$vr4.p32+6].u8 <- $vr7.u8", "null # END structure move"}},
      {12, 32,
       {"null # BEGIN structure move", "lea $vr3.p32 <- [$vr0.p32+0].m96", "lea $vr4.p32 <- [$vr1.p32+0].m96",
        "mov $vr5.u32 <- [$vr3.p32+0].u32", "mov [$vr4.p32+0].u32 <- $vr5.u32",
        "mov $vr6.u32 <- [$vr3.p32+4].u32", "mov [$vr4.p32+4].u32 <- $vr6.u32",
        "mov $vr7.u32 <- [$vr3.p32+8].u32", "mov [$vr4.p32+8].u32 <- $vr7.u32", "null # END structure move"}},
      {129, 8,
       {"null # BEGIN structure move", "mov %esi.p32 <- $vr0.p32", "mov %edi.p32 <- $vr1.p32", "cld",
        "mov %ecx.u32 <- $129.u32",
        "movsb %edi.p32, %esi.p32, %ecx.u32 <- [%esi.p32+0].u8, %ecx.u32, %eflags.u32 {rep}",
        "null # END structure move"}},
      {200, 32,
       {"null # BEGIN structure move", "mov %esi.p32 <- $vr0.p32", "mov %edi.p32 <- $vr1.p32", "cld",
        "mov %ecx.u32 <- $50.u32",
        "movsl %edi.p32, %esi.p32, %ecx.u32 <- [%esi.p32+0].u32, %ecx.u32, %eflags.u32 {rep}",
        "null # END structure move"}},
      {203, 16,
       {"null # BEGIN structure move", "mov %esi.p32 <- $vr0.p32", "mov %edi.p32 <- $vr1.p32", "cld",
        "mov %ecx.u32 <- $101.u32",
        "movsw %edi.p32, %esi.p32, %ecx.u32 <- [%esi.p32+0].u16, %ecx.u32, %eflags.u32 {rep}",
        "mov $vr3.u8 <- [%esi.p32+0].u8", "mov [%edi.p32+0].u8 <- $vr3.u8", "null # END structure move"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TearDown();
    SetUp();
    Type* type = record_type(c.bytes, c.align);
    Opnd p = vr(t_p32()), q = vr(t_p32()), r = vr(type);
    // The load and the store together produce one move sequence. r takes number 2 even where it is
    // not printed, which is why the longer cases go on with $vr3.
    add(new_instr_alm(r, vm::LOD, mem(p, type)));
    add(new_instr_alm(mem(q, type), vm::STR, r));
    EXPECT_EQ(translate(), lines(c.golden));
  }
}

TEST_F(X86Select, AggregateMovesAtTheSizeLimitStayUnrolled) {
  // 128 bytes still copy through 32 pairs of moves; a variable destination
  // and source are addressed by their symbols.
  Type* type = record_type(128, 32);
  Opnd from = make_addr_sym_opnd(var("from", type)), to = make_addr_sym_opnd(var("to", type));
  add(new_instr_alm(to, vm::MEMCPY, from));
  std::string text = translate();
  EXPECT_EQ(text.substr(0, text.find("mov $")), "null # BEGIN structure move\nlea $vr1.p32 <- &from\nlea $vr2.p32 <- &to\n");
  // 128 / 4 gives 32 pairs. Registers $vr3 to $vr34 hold the data, and the last pair is at offset
  // 31 * 4 = 124, directly before the end marker.
  EXPECT_NE(text.find("mov [$vr2.p32+124].u32 <- $vr34.u32\nnull # END structure move\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("movsl"), std::string::npos);
}

TEST_F(X86Select, AggregateStoreWithoutItsLoad) {
  Type* type = record_type(12, 32);
  Opnd p = vr(t_p32()), r = vr(type);
  // r was never loaded, so there is no source address to copy from, and the store stops at a
  // check.
  add(new_instr_alm(mem(p, type), vm::STR, r));
  EXPECT_EQ(failing_check(), " @x86/translate_ldst:74");
}

}  // namespace
