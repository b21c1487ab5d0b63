// A port of an instance block associated with a part of a signal becomes,
// in the elaborator, an alias of that part: the formal (which the block's
// statements name) is the alias, the port list keeps a copy of the port
// with its mode and subtype, and the association names the alias.
#include <gtest/gtest.h>

#include "call_resolution.h"
#include "design_check.h"
#include "elab_session.h"
#include "ident_table.h"
#include "object_names.h"
#include "payload_access.h"
#include "port_aliases.h"
#include "predefined.h"

namespace {

constexpr uint32_t kInterfaceObject = 0x100;
constexpr uint32_t kModeOut = 2;

symbol_t* named(symbol_t* s, const char* name) {
    s->name = get_name_id(name);
    return s;
}

symbol_t* association(int form, symbol_t* name) {
    symbol_t* a = new_symbol(SK_ASSOCIATION);
    a->payload[payload_word::assoc_form] = form;
    set_word(a->payload, payload_word::assoc_name, name);
    return a;
}

bool declares(symbol_t* block, const symbol_t* s) {
    for (decl_link_t* l = block_scope(block)->first; l; l = l->next)
        if (l->symbol == s) return true;
    return false;
}

// The instance block u1 with the out port o (bit) and the in port en (bit),
// both declared in its scope, inside a statement list.
struct Session {
    Session() { start_elaborator_session(); }
};

struct PortBlock : Session {
    PortBlock() {
        set_object_type(o, bit_type);
        set_object_type(en, bit_type);
        set_object_type(x, bit_type);
        o->flags |= kInterfaceObject | kModeOut;
        en->flags |= kInterfaceObject | 1;
        set_block_scope(block, new_scope());
        for (symbol_t* port : {o, en}) {
            auto* link = new decl_link_t{};
            link->symbol = port;
            link->next = block_scope(block)->first;
            block_scope(block)->first = link;
        }
        set_block_ports(block, new_list_cell(o, new_list_cell(en, nullptr)));
        stmt_t* s = new_stmt(STMT_BLOCK, 0, 0);
        set_block_symbol(s, block);
        set_block_statements(s, new_stmt_list());
        statements->next = s;
    }
    void map(symbol_t* o_actual, symbol_t* en_actual) {
        set_block_port_map(block, new_list_cell(o_actual, new_list_cell(en_actual, nullptr)));
        alias_part_ports(statements);
    }
    symbol_t* block = named(new_symbol(SK_BLOCK), "u1");
    symbol_t* o = named(new_symbol(SK_SIGNAL), "o");
    symbol_t* en = named(new_symbol(SK_SIGNAL), "en");
    symbol_t* x = named(new_symbol(SK_SIGNAL), "x");
    stmt_t* statements = new_stmt_list();
};

}  // namespace

TEST(PortAliases, PortOnAPartOfASignalBecomesAnAliasOfThePart) {
    PortBlock w;
    symbol_t* part = new_symbol(SK_INDEXED_NAME);
    set_word(part->payload, payload_word::name_prefix, w.x);
    symbol_t* to_part = association(FORM_NAME, part);
    symbol_t* to_whole = association(FORM_NAME, w.x);
    w.map(to_part, to_whole);
    // The formal, which the statements name, stands for the part.
    EXPECT_EQ(w.o->kind, SK_ALIAS);
    EXPECT_EQ(alias_name(w.o), part);
    EXPECT_EQ(alias_type(w.o), bit_type) << "the formal's own subtype";
    EXPECT_EQ(w.o->flags & (SF_MODE | kInterfaceObject), 0u);
    EXPECT_EQ(object_of_name(w.o), w.x);
    EXPECT_FALSE(declares(w.block, w.o)) << "no storage of its own";
    // The port list keeps the port, which the association links to the alias.
    symbol_t* port = block_ports(w.block)->elem;
    ASSERT_NE(port, w.o);
    EXPECT_EQ(port->kind, SK_SIGNAL);
    EXPECT_EQ(port->name, w.o->name);
    EXPECT_EQ(port->flags & SF_MODE, kModeOut);
    EXPECT_EQ(object_type(port), bit_type);
    EXPECT_EQ(assoc_name(to_part), w.o);
    EXPECT_EQ(part_port_alias(port, to_part), w.o);
    // A port on a whole signal stays as it is.
    EXPECT_EQ(w.en->kind, SK_SIGNAL);
    EXPECT_EQ(block_ports(w.block)->next->elem, w.en);
    EXPECT_EQ(assoc_name(to_whole), w.x);
    EXPECT_EQ(part_port_alias(w.en, to_whole), nullptr);
    EXPECT_TRUE(declares(w.block, w.en));
}

TEST(PortAliases, ConvertedAndOpenPortsStayPorts) {
    PortBlock w;
    symbol_t* part = new_symbol(SK_INDEXED_NAME);
    set_word(part->payload, payload_word::name_prefix, w.x);
    symbol_t* converted = association(FORM_NAME, part);
    converted->flags |= 0x10;
    w.map(converted, association(FORM_OPEN, nullptr));
    EXPECT_EQ(w.o->kind, SK_SIGNAL);
    EXPECT_EQ(w.en->kind, SK_SIGNAL);
    EXPECT_EQ(block_ports(w.block)->elem, w.o);
    EXPECT_EQ(assoc_name(converted), part);
}
