/*
 * Builds small C-like procedures as IR in the session's global tables, compiles them to i386 code
 * and keeps the result callable. Short helpers make expression nodes, Proc collects them into a
 * procedure, and each builder returns the symbol under which the loaded image later finds the
 * code. Compiled fixes the order: session, procedures, assembler hooks, passes, load. The session,
 * the assembler state and the loader's record are shared by the whole process, so a program makes
 * one Compiled. The functions are not inline, so a program can include this from one source file
 * only.
 */
#pragma once
// The back end end to end, shared by its test programs: procedures built
// with the IR builder, each with a C++ twin, and the code generator's own
// pass pipeline run once over them, the code loaded into executable memory
// with its relocations and fixups applied.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "asmsuif_386/asm_state.h"
#include "cfg/conversion_passes.h"
#include "cg_session.h"
#include "fin/suif_pass.h"
#include "gen/suif_pass.h"
#include "lsra/lsra.h"
#include "m2a/listing_pass.h"
#include "messages.h"
#include "s2m/suif_pass.h"
#include "driver.h"
#include "factory.h"
#include "ir_builder.h"
#include "machine/opnd.h"
#include "opcode_names.h"
#include "pipeline.h"
#include "runtime_decls.h"
#include "scratch_dir.h"
#include "x86_loader.h"
#include "x86_reference_functions.h"
#include "suif_asmutl/asm_output.h"
#include "suif_asmutl/asm_pass.h"

namespace pipeline_world {

using namespace reference;

// The pipeline registers the passes that the program links.
__attribute__((used)) void (*const linked_passes[])(SuifEnv*) = {init_s2m,    init_gen, init_il2cfg, init_lsra,
                                                                  init_cfg2il, init_fin, init_m2a};

// ---------------------------------------------------------------- building

SuifEnv* env() { return rt.env; }
// The builder takes the symbol table at the first call, so cg_session() has to run before anything
// here builds IR.
IrBuilder& builder() {
  static IrBuilder b(rt.internals->get_symbol_table());
  return b;
}
DataType* int_t() { return builder().default_int_type(); }
DataType* real_t() { return rt.real_type; }
DataType* bool_t() { return get_type_builder(env())->get_default_boolean_type(); }

// A procedure under construction: parameters, locals and a statement list
// that nested statements push and pop.
class Proc {
public:
  // The definition joins the file's definition block at once, with its body still empty. The order
  // in which Proc objects are made is therefore the order of the procedures in the file.
  Proc(const char* name, DataType* result) {
    auto* type = create_c_procedure_type(env(), result, false, false, 32, emptyIdString);
    rt.file_set->get_external_symbol_table()->append_symbol_table_object(type);
    symbol = create_procedure_symbol(env(), type, name, false, nullptr);
    rt.internals->get_symbol_table()->add_symbol(symbol);
    table = create_basic_symbol_table(env(), rt.internals->get_symbol_table());
    // This outermost list is the definition's body and stays at the bottom of the stack, so
    // statements added later land in the definition that already holds it.
    lists.push_back(create_statement_list(env()));
    def = create_procedure_definition(env(), symbol, lists.back(), table, create_definition_block(env()));
    symbol->set_definition(def);
    rt.internals->get_definition_block()->append_procedure_definition(def);
  }

  // The order of the calls is the order of the arguments, and has to match the C++ signature
  // through which a test calls the procedure. A parameter goes into both the symbol table and the
  // definition's formal list.
  VariableSymbol* param(const char* name, DataType* type) {
    auto* p = create_parameter_symbol(env(), get_qualified_type_of(type), name, false);
    table->add_symbol(p);
    def->append_formal_parameter(p);
    return p;
  }
  VariableSymbol* local(const char* name, DataType* type) {
    auto* v = create_variable_symbol(env(), get_qualified_type_of(type), name, false);
    table->add_symbol(v);
    return v;
  }
  CodeLabelSymbol* label(const char* name) {
    auto* l = create_code_label_symbol(env(), get_label_type_of(env()), name, false);
    table->add_symbol(l);
    return l;
  }

  // Appends to the innermost open list: the body, or the branch or loop that nest() is filling at
  // the moment.
  void add(Statement* s) { lists.back()->append_statement(s); }
  void set(VariableSymbol* v, Expression* e) { add(builder().store_var(v, e)); }
  void ret(Expression* e) { add(create_return_statement(env(), e)); }
  // The statement goes into the enclosing list and its arms are filled by running the callbacks
  // before if_ returns, so lambdas may capture the builder's locals by reference. Without an else
  // part the else list exists but stays empty.
  void if_(Expression* cond, const std::function<void()>& then_part, const std::function<void()>& else_part = nullptr) {
    StatementList* t = create_statement_list(env());
    StatementList* e = create_statement_list(env());
    add(create_if_statement(env(), cond, t, e));
    nest(t, then_part);
    if (else_part) nest(e, else_part);
  }
  void while_(Expression* cond, const std::function<void()>& body) {
    StatementList* b = create_statement_list(env());
    // Each loop gets its own pair of label symbols, though the names repeat within a procedure:
    // the sieve has three loops and so three pairs.
    add(create_while_statement(env(), cond, b, label("brk"), label("cont")));
    nest(b, body);
  }
  // Calls a runtime entry or another procedure; the result, if any, goes
  // into `dst`.
  void call(VariableSymbol* dst, Symbol* callee, std::vector<Expression*> args) {
    // The callee is given as an address expression, so runtime entries and procedures built here
    // are called alike. A null `dst` stands for a call without a result, as the time templates use
    // it.
    auto* c = create_call_statement(env(), dst, create_symbol_address_expression(env(), get_pointer_type_to(callee->get_type()), callee));
    for (Expression* a : args) c->append_argument(a);
    add(c);
  }

  ProcedureSymbol* symbol;
  ProcedureDefinition* def;
  SymbolTable* table;

private:
  // The push and pop are paired around the callback, so nested if_ and while_ calls return to the
  // list they started from.
  void nest(StatementList* list, const std::function<void()>& fill) {
    lists.push_back(list);
    fill();
    lists.pop_back();
  }
  std::vector<StatementList*> lists;
};

Expression* ld(VariableSymbol* v) { return builder().load_var(v); }
Expression* k(int value) { return builder().int_const(value); }
// Without a type the result is int, so float arithmetic has to pass real_t() at each operation,
// inner ones included.
Expression* bin(IdString op, Expression* a, Expression* b, DataType* type = nullptr) {
  return create_binary_expression(env(), type ? type : int_t(), op, a, b);
}
// The result is boolean whatever the operands are; floats and integers are compared through the
// same helper.
Expression* cmp(IdString op, Expression* a, Expression* b) { return bin(op, a, b, bool_t()); }
Expression* fk(const char* text) { return create_float_constant(env(), real_t(), String(text)); }
Expression* to(DataType* type, Expression* e) { return builder().convert(e, type); }
Expression* addr(Symbol* s) { return builder().sym_addr(s); }
// Gives the element's address, not its value: reads wrap it in load() and writes pass it to
// store(). The variable's type has to be an array type, whose element type decides what the
// pointer points to.
Expression* at(VariableSymbol* array, Expression* index) {
  auto* type = ir_cast<ArrayType>(TypeBuilder::unqualify(array->get_type()));
  DataType* element = ir_cast<DataType>(TypeBuilder::unqualify(type->get_element_type()));
  return create_array_reference_expression(env(), get_pointer_type_to(element), addr(array), index);
}
DataType* pointer_to(Type* t) { return get_pointer_type_to(t); }
// The bounds are inclusive, so 100 elements run from 0 to 99.
ArrayType* int_array(int count) {
  return get_type_builder(env())->get_array_type_from_bounds(get_qualified_type_of(int_t()), IInteger(0), IInteger(count - 1));
}
// A missing entry fails the test but does not stop it; the null symbol is still returned.
Symbol* entry(const char* name) {
  Symbol* s = runtime_entry(name);
  EXPECT_NE(s, nullptr) << name;
  return s;
}

// ---------------------------------------------------------------- procedures
// Each builder makes one procedure; its C++ twin stands before it or, for
// the twins the allocator tests share, in x86_reference_functions.h.

ProcedureSymbol* build_gcd() {
  // Gcd by subtraction, which ends only for positive arguments: with (5, 0) a would stay 5 for
  // ever. (17, 5) goes 12, 7, 2 in a, then 3, 1 in b, then 1 in a, and returns 1.
  Proc p("gcd", int_t());
  VariableSymbol *a = p.param("a", int_t()), *b = p.param("b", int_t());
  p.while_(cmp(k_is_not_equal_to, ld(a), ld(b)), [&] {
    p.if_(cmp(k_is_greater_than, ld(a), ld(b)), [&] { p.set(a, bin(k_subtract, ld(a), ld(b))); },
          [&] { p.set(b, bin(k_subtract, ld(b), ld(a))); });
  });
  p.ret(ld(a));
  return p.symbol;
}

// After each round a and b are neighbours in the sequence: n = 3 gives (0, 1), (1, 1), (1, 2), (2,
// 3) and returns 2. The temporary keeps the sum while a takes the old b. For n = 46 the last sum
// no longer fits in 32 bits, but it ends in b, which is not returned.
ProcedureSymbol* build_fib() {
  Proc p("fib", int_t());
  VariableSymbol* n = p.param("n", int_t());
  VariableSymbol *a = p.local("a", int_t()), *b = p.local("b", int_t()), *t = p.local("t", int_t());
  p.set(a, k(0));
  p.set(b, k(1));
  p.while_(cmp(k_is_greater_than, ld(n), k(0)), [&] {
    p.set(t, bin(k_add, ld(a), ld(b)));
    p.set(a, ld(b));
    p.set(b, ld(t));
    p.set(n, bin(k_subtract, ld(n), k(1)));
  });
  p.ret(ld(a));
  return p.symbol;
}

// The sieve marks the composites of 2..n-1 in a global array of 100 words
// and returns the number of primes found.
constexpr int kSieveSize = 100;
// n may be at most kSieveSize, since the marks are indexed up to n - 1. Starting at i * i is
// enough, as smaller multiples have a smaller factor. For n = 10, 2 marks 4, 6 and 8, 3 marks 9,
// and the count is 4.
int sieve_ref(int n, std::vector<int>* marks) {
  marks->assign(kSieveSize, 0);
  int count = 0;
  for (int i = 2; i < n; ++i) {
    if ((*marks)[i] != 0) continue;
    ++count;
    for (int j = i * i; j < n; j += i) (*marks)[j] = 1;
  }
  return count;
}
// Set by build_sieve(), so it is null until the procedures are built; tests use it to find the
// array in the loaded image.
VariableSymbol* g_sieve_array;
ProcedureSymbol* build_sieve() {
  g_sieve_array = create_variable_symbol(env(), get_qualified_type_of(int_array(kSieveSize)), "sieve_marks", false);
  rt.internals->get_symbol_table()->add_symbol(g_sieve_array);
  g_sieve_array->set_definition(create_variable_definition(env(), g_sieve_array, 32, nullptr, false));
  Proc p("sieve", int_t());
  VariableSymbol* n = p.param("n", int_t());
  VariableSymbol *i = p.local("i", int_t()), *j = p.local("j", int_t()), *count = p.local("count", int_t());
  // The whole array is cleared, not just the first n words, because it is global and keeps the
  // marks of an earlier call with a larger n.
  p.set(i, k(0));
  p.while_(cmp(k_is_less_than, ld(i), k(kSieveSize)), [&] {
    p.add(builder().store(at(g_sieve_array, ld(i)), k(0)));
    p.set(i, bin(k_add, ld(i), k(1)));
  });
  p.set(count, k(0));
  p.set(i, k(2));
  p.while_(cmp(k_is_less_than, ld(i), ld(n)), [&] {
    p.if_(cmp(k_is_equal_to, builder().load(at(g_sieve_array, ld(i))), k(0)), [&] {
      p.set(count, bin(k_add, ld(count), k(1)));
      p.set(j, bin(k_multiply, ld(i), ld(i)));
      p.while_(cmp(k_is_less_than, ld(j), ld(n)), [&] {
        p.add(builder().store(at(g_sieve_array, ld(j)), k(1)));
        p.set(j, bin(k_add, ld(j), ld(i)));
      });
    });
    p.set(i, bin(k_add, ld(i), k(1)));
  });
  p.ret(ld(count));
  return p.symbol;
}

// ((3.5x - 2)x + 0.25)x + y, in single precision.
float poly_ref(float x, float y) { return ((3.5f * x - 2.0f) * x + 0.25f) * x + y; }
// Builds the tree from the inside out, in the same order of operations as the twin. For x = 1 and
// y = 0.5 the steps are 1.5, 1.75 and 2.25.
ProcedureSymbol* build_poly() {
  Proc p("poly", real_t());
  VariableSymbol *x = p.param("x", real_t()), *y = p.param("y", real_t());
  Expression* inner = bin(k_subtract, bin(k_multiply, fk("3.5"), ld(x), real_t()), fk("2.0"), real_t());
  Expression* middle = bin(k_add, bin(k_multiply, inner, ld(x), real_t()), fk("0.25"), real_t());
  p.ret(bin(k_add, bin(k_multiply, middle, ld(x), real_t()), ld(y), real_t()));
  return p.symbol;
}

// Float compares deciding branches: the class of (x, y) and a clamp.
int fclass_ref(float x, float y) {
  int r;
  if (x < y)
    r = 1;
  else if (x == y)
    r = 2;
  else
    r = 3;
  if (x >= 10.0f) r += 10;
  if (y <= -1.5f) r += 100;
  return r;
}
// The nested if gives 1, 2 or 3; the two later ones have no else and add to it independently. (-3,
// -1.5) is less, then meets the second limit, and gives 1 + 100 = 101.
ProcedureSymbol* build_fclass() {
  Proc p("fclass", int_t());
  VariableSymbol *x = p.param("x", real_t()), *y = p.param("y", real_t());
  VariableSymbol* r = p.local("r", int_t());
  p.if_(cmp(k_is_less_than, ld(x), ld(y)), [&] { p.set(r, k(1)); },
        [&] {
          p.if_(cmp(k_is_equal_to, ld(x), ld(y)), [&] { p.set(r, k(2)); }, [&] { p.set(r, k(3)); });
        });
  p.if_(cmp(k_is_greater_than_or_equal_to, ld(x), fk("10.0")), [&] { p.set(r, bin(k_add, ld(r), k(10))); });
  p.if_(cmp(k_is_less_than_or_equal_to, ld(y), fk("-1.5")), [&] { p.set(r, bin(k_add, ld(r), k(100))); });
  p.ret(ld(r));
  return p.symbol;
}

// VHDL's mod takes the sign of the divisor, rem that of the dividend.
int mod_ref(int a, int b) {
  // The C++ remainder has the dividend's sign, so a nonzero one whose sign differs from the
  // divisor's is moved by one divisor: (-7, 3) gives -1 + 3 = 2 and (7, -3) gives 1 - 3 = -2. A
  // zero remainder stays. b must not be zero.
  int r = a % b;
  return r != 0 && ((r < 0) != (b < 0)) ? r + b : r;
}
// Puts both results into one int: for (-7, 3) it is 2 * 1000 - 1 = 1999.
int modrem_ref(int a, int b) { return mod_ref(a, b) * 1000 + a % b; }
ProcedureSymbol* build_modrem() {
  Proc p("modrem", int_t());
  VariableSymbol *a = p.param("a", int_t()), *b = p.param("b", int_t());
  VariableSymbol *m = p.local("m", int_t()), *r = p.local("r", int_t());
  p.call(m, entry("_mod"), {ld(a), ld(b)});
  p.call(r, entry("_rem"), {ld(a), ld(b)});
  p.ret(bin(k_add, bin(k_multiply, ld(m), k(1000)), ld(r)));
  return p.symbol;
}

// Times through the templates: *out = (t + t) * n - t, t = hi:lo.
int64_t time_ref(int lo, int hi, int n) {
  // The low word goes through uint32_t so that it is not sign-extended: lo = -1 with hi = 0 is
  // 4294967295, not -1.
  int64_t t = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | static_cast<uint32_t>(lo));
  return (t + t) * n - t;
}
ProcedureSymbol* build_time() {
  Proc p("time_ops", rt.void_type);
  VariableSymbol* out = p.param("out", pointer_to(rt.time_type));
  VariableSymbol *lo = p.param("lo", int_t()), *hi = p.param("hi", int_t()), *n = p.param("n", int_t());
  VariableSymbol *t = p.local("t", rt.time_type), *u = p.local("u", rt.time_type);
  // The templates read and write t and u through pointers, so both need a place in memory.
  t->set_is_address_taken(true);
  u->set_is_address_taken(true);
  // Word 0 is the low half and word 1 the high half, the layout of a little-endian int64_t, which
  // is what the test passes as out.
  p.add(builder().store(at(t, k(0)), ld(lo)));
  p.add(builder().store(at(t, k(1)), ld(hi)));
  p.call(nullptr, entry("_tadd"), {addr(u), addr(t), addr(t)});
  // u is both source and destination here. It holds t + t before the call and (t + t) * n after
  // it, and t stays unchanged for the subtraction.
  p.call(nullptr, entry("_tmul_i"), {addr(u), addr(u), ld(n)});
  p.call(nullptr, entry("_tsub"), {ld(out), addr(u), addr(t)});
  p.ret(nullptr);
  return p.symbol;
}

// Records copied whole: through pointers and through a local variable.
StructType* record_of(const char* name, int words) {
  // One char, then words - 1 ints. With the ints aligned to four bytes the record takes 4 * words
  // bytes, 12 for 3 and 200 for 50, and three of them are padding after the char. The test
  // compares those too, so a copy field by field would not do.
  StructType* type = builder().new_struct_type(name);
  builder().add_field(type, "head", get_qualified_type_of(builder().char_type()));
  builder().add_field(type, "rest", get_qualified_type_of(int_array(words - 1)));
  return type;
}
ProcedureSymbol* build_copy(const char* name, StructType* type) {
  Proc p(name, rt.void_type);
  VariableSymbol *dst = p.param("dst", pointer_to(type)), *src = p.param("src", pointer_to(type));
  VariableSymbol* tmp = p.local("tmp", type);
  // Loads the record as a single value, so each procedure makes two block copies: source to local,
  // then local to destination.
  p.set(tmp, builder().load(ld(src)));
  p.add(builder().store(ld(dst), ld(tmp)));
  p.ret(nullptr);
  return p.symbol;
}

// Ten values live across a conditional branch, used on both paths.
ProcedureSymbol* build_pressure() {
  // The 32-bit x86 has eight general registers, one of them the stack pointer, so ten live
  // integers cannot all stay in registers and some have to be spilled. Both branches must then
  // find each value where the code before the branch left it.
  Proc p("pressure", int_t());
  VariableSymbol *x = p.param("x", int_t()), *y = p.param("y", int_t());
  std::vector<VariableSymbol*> v;
  for (int i = 0; i < 10; ++i) {
    v.push_back(p.local(("v" + std::to_string(i)).c_str(), int_t()));
    p.set(v.back(), bin(k_add, bin(k_multiply, ld(x), k(i + 1)), ld(y)));
  }
  VariableSymbol* t = p.local("t", int_t());
  p.set(t, k(0));
  p.if_(cmp(k_is_less_than, ld(x), ld(y)),
        [&] {
          for (int i = 0; i < 10; ++i) p.set(t, bin(k_add, bin(k_multiply, ld(t), k(3)), ld(v[i])));
        },
        [&] {
          // Reads the values in the opposite order to the other branch, so their last uses differ
          // from path to path.
          for (int i = 9; i >= 0; --i) p.set(t, bin(k_subtract, bin(k_multiply, ld(t), k(5)), ld(v[i])));
        });
  p.ret(ld(t));
  return p.symbol;
}

// Nine values live across three calls, which clobber eax, ecx and edx.
int across_ref(int x, int y) {
  // For x = 2 and y = 7, v[0] is 4, v[1] is -1 and v[8] is -36, so m is 4 - 1 + 0 = 3 before the
  // values are folded in.
  int v[9];
  for (int i = 0; i < 9; ++i) v[i] = x * (i + 2) - y * i;
  int m = mod_ref(v[0], 7) + (v[1] % 5) + mod_ref(v[8], 3);
  int s = m;
  for (int i = 0; i < 9; ++i) s = s * 2 + v[i];
  return s;
}
ProcedureSymbol* build_across() {
  Proc p("across_calls", int_t());
  VariableSymbol *x = p.param("x", int_t()), *y = p.param("y", int_t());
  std::vector<VariableSymbol*> v;
  for (int i = 0; i < 9; ++i) {
    v.push_back(p.local(("v" + std::to_string(i)).c_str(), int_t()));
    p.set(v.back(), bin(k_subtract, bin(k_multiply, ld(x), k(i + 2)), bin(k_multiply, ld(y), k(i))));
  }
  VariableSymbol *m1 = p.local("m1", int_t()), *m2 = p.local("m2", int_t()), *m3 = p.local("m3", int_t());
  VariableSymbol* s = p.local("s", int_t());
  // v[0], v[1] and v[8] are arguments here and are read again in the sum below, so passing them
  // must not end their lives.
  p.call(m1, entry("_mod"), {ld(v[0]), k(7)});
  p.call(m2, entry("_rem"), {ld(v[1]), k(5)});
  p.call(m3, entry("_mod"), {ld(v[8]), k(3)});
  p.set(s, bin(k_add, bin(k_add, ld(m1), ld(m2)), ld(m3)));
  for (int i = 0; i < 9; ++i) p.set(s, bin(k_add, bin(k_multiply, ld(s), k(2)), ld(v[i])));
  p.ret(ld(s));
  return p.symbol;
}

// Floats live across calls: the x87 stack does not survive a call.
float fcalls_ref(float x, int n) {
  float a = x * 1.5f, b = x + 2.0f;
  int c = mod_ref(n, 5);
  int d = n % 3;
  return a * b + static_cast<float>(c) - static_cast<float>(d);
}
ProcedureSymbol* build_fcalls() {
  Proc p("float_calls", real_t());
  VariableSymbol *x = p.param("x", real_t()), *n = p.param("n", int_t());
  VariableSymbol *a = p.local("a", real_t()), *b = p.local("b", real_t());
  VariableSymbol *c = p.local("c", int_t()), *d = p.local("d", int_t());
  // Both products of x are computed before the calls and multiplied after them, so they have to be
  // kept in memory meanwhile.
  p.set(a, bin(k_multiply, ld(x), fk("1.5"), real_t()));
  p.set(b, bin(k_add, ld(x), fk("2.0"), real_t()));
  p.call(c, entry("_mod"), {ld(n), k(5)});
  p.call(d, entry("_rem"), {ld(n), k(3)});
  Expression* product = bin(k_multiply, ld(a), ld(b), real_t());
  p.ret(bin(k_subtract, bin(k_add, product, to(real_t(), ld(c)), real_t()), to(real_t(), ld(d)), real_t()));
  return p.symbol;
}

// A call between two procedures of the file: lcm through gcd.
int lcm_ref(int a, int b) { return a / gcd_ref(a, b) * b; }
// Takes the symbol of a procedure already built, as the call needs it as its target. Dividing
// before multiplying is exact, since the gcd divides a, and keeps the values small: (21, 6) gives
// 21 / 3 * 6 = 42.
ProcedureSymbol* build_lcm(ProcedureSymbol* gcd) {
  Proc p("lcm", int_t());
  VariableSymbol *a = p.param("a", int_t()), *b = p.param("b", int_t());
  VariableSymbol* g = p.local("g", int_t());
  p.call(g, gcd, {ld(a), ld(b)});
  p.ret(bin(k_multiply, bin(k_divide, ld(a), ld(g)), ld(b)));
  return p.symbol;
}

// ---------------------------------------------------------------- the run

// Placed after cfg2il in the pipeline: counts the virtual registers left
// in each allocated procedure.
class VirtualRegisterProbe : public PipelinablePass {
public:
  explicit VirtualRegisterProbe(SuifEnv* e) : PipelinablePass(e, "virtual_register_probe") {}
  // Counts with an operand filter that returns each operand as it came, so the code passes on
  // unchanged. A register used three times counts three times.
  void do_procedure_definition(ProcedureDefinition* proc) override {
    struct Count : OpndFilter {
      int found = 0;
      Opnd operator()(Opnd opnd, bool) override {
        if (is_virtual_reg(opnd)) ++found;
        return opnd;
      }
    } count;
    auto* body = ir_cast<InstrList>(proc->get_body());
    // A body in another form leaves no entry at all, which differs from an entry of zero.
    if (!body) return;
    for (InstrHandle h = instrs_begin(body); h != instrs_end(body); ++h) map_opnds(*h, count);
    survivors[proc->get_procedure_symbol()->get_name().c_str()] = count.found;
  }
  std::map<std::string, int> survivors;
};

struct Built {
  ProcedureSymbol *gcd, *fib, *sieve, *poly, *fclass, *modrem, *time, *copy12, *copy200, *pressure, *across,
      *fcalls, *lcm;
};

// Builds every procedure, runs the code generator's pipeline once over the
// file and loads the code. The normal pipeline runs with the probe after
// cfg2il; with a listing path the verbose one (-d) runs as the code
// generator runs it, writing the listing there.
struct Compiled {
  Built procs;
  ScratchDir scratch;
  std::unique_ptr<loader::LoadedImage> image;
  // Made only by the normal run; with a listing path it stays null.
  std::unique_ptr<VirtualRegisterProbe> probe;
  std::string code_path;

  explicit Compiled(const std::string& listing_path = "") {
    // Comes first because the builders take their types and symbol tables from the session.
    cg_session();
    atexit([] { cg_cleanup(); });  // the session's scratch file
    procs.gcd = build_gcd();
    procs.fib = build_fib();
    procs.sieve = build_sieve();
    procs.poly = build_poly();
    procs.fclass = build_fclass();
    procs.modrem = build_modrem();
    procs.time = build_time();
    procs.copy12 = build_copy("copy12", record_of("rec12", 3));
    procs.copy200 = build_copy("copy200", record_of("rec200", 50));
    procs.pressure = build_pressure();
    procs.across = build_across();
    procs.fcalls = build_fcalls();
    procs.lcm = build_lcm(procs.gcd);

    std::string code = asm386::make_scratch_file(scratch.path(), "code");
    // The hooks are in place before the assembler starts, so the loader's record covers the whole
    // run.
    asm386::set_front_end_hooks(loader::hooks());
    asm386::asm_begin(code.c_str(), nullptr, rt.file_set);
    if (listing_path.empty()) {
      run_with_probe();
    } else {
      cg.verbose = true;
      run_pipeline(listing_path.c_str());
    }
    // Assembling is ended before the image is loaded: the loader needs the finished file and the
    // final symbol addresses.
    asm386::asm_end();
    code_path = code;
    image.reset(new loader::LoadedImage(code));
  }

  // The normal pipeline's passes with their options, through one dispatch
  // pass, as the code generator runs them, and the probe before fin.
  void run_with_probe() {
    // A failed ASSERT leaves this function only; the constructor then goes on to end the assembly
    // and load the file.
    register_back_end_passes();
    ModuleSubSystem* modules = rt.env->get_module_subsystem();
    probe.reset(new VirtualRegisterProbe(rt.env));
    std::vector<PipelinablePass*> passes;
    for (const pipeline_step_t& step : normal_pipeline()) {
      auto* pass = dynamic_cast<PipelinablePass*>(modules->retrieve_module(step.pass));
      ASSERT_NE(pass, nullptr) << step.pass;
      // The probe runs on the instruction lists made by cfg2il, after register allocation and
      // before fin sees them.
      if (std::string(step.pass) == "fin") passes.push_back(probe.get());
      passes.push_back(pass);
      std::vector<std::string> words = option_words(step.pass, step.options);
      // These point into `words`, which therefore stays alive and unchanged until the options are
      // parsed.
      std::vector<const char*> argv;
      for (const std::string& w : words) argv.push_back(w.c_str());
      TokenStream tokens(static_cast<int>(argv.size()), argv.data());
      if (step.options) {
        ASSERT_TRUE(pass->parse_command_line(&tokens)) << step.pass;
      }
    }
    // The dispatcher gets the address of the list, so `passes` has to outlive execute().
    PipelinerDispatchPass dispatch(rt.env, &passes);
    dispatch.initialize();
    const char* name = "dispatch";
    TokenStream tokens(1, &name);
    dispatch.parse_command_line(&tokens);
    dispatch.execute();
  }
};


} // namespace pipeline_world
