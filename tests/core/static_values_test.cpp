// Static values and ranges: value classes, staticness tests and the reads
// of static leaves.
#include <gtest/gtest.h>

#include "scope_fixture.h"
#include "types.h"

using namespace fixture;

namespace {

class StaticValuesTest : public ::testing::Test {
protected:
    void SetUp() override { start_environment(); }
};

// Builds an array type by hand: word 1 holds the number of indexes, word 2 the element type and
// word 4 the head of the index list. The tail pointer starts at word 4 itself, so the first cell
// needs no special case and the indexes keep their order.
symbol_t* array_of(symbol_t* element, int32_t kind, std::initializer_list<symbol_t*> indexes) {
    symbol_t* a = new_symbol(kind);
    a->payload[1] = (word_t)indexes.size();
    a->payload[2] = reinterpret_cast<word_t>(element);
    list_cell_t** tail = reinterpret_cast<list_cell_t**>(&a->payload[4]);
    for (symbol_t* i : indexes) {
        *tail = new_list_cell(i, nullptr);
        tail = &(*tail)->next;
    }
    return a;
}

// Makes a subtype of INTEGER with its base in word 1 and its range in word 2. Only the kind of the
// range is set, as the tests here ask whether the index is static and not how long it is.
symbol_t* index_subtype(int32_t range_kind) {
    symbol_t* s = new_symbol(SK_SUBTYPE);
    s->payload[1] = reinterpret_cast<word_t>(integer_type);
    range_t* r = new_range();
    r->kind = range_kind;
    s->payload[2] = reinterpret_cast<word_t>(r);
    return s;
}

// The number is stored whatever the kind; the last argument goes to the physical field as a 64-bit
// integer for VK_PHYSICAL and to the real field otherwise.
symbol_t* constant(symbol_t* type, int32_t kind, int32_t number, double real) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    auto* v = reinterpret_cast<value_t*>(c->payload);
    v->kind = kind;
    v->number = number;
    if (kind == VK_PHYSICAL)
        v->physical = saturate_to_int64(real);
    else
        v->real = real;
    v->type = type;
    return c;
}

TEST_F(StaticValuesTest, ValueClassOfTypes) {
    symbol_t* record = new_symbol(SK_RECORD_TYPE);
    symbol_t* access = new_symbol(SK_ACCESS_TYPE);
    symbol_t* real_sub = new_symbol(SK_SUBTYPE);
    real_sub->payload[1] = reinterpret_cast<word_t>(real_type);
    struct Case {
        const char* what;
        symbol_t* type;
        int32_t kind;
    };
    // Subtypes are classed by their base, and arrays by their element: both REAL and TIME elements
    // give VK_PHYSICAL_ARRAY, while record and array elements give VK_COMPOSITE_ARRAY. A null type
    // counts as discrete.
    const Case cases[] = {
        {"INTEGER", integer_type, VK_DISCRETE},
        {"BOOLEAN", boolean_type, VK_DISCRETE},
        {"subtype of REAL", real_sub, VK_REAL},
        {"TIME", time_type, VK_PHYSICAL},
        {"DELAY_LENGTH", standard(ID_DELAY_LENGTH), VK_PHYSICAL},
        {"string literal", univ_string_type, VK_STRING},
        {"BIT_VECTOR", standard(ID_BIT_VECTOR), VK_DISCRETE_ARRAY},
        {"STRING", string_type, VK_DISCRETE_ARRAY},
        {"array of REAL", array_of(real_type, SK_UNCONSTRAINED_ARRAY, {integer_type}), VK_PHYSICAL_ARRAY},
        {"array of TIME", array_of(time_type, SK_CONSTRAINED_ARRAY, {integer_type}), VK_PHYSICAL_ARRAY},
        {"array of records", array_of(record, SK_UNCONSTRAINED_ARRAY, {integer_type}), VK_COMPOSITE_ARRAY},
        {"array of arrays", array_of(string_type, SK_UNCONSTRAINED_ARRAY, {integer_type}), VK_COMPOSITE_ARRAY},
        {"record", record, VK_RECORD},
        {"access", access, VK_ACCESS},
        {"null", nullptr, VK_DISCRETE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(value_class(c.type), c.kind);
    }
}

// Word 0 takes the type and word 1 the head of the element list. The elements are chained through
// their own next fields, so one element cannot be put into two aggregates.
symbol_t* aggregate(symbol_t* type, std::initializer_list<aggregate_element_t*> elements) {
    symbol_t* a = new_symbol(SK_AGGREGATE);
    a->payload[0] = reinterpret_cast<word_t>(type);
    aggregate_element_t** tail = reinterpret_cast<aggregate_element_t**>(&a->payload[1]);
    for (aggregate_element_t* e : elements) {
        *tail = e;
        tail = &e->next;
    }
    return a;
}

// An element without choices is a positional one.
aggregate_element_t* element(expr_t* e, choice_t* choices = nullptr) {
    auto* el = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    el->expr = e;
    el->choices = choices;
    return el;
}

// The kind tells which of the other fields counts: symbol for CHOICE_SIMPLE, range for
// CHOICE_RANGE, expr for CHOICE_EXPR and none for CHOICE_OTHERS.
choice_t* choice(int32_t kind, symbol_t* s = nullptr, range_t* r = nullptr, expr_t* e = nullptr) {
    auto* c = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    c->kind = kind;
    c->symbol = s;
    c->range = r;
    c->expr = e;
    return c;
}

TEST_F(StaticValuesTest, StaticAndLocallyStaticExpressions) {
    symbol_t* c = constant(integer_type, VK_DISCRETE, 2, 0);
    symbol_t* generic = new_symbol(SK_GENERIC);
    symbol_t* signal = new_symbol(SK_SIGNAL);
    symbol_t* literal = find_in_scope(ident_scope(standard_package), ID_TRUE);
    symbol_t* bits4 = array_of(bit_type, SK_CONSTRAINED_ARRAY, {index_subtype(RK_INTEGER)});
    symbol_t* bits = standard(ID_BIT_VECTOR);
    // Two aggregates below point to this one choice, which works because it ends its list and the
    // checks only read it.
    choice_t* others = choice(CHOICE_OTHERS);
    auto attribute_of = [](symbol_t* prefix) {
        symbol_t* a = new_symbol(SK_ATTRIBUTE_NAME);
        a->payload[0] = reinterpret_cast<word_t>(prefix);
        return a;
    };
    struct Case {
        const char* what;
        expr_t* e;
        int is_static;
        int locally;
    };
    // Locally static is the narrower test: a generic or an operator node passes the first and
    // fails the second, even for 2 + 3. An enumeration literal as a leaf fails both, although
    // static_constant can read its value.
    const Case cases[] = {
        {"constant", leaf(c), 1, 1},
        {"2 + 3", node(1, leaf(c), leaf(c)), 1, 0},
        {"negated constant", node(1, leaf(c, true), nullptr), 1, 0},
        {"generic", leaf(generic), 1, 0},
        {"generic + constant", node(1, leaf(generic), leaf(c)), 1, 0},
        {"enumeration literal", leaf(literal), 0, 0},
        {"signal", leaf(signal), 0, 0},
        {"constant + signal", node(1, leaf(c), leaf(signal)), 0, 0},
        {"constant aggregate of a constrained type", leaf(aggregate(bits4, {element(leaf(c), others)})), 1, 1},
        {"aggregate with others of an unconstrained type", leaf(aggregate(bits, {element(leaf(c), others)})), 0, 0},
        {"positional aggregate of an unconstrained type", leaf(aggregate(bits, {element(leaf(c))})), 0, 0},
        {"aggregate with a signal", leaf(aggregate(bits4, {element(leaf(signal))})), 0, 0},
        {"attribute of a constant", leaf(attribute_of(c)), 1, 1},
        {"attribute of a generic", leaf(attribute_of(generic)), 1, 0},
        {"attribute of a signal", leaf(attribute_of(signal)), 0, 0},
        {"null", nullptr, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(is_static_expr(k.e), k.is_static);
        EXPECT_EQ(is_locally_static(k.e), k.locally);
        // This global has to be 1 again after both calls, including those that return early on
        // null, so that each case is judged under the same setting.
        EXPECT_EQ(generics_are_static, 1);
    }
}

TEST_F(StaticValuesTest, StaticChoiceLists) {
    symbol_t* c = constant(integer_type, VK_DISCRETE, 2, 0);
    range_t* static_range = new_range();
    range_t* expr_range = new_range();
    expr_range->kind = RK_EXPR;
    struct Case {
        const char* what;
        choice_t* choices;
        int is_static;
    };
    // A choice list has its own rules: an enumeration literal is static here, unlike in an
    // expression leaf, and so are others and the empty list. A range of kind RK_EXPR is not.
    const Case cases[] = {
        {"empty", nullptr, 1},
        {"constant", choice(CHOICE_SIMPLE, c), 1},
        {"generic", choice(CHOICE_SIMPLE, new_symbol(SK_GENERIC)), 1},
        {"literal", choice(CHOICE_SIMPLE, find_in_scope(ident_scope(standard_package), ID_TRUE)), 1},
        {"signal", choice(CHOICE_SIMPLE, new_symbol(SK_SIGNAL)), 0},
        {"integer range", choice(CHOICE_RANGE, nullptr, static_range), 1},
        {"expression range", choice(CHOICE_RANGE, nullptr, expr_range), 0},
        {"static expression", choice(CHOICE_EXPR, nullptr, nullptr, node(1, leaf(c), leaf(c))), 1},
        {"signal expression", choice(CHOICE_EXPR, nullptr, nullptr, leaf(new_symbol(SK_SIGNAL))), 0},
        {"others", choice(CHOICE_OTHERS), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(is_static_list(k.choices), k.is_static);
    }
    choice_t* list = choice(CHOICE_SIMPLE, c);
    // The static choice comes first, so the walk has to go on past it to find the signal.
    list->next = choice(CHOICE_SIMPLE, new_symbol(SK_SIGNAL));
    EXPECT_EQ(is_static_list(list), 0);
}

TEST_F(StaticValuesTest, ConstrainedTypes) {
    symbol_t* resolved = new_symbol(SK_SUBTYPE);
    resolved->payload[1] = reinterpret_cast<word_t>(standard(ID_BIT_VECTOR));
    // Word 3 only has to be non-null here; the symbol's own address serves for that.
    resolved->payload[3] = reinterpret_cast<word_t>(resolved);  // any resolution function
    symbol_t* no_constraint = new_symbol(SK_SUBTYPE);
    no_constraint->payload[1] = reinterpret_cast<word_t>(integer_type);
    struct Case {
        const char* what;
        symbol_t* type;
        int constrained;
    };
    // An array passes only if each index is a subtype with a static range and the element type is
    // constrained too. A subtype without a range of its own fails, even though its base INTEGER
    // passes as an index.
    const Case cases[] = {
        {"scalar", integer_type, 1},
        {"unconstrained array", standard(ID_BIT_VECTOR), 0},
        {"resolved subtype of an unconstrained array", resolved, 0},
        {"static index", array_of(bit_type, SK_CONSTRAINED_ARRAY, {index_subtype(RK_INTEGER)}), 1},
        {"expression index", array_of(bit_type, SK_CONSTRAINED_ARRAY, {index_subtype(RK_EXPR)}), 0},
        {"second index not static",
         array_of(bit_type, SK_CONSTRAINED_ARRAY, {index_subtype(RK_INTEGER), index_subtype(RK_EXPR)}), 0},
        {"index that is no subtype", array_of(bit_type, SK_CONSTRAINED_ARRAY, {boolean_type}), 0},
        {"INTEGER index", array_of(bit_type, SK_CONSTRAINED_ARRAY, {integer_type}), 1},
        {"index subtype without constraint", array_of(bit_type, SK_CONSTRAINED_ARRAY, {no_constraint}), 0},
        {"unconstrained element", array_of(string_type, SK_CONSTRAINED_ARRAY, {index_subtype(RK_INTEGER)}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_constrained_type(c.type), c.constrained);
    }
}

TEST_F(StaticValuesTest, StaticConstantCopiesAndNegates) {
    symbol_t* seven = constant(integer_type, VK_DISCRETE, 7, 7.0);
    // The sign belongs to the leaf, not to the constant, so negation works on a copy. Changing the
    // value in place would turn 7 into -7 for every other expression that uses this symbol.
    value_t* v = static_constant(leaf(seven, true));
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v, reinterpret_cast<value_t*>(seven->payload));
    EXPECT_EQ(v->number, -7);
    EXPECT_EQ(v->real, -7.0);
    EXPECT_EQ(v->type, integer_type);
    auto* own = reinterpret_cast<value_t*>(seven->payload);
    EXPECT_EQ(own->number, 7);
    EXPECT_EQ(own->real, 7.0);
    symbol_t* literal = find_in_scope(ident_scope(standard_package), ID_TRUE);
    // The number of an enumeration literal is its position: FALSE is 0 and TRUE is 1.
    EXPECT_EQ(static_constant(leaf(literal))->number, 1);
    EXPECT_EQ(static_constant(nullptr), nullptr);
    // INTEGER'LOW negated wraps instead of overflowing.
    symbol_t* low = constant(integer_type, VK_DISCRETE, INT32_MIN, 0);
    // The negated value, 2147483648, is one above INT32_MAX and comes round to -2147483648 again.
    EXPECT_EQ(static_constant(leaf(low, true))->number, INT32_MIN);
}

// The static value of an aggregate of a constrained type is the aggregate
// evaluator's (Aggregates.StaticConstantReadsTheAggregateValue); one of an
// unconstrained type is an internal fault.
TEST_F(StaticValuesTest, StaticConstantOfAnUnconstrainedAggregateIsAFault) {
    // The type alone decides, so an aggregate without elements is enough to reach the fault.
    std::string out = output_of(
        [] { EXPECT_THROW(static_constant(leaf(aggregate(standard(ID_BIT_VECTOR), {}))), fatal_exit); });
    EXPECT_EQ(out, "Error C0034 : Internal error: static_constant.1\nError Aborting compile\n");
}

TEST_F(StaticValuesTest, StaticConstantFailures) {
    symbol_t* c = constant(integer_type, VK_DISCRETE, 1, 0);
    struct Case {
        expr_t* e;
        const char* message;
    };
    // static_constant reads leaves and does not calculate: an operator node is fatal even when
    // both operands are constants. The number after the dot tells that case from a leaf that holds
    // no value.
    const Case cases[] = {
        {node(1, leaf(c), leaf(c)), "Error C0034 : Internal error: static_constant.1\nError Aborting compile\n"},
        {leaf(new_symbol(SK_SIGNAL)), "Error C0034 : Internal error: static_constant.2\nError Aborting compile\n"},
    };
    for (const Case& k : cases) {
        std::string out = output_of([&] { EXPECT_THROW(static_constant(k.e), fatal_exit); });
        EXPECT_EQ(out, k.message);
    }
}

TEST_F(StaticValuesTest, StaticValueReadsLeaves) {
    symbol_t* seven = constant(integer_type, VK_DISCRETE, 7, 0);
    // TIME counts in femtoseconds, so 10 ns is 10,000,000.
    symbol_t* ten_ns = constant(time_type, VK_PHYSICAL, 0, 1e7);
    symbol_t* half = constant(real_type, VK_REAL, 0, 0.5);
    symbol_t* generic = new_symbol(SK_GENERIC);
    reinterpret_cast<value_t*>(generic->payload)->number = 3;
    struct Case {
        const char* what;
        expr_t* e;
        double value;
    };
    // FAILURE reads as 3 because the severity levels run NOTE, WARNING, ERROR, FAILURE from
    // position 0. The other values are exact in a double too, so plain equality is enough.
    const Case cases[] = {
        {"integer", leaf(seven), 7.0},
        {"negated integer", leaf(seven, true), -7.0},
        {"time", leaf(ten_ns), 1e7},
        {"negated real", leaf(half, true), -0.5},
        {"literal", leaf(find_in_scope(ident_scope(standard_package), ID_FAILURE)), 3.0},
        {"generic", leaf(generic), 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_value(c.e), c.value);
    }
}

TEST_F(StaticValuesTest, StaticValueFailures) {
    symbol_t* c = constant(integer_type, VK_DISCRETE, 1, 0);
    struct Case {
        expr_t* e;
        const char* code;
    };
    // Each way to fail has its own code: an operator node, a constant whose value is no number,
    // and a symbol that has no value.
    const Case cases[] = {
        {node(1, leaf(c), leaf(c)), "static_value.1"},
        {leaf(constant(error_type, VK_STRING, 0, 0.0)), "static_value.2"},  // a string value
        {leaf(new_symbol(SK_SIGNAL)), "static_value.3"},
    };
    for (const Case& k : cases) {
        std::string out = output_of([&] { EXPECT_THROW(static_value(k.e), fatal_exit); });
        EXPECT_EQ(out, std::string("Error C0034 : Internal error: ") + k.code + "\nError Aborting compile\n");
    }
}

// The constant placeholder (a string value) stands in for a name whose
// error was reported: its value is 0 and the analysis goes on.
TEST_F(StaticValuesTest, PlaceholderConstantReadsZero) {
    // The string constant in StaticValueFailures has the same value kind and type and yet is
    // fatal, so those two fields alone do not make a constant count as the placeholder.
    std::string out = output_of([&] { EXPECT_EQ(static_value(leaf(placeholder_constant)), 0.0); });
    EXPECT_EQ(out, "");
}

TEST_F(StaticValuesTest, PlainLeaf) {
    symbol_t* c = constant(integer_type, VK_DISCRETE, 1, 0);
    EXPECT_EQ(is_plain_leaf(leaf(c)), 1);
    EXPECT_EQ(is_plain_leaf(leaf(c, true)), 0);
    // An operator with only a left operand is still an operator node, so it is not plain.
    EXPECT_EQ(is_plain_leaf(node(1, leaf(c), nullptr)), 0);
    EXPECT_EQ(is_plain_leaf(nullptr), 0);
}

TEST_F(StaticValuesTest, SharedDirectionExpressions) {
    // The three nodes are shared, so an expression that needs a changed value or sign has to use a
    // node of its own.
    EXPECT_EQ(static_value(one_expr), 1.0);
    EXPECT_EQ(static_value(zero_expr), 0.0);
    EXPECT_EQ(static_value(two_expr), 2.0);
    for (expr_t* e : {one_expr, zero_expr, two_expr}) {
        EXPECT_EQ(e->leaf->kind, SK_CONSTANT);
        EXPECT_EQ(e->leaf->name, ID_ANONYMOUS);
        EXPECT_EQ(reinterpret_cast<value_t*>(e->leaf->payload)->type, integer_type);
    }
    range_t* integer_range = reinterpret_cast<range_t*>(integer_type->payload[2]);
    // INTEGER's range holds the shared node itself, not an equal one, so altering one_expr in
    // place would alter this range as well.
    EXPECT_EQ(integer_range->direction, one_expr);
}

}  // namespace
