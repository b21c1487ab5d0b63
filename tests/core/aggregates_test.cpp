// Aggregate types and static aggregate values: index ranges that the
// choices describe, record matching, target checks, the type-context
// discipline, and static values, where a choice outside the index range
// is an error and never a write outside the value.
#include "aggregates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attributes.h"
#include "folding.h"
#include "predefined.h"
#include "scope_fixture.h"
#include "types.h"

namespace {

using fixture::leaf;

// Fills a constant's payload in place as a value_t. INTEGER is the default type; other discrete
// values pass their position and type, so '1' of BIT is int_constant(1, bit) and 'a' is
// int_constant('a', character). The number is stored as a double too.
symbol_t* int_constant(int32_t n, symbol_t* type = nullptr) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    auto* v = reinterpret_cast<value_t*>(c->payload);
    v->kind = VK_DISCRETE;
    v->number = n;
    v->real = n;
    v->type = type ? type : integer_type;
    return c;
}

// Sets only the real field and the type, so code that reads number from such a constant gets
// nothing useful.
symbol_t* real_constant(double d) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    auto* v = reinterpret_cast<value_t*>(c->payload);
    v->kind = VK_REAL;
    v->real = d;
    v->type = real_type;
    return c;
}

// The direction is not worked out from the bounds: a descending range needs the larger bound first
// and false, as in int_range(3, 0, false). It is stored as one of the shared expressions one_expr
// and zero_expr, which the tests later compare by pointer.
range_t* int_range(int32_t left, int32_t right, bool ascending = true) {
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->left = left;
    r->right = right;
    r->left_real = left;
    r->right_real = right;
    r->direction = ascending ? one_expr : zero_expr;
    r->base = integer_type;
    return r;
}

// Builds a one-dimensional constrained array by hand. Slot 1 holds the number of dimensions, slot
// 2 the element type and slot 4 the list of index subtypes. The index is an unnamed subtype whose
// slot 1 is its base type and slot 2 its range, the slots that first_range reads back.
symbol_t* array_of(symbol_t* element, int32_t left, int32_t right, bool ascending = true) {
    symbol_t* t = new_symbol(SK_CONSTRAINED_ARRAY);
    symbol_t* index = new_symbol(SK_SUBTYPE);
    index->payload[1] = reinterpret_cast<word_t>(integer_type);
    index->payload[2] = reinterpret_cast<word_t>(int_range(left, right, ascending));
    t->payload[1] = 1;
    t->payload[2] = reinterpret_cast<word_t>(element);
    t->payload[4] = reinterpret_cast<word_t>(new_list_cell(index, nullptr));
    return t;
}

// A choice that is one symbol: a constant or an object for an array index, or a bare name for a
// record element.
choice_t* simple(symbol_t* s) {
    choice_t* c = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
    c->kind = CHOICE_SIMPLE;
    c->symbol = s;
    return c;
}

// A choice that covers a whole range, such as 2 to 4. The range has its own direction, apart from
// that of the array it is used with.
choice_t* range_choice(range_t* r) {
    choice_t* c = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
    c->kind = CHOICE_RANGE;
    c->range = r;
    return c;
}

// A choice kept as an expression tree, so its index is known only after the tree has been
// evaluated.
choice_t* expression_choice(expr_t* e) {
    choice_t* c = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
    c->kind = CHOICE_EXPR;
    c->expr = e;
    return c;
}

// The kind alone says everything here; no symbol, range or expression goes with it.
choice_t* others() {
    choice_t* c = static_cast<choice_t*>(alloc_mem(sizeof(choice_t)));
    c->kind = CHOICE_OTHERS;
    return c;
}

// Builds an association list in the given order.
struct Associations {
    aggregate_element_t* first = nullptr;
    // Points at the link the next element goes into. A copy of a list that has elements can still
    // be extended, because tail then points into the last element. A copied empty list would go on
    // writing to the first of the original, so start from a fresh object as sum does below.
    aggregate_element_t** tail = &first;
    Associations& add(choice_t* choices, expr_t* e, symbol_t* type) {
        auto* a = static_cast<aggregate_element_t*>(alloc_mem(sizeof(aggregate_element_t)));
        // Null choices mark a positional element. The next link is not set here, so the end of the
        // list relies on alloc_mem handing out zeroed memory.
        a->choices = choices;
        a->expr = e;
        a->type = type;
        *tail = a;
        tail = &a->next;
        return *this;
    }
    // Wraps the symbol in a leaf expression and takes the element type from the symbol. Elements
    // that are larger expressions go through add directly.
    Associations& positional(symbol_t* value) { return add(nullptr, leaf(value), ident_type(value)); }
    Associations& named(choice_t* choice, symbol_t* value) { return add(choice, leaf(value), ident_type(value)); }
};

// Slot 0 of an aggregate is its type and slot 1 the first association. The list is shared and not
// copied, so changes made while matching show up in the Associations object as well.
symbol_t* aggregate_of(symbol_t* type, const Associations& list) {
    symbol_t* a = new_symbol(SK_AGGREGATE);
    a->payload[0] = reinterpret_cast<word_t>(type);
    a->payload[1] = reinterpret_cast<word_t>(list.first);
    return a;
}

// Follows the slots that array_of fills, and is also used on the types that make_array_aggregate
// and resolve_aggregate return, so both must keep that layout.
range_t* first_range(symbol_t* array) {
    auto* index = reinterpret_cast<list_cell_t*>(array->payload[4]);
    return reinterpret_cast<range_t*>(index->elem->payload[2]);
}

class Aggregates : public testing::Test {
protected:
    // The nesting depth is a global that outlives a test, so it is put back to 0 here. The use
    // scope comes after start_environment because it needs the standard package to exist.
    void SetUp() override {
        fixture::start_environment();
        push_use_scope(ident_scope(standard_package), standard_package);
        aggregate_nesting_depth = 0;
    }
};

// Value and output are kept together because a null value has two meanings: with a message the
// aggregate is an error, without one it is left to run time.
struct Captured {
    value_t* value = nullptr;
    std::string output;
};

// Ends the capture before returning, so that a failing assertion in the caller prints to the real
// output.
Captured static_value_of(symbol_t* aggregate) {
    Captured c;
    testing::internal::CaptureStdout();
    c.value = static_array_aggregate(aggregate);
    c.output = testing::internal::GetCapturedStdout();
    return c;
}

// static_constant reads an aggregate's value from the aggregate evaluator.
TEST_F(Aggregates, StaticConstantReadsTheAggregateValue) {
    symbol_t* aggregate = aggregate_of(array_of(integer_type, 1, 3),
                                       Associations().positional(int_constant(4)).named(others(), int_constant(2)));
    // The aggregate goes in as a leaf expression and a discrete array comes back: 4 at index 1
    // from the positional element, then 2 at indexes 2 and 3 from others.
    const value_t* v = static_constant(leaf(aggregate));
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(VK_DISCRETE_ARRAY, v->kind);
    std::vector<int32_t> got(v->numbers, v->numbers + 3);
    EXPECT_EQ((std::vector<int32_t>{4, 2, 2}), got);
}

TEST_F(Aggregates, StaticValues) {
    // (others => 0) over 1 to 4: four integer zeros.
    Captured c = static_value_of(aggregate_of(array_of(integer_type, 1, 4), Associations().named(others(), int_constant(0))));
    ASSERT_NE(nullptr, c.value);
    EXPECT_EQ(VK_DISCRETE_ARRAY, c.value->kind);
    // For an array value, number is the count of elements. It is asserted first because the loop
    // below reads that many.
    ASSERT_EQ(4, c.value->number);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, c.value->numbers[i]);

    // (1 => 1.5, others => 0.0) over REAL elements: doubles.
    c = static_value_of(aggregate_of(array_of(real_type, 1, 3),
                                     Associations().named(simple(int_constant(1)), real_constant(1.5)).named(others(), real_constant(0.0))));
    ASSERT_NE(nullptr, c.value);
    EXPECT_EQ(VK_REAL_ARRAY, c.value->kind);
    // Index 1 is the left bound, so its value is stored at position 0. Real elements go to reals,
    // whereas discrete ones go to numbers.
    EXPECT_DOUBLE_EQ(1.5, c.value->reals[0]);
    EXPECT_DOUBLE_EQ(0.0, c.value->reals[2]);

    // 3 downto 0: (3 => 7, others => 0) stores 7 first.
    c = static_value_of(aggregate_of(array_of(integer_type, 3, 0, false),
                                     Associations().named(simple(int_constant(3)), int_constant(7)).named(others(), int_constant(0))));
    ASSERT_NE(nullptr, c.value);
    // Values are stored from the left bound on, whatever the direction. Over 3 downto 0, index 3
    // is at position 3 - 3 = 0 and index 0 at position 3 - 0 = 3.
    EXPECT_EQ(7, c.value->numbers[0]);
    EXPECT_EQ(0, c.value->numbers[3]);

    // Positional elements and a range choice.
    c = static_value_of(aggregate_of(array_of(integer_type, 0, 4),
                                     Associations().positional(int_constant(9)).named(range_choice(int_range(2, 4)), int_constant(5))));
    ASSERT_NE(nullptr, c.value);
    std::vector<int32_t> got(c.value->numbers, c.value->numbers + 5);
    // The positional 9 takes index 0 and the range fills 2 to 4. Nothing is associated with index
    // 1, which reads as 0 and brings no message from this evaluator.
    EXPECT_EQ((std::vector<int32_t>{9, 0, 5, 5, 5}), got);
    EXPECT_EQ("", c.output);

    // Indexes given by static expressions, as the elements of a formal
    // associated one by one keep them: (2 => 8, 1 + 2 => 6) over 3 downto 1.
    expr_t* sum = fixture::node(OP_ADD, leaf(int_constant(1)), leaf(int_constant(2)));
    c = static_value_of(aggregate_of(array_of(integer_type, 3, 1, false), Associations()
                                                                             .named(expression_choice(leaf(int_constant(2))), int_constant(8))
                                                                             .named(expression_choice(sum), int_constant(6))
                                                                             .named(others(), int_constant(0))));
    ASSERT_NE(nullptr, c.value);
    got.assign(c.value->numbers, c.value->numbers + 3);
    // Over 3 downto 1 index 2 is at position 3 - 2 = 1 and gets 8. The sum 1 + 2 gives index 3 at
    // position 0, which gets 6, and others fills the last place.
    EXPECT_EQ((std::vector<int32_t>{6, 8, 0}), got);
    EXPECT_EQ("", c.output);
}

TEST_F(Aggregates, ChoicesOutsideTheIndexRangeAreErrorsNotWrites) {
    // Compared with the whole output, newline included, so a second message for the same aggregate
    // makes the test fail.
    const char* const out_of_range = "Constraint C0176 : Index or slice out of range\n";
    symbol_t* bit = bit_type;
    // Each row has an index with no place in the value. Over 1 to 4, choice 7 would be position 6
    // and a fifth positional element position 4. The range 5 downto 3 shares index 3 with the
    // array and is still refused. For INT32_MIN, subtracting the left bound 1 does not fit in 32
    // bits, so that row also tests the arithmetic.
    struct Row {
        const char* what;
        symbol_t* aggregate;
    } rows[] = {
        {"bit_vector(1 to 4) := (7 => '1', others => '0')",
         aggregate_of(array_of(bit, 1, 4), Associations().named(simple(int_constant(7)), int_constant(1, bit)).named(others(), int_constant(0, bit)))},
        {"(0 => 1, others => 0) over 1 to 4",
         aggregate_of(array_of(integer_type, 1, 4), Associations().named(simple(int_constant(0)), int_constant(1)).named(others(), int_constant(0)))},
        {"five positional elements and others over 1 to 4",
         aggregate_of(array_of(integer_type, 1, 4), Associations()
                                                        .positional(int_constant(1)).positional(int_constant(2)).positional(int_constant(3))
                                                        .positional(int_constant(4)).positional(int_constant(5)).named(others(), int_constant(0)))},
        {"(1 to 1000000000 => 0) over 1 to 4",
         aggregate_of(array_of(integer_type, 1, 4), Associations().named(range_choice(int_range(1, 1000000000)), int_constant(0)))},
        {"(-2147483648 to 2 => 0) over 1 to 4",
         aggregate_of(array_of(integer_type, 1, 4), Associations().named(range_choice(int_range(INT32_MIN, 2)), int_constant(0)))},
        {"(5 downto 3 => 0) over 3 downto 0",
         aggregate_of(array_of(integer_type, 3, 0, false), Associations().named(range_choice(int_range(5, 3, false)), int_constant(0)))},
    };
    for (const Row& row : rows) {
        // The count adds up over calls, so it is cleared for each row. Exactly one error is then
        // expected even for the range of a thousand million indexes.
        error_count = 0;
        Captured c = static_value_of(row.aggregate);
        EXPECT_EQ(nullptr, c.value) << row.what;
        EXPECT_EQ(out_of_range, c.output) << row.what;
        EXPECT_EQ(1, error_count) << row.what;
    }

    // An element of the wrong size for an array of arrays.
    symbol_t* inner = array_of(integer_type, 0, 1);
    // Each element of outer is an array of two integers, so an element value must bring exactly
    // two numbers.
    symbol_t* outer = array_of(inner, 0, 1);
    symbol_t* three = new_symbol(SK_CONSTANT);
    auto* v = reinterpret_cast<value_t*>(three->payload);
    v->kind = VK_DISCRETE_ARRAY;
    // Three numbers where a slot has room for two: copying the element whole would run past its
    // slot, and past the end of the value for the last one.
    v->number = 3;
    v->numbers = static_cast<int32_t*>(alloc_mem(3 * sizeof(int32_t)));
    v->type = array_of(integer_type, 0, 2);
    Captured c = static_value_of(aggregate_of(outer, Associations().named(others(), three)));
    EXPECT_EQ(nullptr, c.value);
    EXPECT_EQ(out_of_range, c.output);

    // Static aggregates fold only when their value exists.
    symbol_t* bad = aggregate_of(array_of(integer_type, 1, 4),
                                 Associations().named(simple(int_constant(9)), int_constant(1)).named(others(), int_constant(0)));
    // The error message is captured only to keep it out of the test log; what counts below is the
    // folded expression.
    testing::internal::CaptureStdout();
    expr_t* folded = fold_expr(leaf(bad));
    testing::internal::GetCapturedStdout();
    // With no value to put in its place, folding has to hand back an expression whose leaf is
    // still the same aggregate.
    EXPECT_EQ(bad, folded->leaf);
}

TEST_F(Aggregates, ElementsWithoutADoubleFormAreLeftToRunTime) {
    symbol_t* record_value = new_symbol(SK_CONSTANT);
    // Only the kind is filled in, so the outcome rests on the kind and not on the content of the
    // value.
    reinterpret_cast<value_t*>(record_value->payload)->kind = VK_RECORD;
    Captured c = static_value_of(aggregate_of(array_of(integer_type, 0, 1), Associations().named(others(), record_value)));
    EXPECT_EQ(nullptr, c.value);
    // Silence is the point of this test: the element is legal, it merely has no static form, so no
    // error may be reported.
    EXPECT_EQ("", c.output);
}

TEST_F(Aggregates, NewArrayTypesFromChoices) {
    symbol_t* character = find_in_scope(ident_scope(standard_package), ID_CHARACTER);
    // Each row gives associations and the index range the new type must have. Named choices set
    // the bounds themselves, so 200000 and 200001 give 200000 to 200001 and not a range that
    // starts at 0. The direction of a range choice carries over to the type.
    struct Row {
        const char* what;
        Associations list;
        int32_t left, right;
        bool ascending;
    } rows[] = {
        {"(5 => 'a', 6 => 'b')",
         Associations().named(simple(int_constant(5)), int_constant('a', character)).named(simple(int_constant(6)), int_constant('b', character)),
         5, 6, true},
        {"(1 to 3 => 0)", Associations().named(range_choice(int_range(1, 3)), int_constant(0)), 1, 3, true},
        {"(3 downto 1 => 0)", Associations().named(range_choice(int_range(3, 1, false)), int_constant(0)), 3, 1, false},
        {"(1, 2, 3)", Associations().positional(int_constant(1)).positional(int_constant(2)).positional(int_constant(3)), 0, 2,
         true},
        {"(200000 => 1, 200001 => 2)",
         Associations().named(simple(int_constant(200000)), int_constant(1)).named(simple(int_constant(200001)), int_constant(2)),
         200000, 200001, true},
    };
    for (const Row& row : rows) {
        // INTEGER is passed as the expected type too. It is no array and offers no index subtype,
        // so three positional elements are numbered from 0 and give 0 to 2.
        symbol_t* t = make_array_aggregate(integer_type, row.list.first, integer_type);
        ASSERT_NE(nullptr, t) << row.what;
        range_t* r = first_range(t);
        EXPECT_EQ(RK_INTEGER, r->kind) << row.what;
        EXPECT_EQ(row.left, r->left) << row.what;
        EXPECT_EQ(row.right, r->right) << row.what;
        // Checks for the shared direction expressions by pointer, so a newly built expression with
        // the same value would not pass.
        EXPECT_EQ(row.ascending ? one_expr : zero_expr, r->direction) << row.what;
    }

    // (1, 2, 3) for STRING, whose index subtype is POSITIVE: 1 to 3.
    Associations three = Associations().positional(int_constant(1)).positional(int_constant(2)).positional(int_constant(3));
    symbol_t* t = make_array_aggregate(character, three.first, string_type);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(1, first_range(t)->left);
    EXPECT_EQ(3, first_range(t)->right);

    // The same through the context: resolve_aggregate with STRING expected.
    push_type_context(string_type);
    t = resolve_aggregate(character, three.first);
    // Popped before the assertion, which leaves the function when it fails and would otherwise
    // leave STRING on the context stack.
    pop_type_context();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(SK_CONSTRAINED_ARRAY, t->kind);
    EXPECT_EQ(1, first_range(t)->left);
    EXPECT_EQ(3, first_range(t)->right);

    // (N => x) with a non-static N: both bounds are the expression N.
    symbol_t* n = fixture::object("n", SK_SIGNAL, integer_type);
    symbol_t* x = fixture::object("x", SK_SIGNAL, integer_type);
    t = make_array_aggregate(integer_type, Associations().named(simple(n), x).first, integer_type);
    ASSERT_NE(nullptr, t);
    range_t* r = first_range(t);
    EXPECT_EQ(RK_EXPR, r->kind);
    EXPECT_EQ(n, r->left_expr->leaf);
    // Both bounds are the same node, not two equal ones, so the range has one element whatever N
    // turns out to be.
    EXPECT_EQ(r->left_expr, r->right_expr);

    // More than one non-static association gives no type.
    EXPECT_EQ(nullptr, make_array_aggregate(integer_type, Associations().named(simple(n), x).named(others(), x).first, integer_type));
}

TEST_F(Aggregates, RecordAggregates) {
    symbol_t* rec = define_symbol(fixture::id("r"), SK_RECORD_TYPE);
    list_cell_t* elements = nullptr;
    // new_list_cell puts each element in front, so going through b and then a leaves the list in
    // the order a, b. The positional rows below depend on a being the first element.
    for (const char* name : {"b", "a"}) {
        symbol_t* e = new_symbol(SK_RECORD_ELEMENT);
        e->name = fixture::id(name);
        e->payload[1] = reinterpret_cast<word_t>(integer_type);
        elements = new_list_cell(e, elements);
    }
    rec->payload[1] = reinterpret_cast<word_t>(elements);
    // A choice as it stands before matching: a symbol with a name and no meaning yet. The matcher
    // has to find the element by its identifier.
    auto name = [](const char* text) {
        symbol_t* s = new_symbol(SK_UNDEFINED);
        s->name = fixture::id(text);
        return s;
    };
    // In (1, b => 2) the positional value takes a, which leaves b for the named one. (1) is
    // refused because b gets no value, and the last row because b is an INTEGER but is given a
    // BOOLEAN constant.
    struct Row {
        const char* what;
        Associations list;
        int result;
    } rows[] = {
        {"(a => 1, others => 0)", Associations().named(simple(name("a")), int_constant(1)).named(others(), int_constant(0)), 1},
        {"(c => 1)", Associations().named(simple(name("c")), int_constant(1)), 0},
        {"(1, b => 2)", Associations().positional(int_constant(1)).named(simple(name("b")), int_constant(2)), 1},
        {"(1, 2)", Associations().positional(int_constant(1)).positional(int_constant(2)), 1},
        {"(1)", Associations().positional(int_constant(1)), 0},
        {"(a => 1, b => TRUE)", Associations().named(simple(name("a")), int_constant(1)).named(simple(name("b")), int_constant(1, boolean_type)), 0},
    };
    for (const Row& row : rows) EXPECT_EQ(row.result, match_record_aggregate(rec, row.list.first)) << row.what;

    // Matching through the context binds the choices to the elements.
    Associations named = Associations().named(simple(name("a")), int_constant(1)).named(simple(name("b")), int_constant(2));
    push_type_context(rec);
    // No element type is passed, so the expected record on the context stack is all that can
    // decide the type, and that very record is returned.
    EXPECT_EQ(rec, resolve_aggregate(nullptr, named.first));
    pop_type_context();
    // The choice began as SK_UNDEFINED. Matching replaces the symbol in the caller's own list,
    // which later steps can then use without another search by name.
    EXPECT_EQ(SK_RECORD_ELEMENT, named.first->choices->symbol->kind);
}

TEST_F(Aggregates, TargetsAndForms) {
    symbol_t* x = fixture::object("x", SK_SIGNAL, integer_type);
    symbol_t* y = fixture::object("y", SK_SIGNAL, integer_type);
    symbol_t* rec = define_symbol(fixture::id("r"), SK_RECORD_TYPE);
    symbol_t* vector = array_of(integer_type, 0, 1);
    const char* const improper = "Error C0035 : Improper aggregate for a target\n";

    Associations proper = Associations().positional(x).positional(y);
    Associations sum = Associations();
    // x + 1 is a value and not an object, so nothing can be assigned to it. It is added without
    // choices, like any positional element.
    sum.add(nullptr, fixture::node(OP_ADD, leaf(x), leaf(int_constant(1))), integer_type).positional(y);
    // Has the improper element in second place, so a check that stops after the first element
    // would wrongly accept it.
    Associations later_proper = Associations();
    later_proper.positional(y).add(nullptr, fixture::node(OP_ADD, leaf(x), leaf(int_constant(1))), integer_type);
    symbol_t* element_a = new_symbol(SK_UNDEFINED);
    element_a->name = fixture::id("a");
    Associations named = Associations().named(simple(element_a), x);
    struct Row {
        const char* what;
        symbol_t* type;
        aggregate_element_t* list;
        int result;
    } rows[] = {
        {"(x, y)", vector, proper.first, 1},
        {"(x + 1, y)", vector, sum.first, 0},
        {"(y, x + 1)", vector, later_proper.first, 0},
        {"(a => x) for a record", rec, named.first, 0},
        {"()", vector, nullptr, 1},
    };
    for (const Row& row : rows) {
        testing::internal::CaptureStdout();
        int result = check_aggregate_target(row.type, row.list);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(row.result, result) << row.what;
        // The message belongs to failure alone; an accepted target, the empty list included,
        // prints nothing.
        EXPECT_EQ(row.result ? "" : improper, output) << row.what;
    }

    // Two others choices are refused. A range whose bounds are expressions is refused next to a
    // positional element, while one others after a positional element is in order.
    EXPECT_EQ(0, check_aggregate_form(Associations().named(others(), x).named(others(), y).first));
    range_t* dynamic = new_range();
    dynamic->kind = RK_EXPR;
    EXPECT_EQ(0, check_aggregate_form(Associations().positional(x).named(range_choice(dynamic), y).first));
    EXPECT_EQ(1, check_aggregate_form(Associations().positional(x).named(others(), y).first));

    // push_target_type and pop_target_type of one aggregate target leave
    // the type-context stack as it was.
    symbol_t* target = aggregate_of(vector, proper);
    // The stack top is kept as a pointer, so the check after the pop asks for the very same cell
    // and not just an equal type.
    list_cell_t* before = type_context;
    push_target_type(target);
    EXPECT_EQ(target, current_target);
    pop_target_type(target);
    EXPECT_EQ(before, type_context);
    // No target was being resolved before the push, so the pop has to leave null here and not the
    // finished aggregate.
    EXPECT_EQ(nullptr, current_target);
}

}  // namespace
