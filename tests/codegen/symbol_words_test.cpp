// The code generator's own words of a symbol and the small IR builders
// that read them.
#include <gtest/gtest.h>

#include "cg_session.h"
#include "factory.h"
#include "ir_builder.h"
#include "runtime_decls.h"
#include "symbol_words.h"

namespace {

// Reads rt, so cg_session() must have run first, as it does at the start of each test here.
IntConstant* constant(int v) { return create_int_constant(rt.env, rt.int_type, IInteger(v)); }

TEST(SymbolWords, StartEmptyAndKeepWhatIsSet) {
    cg_session();
    symbol_t* s = new_symbol(SK_VARIABLE);
    EXPECT_EQ(ir_slot(s), nullptr);
    EXPECT_EQ(path_word(s), 0);
    EXPECT_EQ(lowering_word(s), 0);
    set_path_word(s, 7);
    set_lowering_word(s, 9);
    EXPECT_EQ(path_word(s), 7);
    EXPECT_EQ(lowering_word(s), 9);
    // A second symbol still reads 0, so the words belong to one symbol and are not shared between
    // symbols of a kind.
    EXPECT_EQ(path_word(new_symbol(SK_VARIABLE)), 0);
}

TEST(SymbolWords, ObjectAddress) {
    cg_session();
    symbol_t* object = new_symbol(SK_VARIABLE);
    // With an empty slot there is no object to address, and the result is null rather than an
    // error.
    EXPECT_EQ(object_address_expr(object), nullptr);
    auto* variable = create_variable_symbol(rt.env, rt.q_int, IdString("_object_word_test"), false);
    rt.internals->get_symbol_table()->add_symbol(variable);
    set_ir_slot(object, variable);
    auto* address = ir_cast<SymbolAddressExpression>(object_address_expr(object));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->get_symbol(), variable);

    // Through a stored address expression: a fresh copy each time.
    symbol_t* port = new_symbol(SK_SIGNAL);
    // The flag tells that the slot holds an address expression instead of a variable symbol, so it
    // must be set along with such a slot.
    port->flags |= SF_ADDRESS_EXPRESSION;
    Expression* stored = IrBuilder(rt.internals->get_symbol_table()).sym_addr(variable);
    set_ir_slot(port, stored);
    Expression* first = object_address_expr(port);
    Expression* second = object_address_expr(port);
    ASSERT_NE(first, nullptr);
    // Were the stored node itself handed out, two uses would share one node of the IR tree.
    EXPECT_NE(first, stored);
    EXPECT_NE(first, second);
    EXPECT_EQ(ir_cast<SymbolAddressExpression>(first)->get_symbol(), variable);
}

TEST(SymbolWords, SelectInt) {
    cg_session();
    IntConstant* a = constant(10);
    IntConstant* b = constant(20);
    // A constant condition is decided while the IR is built: the chosen operand itself comes back,
    // with no call around it.
    EXPECT_EQ(select_int(constant(1), a, b), a);
    IntConstant* c = constant(30);
    IntConstant* d = constant(40);
    EXPECT_EQ(select_int(constant(0), c, d), d);

    // A loaded variable is not a constant node, whatever value it will hold, so the choice has to
    // be left to a runtime call. The condition is its first argument, followed by the two values.
    auto* condition = IrBuilder(rt.internals->get_symbol_table()).load_var(rt.true_);
    auto* call = ir_cast<CallExpression>(select_int(condition, constant(1), constant(2)));
    ASSERT_NE(call, nullptr);
    auto* callee = ir_cast<SymbolAddressExpression>(call->get_callee_address());
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->get_symbol(), runtime_entry("_select_int"));
    ASSERT_EQ(call->get_argument_count(), 3);
    EXPECT_EQ(call->get_argument(0), condition);
}

}  // namespace
