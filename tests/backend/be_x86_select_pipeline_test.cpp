// The x86 instruction selection behind the translation into the
// machine-independent set: procedures built with the IR builder go
// through "s2m" and then through the x86 code generator.
#include <gtest/gtest.h>

#include "be_x86_select.h"
#include "ir_builder.h"
#include "s2m/suif_pass.h"

using namespace x86_select;

namespace {

// The IR creation functions take a data type, so any qualifiers are stripped before the cast.
DataType* data(Type* type) { return ir_cast<DataType>(unqualify(type)); }

// Tests append statements through store() or directly, then call translate_statements() once. That
// hands the finished list to the procedure, lowers it twice and leaves the x86 instructions in the
// inherited body, where run_x87 can execute them.
class X86SelectPipeline : public X86Select {
protected:
  Expression* load(VariableSymbol* variable) { return IrBuilder(proc->get_symbol_table()).load_var(variable); }
  Expression* binary(const char* opcode, Expression* a, Expression* b, Type* type) {
    return create_binary_expression(world().env, data(type), IdString(opcode), a, b);
  }
  void store(VariableSymbol* variable, Expression* value) {
    statements->append_statement(create_store_variable_statement(world().env, variable, value));
  }

  // Translates the statements into the machine-independent set, then into
  // x86 instructions; returns the listing.
  std::string translate_statements() {
    // The frame note already on the procedure is detached and deleted, so that the s2m pass starts
    // from a procedure without one.
    delete take_note(proc, k_stack_frame_info);
    proc->set_body(statements);
    // The module has to be registered before it can be retrieved by name on the next line.
    init_s2m(world().env);
    auto* s2m = static_cast<S2mSuifPass*>(world().env->get_module_subsystem()->retrieve_module("s2m"));
    s2m->do_procedure_definition(proc);
    // The pass has replaced the statements by an instruction list. Focus, context and body are all
    // set for that new list before the inherited translate() runs, which would otherwise work on
    // the body from the fixture's setup.
    focus_procedure(proc);
    set_current_context(&x86_context());
    body = ir_cast<InstrList>(proc->get_body());
    return translate();
  }

  // This initializer runs when the fixture is constructed, before SetUp, so world() must be usable
  // by then. A SetUp called by hand would not empty the list.
  StatementList* statements = create_statement_list(world().env);
};

// The whole expression is evaluated on the x87 stack, never more than two deep, and needs no
// virtual register. The popping forms fmulp and faddp leave each result on top for the next step;
// x is loaded anew for its second use.
TEST_F(X86SelectPipeline, FloatPolynomial) {
  VariableSymbol *a = var("a", t_f32()), *x = var("x", t_f32()), *b = var("b", t_f32()), *y = var("y", t_f32());
  Expression* ax = binary("multiply", load(a), load(x), t_f32());
  Expression* axx = binary("multiply", ax, load(x), t_f32());
  store(y, binary("add", axx, load(b), t_f32()));
  EXPECT_EQ(translate_statements(), lines({
                                        "null {entry}",
                                        "fld %st.f32, %fpsr.u16 <- &a",
                                        "fld %st.f32, %fpsr.u16 <- &x",
                                        "fmulp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                                        "fld %st.f32, %fpsr.u16 <- &x",
                                        "fmulp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                                        "fld %st.f32, %fpsr.u16 <- &b",
                                        "faddp %st(1).f32, %fpsr.u16 <- %st(1).f32, %st.f32",
                                        "fstp &y, %fpsr.u16 <- %st.f32",
                                    }));
  // 2 * 3 * 3 + 1 = 19.
  std::map<std::string, double> memory = {{"a", 2}, {"x", 3}, {"b", 1}};
  run_x87(body, memory);
  EXPECT_EQ(memory["y"], 19.0);
}

// The negated comparison must fold into one compare and an inverted jump, with no set instruction
// between. With i = 5 and j = 3, jle falls through and k becomes 2; with i = 3 and j = 5 it is
// taken and k keeps its value.
TEST_F(X86SelectPipeline, ConditionalDifferenceAndRecordCopy) {
  VariableSymbol *i = var("i", t_s32()), *j = var("j", t_s32()), *k = var("k", t_s32());
  Type* rec = record_type(12, 32);
  VariableSymbol *r1 = var("r1", rec), *r2 = var("r2", rec);
  CodeLabelSymbol* skip = world().label((name + "_skip").c_str());
  Expression* greater = binary("is_greater_than", load(i), load(j), t_s32());
  statements->append_statement(create_branch_statement(
      world().env, create_unary_expression(world().env, data(t_s32()), IdString("logical_not"), greater), skip));
  store(k, binary("subtract", load(i), load(j), t_s32()));
  // The label stands between the two stores, so the record copy runs whether or not the difference
  // was computed.
  statements->append_statement(create_label_location_statement(world().env, skip));
  // A 12-byte record does not fit a register, so this single store becomes three 32-bit moves at
  // offsets 0, 4 and 8, through addresses taken once for each side.
  store(r2, load(r1));
  EXPECT_EQ(translate_statements(), lines({
                                        "null {entry}",
                                        "cmp %eflags.u32 <- i, j",
                                        "jle %eflags.u32, - -> " + name + "_skip",
                                        "mov $vr2.s32 <- i",
                                        "sub $vr2.s32, %eflags.u32 <- $vr2.s32, j",
                                        "mov k <- $vr2.s32",
                                        name + "_skip:",
                                        "null # BEGIN structure move",
                                        "lea $vr3.p32 <- &r1",
                                        "lea $vr4.p32 <- &r2",
                                        "mov $vr5.u32 <- [$vr3.p32+0].u32",
                                        "mov [$vr4.p32+0].u32 <- $vr5.u32",
                                        "mov $vr6.u32 <- [$vr3.p32+4].u32",
                                        "mov [$vr4.p32+4].u32 <- $vr6.u32",
                                        "mov $vr7.u32 <- [$vr3.p32+8].u32",
                                        "mov [$vr4.p32+8].u32 <- $vr7.u32",
                                        "null # END structure move",
                                    }));
}

}  // namespace
