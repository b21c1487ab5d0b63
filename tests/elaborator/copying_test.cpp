// The copy mechanism on hand-built declarations and statements: marked
// symbols replaced by copies made on first request, lists and names copied
// whole, marks cleared after each copy so that every copy is new, and
// assignments to the open placeholder dropped from copies.
#include <gtest/gtest.h>

#include <vector>

#include "copying.h"
#include "elab_ident_table.h"
#include "elab_scopes.h"
#include "elab_session.h"
#include "payload_access.h"
#include "walk.h"

namespace {

// Fixture for the copy tests. SetUp gives each test a fresh session and a declaration list holding
// s and c; the helpers hand-build statements, and copy() runs the whole copying sequence over
// both.
class Copying : public ::testing::Test {
protected:
    scope_t* decls = nullptr;
    symbol_t* s = nullptr;  // signal s : bit
    symbol_t* c = nullptr;  // constant c
    symbol_t* outside = nullptr;  // a signal declared elsewhere

    void SetUp() override {
        start_elaborator_session();
        // A global that outlives a test; a placeholder left from an earlier test would make copies
        // drop assignments to it.
        open_placeholder = nullptr;
        decls = new_scope();
        s = named(SK_SIGNAL, "s");
        c = named(SK_CONSTANT, "c");
        outside = new_symbol(SK_SIGNAL);
        outside->name = get_name_id("outside");
        // The order matters: tests expect the last symbol added to come first in a copied list, so
        // index 0 is the copy of s and index 1 the copy of c.
        add_to_scope(decls, c);
        add_to_scope(decls, s);
    }

    symbol_t* named(int32_t kind, const char* name) {
        symbol_t* sym = new_symbol(kind);
        sym->name = get_name_id(name);
        return sym;
    }
    static expr_t* leaf(symbol_t* sym) {
        expr_t* e = new_expr_node();
        e->leaf = sym;
        return e;
    }
    // target <= value;
    static stmt_t* assignment(symbol_t* target, symbol_t* value) {
        stmt_t* st = new_stmt(STMT_COND_ASSIGN, 0, 1);
        set_word(st->payload, 2, target);
        // The value sits two levels down: payload word 3 points to the waveform, whose first is
        // the element, whose first is the expression. value_of walks the same path.
        auto* element = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
        element->first = leaf(value);
        auto* waveform = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
        waveform->first = element;
        set_word(st->payload, 3, waveform);
        return st;
    }
    static stmt_t* list_of(const std::vector<stmt_t*>& statements) {
        stmt_t* head = new_stmt_list();
        stmt_t* tail = head;
        // Links st after the tail, then makes it the new tail. The head carries no statement, so
        // readers start at head->next, which is null for an empty list.
        for (stmt_t* st : statements) tail = tail->next = st;
        return head;
    }
    static symbol_t* value_of(const stmt_t* assign) {
        auto* element = static_cast<stmt_chain_t*>(word_at<stmt_chain_t>(assign->payload, 3)->first);
        return static_cast<expr_t*>(element->first)->leaf;
    }

    // One whole copy of the list and statements, as an instance block gets.
    struct Copy {
        scope_t* decls;
        stmt_t* statements;
    };
    // The body must be copied between marking and unmarking, since the marks are what turn its
    // references to s and c into references to the copies.
    Copy copy(stmt_t* statements) {
        mark_decls(decls, 0);
        scope_t* list = copy_decls(decls, 0);
        copy_subtypes(decls);
        redirect_decls(list);
        stmt_t* body = copy_body(statements);
        unmark_decls(decls, 0);
        return {list, body};
    }
};

std::vector<symbol_t*> symbols_of(scope_t* decls) {
    std::vector<symbol_t*> out;
    for (decl_link_t* l = decls->first; l; l = l->next) out.push_back(l->symbol);
    return out;
}

}  // namespace

TEST_F(Copying, EveryCopyHasItsOwnSymbolsAndTheOriginalStays) {
    stmt_t* original = assignment(s, c);
    stmt_t* outer = assignment(outside, s);
    stmt_t* statements = list_of({original, outer});
    std::vector<Copy> copies = {copy(statements), copy(statements), copy(statements)};
    // Starts with the originals and grows by two symbols a round, so the third copy is compared
    // with six earlier ones.
    std::vector<symbol_t*> seen = {s, c};
    for (const Copy& k : copies) {
        std::vector<symbol_t*> own = symbols_of(k.decls);
        ASSERT_EQ(own.size(), 2u);
        for (symbol_t* sym : own) {
            for (symbol_t* earlier : seen) EXPECT_NE(sym, earlier);
            EXPECT_FALSE(sym->flags & SF_SUBSTITUTE);
        }
        stmt_t* first = k.statements->next;
        ASSERT_NE(first, original);
        // The body must refer to the very symbol in the copied declaration list, not to a second
        // copy of s.
        EXPECT_EQ(word_at(first->payload, 2), own[0]);
        EXPECT_EQ(value_of(first), own[1]);
        // A symbol declared elsewhere is shared, what it is assigned is copied.
        EXPECT_EQ(word_at(first->next->payload, 2), outside);
        EXPECT_EQ(value_of(first->next), own[0]);
        seen.insert(seen.end(), own.begin(), own.end());
    }
    EXPECT_EQ(word_at(original->payload, 2), s);
    EXPECT_EQ(value_of(original), c);
    EXPECT_FALSE(s->flags & SF_SUBSTITUTE);
    EXPECT_FALSE(c->flags & SF_SUBSTITUTE);
}

TEST_F(Copying, AssignmentsToTheOpenPlaceholderLeaveTheCopy) {
    open_placeholder = new_symbol(SK_SIGNAL);
    symbol_t* element = new_symbol(SK_INDEXED_NAME);
    // Word 0 ties the indexed name to the placeholder, so an assignment to one element of it has
    // to be dropped too.
    set_word(element->payload, 0, open_placeholder);
    stmt_t* statements = list_of({assignment(open_placeholder, s), assignment(element, s), assignment(s, c)});
    Copy k = copy(statements);
    std::vector<int32_t> kinds;
    for (stmt_t* st = k.statements->next; st; st = st->next) kinds.push_back(st->kind);
    // Dropped statements keep their place in the chain as STMT_REMOVED, so three kinds come back,
    // not one.
    EXPECT_EQ(kinds, (std::vector<int32_t>{STMT_REMOVED, STMT_REMOVED, STMT_COND_ASSIGN}));
}

TEST_F(Copying, RegionsGetDeclarationListsOfTheirOwn) {
    symbol_t* process = named(SK_PROCESS, "p");
    scope_t* inner = new_scope();
    symbol_t* v = named(SK_VARIABLE, "v");
    add_to_scope(inner, v);
    set_word(process->payload, 1, inner);
    add_to_scope(decls, process);
    Copy k = copy(list_of({}));
    // The process was added last, after c and s, so its copy is at index 0.
    symbol_t* process_copy = symbols_of(k.decls)[0];
    ASSERT_NE(process_copy, process);
    scope_t* copied_inner = word_at<scope_t>(process_copy->payload, 1);
    ASSERT_NE(copied_inner, inner);
    ASSERT_NE(copied_inner->first, nullptr);
    EXPECT_NE(copied_inner->first->symbol, v);
    EXPECT_EQ(copied_inner->first->symbol->name, v->name);
    // The original region must still hold v itself, not the copy.
    EXPECT_EQ(inner->first->symbol, v);
}

TEST_F(Copying, StatementOfAKindThatCannotBeCopiedIsFatal) {
    stmt_t* odd = new_stmt(STMT_CASE_ALT, 0, 3);
    // No marks are set here, as the failure depends on the statement's kind alone.
    Outcome o = run_capturing([&] { copy_body(list_of({odd})); });
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("C0034 : Internal error in copy_body"), std::string::npos) << o.out;
}
