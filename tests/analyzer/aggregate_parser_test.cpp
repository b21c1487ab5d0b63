// Aggregates, choices and allocators. Each row parses declarations whose
// initial values hold aggregates or allocators and compares the messages
// printed with their lines; the aggregates made are inspected where the
// choice lists matter.
#include <gtest/gtest.h>

#include "aggregate_parser.h"
#include "code_files.h"
#include "entities.h"
#include "declaration_fixture.h"
#include "expression_fixture.h"
#include "interfaces.h"
#include "object_declarations.h"
#include "semantic_checks.h"
#include "subprograms.h"

namespace {

using namespace expr_fixture;
using namespace decl_fixture;

std::string error(int line, const std::string& text) { return "t.vhd(" + std::to_string(line) + "): Error " + text + "\n"; }

using Rows = std::vector<std::pair<std::string, std::string>>;

void run_rows(const Rows& rows) {
    for (const auto& row : rows) EXPECT_EQ(parse_items(row.first), row.second) << row.first;
}

const std::string kTypes =
    "type rec is record f : integer; g : bit; end record;\n"
    "type vec is array (0 to 3) of integer;\n";

TEST(Aggregates, MessagesAndLines) {
    run_rows({
        {kTypes + "constant a : vec := (others => 0);", ""},
        {kTypes + "constant a : vec := (1, 2, 3, 4);", ""},
        {kTypes + "constant a : vec := (1 | 2 => 5, others => 0);", ""},
        {kTypes + "constant a : vec := (others | 1 => 0);", error(3, "C0100 : Choices with others can have only that one choice")},
        {kTypes + "signal n : integer;\nconstant a : vec := (0 to n => 1, others => 0);",
         error(4, "C0101 : Choice ranges must have constant bounds")},
        // As the only choice of an aggregate a range need not be static.
        {"signal n : integer;\nsignal a : bit_vector(0 to 3) := (0 to n => '1');", ""},
        {"signal n : integer;\nsignal a : bit_vector(0 to 3) := (1 | 0 to n => '1', others => '0');",
         error(2, "C0101 : Choice ranges must have constant bounds")},
        {kTypes + "constant r : rec := (f => 1, g => '1');", ""},
        // Elements that are aggregates take the element type of the array.
        {kTypes + "type recs is array (0 to 1) of rec;\nsignal s : recs := (others => (1, '0'));", ""},
        {kTypes + "type recs is array (0 to 1) of rec;\nsignal s : recs := ((1, '0'), (f => 2, g => '1'));", ""},
        {kTypes + "type recs is array (0 to 1) of rec;\nconstant d : recs := ((1, '0'), (2, '1'));", ""},
        {kTypes + "constant r : rec := (g => 1, f => '1');", error(3, "C0098 : Couldn't resolve aggregate type")},
        {"constant a : integer := (1, 2);", error(1, "C0050 : Type mismatch")},
        {kTypes + "constant a : vec := (others => 0, others => 1);", error(3, "C0099 : Improper aggregate")},
        // A nested aggregate matches an element of the enclosing aggregate's
        // record or the further dimension of its array type.
        {kTypes + "type pair is record r : rec; n : integer; end record;\n"
                  "constant p : pair := ((1, '0'), 2);\nconstant q : pair := (r => (f => 1, g => '1'), n => 2);",
         ""},
        {"type grid is array (0 to 1, 0 to 2) of bit;\nconstant g : grid := (others => (others => '1'));\n"
         "constant h : grid := (('0', '1', '0'), others => (others => '0'));",
         ""},
        // Qualified aggregates and allocators take range choices, further
        // choices after `|` (or its replacement `!`) and positional elements.
        {"subtype nibble is bit_vector(3 downto 0);\n"
         "constant n1 : nibble := nibble'(3 downto 1 => '1', 0 downto 0 => '0');\n"
         "constant n2 : nibble := nibble'(3 | 1 => '1', others => '0');\n"
         "constant n3 : nibble := nibble'(3 ! 1 => '1', others => '0');",
         ""},
        {kTypes + "type ptr is access rec;\nprocedure p is\n  variable v : ptr := new rec'(1, '0');\n"
                  "  variable w : ptr := new rec'(f => 1, g => '0');\nbegin\nend;",
         ""},
    });
}

// The aggregate of a constant declared with the given initial value.
symbol_t* aggregate_of(const std::string& text, const char* name) {
    parse_items(text);
    symbol_t* c = lookup_name(id(name));
    expr_t* x = c->kind == SK_CONSTANT ? reinterpret_cast<value_t*>(c->payload)->default_expr
                                       : reinterpret_cast<expr_t*>(c->payload[2]);
    return x && x->op == 0 ? x->leaf : nullptr;
}

TEST(Aggregates, ChoiceLists) {
    // The signal n keeps the aggregate from being folded into a constant.
    symbol_t* a = aggregate_of(kTypes + "signal n : integer;\nsignal s : vec := (1 | 2 => n, 0 to 0 => 1, others => 0);", "s");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->kind, SK_AGGREGATE);
    auto* e = reinterpret_cast<aggregate_element_t*>(a->payload[1]);
    ASSERT_NE(e, nullptr);
    choice_t* c = e->choices;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, CHOICE_SIMPLE);
    ASSERT_NE(c->next, nullptr);
    EXPECT_EQ(c->next->kind, CHOICE_SIMPLE);
    EXPECT_EQ(c->next->next, nullptr);
    ASSERT_NE(e->next, nullptr);
    EXPECT_EQ(e->next->choices->kind, CHOICE_RANGE);
    ASSERT_NE(e->next->next, nullptr);
    EXPECT_EQ(e->next->next->choices->kind, CHOICE_OTHERS);
    EXPECT_EQ(reinterpret_cast<symbol_t*>(a->payload[0]), lookup_name(id("vec")));

    // A non-static choice range is kept as 0 to 0.
    a = aggregate_of(kTypes + "signal n : integer;\nsignal s : vec := (0 to n => n, others => 0);", "s");
    ASSERT_NE(a, nullptr);
    range_t* r = reinterpret_cast<aggregate_element_t*>(a->payload[1])->choices->range;
    EXPECT_EQ(r->kind, RK_INTEGER);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->right, 0);
}

TEST(Aggregates, RecordElementTypedByContext) {
    symbol_t* a = aggregate_of(kTypes + "signal n : integer;\nsignal s : rec := (f => n, g => '0');", "s");
    ASSERT_NE(a, nullptr);
    auto* e = reinterpret_cast<aggregate_element_t*>(a->payload[1]);
    EXPECT_EQ(e->type, integer_type);
    EXPECT_EQ(e->next->type, bit_type);
}

TEST(Allocators, MessagesAndTypes) {
    run_rows({
        {"type p is access bit_vector;\nvariable v : p := new bit_vector;", error(2, "C0102 : Array allocator type must be constrained")},
        {"type p is access bit_vector;\nvariable v : p := new bit_vector(0 to 7);", ""},
        {"type p is access bit_vector;\nvariable v : p := new bit_vector'(\"0101\");", ""},
        {"type p is access integer;\nvariable v : p := new integer'(true);", error(2, "C0050 : Type mismatch")},
    });
    parse_items("type p is access integer;\nvariable v : p := new integer;");
    expr_t* x = reinterpret_cast<expr_t*>(lookup_name(id("v"))->payload[2]);
    ASSERT_NE(x, nullptr);
    symbol_t* allocator = x->leaf;
    ASSERT_EQ(allocator->kind, SK_ALLOCATOR);
    symbol_t* access = reinterpret_cast<symbol_t*>(allocator->payload[1]);
    ASSERT_EQ(access->kind, SK_ACCESS_TYPE);
    EXPECT_EQ(reinterpret_cast<symbol_t*>(access->payload[1]), integer_type);
}

}  // namespace
