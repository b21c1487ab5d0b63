// The pass "s2m": golden listings of lowered procedures built with the IR
// builder, the notes it leaves, and its checks.
#include <gtest/gtest.h>

#include <functional>

#include "be_listing.h"
#include "be_world.h"
#include "ir_builder.h"
#include "machine/util.h"
#include "s2m/suif_pass.h"

namespace {

// Every call runs the initialization again and then looks the pass up by name. CommandLine relies
// on getting the same object each time, because options parsed through one call must still hold in
// the next.
S2mSuifPass* s2m() {
  init_s2m(world().env);
  return static_cast<S2mSuifPass*>(world().env->get_module_subsystem()->retrieve_module("s2m"));
}

// Qualifiers are stripped before the cast, since a qualified type is not itself a data type. Null
// passes through, which lets callee() describe a procedure without a result.
DataType* data(Type* type) { return type ? ir_cast<DataType>(unqualify(type)) : nullptr; }

// One procedure under construction: its variables, labels and statements,
// and expression helpers over the predefined machine types.
struct ProcedureUnderTest {
  // The builder is set up from proc, so proc must stay declared before it: members are initialized
  // in the order of declaration. The procedure takes the empty statement list as its body at once,
  // and add() then fills it in place.
  explicit ProcedureUnderTest(const std::string& name)
      : proc(world().procedure(name.c_str())), builder(proc->get_symbol_table()),
        body(create_statement_list(world().env)) {
    proc->set_body(body);
  }

  // Without a type the default of the shared world applies. The test cases ask for the same name
  // repeatedly and expect to get the same variable in the listing.
  VariableSymbol* var(const char* name, Type* type = nullptr) { return world().variable(name, type); }
  CodeLabelSymbol* label(const char* name) { return world().label(name); }
  void add(Statement* statement) { body->append_statement(statement); }

  Expression* load(VariableSymbol* v) { return builder.load_var(v); }
  // A missing type means signed 32 bits, here and in the other expression helpers.
  Expression* constant(int value, Type* type = nullptr) {
    return create_int_constant(world().env, data(type ? type : type_s32()), IInteger(value));
  }
  Expression* binary(const char* opcode, Expression* a, Expression* b, Type* type = nullptr) {
    return create_binary_expression(world().env, data(type ? type : type_s32()), IdString(opcode), a, b);
  }
  Expression* unary(const char* opcode, Expression* a, Type* type = nullptr) {
    return create_unary_expression(world().env, data(type ? type : type_s32()), IdString(opcode), a);
  }
  // The address has the type of a pointer to the symbol's own type, so for an array it points to
  // the whole array and not to an element. That is where the cvt after each lda in the array
  // listings comes from.
  Expression* address(Symbol* symbol) {
    return create_symbol_address_expression(world().env, data(get_sized_pointer_type(symbol->get_type())), symbol);
  }
  Statement* store(VariableSymbol* v, Expression* value) { return create_store_variable_statement(world().env, v, value); }
  Statement* branch(Expression* decision, CodeLabelSymbol* target) {
    return create_branch_statement(world().env, decision, target);
  }
  ProcedureSymbol* callee(const char* name, Type* result = nullptr) {
    auto* type = create_c_procedure_type(world().env, data(result), false, false, 0, emptyIdString);
    // The procedure type and the symbol both go into the external table of the file set, so they
    // outlive the single procedure under test.
    world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
    auto* symbol = create_procedure_symbol(world().env, type, name, false, nullptr);
    world().file_set->get_external_symbol_table()->add_symbol(symbol);
    return symbol;
  }

  // Runs the pass's procedure hook and returns the listing.
  std::string translate() {
    // The pass replaces the statement list with an instruction list, so statements must be added
    // before this call and body must not be used after it.
    s2m()->do_procedure_definition(proc);
    // The focus stays on the procedure when this returns, so each caller has to defocus it before
    // going on to the next one.
    focus_procedure(proc);  // for whatever the test makes afterwards
    return listing(ir_cast<InstrList>(proc->get_body()), vm_name);
  }

  ProcedureDefinition* proc;
  IrBuilder builder;
  StatementList* body;
};

// One row builds a procedure body and gives its complete expected listing. Register numbers are
// part of the text, so a change in the order in which registers are taken shows up as a failure.
struct ListingCase {
  const char* name;
  std::function<void(ProcedureUnderTest&)> build;
  const char* listing;
};

TEST(BeS2m, GoldenListings) {
  world();
  Type* s16 = generic_types[slot_i16];
  Type* u8 = generic_types[slot_u8];
  const ListingCase cases[] = {
      {"greater_than_swaps_and_computes_the_left_side_first",
       [](ProcedureUnderTest& p) {
         // The result takes $vr0 before the operands are lowered. Then -a goes to $vr1 and -b to
         // $vr2 in source order, and only the final sl swaps them, since a > b is the same as b <
         // a. Swapping earlier would change the order of evaluation.
         VariableSymbol *a = p.var("a"), *b = p.var("b");
         p.add(p.store(p.var("c"), p.binary("is_greater_than", p.unary("negate", p.load(a)),
                                            p.unary("negate", p.load(b)))));
       },
       "entry\nneg $vr1 <- a\nneg $vr2 <- b\nsl $vr0 <- $vr2, $vr1\nmov c <- $vr0\n"},
      {"compare_takes_a_constant_second_source_as_immediate",
       [](ProcedureUnderTest& p) {
         // After the swap, 5 > 7 is tested as 7 < 5. The 5 is now the second source and can stay
         // immediate, while the 7 has become the first source and needs a register.
         p.add(p.store(p.var("c"), p.binary("is_greater_than", p.constant(5), p.constant(7))));
       },
       "entry\nldc $vr1 <- 7\nsl $vr0 <- $vr1, 5\nmov c <- $vr0\n"},
      {"greater_or_equal_swaps",
       [](ProcedureUnderTest& p) {
         // Plain variables are used directly as sources, so no load comes before the swapped
         // comparison a >= b, written as b <= a.
         VariableSymbol *a = p.var("a"), *b = p.var("b");
         p.add(p.store(p.var("c"), p.binary("is_greater_than_or_equal_to", p.load(a), p.load(b))));
       },
       "entry\nsle $vr0 <- b, a\nmov c <- $vr0\n"},
      {"branch_on_not_equal_comparison",
       [](ProcedureUnderTest& p) {
         // The negation is folded into the opcode: not (x == 3) becomes one bne, with no register
         // for the truth value.
         CodeLabelSymbol* l = p.label("L");
         p.add(p.branch(p.unary("logical_not", p.binary("is_equal_to", p.load(p.var("x")), p.constant(3))), l));
         p.add(create_label_location_statement(world().env, l));
       },
       "entry\nbne <- x, 3 => L\nL:\n"},
      {"branch_on_a_comparison_compared_with_zero_takes_the_comparison",
       [](ProcedureUnderTest& p) {
         CodeLabelSymbol* l = p.label("L");
         // Testing a comparison against zero with is_equal_to negates it, so (x < 3) == 0 branches
         // with bge.
         Expression* less = p.binary("is_less_than", p.load(p.var("x")), p.constant(3));
         p.add(p.branch(p.binary("is_equal_to", less, p.constant(0)), l));
         // With is_not_equal_to the comparison keeps its sense, and the convert around it is
         // looked through, so (x < 4) != 0 becomes blt.
         p.add(p.branch(p.binary("is_not_equal_to", p.unary("convert", p.binary("is_less_than", p.load(p.var("x")),
                                                                                     p.constant(4))),
                                 p.constant(0)),
                        l));
         p.add(create_label_location_statement(world().env, l));
       },
       "entry\nbge <- x, 3 => L\nblt <- x, 4 => L\nL:\n"},
      {"branch_on_not_of_a_non_comparison",
       [](ProcedureUnderTest& p) { p.add(p.branch(p.unary("logical_not", p.load(p.var("x"))), p.label("L"))); },
       "entry\nbfalse <- x => L\n"},
      {"branch_on_a_value", [](ProcedureUnderTest& p) { p.add(p.branch(p.load(p.var("x")), p.label("L"))); },
       "entry\nbtrue <- x => L\n"},
      {"branch_table",
       [](ProcedureUnderTest& p) {
         // Unlike the comparisons that produce a value, branches have an opcode for each relation,
         // so the operands stay in the order x, y and nothing is swapped.
         VariableSymbol *x = p.var("x"), *y = p.var("y");
         CodeLabelSymbol* l = p.label("L");
         const char* comparisons[] = {"is_less_than", "is_less_than_or_equal_to", "is_greater_than",
                                      "is_greater_than_or_equal_to", "is_not_equal_to"};
         for (const char* comparison : comparisons) {
           p.add(p.branch(p.binary(comparison, p.load(x), p.load(y)), l));
           // The negated form must give the exact opposite opcode: blt pairs with bge, ble with
           // bgt, and bne with beq.
           p.add(p.branch(p.unary("logical_not", p.binary(comparison, p.load(x), p.load(y))), l));
         }
       },
       "entry\nblt <- x, y => L\nbge <- x, y => L\nble <- x, y => L\nbgt <- x, y => L\nbgt <- x, y => L\nble <- x, y => L\n"
       "bge <- x, y => L\nblt <- x, y => L\nbne <- x, y => L\nbeq <- x, y => L\n"},
      {"array_reference_with_constant_index_0",
       [](ProcedureUnderTest& p) {
         // Index 0 adds nothing to the address, so the converted base is only moved, through $vr2,
         // and no add with 0 is emitted.
         VariableSymbol* arr = p.var("arr", get_array_type(type_s32(), 0, 9));
         auto* element_address = data(get_sized_pointer_type(type_s32()));
         p.add(p.store(p.var("q", element_address),
                       create_array_reference_expression(world().env, element_address, p.address(arr), p.constant(0))));
       },
       "entry\nlda $vr0 <- &arr\ncvt $vr1 <- $vr0\nmov $vr2 <- $vr1\nmov q <- $vr2\n"},
      {"array_reference_with_constant_index_3",
       [](ProcedureUnderTest& p) {
         // The offset is computed during translation: index 3 times 4 bytes gives 12, which
         // becomes the immediate source of a single add straight into q.
         VariableSymbol* arr = p.var("arr", get_array_type(type_s32(), 0, 9));
         auto* element_address = data(get_sized_pointer_type(type_s32()));
         p.add(p.store(p.var("q", element_address),
                       create_array_reference_expression(world().env, element_address, p.address(arr), p.constant(3))));
       },
       "entry\nlda $vr0 <- &arr\ncvt $vr1 <- $vr0\nadd q <- $vr1, 12\n"},
      {"array_reference_of_bytes_adds_the_index",
       [u8](ProcedureUnderTest& p) {
         // An element of one byte needs no scaling, so the index variable is added as it is and no
         // mul appears.
         VariableSymbol* arr = p.var("bytes", get_array_type(u8, 0, 9));
         auto* element_address = data(get_sized_pointer_type(u8));
         p.add(p.store(p.var("q", element_address),
                       create_array_reference_expression(world().env, element_address, p.address(arr),
                                                         p.load(p.var("i")))));
       },
       "entry\nlda $vr0 <- &bytes\ncvt $vr1 <- $vr0\nadd q <- $vr1, i\n"},
      {"array_reference_of_words_scales_the_index_first",
       [](ProcedureUnderTest& p) {
         // The scaled index, i times 4, is computed into $vr0 before the base address is taken, so
         // the lda starts at $vr1. For a constant index there is no such step.
         VariableSymbol* arr = p.var("arr", get_array_type(type_s32(), 0, 9));
         auto* element_address = data(get_sized_pointer_type(type_s32()));
         p.add(p.store(p.var("q", element_address),
                       create_array_reference_expression(world().env, element_address, p.address(arr),
                                                         p.load(p.var("i")))));
       },
       "entry\nmul $vr0 <- i, 4\nlda $vr1 <- &arr\ncvt $vr2 <- $vr1\nadd q <- $vr2, $vr0\n"},
      {"word_arithmetic_takes_constant_second_operands",
       [](ProcedureUnderTest& p) {
         // The inner subtract needs a temporary, but the outer xor writes to x directly. Numbers
         // such as $vr0, $vr2 and $vr4 are missing from the listing and the gaps are expected, so
         // a register that no longer gets taken changes the text.
         VariableSymbol* x = p.var("x");
         Type* byte = generic_types[slot_i8];
         p.add(p.store(x, p.binary("bitwise_xor", p.binary("subtract", p.load(x), p.constant(5)), p.constant(255))));
         // Only the second source may be immediate, and the operands of the or are not exchanged
         // to make that possible: 16 stays first and is loaded into $vr3.
         p.add(p.store(x, p.binary("bitwise_or", p.constant(16), p.load(x))));
         p.add(p.store(p.var("b", byte), p.binary("add", p.load(p.var("b", byte)), p.constant(1, byte), byte)));
       },
       // The constant first operand of an or and an 8-bit constant are
       // loaded as before.
       "entry\nsub $vr1 <- x, 5\nxor x <- $vr1, 255\nldc $vr3 <- 16\nior x <- $vr3, x\n"
       "ldc $vr5 <- 1\nadd b <- b, $vr5\n"},
      {"select_1_0_is_one_convert",
       [](ProcedureUnderTest& p) {
         p.add(p.store(p.var("r"), create_select_expression(world().env, data(type_s32()), p.load(p.var("c")),
                                                            p.constant(1), p.constant(0))));
       },
       "entry\ncvt r <- c\n"},
      {"select_0_1_tests_for_zero_first",
       [](ProcedureUnderTest& p) {
         // The arms are reversed, so the condition is inverted first: c = 0 makes seq yield 1,
         // which selects the second arm, and a nonzero c yields 0, the first arm.
         p.add(p.store(p.var("r"), create_select_expression(world().env, data(type_s32()), p.load(p.var("c")),
                                                            p.constant(0), p.constant(1))));
       },
       "entry\nseq $vr0 <- c, 0\ncvt r <- $vr0\n"},
      {"direct_call",
       [](ProcedureUnderTest& p) {
         // The dash in the listing is the empty place of the callee address, which a direct call
         // does not need because the symbol follows the arrow. The arguments come after that
         // place.
         auto* call = create_call_statement(world().env, nullptr, p.address(p.callee("f")));
         call->append_argument(p.load(p.var("x")));
         p.add(call);
       },
       "entry\ncal <- -, x => f\n"},
      {"annotated_callee_is_called_through_its_address",
       [](ProcedureUnderTest& p) {
         Expression* callee = p.address(p.callee("g"));
         // A note on the address expression prevents the direct form. The address is computed into
         // $vr0 by a separate lda and fills the first source of the call, where the direct form
         // has a dash.
         set_note(callee, k_comment, new Note());
         auto* call = create_call_statement(world().env, nullptr, callee);
         call->append_argument(p.load(p.var("x")));
         p.add(call);
       },
       "entry\nlda $vr0 <- &g\ncal <- $vr0, x\n"},
      {"call_expression_result_register_before_its_arguments",
       [](ProcedureUnderTest& p) {
         // The register for the result is taken before the arguments are lowered, so it is $vr0.
         // The constant argument needs no register and stays an immediate source.
         auto* call = create_call_expression(world().env, data(type_s32()), p.address(p.callee("h", type_s32())));
         call->append_argument(p.constant(2));
         p.add(p.store(p.var("y"), call));
       },
       "entry\ncal $vr0 <- -, 2 => h\nmov y <- $vr0\n"},
      {"void_call_in_an_eval_statement",
       [](ProcedureUnderTest& p) {
         // The result type is void, so the call has no destination and no register is taken for
         // it.
         auto* eval = create_eval_statement(world().env);
         eval->append_expression(create_call_expression(world().env, data(type_v0()), p.address(p.callee("v"))));
         p.add(eval);
       },
       "entry\ncal <- - => v\n"},
      {"store_and_load_through_a_pointer",
       [](ProcedureUnderTest& p) {
         // A pointer held in a variable serves as the base directly. Its displacement of 0 is
         // written out, and the loaded value goes straight to y without a temporary.
         VariableSymbol* ptr = p.var("p", get_sized_pointer_type(type_s32()));
         p.add(p.builder.store(p.load(ptr), p.load(p.var("x"))));
         p.add(p.store(p.var("y"), p.builder.load(p.load(ptr))));
       },
       "entry\nstr [p+0] <- x\nlod y <- [p+0]\n"},
      {"narrowing_store_to_a_signed_variable_converts",
       [s16](ProcedureUnderTest& p) { p.add(p.store(p.var("h", s16), p.load(p.var("x")))); },
       "entry\ncvt h <- x\n"},
      {"unary_operators",
       [](ProcedureUnderTest& p) {
         VariableSymbol *x = p.var("x"), *y = p.var("y");
         // There is no separate instruction for a logical negation here: it becomes a comparison
         // with zero, seq x, 0, while bitwise_not uses the not instruction.
         p.add(p.store(y, p.unary("logical_not", p.load(x))));
         p.add(p.store(y, p.unary("negate", p.load(x))));
         p.add(p.store(y, p.unary("absolute_value", p.load(x))));
         p.add(p.store(y, p.unary("bitwise_not", p.load(x))));
         // Both types have 32 bits, which treat_as requires; FailedChecks covers a change of size.
         // It is lowered like a conversion, to a cvt.
         p.add(p.store(y, p.unary("treat_as", p.load(x), type_u32())));
       },
       "entry\nseq $vr0 <- x, 0\nmov y <- $vr0\nneg $vr1 <- x\nmov y <- $vr1\nabs $vr2 <- x\nmov y <- $vr2\n"
       "not $vr3 <- x\nmov y <- $vr3\ncvt $vr4 <- x\nmov y <- $vr4\n"},
      {"right_shift_by_signedness",
       [](ProcedureUnderTest& p) {
         // The shift amount is the signed x in both statements, so it does not decide the opcode.
         // The signed value shifts with asr, which keeps the sign, and the unsigned w with lsr,
         // which fills with zeros.
         VariableSymbol *x = p.var("x"), *w = p.var("w", type_u32());
         p.add(p.store(x, p.binary("right_shift", p.load(x), p.load(x))));
         p.add(p.store(w, p.binary("right_shift", p.load(w), p.load(x), type_u32())));
       },
       "entry\nasr $vr0 <- x, x\nmov x <- $vr0\nlsr $vr1 <- w, x\nmov w <- $vr1\n"},
      {"control_statements",
       [](ProcedureUnderTest& p) {
         CodeLabelSymbol* l = p.label("L");
         VariableSymbol* x = p.var("x");
         p.add(create_label_location_statement(world().env, l));
         p.add(create_mark_statement(world().env));
         p.add(create_jump_statement(world().env, l));
         p.add(create_jump_indirect_statement(world().env, p.load(p.var("target", get_sized_pointer_type(type_s32())))));
         p.add(create_return_statement(world().env, p.load(x)));
         // A return without a value still shows a source, the dash of a null operand, so it
         // differs from the return of x only in that place.
         p.add(create_return_statement(world().env, nullptr));
       },
       "entry\nL:\nmrk\njmp => L\njmpi <- target\nret <- x\nret <- -\n"},
      {"multi_way_branch_checks_the_range_first",
       [](ProcedureUnderTest& p) {
         // The cases run from 1 to 3. Values below 1 or above 3 go to D through the two branches,
         // so the mbr itself only sees values within the range.
         auto* mwb = create_multi_way_branch_statement(world().env, p.load(p.var("x")), p.label("D"));
         mwb->append_case(IInteger(1), p.label("A"));
         mwb->append_case(IInteger(3), p.label("B"));
         p.add(mwb);
       },
       "entry\nldc $vr0 <- 1\nblt <- x, $vr0 => D\nldc $vr1 <- 3\nbgt <- x, $vr1 => D\nmbr <- x => D\n"},
      {"multi_way_branch_without_cases_jumps_to_the_default",
       [](ProcedureUnderTest& p) {
         // There is no lowest or highest case to compare with, so neither range checks nor an mbr
         // are made, and x does not appear at all.
         p.add(create_multi_way_branch_statement(world().env, p.load(p.var("x")), p.label("D")));
       },
       "entry\njmp => D\n"},
      {"float_constant",
       [](ProcedureUnderTest& p) {
         // A floating-point constant keeps its text, 2.5, and is loaded by an ldc into a register
         // before the move, where an integer constant of word size could be immediate.
         Type* f32 = generic_types[slot_f32];
         p.add(p.store(p.var("r", f32), create_float_constant(world().env, data(f32), String("2.5"))));
       },
       "entry\nldc $vr0 <- 2.5\nmov r <- $vr0\n"},
      {"unlowered_statement_leaves_an_any",
       [](ProcedureUnderTest& p) {
         // A structured statement is not translated further: it leaves a placeholder any
         // instruction and raises no failure, so a listing is the place to notice it.
         p.add(create_if_statement(world().env, p.load(p.var("x")), create_statement_list(world().env), nullptr));
       },
       "entry\nany[Statement]\n"},
  };
  // The number gives each case a procedure name of its own in the shared world; the descriptive
  // name goes only to the trace.
  int serial = 0;
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureUnderTest p("golden" + std::to_string(++serial));
    c.build(p);
    EXPECT_EQ(p.translate(), c.listing);
    // translate() left this procedure in focus, and it has to be given up before the next case
    // makes its own.
    defocus_procedure(p.proc);
  }
}

TEST(BeS2m, RecordAndUnionCopiesGoThroughMemory) {
  world();
  ProcedureUnderTest p("records");
  // The record is 64 bits long with an alignment of 32, too large for a 32-bit word, and still
  // each copy is one lod and one str through a single register.
  auto* record = create_struct_type(world().env, IInteger(64), 32, "rec", true, create_group_symbol_table(world().env, nullptr));
  p.proc->get_symbol_table()->add_symbol(record);
  VariableSymbol *s = p.var("s", record), *t = p.var("t", record);
  // A copy between variables uses the bare addresses, &t and &s, as memory operands.
  p.add(p.store(s, p.load(t)));
  // A store through an address expression writes the same target as symbol plus displacement,
  // [&s+0], so the two forms stay distinct in the listing.
  p.add(p.builder.store(p.address(s), p.load(t)));
  EXPECT_EQ(p.translate(), "entry\nlod $vr0 <- &t\nstr &s <- $vr0\nlod $vr1 <- &t\nstr [&s+0] <- $vr1\n");
  defocus_procedure(p.proc);
}

// A load or store through a variable's address plus constants (through
// conversions between pointer types) is one memory operand on the symbol;
// through a computed base the constants become the displacement. An
// integer constant of the stored width is the store's immediate source.
TEST(BeS2m, ConstantOffsetsFoldIntoTheMemoryOperand) {
  world();
  ProcedureUnderTest p("offsets");
  VariableSymbol *s = p.var("s"), *q = p.var("q", get_sized_pointer_type(type_s32()));
  Type* pointer = get_sized_pointer_type(type_s32());
  // The conversions on both sides of the add are looked through, which leaves the symbol s and the
  // constant 4, hence the operand [&s+4].
  Expression* field = p.unary("convert", p.binary("add", p.unary("convert", p.address(s), pointer), p.constant(4), pointer), pointer);
  p.add(p.builder.store(field, p.constant(7)));
  // Constants are collected from nested adds whichever side they stand on: 8 + (q + 12) gives the
  // base q and the displacement 20.
  p.add(p.builder.store(p.binary("add", p.constant(8), p.binary("add", p.load(q), p.constant(12), pointer), pointer), p.constant(1)));
  // Without any constant the displacement is 0. The stored value is the variable s itself, which
  // can be a source without being loaded first.
  p.add(p.builder.store(p.address(s), p.load(s)));
  EXPECT_EQ(p.translate(), "entry\nstr [&s+4] <- 7\nstr [q+20] <- 1\nstr [&s+0] <- s\n");
  // Folding must not lose the fact that the address of s is used. No lda is left to show it, so
  // the mark on the variable has to be set when the operand is made.
  EXPECT_TRUE(is_addr_taken(s));
  defocus_procedure(p.proc);
}

TEST(BeS2m, MultiWayBranchFillsTheGapsWithTheDefault) {
  world();
  ProcedureUnderTest p("cases");
  CodeLabelSymbol *d = p.label("D"), *a = p.label("A"), *b = p.label("B");
  auto* mwb = create_multi_way_branch_statement(world().env, p.load(p.var("x")), d);
  mwb->append_case(IInteger(1), a);
  mwb->append_case(IInteger(3), b);
  p.add(mwb);
  p.translate();
  // The mbr is instruction 5: before it come the entry, the ldc and blt for the lower limit, and
  // the ldc and bgt for the upper one.
  Instr* mbr = ir_cast<InstrList>(p.proc->get_body())->get_instr(5);
  auto* note = dynamic_cast<MbrNote*>(get_note(mbr, k_instr_mbr_tgts));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->default_label, d);
  // Values and targets are parallel lists without holes. Value 2 has no case of its own and is
  // added with the default target, so position n always stands for the lowest case plus n.
  EXPECT_EQ(note->case_values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(note->case_targets, (std::vector<CodeLabelSymbol*>{a, d, b}));
  defocus_procedure(p.proc);
}

TEST(BeS2m, LeafAndVarargsFlags) {
  world();
  struct Case {
    const char* name;
    std::function<void(ProcedureUnderTest&)> build;
    bool leaf, varargs;
  };
  const Case cases[] = {
      {"straight", [](ProcedureUnderTest& p) { p.add(p.store(p.var("x"), p.constant(1))); }, true, false},
      {"one_call",
       [](ProcedureUnderTest& p) { p.add(create_call_statement(world().env, nullptr, p.address(p.callee("f")))); },
       false, false},
      {"va_start",
       [](ProcedureUnderTest& p) {
         // va_start names the last declared parameter, so the procedure needs a real one, entered
         // both in its symbol table and in its formal parameters.
         auto* last = create_parameter_symbol(world().env, get_qualified_type_of(type_s32()), "n", false);
         p.proc->get_symbol_table()->add_symbol(last);
         p.proc->append_formal_parameter(last);
         VariableSymbol* ap = p.var("ap", get_sized_pointer_type(type_s32()));
         p.add(create_va_start_statement(world().env, p.load(ap), last));
         // The va_arg instruction yields an address in $vr0, and the value is then fetched by a
         // separate lod into x.
         p.add(p.store(p.var("x"), create_va_arg_expression(world().env, data(type_s32()), p.load(ap))));
         p.add(create_va_end_statement(world().env, p.load(ap)));
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureUnderTest p(std::string("flags_") + c.name);
    c.build(p);
    std::string text = p.translate();
    // The frame note is read after translation, since the pass finds out both flags while it walks
    // the statements.
    auto* frame = dynamic_cast<StackFrameInfoNote*>(get_note(p.proc, k_stack_frame_info));
    ASSERT_NE(frame, nullptr);
    // A call makes the procedure a non-leaf. The va_ operations become any instructions and not
    // calls, so that procedure counts as varargs and still as a leaf.
    EXPECT_EQ(frame->is_leaf, c.leaf);
    EXPECT_EQ(frame->is_varargs, c.varargs);
    // The value is 0 even for the procedure with a call, so this pass does not size the argument
    // area.
    EXPECT_EQ(frame->max_arg_area, 0);
    if (c.varargs) {
      EXPECT_EQ(text,
                "entry\nany[__builtin_va_start] <- ap, n, 1\nany[__builtin_va_arg] $vr0 <- ap\n"
                "lod x <- [$vr0+0]\nany[__builtin_va_end] <- ap\n");
    }
    defocus_procedure(p.proc);
  }
}

TEST(BeS2m, LineNotesFollowTheStatements) {
  world();
  ProcedureUnderTest p("lines");
  VariableSymbol* x = p.var("x");
  Statement* first = p.store(x, p.binary("add", p.load(x), p.constant(1)));
  set_note(first, k_line, new LineNote(7, "a.vhd"));
  Statement* mark = create_mark_statement(world().env);
  set_note(mark, k_line, new LineNote(9, "a.vhd"));
  p.add(first);
  // This statement has no note on purpose: its instruction must stay without a line and not
  // inherit the 7 from the statement before.
  p.add(p.store(x, p.constant(2)));
  p.add(mark);
  p.translate();
  std::vector<int> lines;
  InstrList* list = ir_cast<InstrList>(p.proc->get_body());
  for (auto it = instrs_begin(list); it != instrs_end(list); ++it) {
    // A missing note gives null, and the cast of null is null as well, so an instruction without a
    // line is recorded as -1.
    auto* line = dynamic_cast<LineNote*>(get_note(*it, k_line));
    lines.push_back(line ? line->get_line() : -1);
  }
  // entry; the add of an immediate into x of line 7; the ldc into x
  // without a line; the mark.
  EXPECT_EQ(lines, (std::vector<int>{-1, 7, -1, 9}));
  auto* proc_line = dynamic_cast<LineNote*>(get_note(p.proc, k_line));
  ASSERT_NE(proc_line, nullptr);
  EXPECT_EQ(proc_line->get_line(), 0);
  // The register counter is saved on the procedure, so a later pass can go on numbering without
  // reusing registers.
  EXPECT_NE(get_note(p.proc, k_vr_count), nullptr);
  defocus_procedure(p.proc);
}

// Two procedures are needed here: if the pass filled in one shared empty list, a single procedure
// would look right and the comparison of the two bodies would fail.
TEST(BeS2m, ProcedureWithoutBodyGetsAListOfItsOwn) {
  world();
  ProcedureDefinition* a = world().procedure("bodiless_a");
  a->set_body(nullptr);
  s2m()->do_procedure_definition(a);
  ProcedureDefinition* b = world().procedure("bodiless_b");
  delete_ir_object(b->set_body(nullptr));
  s2m()->do_procedure_definition(b);
  ASSERT_NE(a->get_body(), nullptr);
  EXPECT_NE(a->get_body(), b->get_body());
  // An empty procedure still gets its entry instruction, so later code finds a list that is not
  // empty.
  EXPECT_EQ(listing(ir_cast<InstrList>(b->get_body()), vm_name), "entry\n");
}

TEST(BeS2m, FailedChecks) {
  world();
  // The message is matched exactly; an empty one stands for a check that fails without text, as
  // for the branch without a target.
  struct Case {
    const char* name;
    std::function<void(ProcedureUnderTest&)> build;
    const char* message;
  };
  const Case cases[] = {
      {"select_2_0",
       [](ProcedureUnderTest& p) {
         // Only the arms 1, 0 and 0, 1 can be expressed through the condition itself, as the
         // golden listings show, so a 2 has to be refused.
         p.add(p.store(p.var("r"), create_select_expression(world().env, data(type_s32()), p.load(p.var("c")),
                                                            p.constant(2), p.constant(0))));
       },
       "Non-zero/one SelectExpression found."},
      {"binary_opcode",
       [](ProcedureUnderTest& p) { p.add(p.store(p.var("r"), p.binary("power", p.constant(2), p.constant(3)))); },
       "BinaryExpression with opcode `power' found"},
      {"unary_opcode", [](ProcedureUnderTest& p) { p.add(p.store(p.var("r"), p.unary("sqrt", p.constant(2)))); },
       "UnaryExpression with opcode `sqrt' found"},
      {"treat_as_between_sizes",
       [](ProcedureUnderTest& p) {
         // The variable x has 32 bits and the target type 16. Reinterpreting is allowed only
         // between equal sizes; a change of width has to be written as a convert.
         p.add(p.store(p.var("r", generic_types[slot_i16]),
                       p.unary("treat_as", p.load(p.var("x")), generic_types[slot_i16])));
       },
       "``Treat As'' Expression found with bad types"},
      {"decision_opcode",
       [](ProcedureUnderTest& p) { p.add(p.branch(p.binary("add", p.constant(1), p.constant(2)), p.label("L"))); },
       "Unexpected decision opcode `add' found"},
      {"lower_bound",
       [](ProcedureUnderTest& p) {
         // The index range starts at 1 instead of 0. The offset is computed as index times element
         // size with nothing subtracted, so such an array would get wrong addresses and is
         // refused.
         VariableSymbol* arr = p.var("arr", get_array_type(type_s32(), 1, 9));
         auto* element_address = data(get_sized_pointer_type(type_s32()));
         p.add(p.store(p.var("q", element_address),
                       create_array_reference_expression(world().env, element_address, p.address(arr), p.constant(1))));
       },
       "Non-zero lower bound for array reference"},
      {"branch_without_target", [](ProcedureUnderTest& p) { p.add(p.branch(p.load(p.var("x")), nullptr)); }, ""},
      {"body_not_a_statement_list",
       [](ProcedureUnderTest& p) { delete_ir_object(p.proc->set_body(create_mark_statement(world().env))); },
       "Found non-StatementList ExecutionObject"},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureUnderTest p("failing" + std::to_string(++serial));
    c.build(p);
    EXPECT_EQ(failure_of([&] { s2m()->do_procedure_definition(p.proc); }), c.message);
    // A failed check stops the pass midway, so the procedure may or may not be in focus. Focusing
    // it first makes the following defocus valid in either case.
    focus_procedure(p.proc);
    defocus_procedure(p.proc);
  }
}

TEST(BeS2m, FileBlockIsTranslatedOnce) {
  world();
  FileBlock* block = create_file_block(world().env, "once.vhd",
                                       create_basic_symbol_table(world().env, world().file_set->get_file_set_symbol_table()),
                                       create_definition_block(world().env));
  world().file_set->append_file_block(block);
  // Translating a file block records its target library in a note and makes the machine context
  // for suifvm the current one; both are checked below.
  s2m()->do_file_block(block);
  auto* note = dynamic_cast<OneNote<IdString>*>(get_note(block, k_target_lib));
  ASSERT_NE(note, nullptr);
  EXPECT_STREQ(note->get_value().c_str(), "suifvm");
  EXPECT_NE(dynamic_cast<MachineContextSuifVm*>(get_current_context()), nullptr);
  // The same block must not be handled a second time. The check for this fails without a message
  // of its own.
  EXPECT_EQ(failure_of([&] { s2m()->do_file_block(block); }), "");
  // The new block was only for this test. The focus goes back to the block of the shared world, on
  // which the other tests build.
  focus_file_block(world().file_block);
}

TEST(BeS2m, CommandLine) {
  world();
  // The check on the output file needs more than one file block. The test for the file block may
  // already have added one, so a second is made only if there is a single one, and this test works
  // alone or after the others.
  if (world().file_set->get_file_block_count() == 1)
    world().file_set->append_file_block(create_file_block(
        world().env, "second.vhd", create_basic_symbol_table(world().env, world().file_set->get_file_set_symbol_table()),
        create_definition_block(world().env)));
  // A repeated option is accepted and the last value wins, so the level ends at 0. The one file
  // name is taken as the output file.
  TokenStream with_output("s2m -debug 2 -debug 0 out.sv");
  EXPECT_TRUE(s2m()->parse_command_line(&with_output));
  EXPECT_EQ(debug_level, 0);
  // The complaint comes only when the file set is processed, not while parsing, because the number
  // of file blocks is not known from the command line.
  EXPECT_EQ(failure_of([] { s2m()->do_file_set_block(world().file_set); }),
            "Command-line output file => file set must be a singleton");
  TokenStream two_files("s2m a.sv b.sv");
  // A second file name is refused already during parsing.
  EXPECT_EQ(failure_of([&] { s2m()->parse_command_line(&two_files); }), "Too many file names: already have input");
  TokenStream plain("s2m");
  // Parsing again has to forget the file names of the earlier command lines. The file set still
  // has more than one block, so a remembered output name would make the next step fail.
  EXPECT_TRUE(s2m()->parse_command_line(&plain));
  // This text is what failure_of returns when nothing fails, which keeps success apart from a
  // failure with an empty message.
  EXPECT_EQ(failure_of([] { s2m()->do_file_set_block(world().file_set); }), "<no error>");
  // Processing the file set leaves the generic types in a note on it, even when no file names are
  // given.
  EXPECT_NE(get_note(world().file_set, k_generic_types), nullptr);
}

}  // namespace
