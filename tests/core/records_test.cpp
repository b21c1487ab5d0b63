/*
 * Checks the allocator and the records built on it: symbols with a payload sized by their kind,
 * list cells, the integer stack and expression nodes. Each test starts from init_memory and works
 * on nodes it makes itself. The context globals current_library and current_unit_name outlive a
 * test, so the one test that sets them puts them back to zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "records.h"

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { init_memory(); }
};

TEST_F(RecordsTest, ZeroByteAllocationIsNullAndHarmless) {
    EXPECT_EQ(alloc_mem(0), nullptr);
    EXPECT_EQ(alloc_node(0), nullptr);
}

TEST_F(RecordsTest, AllocationIsZeroFilled) {
    auto* p = static_cast<unsigned char*>(alloc_mem(256));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], 0) << i;
}

TEST_F(RecordsTest, SymbolsTakeConsecutiveObjectIdsAndCurrentContext) {
    current_library = 777;
    current_unit_name = 501;
    symbol_t* a = new_symbol_node();
    symbol_t* b = new_symbol_node();
    EXPECT_EQ(b->id, a->id + 1);
    EXPECT_EQ(a->library, 777);
    EXPECT_EQ(a->unit, 501);
    EXPECT_EQ(a->name, 0);
    EXPECT_EQ(a->payload, nullptr);
    current_library = 0;
    current_unit_name = 0;
}

TEST_F(RecordsTest, PayloadSizesFollowTheKindTable) {
    struct Case { int kind, words; };
    // Kinds 12, 45 and 63 have no payload words, and for them the pointer itself must be null; a
    // kind with words must have a block, zeroed over its full length.
    const Case cases[] = {{2, 2},  {3, 10}, {4, 4},  {11, 5}, {12, 0}, {16, 10}, {25, 6},
                          {27, 8}, {29, 8}, {39, 10}, {44, 6}, {45, 0}, {53, 2}, {56, 3}, {63, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(payload_words[c.kind], c.words) << "kind " << c.kind;
        symbol_t* s = new_symbol(c.kind);
        EXPECT_EQ(s->name, 126);
        EXPECT_EQ(s->kind, c.kind);
        EXPECT_EQ(s->payload == nullptr, c.words == 0) << "kind " << c.kind;
        for (int w = 0; w < c.words; ++w) EXPECT_EQ(s->payload[w], 0);
    }
}

TEST_F(RecordsTest, CopyPayloadGivesAnEqualPayloadElsewhere) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    // The words run 1, 4, 7 up to 28, all different, so a copy that is cut short or shifted does
    // not compare equal.
    for (int w = 0; w < 10; ++w) c->payload[w] = w * 3 + 1;
    word_t* old = c->payload;
    copy_payload(c);
    EXPECT_NE(c->payload, old);
    EXPECT_EQ(memcmp(c->payload, old, 10 * sizeof(word_t)), 0);

    symbol_t* plain = new_symbol(SK_PLAIN_TYPE);
    copy_payload(plain);
    EXPECT_EQ(plain->payload, nullptr);
}

TEST_F(RecordsTest, PayloadDoublesSpanTwoWords) {
    symbol_t* u = new_symbol(SK_SECONDARY_UNIT);
    // The value takes words 2 and 3; words 1 and 4 on either side must stay zero.
    set_payload_double(u, 2, 1.0e6);
    EXPECT_EQ(payload_double(u, 2), 1.0e6);
    EXPECT_EQ(u->payload[1], 0);
    EXPECT_EQ(u->payload[4], 0);
}

TEST_F(RecordsTest, ReverseChain) {
    EXPECT_EQ(reverse_chain(nullptr), nullptr);

    list_cell_t* one = new_list_cell(nullptr, nullptr);
    EXPECT_EQ(reverse_chain(one), one);
    EXPECT_EQ(one->next, nullptr);

    list_cell_t* c3 = new_list_cell(nullptr, nullptr);
    list_cell_t* c2 = new_list_cell(nullptr, c3);
    list_cell_t* c1 = new_list_cell(nullptr, c2);
    auto* first = static_cast<list_cell_t*>(reverse_chain(c1));
    ASSERT_EQ(first, c3);
    ASSERT_EQ(c3->next, c2);
    ASSERT_EQ(c2->next, c1);
    // The old head must end the list; still pointing at c2, it would close a loop.
    EXPECT_EQ(c1->next, nullptr);
}

TEST_F(RecordsTest, IntegerStackIsLastInFirstOut) {
    int_stack_t* stack = nullptr;
    push_int(&stack, 1);
    push_int(&stack, -2);
    push_int(&stack, 3);
    EXPECT_EQ(pop_int(&stack), 3);
    EXPECT_EQ(pop_int(&stack), -2);
    EXPECT_EQ(pop_int(&stack), 1);
    EXPECT_EQ(stack, nullptr);
}

TEST_F(RecordsTest, LowercaseCopyFoldsOnlyAsciiLetters) {
    char out[32];
    // The hex escape stops before z, which is no hex digit, so the byte is 0xC9 and must pass
    // through unchanged.
    lowercase_copy(out, "AbC_9\xC9z");
    EXPECT_STREQ(out, "abc_9\xC9z");
}

TEST_F(RecordsTest, FreeSymbolListOfEmptyListDoesNothing) {
    free_symbol_list(nullptr);
    symbol_t* s = new_symbol(SK_SIGNAL);
    free_symbol_list(new_list_cell(s, new_list_cell(new_symbol(SK_PLAIN_TYPE), nullptr)));
}

TEST_F(RecordsTest, ExpressionNodesStartAsLeaves) {
    expr_t* e = new_expr_node();
    EXPECT_EQ(e->op, 0);
    EXPECT_EQ(e->negated, 0);
    EXPECT_EQ(e->left, nullptr);
    EXPECT_EQ(e->leaf, nullptr);
}
