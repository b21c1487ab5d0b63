// The real "asm" pass over a file block of already-allocated procedures:
// the code file is loaded by a small loader that applies the relocations
// and fixups, and the procedures are called.
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "suif_asmutl/asm_output.h"
#include "suif_asmutl/asm_pass.h"
#include "suif_asmutl/data_layout.h"
#include "x86_encoder_world.h"
#include "x86_loader.h"

using namespace enc_test;
using namespace x86;

namespace {

// Declares a procedure by name in the external symbol table, with no body. The type is entered in
// the same table before the symbol that refers to it.
ProcedureSymbol* runtime_entry(const char* name) {
  auto* type = create_c_procedure_type(world().env, nullptr, false, false, 0, emptyIdString);
  world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
  auto* symbol = create_procedure_symbol(world().env, type, name, false, nullptr);
  world().file_set->get_external_symbol_table()->add_symbol(symbol);
  return symbol;
}

DataType* data_type(Type* t) { return ir_cast<DataType>(unqualify(t)); }

// A global 32-bit variable with an initial value block.
VariableSymbol* global(const char* name, ValueBlock* init) {
  auto* var = create_variable_symbol(world().env, get_qualified_type_of(type_s32()), name, false);
  world().file_block->get_symbol_table()->add_symbol(var);
  var->set_definition(create_variable_definition(world().env, var, 32, init, false));
  return var;
}

ValueBlock* int_block(long v) {
  return create_expression_value_block(world().env, create_int_constant(world().env, data_type(type_s32()), IInteger(v)));
}

// Builds a procedure body from instructions made while it is in focus.
ProcedureDefinition* procedure(const char* name, const std::function<void(InstrList*)>& body) {
  // The procedure is requested before the callback runs, so labels the callback creates come after
  // it. The list is attached only once it is complete.
  ProcedureDefinition* p = world().procedure(name);
  InstrList* list = new_instr_list();
  body(list);
  p->set_body(list);
  return p;
}

// After these two instructions the saved ebp is at offset 0 and the return address at 4. Arguments
// therefore begin at ebp + 8 and continue at 12 and 16, the offsets used by the bodies below.
void prologue(InstrList* l) {
  append(l, new_instr_alm(kPush, reg(kEbp)));
  append(l, new_instr_alm(reg(kEbp), kMov, reg(kEsp)));
}
// Leave resets esp from ebp before popping ebp, so the frame is dropped whatever esp holds. The
// plain return leaves the arguments for the caller to remove.
void epilogue(InstrList* l) {
  append(l, new_instr_alm(kLeave));
  append(l, new_instr_alm(kRet));
}

TEST(X86AsmPass, AssemblesLoadsAndRuns) {
  world();
  ProcedureSymbol* mod = runtime_entry("_mod");
  ProcedureSymbol* select = runtime_entry("_select_int");
  (void)runtime_entry("_memcpy");
  // The order in which the globals are created matters: the address checks below expect g, pointer
  // and later in consecutive 4-byte slots.
  VariableSymbol* g = global("g", int_block(1000));
  // A word holding the address of a variable laid out after it.
  VariableSymbol* pointer = global("pointer", nullptr);
  VariableSymbol* later = global("later", int_block(77));
  // The initial value is filled in afterwards because it needs the symbol of `later`, which did
  // not exist when pointer was created.
  pointer->get_definition()->set_initial_value(create_expression_value_block(
      world().env, create_symbol_address_expression(world().env, data_type(type_p32()), later)));

  // mod_plus(a, b) = _mod(a, b) + g + *pointer
  ProcedureDefinition* mod_plus = procedure("mod_plus", [&](InstrList* l) {
    prologue(l);
    // Arguments are pushed from right to left, so a ends up at the lowest address, as in a C call.
    // The caller then removes both words by adding 8 to esp.
    append(l, new_instr_alm(kPush, mem(kEbp, 12)));
    append(l, new_instr_alm(kPush, mem(kEbp, 8)));
    append(l, new_instr_cti(kCall, mod));
    append(l, new_instr_alm(reg(kEsp), kAdd, reg(kEsp), imm(8)));
    append(l, new_instr_alm(reg(kEax), kAdd, reg(kEax), make_var_opnd(g)));
    // Loads the contents of pointer, which is the address of later; the next instruction reads
    // through it to get 77. The result is right only if the stored address was fixed up for the
    // loaded image.
    append(l, new_instr_alm(reg(kEcx), kMov, make_var_opnd(pointer)));
    append(l, new_instr_alm(reg(kEax), kAdd, reg(kEax), mem(kEcx, 0)));
    epilogue(l);
  });
  // fgt(a, b) = a > b for floats: compare, fstsw, sahf, branch.
  ProcedureDefinition* fgt = procedure("fgt", [&](InstrList* l) {
    CodeLabelSymbol* yes = world().label("yes");
    CodeLabelSymbol* done = world().label("done");
    prologue(l);
    append(l, new_instr_alm(reg(kSt0), kFld, mem(kEbp, 8, 32, float_type(32))));
    // Loading b second pushes a down, so b is in st0 and a in st1. The question a > b thus becomes
    // whether st0 is below st1.
    append(l, new_instr_alm(reg(kSt0), kFld, mem(kEbp, 12, 32, float_type(32))));
    append(l, new_instr_alm(reg(kEflags), 246, reg(kSt0), reg(kSt0 + 1)));
    // The x87 status word goes through ax into the flags, where sahf puts the "below" condition in
    // the carry flag that jb tests. Equal operands leave carry clear and fall through to 0.
    append(l, new_instr_alm(reg(kEax), kFstsw, reg(kFpsr)));
    append(l, new_instr_alm(reg(kEflags), kSahf, reg(kEax)));
    append(l, new_instr_cti(129 /* jb */, yes));
    append(l, new_instr_alm(reg(kEax), kMov, imm(0)));
    append(l, new_instr_cti(kJmp, done));
    append(l, new_instr_label(yes));
    append(l, new_instr_alm(reg(kEax), kMov, imm(1)));
    append(l, new_instr_label(done));
    epilogue(l);
  });
  // loop_sum(n) = 1 + ... + n, with a backward loop and a forward jump
  // over more than 128 bytes of code that must not run.
  ProcedureDefinition* loop_sum = procedure("loop_sum", [&](InstrList* l) {
    CodeLabelSymbol* top = world().label("top");
    CodeLabelSymbol* out = world().label("out");
    CodeLabelSymbol* skip = world().label("skip");
    prologue(l);
    append(l, new_instr_alm(reg(kEcx), kMov, mem(kEbp, 8)));
    append(l, new_instr_alm(reg(kEax), kMov, imm(0)));
    append(l, new_instr_label(top));
    // The test comes before the addition, so n = 0 returns 0 at once. Only an exact zero ends the
    // loop, so n should not be negative.
    append(l, new_instr_alm(kCmp, reg(kEcx), imm(0)));
    append(l, new_instr_cti(kJz, out));
    append(l, new_instr_alm(reg(kEax), kAdd, reg(kEax), reg(kEcx)));
    append(l, new_instr_alm(reg(kEcx), kSub, reg(kEcx), imm(1)));
    append(l, new_instr_cti(kJmp, top));
    append(l, new_instr_label(out));
    append(l, new_instr_cti(kJmp, skip));
    // Each store carries a 32-bit displacement and a 32-bit immediate, ten bytes in all, so forty
    // of them take 400 bytes. That is beyond the reach of a one-byte jump displacement, and the
    // jump to skip needs the long form.
    for (int i = 0; i < 40; ++i) append(l, new_instr_alm(mem(kEbp, -4000), kMov, imm(100000)));
    append(l, new_instr_label(skip));
    epilogue(l);
  });
  // sel(c, a, b) = c ? a : b through the inline select sequence.
  ProcedureDefinition* sel = procedure("sel", [&](InstrList* l) {
    prologue(l);
    // The condition is pushed last and so lies lowest, followed by a and b. The 12 added to esp
    // afterwards removes these three words.
    append(l, new_instr_alm(kPush, mem(kEbp, 16)));
    append(l, new_instr_alm(kPush, mem(kEbp, 12)));
    append(l, new_instr_alm(kPush, mem(kEbp, 8)));
    append(l, new_instr_cti(kCall, select));
    append(l, new_instr_alm(reg(kEsp), kAdd, reg(kEsp), imm(12)));
    epilogue(l);
  });

  ScratchDir scratch;
  std::string code = asm386::make_scratch_file(scratch.path(), "code");
  ASSERT_FALSE(code.empty());
  // The hooks go in before asm_begin, so they are in place for the whole run. The errors recorded
  // by the loader are checked once the pass has ended.
  asm386::set_front_end_hooks(loader::hooks());
  asm386::asm_begin(code.c_str(), nullptr, world().file_set);
  asm386::AsmSuifPass pass(world().env);
  testing::internal::CaptureStdout();
  // The file block is processed before the procedures that refer to its globals. Finalize follows
  // the last procedure, and asm_end comes before the image is loaded from the code file.
  pass.do_file_block(world().file_block);
  for (ProcedureDefinition* p : {mod_plus, fgt, loop_sum, sel}) pass.do_procedure_definition(p);
  pass.finalize();
  std::string marks = testing::internal::GetCapturedStdout();
  asm386::asm_end();
  EXPECT_EQ(marks, "##########\n");
  EXPECT_TRUE(loader::recorded().errors.empty());

  // Layout: data from 0x100, templates after it, procedures on 16.
  EXPECT_EQ(asm386::get_asm_addr(g), 0x100);
  EXPECT_EQ(asm386::get_asm_addr(pointer), 0x104);
  EXPECT_EQ(asm386::get_asm_addr(later), 0x108);
  EXPECT_EQ(asm386::get_asm_addr(mod) % 16, 0);
  for (ProcedureDefinition* p : {mod_plus, fgt, loop_sum, sel}) {
    EXPECT_EQ(asm386::get_asm_addr(p->get_procedure_symbol()) % 16, 0);
    // The pass leaves each definition without a body, so the instruction lists cannot be reached
    // through it after this point.
    EXPECT_EQ(p->get_body(), nullptr);
  }

  loader::LoadedImage image(code);
  EXPECT_EQ(image.size() % 16, 0u);
  auto mod_plus_fn = image.entry<int (*)(int, int)>(mod_plus->get_procedure_symbol());
  // The result of _mod takes the sign of the divisor: -7 mod 2 is 1 and 7 mod -2 is -1, where the
  // C++ % operator would give -1 and 1. The sums are therefore 1078 and 1076.
  EXPECT_EQ(mod_plus_fn(-7, 2), 1 + 1000 + 77);
  EXPECT_EQ(mod_plus_fn(7, -2), -1 + 1000 + 77);
  auto fgt_fn = image.entry<int (*)(float, float)>(fgt->get_procedure_symbol());
  EXPECT_EQ(fgt_fn(2.5f, 1.0f), 1);
  EXPECT_EQ(fgt_fn(1.0f, 2.5f), 0);
  // Equal operands separate a strict comparison from one that also accepts equality.
  EXPECT_EQ(fgt_fn(1.0f, 1.0f), 0);
  auto loop_fn = image.entry<int (*)(int)>(loop_sum->get_procedure_symbol());
  EXPECT_EQ(loop_fn(10), 55);
  EXPECT_EQ(loop_fn(0), 0);
  auto sel_fn = image.entry<int (*)(int, int, int)>(sel->get_procedure_symbol());
  // A zero condition picks the last argument and a nonzero one the middle, so exchanged operands
  // would show up in both calls.
  EXPECT_EQ(sel_fn(0, 5, 9), 9);
  EXPECT_EQ(sel_fn(1, 5, 9), 5);
}

}  // namespace
