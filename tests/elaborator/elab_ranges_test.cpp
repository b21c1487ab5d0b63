// The elaborator's range queries on ranges built in memory: which parts of
// a range are static, lengths of ranges whose bounds are linear in a
// generic that is still symbolic, and the leaves made for bounds.
#include <gtest/gtest.h>

#include <vector>

#include "elab_evaluation.h"
#include "folding.h"
#include "ident_table.h"
#include "elab_session.h"  // after ident_table.h, which it uses
#include "messages.h"
#include "predefined.h"
#include "static_values.h"

namespace {

class ElabRanges : public ::testing::Test {
protected:
    void SetUp() override { start_elaborator_session(); }

    static expr_t* integer(int32_t n) {
        value_t v{};
        v.kind = VK_DISCRETE;
        v.number = n;
        v.type = integer_type;
        return leaf_expr(value_constant(&v));
    }
    // A generic that is still an interface constant.
    static symbol_t* generic() {
        symbol_t* s = new_symbol(SK_VARIABLE);
        s->flags |= SF_READ_ONLY | 1;
        s->payload[1] = reinterpret_cast<word_t>(integer_type);
        return s;
    }
    static expr_t* node(int32_t op, expr_t* l, expr_t* r) {
        expr_t* e = new_expr_node();
        e->op = op;
        e->left = l;
        e->right = r;
        return e;
    }
    static expr_t* times(int32_t k, symbol_t* g) { return node(OP_MULTIPLY, integer(k), leaf_expr(g)); }

    // The difference, and whether it was reported as not computable.
    static std::pair<int32_t, bool> difference(expr_t* a, expr_t* b) {
        int32_t errors = error_count;
        testing::internal::CaptureStdout();
        int32_t d = sym_diff(a, b);
        std::string out = testing::internal::GetCapturedStdout();
        bool failed = error_count != errors;
        if (failed) {
            EXPECT_NE(out.find("Internal error: sym_diff"), std::string::npos) << out;
        }
        return {d, failed};
    }
};

}  // namespace

TEST_F(ElabRanges, SymbolicDifferences) {
    symbol_t* n = generic();
    // (2*N + 3) - (2*N - 4): the terms in N cancel.
    EXPECT_EQ(difference(node(OP_ADD, times(2, n), integer(3)), node(OP_SUBTRACT, times(2, n), integer(4))),
              std::make_pair(7, false));
    EXPECT_EQ(difference(node(OP_SUBTRACT, times(2, n), integer(1)), node(OP_SUBTRACT, times(2, n), integer(8))),
              std::make_pair(7, false));
    // A bare generic leaf is not accepted.
    EXPECT_EQ(difference(node(OP_SUBTRACT, leaf_expr(n), integer(1)), integer(0)), std::make_pair(0, true));
    // 4*N - 2*N leaves 2*N: the length depends on N.
    EXPECT_EQ(difference(times(4, n), times(2, n)), std::make_pair(0, true));
    // 2*N - 4*N leaves -2*N: no more a length than the other way round.
    EXPECT_EQ(difference(times(2, n), times(4, n)), std::make_pair(0, true));
    // N/2 is no linear term: it must not be passed over.
    EXPECT_EQ(difference(node(OP_DIVIDE, times(1, n), integer(2)), integer(0)), std::make_pair(0, true));
}

TEST_F(ElabRanges, SixteenGenericsOverflowTheAccumulator) {
    std::vector<symbol_t*> generics;
    for (int i = 0; i < 16; ++i) generics.push_back(generic());
    expr_t* sum = times(1, generics[0]);
    for (int i = 1; i < 16; ++i) sum = node(OP_ADD, sum, times(1, generics[i]));
    EXPECT_EQ(difference(sum, sum), std::make_pair(0, true));
    // Fifteen fit, and cancel.
    expr_t* fifteen = times(1, generics[0]);
    for (int i = 1; i < 15; ++i) fifteen = node(OP_ADD, fifteen, times(1, generics[i]));
    EXPECT_EQ(difference(node(OP_ADD, fifteen, integer(5)), fifteen), std::make_pair(5, false));
}

TEST_F(ElabRanges, RangeStatus) {
    EXPECT_EQ(range_stat(integer_type, nullptr), RANGE_STATIC);
    // N to 7 with N not static: direction and right bound only.
    range_t* r = new_range();
    r->kind = RK_EXPR;
    r->left_expr = leaf_expr(generic());
    r->right_expr = integer(7);
    r->direction = one_expr;
    r->base = integer_type;
    symbol_t* subtype = new_symbol(SK_SUBTYPE);
    subtype->payload[1] = reinterpret_cast<word_t>(integer_type);
    subtype->payload[2] = reinterpret_cast<word_t>(r);
    EXPECT_EQ(range_stat(subtype, nullptr), RANGE_DIRECTION_STATIC | RANGE_RIGHT_STATIC);
}

TEST_F(ElabRanges, BoundLeaves) {
    range_t* r = new_range();
    r->kind = RK_REAL;
    r->left_real = 0.5;
    r->right_real = 2.5;
    r->direction = one_expr;
    r->base = real_type;
    expr_t* left = left_bound_expr(r);
    expr_t* right = right_bound_expr(r);
    ASSERT_TRUE(left && left->leaf && right && right->leaf);
    const auto* lv = reinterpret_cast<const value_t*>(left->leaf->payload);
    const auto* rv = reinterpret_cast<const value_t*>(right->leaf->payload);
    EXPECT_EQ(lv->kind, VK_DISCRETE);
    EXPECT_EQ(lv->number, 0);  // truncated toward zero
    EXPECT_EQ(rv->number, 2);
    EXPECT_EQ(lv->type, integer_type);
}
