// Hierarchy records built from declarations by hand, for what the
// elaborator does not produce yet: blocks made for generate parameters.
#include <gtest/gtest.h>

#include "byte_sink.h"
#include "cg_session.h"
#include "hierarchy.h"
#include "image_format.h"
#include "static_values.h"

namespace {

// Puts the symbol at the front of the scope's list, so a scope lists its declarations in the
// reverse order of these calls.
void declare(scope_t* scope, symbol_t* s) {
    auto* link = static_cast<decl_link_t*>(alloc_mem(sizeof(decl_link_t)));
    link->symbol = s;
    link->next = scope->first;
    scope->first = link;
}

symbol_t* bit_signal(const char* name) {
    symbol_t* s = new_symbol(SK_SIGNAL);
    s->name = intern_name_id(name);
    s->payload[1] = reinterpret_cast<word_t>(bit_type);
    return s;
}

// Reads four bytes, lowest first; the caller must see that they exist. The top byte is widened to
// unsigned before the shift, as it could otherwise reach the sign bit of an int.
int32_t dword_at(const std::vector<uint8_t>& b, size_t at) {
    return (int32_t)(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}

TEST(Hierarchy, BlockOfAGenerateParameterIsNamedByItsValue) {
    cg_session();
    symbol_t* parameter = new_symbol(SK_CONSTANT);
    // The value of a constant lies inside the payload itself, not behind a pointer, so it is
    // filled in place.
    auto* value = reinterpret_cast<value_t*>(parameter->payload);
    value->kind = VK_DISCRETE;
    value->number = 3;
    symbol_t* block = new_symbol(SK_BLOCK);
    block->payload[5] = reinterpret_cast<word_t>(new_scope());
    block->name = intern_name_id("g");
    // This link to the parameter makes the name g(3) out of g and the value 3.
    block->payload[8] = reinterpret_cast<word_t>(parameter);
    declare(ident_scope(block), bit_signal("t"));
    symbol_t* empty = new_symbol(SK_BLOCK);
    empty->payload[5] = reinterpret_cast<word_t>(new_scope());
    empty->name = intern_name_id("nothing_inside");

    scope_t* top = new_scope();
    declare(top, block);
    declare(top, empty);
    byte_sink_t out;
    write_hierarchy_nodes(out, build_hierarchy(top));

    // The block without records is not written; the other is g(3).
    ASSERT_GE(out.bytes.size(), 6u);
    // A block begins with a marker byte and a four-byte name id, so the first record inside it
    // starts at byte 5 and its name at byte 6. The empty block was declared last and is first in
    // the list; if it were written, it would show here.
    EXPECT_EQ(out.bytes[0], image_format::kBlockBegin);
    EXPECT_STREQ(ident_name(dword_at(out.bytes, 1)), "g(3)");
    EXPECT_EQ(out.bytes[5], image_format::kObject);
    EXPECT_STREQ(ident_name(dword_at(out.bytes, 6)), "t");
    EXPECT_EQ(out.bytes.back(), image_format::kBlockEnd);
}

TEST(Hierarchy, HiddenObjectsAndSkippedBlocksLeaveNoRecord) {
    cg_session();
    symbol_t* hidden = bit_signal("hidden");
    hidden->flags |= 0x4000;
    symbol_t* loop_parameter = new_symbol(SK_VARIABLE);
    loop_parameter->name = intern_name_id("i");
    loop_parameter->flags |= 0x20;
    symbol_t* skipped = new_symbol(SK_BLOCK);
    skipped->name = intern_name_id("b");
    skipped->flags |= 0x4;
    skipped->payload[5] = reinterpret_cast<word_t>(new_scope());
    // The skipped block holds a signal, so it is left out for its flag and not for being empty.
    declare(ident_scope(skipped), bit_signal("inner"));
    scope_t* top = new_scope();
    for (symbol_t* s : {hidden, loop_parameter, skipped}) declare(top, s);
    EXPECT_TRUE(build_hierarchy(top).empty());
}

TEST(Hierarchy, AddressWordsComeOnlyFromTheAssembler) {
    cg_session();
    symbol_t* s = bit_signal("s");
    s->payload[4] = 7;  // a block counter the lowering left in the payload
    scope_t* top = new_scope();
    declare(top, s);
    EXPECT_EQ(build_hierarchy(top)[0]->value_word, 0u);
    image_words_of((uint32_t)s->id)[4] = 0x1234 + 1;
    image_words_of((uint32_t)s->id)[5] = 0x2000 + 1;
    // The hierarchy is built again because the first build preceded the two words.
    hierarchy_node_t* n = build_hierarchy(top)[0];
    EXPECT_EQ(n->value_word, 0x1235u);
    EXPECT_EQ(n->sinfo_word, 0x2001u);
}

}  // namespace
