// The elaborator settles every generic of an instance that keeps its
// interface, and the design file carries the result: a static actual (or
// default) of any type is the generic's value; an actual that is not
// static makes the generic a read-only object of the block, declared
// first, whose initial value is the actual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_resolution.h"
#include "design_reading.h"
#include "elab_session.h"
#include "folding.h"
#include "instance_generics.h"
#include "ident_table.h"
#include "payload_access.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/generics/" + name);
}

// Depth-first search through nested blocks. The list head carries no statement, so the walk starts
// at list->next. Payload word 0 is the block's symbol and word 2 its inner statements, which are
// searched only when the block's own name does not match. *statement is written only on a match,
// so callers initialise it and test the returned symbol.
symbol_t* block_named(const stmt_t* list, const std::string& name, stmt_t** statement) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (s->kind != STMT_BLOCK) continue;
        symbol_t* block = word_at(s->payload, 0);
        if (block && ident_name(block->name) == name) {
            *statement = s;
            return block;
        }
        if (symbol_t* inner = block_named(word_at<stmt_t>(s->payload, 2), name, statement)) return inner;
    }
    return nullptr;
}

// Looks through the block's generic list, not its scope, so it finds a generic whether it stayed
// SK_GENERIC or was turned into a variable. Cells without an element are skipped.
symbol_t* generic_named(symbol_t* block, const std::string& name) {
    for (list_cell_t* c = block_generics(block); c; c = c->next)
        if (c->elem && ident_name(c->elem->name) == name) return c->elem;
    return nullptr;
}

// Callers fill the word that goes with the form: the expression for FORM_EXPR, the name for
// FORM_NAME, and neither for FORM_OPEN.
symbol_t* association(int form, expr_t* expression, symbol_t* name) {
    symbol_t* a = new_symbol(SK_ASSOCIATION);
    a->payload[payload_word::assoc_form] = form;
    set_word(a->payload, payload_word::assoc_expr, expression);
    set_word(a->payload, payload_word::assoc_name, name);
    return a;
}

symbol_t* named(symbol_t* s, const char* name) {
    s->name = get_name_id(name);
    return s;
}

symbol_t* int_constant(int32_t n) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    value_payload(c)->kind = VK_DISCRETE;
    value_payload(c)->number = n;
    value_payload(c)->type = integer_type;
    return c;
}

// Builds an unevaluated addition, so a test that gets a number back knows the tree was folded.
expr_t* sum(expr_t* left, expr_t* right) {
    expr_t* e = new_expr_node();
    e->op = OP_ADD;
    e->left = left;
    e->right = right;
    return e;
}

// The scope chain has its newest declaration first. Inserting at the front reverses it, so a chain
// own -> width comes back as {width, own}, in declaration order.
std::vector<symbol_t*> declared(symbol_t* block) {
    std::vector<symbol_t*> out;
    for (decl_link_t* l = block_scope(block) ? block_scope(block)->first : nullptr; l; l = l->next)
        out.insert(out.begin(), l->symbol);
    return out;
}

// The block u1 with the formal generic `width` (an integer, default 8) and
// the association given.
struct Session {
    Session() { start_elaborator_session(); }
};

// Deriving from Session matters for order: the base constructor starts the elaborator session
// before the member initialisers below create symbols and names.
struct GenericBlock : Session {
    symbol_t* block = named(new_symbol(SK_BLOCK), "u1");
    symbol_t* width = named(new_symbol(SK_GENERIC), "width");

    GenericBlock() {
        value_payload(width)->kind = VK_DISCRETE;
        value_payload(width)->number = 8;
        value_payload(width)->type = integer_type;
        value_payload(width)->default_expr = leaf_expr(int_constant(8));
        // The scope starts empty, so whatever declared() finds after settling was put there by
        // settle_block_generics or by the test itself.
        set_block_scope(block, new_scope());
    }
    // Gives the block exactly one formal and one association, replacing any earlier lists. The
    // association does not name its formal, so the two correspond by position. Standard output is
    // captured around the call because the error text is printed there; messages holds the output
    // of the latest call only.
    bool settle(symbol_t* formal, symbol_t* actual) {
        set_block_generics(block, new_list_cell(formal, nullptr));
        set_block_generic_map(block, new_list_cell(actual, nullptr));
        testing::internal::CaptureStdout();
        bool settled = settle_block_generics(block);
        messages = testing::internal::GetCapturedStdout();
        return settled;
    }
    std::string messages;
};

}  // namespace

TEST(InstanceGenerics, StaticActualIsTheGenericsValue) {
    GenericBlock w;
    ASSERT_TRUE(w.settle(w.width, association(FORM_EXPR, sum(leaf_expr(int_constant(2)), leaf_expr(int_constant(3))),
                                              nullptr)))
        << w.messages;
    // A static generic keeps its symbol kind and has 2 + 3 = 5 written over the default 8, and
    // nothing is added to the block's scope.
    EXPECT_EQ(w.width->kind, SK_GENERIC);
    EXPECT_EQ(value_payload(w.width)->number, 5);
    EXPECT_EQ(value_payload(w.width)->type, integer_type) << "its own subtype";
    EXPECT_TRUE(declared(w.block).empty());
}

TEST(InstanceGenerics, OpenGenericKeepsItsDefault) {
    GenericBlock w;
    ASSERT_TRUE(w.settle(w.width, association(FORM_OPEN, nullptr, nullptr))) << w.messages;
    EXPECT_EQ(w.width->kind, SK_GENERIC);
    EXPECT_EQ(value_payload(w.width)->number, 8);
}

TEST(InstanceGenerics, CompositeGenericTakesItsStaticValue) {
    GenericBlock w;
    // The constant is passed by name rather than as an expression tree, which exercises the other
    // way an actual can arrive. The new generic has no value kind or text set here, so both must
    // come from the actual.
    symbol_t* text = new_symbol(SK_CONSTANT);
    value_payload(text)->kind = VK_STRING;
    value_payload(text)->text = const_cast<char*>("abc");
    value_payload(text)->type = string_type;
    symbol_t* name = named(new_symbol(SK_GENERIC), "name");
    value_payload(name)->type = string_type;
    ASSERT_TRUE(w.settle(name, association(FORM_NAME, nullptr, text))) << w.messages;
    EXPECT_EQ(name->kind, SK_GENERIC);
    EXPECT_EQ(value_payload(name)->kind, VK_STRING);
    EXPECT_STREQ(value_payload(name)->text, "abc");
}

TEST(InstanceGenerics, RunTimeActualMakesAReadOnlyObjectOfTheBlock) {
    GenericBlock w;
    symbol_t* x = named(new_symbol(SK_SIGNAL), "x");
    set_object_type(x, integer_type);
    // A signal has no value that folding could produce, which forces the run-time path. The node
    // is kept in a variable because the test compares pointers: the object's default must be this
    // very expression.
    expr_t* actual = leaf_expr(x);
    ASSERT_TRUE(w.settle(w.width, association(FORM_EXPR, actual, nullptr))) << w.messages;
    EXPECT_EQ(w.width->kind, SK_VARIABLE);
    EXPECT_EQ(object_type(w.width), integer_type);
    EXPECT_EQ(object_default(w.width), actual) << "initialised with the actual";
    EXPECT_EQ(w.width->flags & SF_MODE, 0u);
    // Declared before the block's own objects, whose initial values may read it.
    symbol_t* own = named(new_symbol(SK_SIGNAL), "own");
    // Linking at the head of the chain makes own the newest declaration, as if the block's
    // declarations followed the settled generic. declared() then gives {width, own}.
    block_scope(w.block)->first = new decl_link_t{0, own, block_scope(w.block)->first, nullptr};
    ASSERT_EQ(declared(w.block).size(), 2u);
    EXPECT_EQ(declared(w.block).front(), w.width);
}

TEST(InstanceGenerics, GenericWithoutAnyValueIsAnError) {
    GenericBlock w;
    // The association is not open yet names no actual. The generic's default of 8 is not used as a
    // fallback here: settling fails, and the message names both the generic and the block.
    EXPECT_FALSE(w.settle(w.width, association(FORM_NAME, nullptr, nullptr)));
    EXPECT_NE(w.messages.find("C0232 : Unable to statically determine value of generic width of u1"),
              std::string::npos)
        << w.messages;
}

TEST(InstanceGenerics, EveryGenericIsSettledInTheDesignFile) {
    ScratchDir dir;
    dir.write("settled.vhd", fixture("settled.vhd"));
    ASSERT_EQ(run_tool(tool_path("velmor"), {"settled.vhd"}, dir.path()).exit_code, 0);
    // The modes that keep instance interfaces (-fn substitutes them).
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, std::vector<std::string>{"-D1"}, std::vector<std::string>{"-D0"}}) {
        // Options go before the file names. Each pass writes settled.zq again from the same
        // settled.an, so the source is analysed only once.
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"settled.zq", "settled.an", "top"});
        RunResult r = run_tool(tool_path("brisken"), args, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
        std::vector<unit_node*> units = read_design_file(dir.at("settled.zq"));
        // Stays null if the file has no architecture; block_named accepts that and the assertion
        // on u then fails cleanly. With several architectures the last in file order would be
        // used.
        stmt_t* architecture = nullptr;
        for (unit_node* n : units)
            if (n->symbol->kind == SK_ARCHITECTURE) architecture = n->statements;
        stmt_t* statement = nullptr;
        symbol_t* u = block_named(architecture, "u", &statement);
        ASSERT_NE(u, nullptr);
        const std::string m = mode.empty() ? "default" : mode[0];
        struct Expected {
            const char* name;
            int32_t kind;
        } statics[] = {{"n", VK_DISCRETE}, {"r", VK_REAL}, {"s", VK_DISCRETE_ARRAY}, {"v", VK_DISCRETE_ARRAY},
                       {"t", VK_PHYSICAL}};
        for (const Expected& e : statics) {
            symbol_t* g = generic_named(u, e.name);
            ASSERT_NE(g, nullptr) << m << " " << e.name;
            EXPECT_EQ(g->kind, SK_GENERIC) << m << " " << e.name;
            EXPECT_EQ(value_payload(g)->kind, e.kind) << m << " " << e.name;
            // An array generic of an unconstrained type takes its actual's bounds.
            if (e.kind == VK_DISCRETE_ARRAY) EXPECT_TRUE(is_constrained_type(value_payload(g)->type)) << m << " " << e.name;
        }
        // These lookups need no null check, since the loop above has asserted that each of these
        // generics exists. For the arrays, number is the element count: 3 for s and 4 for v.
        EXPECT_EQ(value_payload(generic_named(u, "n"))->number, 5) << m;
        EXPECT_DOUBLE_EQ(value_payload(generic_named(u, "r"))->real, 2.5) << m;
        EXPECT_EQ(value_payload(generic_named(u, "s"))->number, 3) << m;
        EXPECT_EQ(value_payload(generic_named(u, "v"))->number, 4) << m << ": four elements";
        // The record computed by a call is a run-time generic: a read-only
        // object of the block with the call as its initial value, declared
        // among the block's declarations (with the entity's, before the
        // architecture's own).
        symbol_t* p = generic_named(u, "p");
        ASSERT_NE(p, nullptr) << m;
        EXPECT_EQ(p->kind, SK_VARIABLE) << m;
        EXPECT_EQ(p->flags & SF_MODE, 0u) << m;
        expr_t* initial = object_default(p);
        // The initial value must be a single leaf whose symbol is the call, not a folded record
        // value.
        ASSERT_TRUE(initial && initial->op == OP_LEAF && initial->leaf) << m;
        EXPECT_EQ(initial->leaf->kind, SK_CALL) << m;
        // This local hides the helper function of the same name, so the scope chain is walked by
        // hand. Being in the generic list is not enough: p must also be linked into the scope.
        bool declared = false;
        for (decl_link_t* l = block_scope(u) ? block_scope(u)->first : nullptr; l; l = l->next)
            declared |= l->symbol == p;
        EXPECT_TRUE(declared) << m;
    }
}
