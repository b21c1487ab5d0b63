// The elaboration walk: statements removed or replaced while a list is
// walked, calls bound to bodies phase by phase, return-type narrowing,
// external references, substitution of open formals, the context text of
// messages, and the defaults of the later stages' steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "design_file_writer.h"
#include "elab_messages.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "packages.h"
#include "payload_access.h"
#include "predefined.h"
#include "elab_session.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "unit_loader.h"
#include "walk.h"
#include "walk_seams.h"

namespace {

// Builds small syntax trees in memory, runs one phase of the walk over them and then inspects the
// same nodes. The fixture holds the two interned ids the helpers share, and builders for
// statements, expressions, symbols and subprograms. The walk's own state is global: the phase, the
// unit list, the pending list, body lists A and B, and the replaceable steps in `walk_seams`.
// SetUp therefore puts it in a known state before each test. Payload word numbers are written out
// by hand here, so a change of node layout has to be repeated in these helpers.
class Walk : public ::testing::Test {
protected:
    // Stamped on each statement that `statement()` makes, so expected messages begin with top.vhd
    // followed by the line given there.
    int32_t file_id = 0;
    // Shared by `subprogram()` and the external references built in the tests. A reference is
    // meant to find its declaration by library, unit and name, so both sides must use this same id
    // and the unit name pkg.
    int32_t library = 0;

    // The session is started first and the two names are interned last, so their ids belong to the
    // session the test runs in. The tests compare `error_count`, the pending list and the body
    // lists with absolute numbers, which holds only if nothing remains from an earlier test.
    void SetUp() override {
        start_elaborator_session();
        reset_walk_state();
        reset_walk_seams();
        body_list_a = body_list_b = nullptr;
        top_entity_node = top_architecture_node = nullptr;
        global_unit = nullptr;
        open_placeholder = nullptr;
        context_text.clear();
        error_count = 0;
        file_id = intern_name_id("top.vhd");
        library = intern_name_id("lib_pkg");
    }
    // Several tests install functions that rely on that test's globals. GoogleTest runs TearDown
    // even after a failed ASSERT has left the test body early, so those functions do not stay
    // installed for a later test.
    void TearDown() override { reset_walk_seams(); }

    // A fatal error in the step comes back as `fatal` in the Outcome, with the message text in
    // `out`, so the test can go on and examine both.
    static Outcome run(const std::function<void()>& step) { return run_capturing(step); }
    // `elab_phase` is set and left set: after `walk(PHASE_BIND, ...)` a direct call to
    // `walk_declarations` or `scan_id` still runs in that phase unless the test assigns another
    // one.
    static Outcome walk(int32_t phase, stmt_t* list) {
        elab_phase = phase;
        return run([list] { scan(list); });
    }

    // The line matters only where a test checks a message; the others take the default of 1.
    stmt_t* statement(int32_t kind, int32_t line = 1) { return new_stmt(kind, file_id, line); }
    // The list starts with a head node that is no statement itself, so even the first real
    // statement has a predecessor and can be unlinked like the others. An empty vector gives the
    // head alone, which serves as an empty body. A statement can be in one list at a time, because
    // linking it overwrites its predecessor's `next`.
    static stmt_t* list_of(std::vector<stmt_t*> statements) {
        stmt_t* head = new_stmt_list();
        stmt_t* tail = head;
        for (stmt_t* s : statements) tail = tail->next = s;
        return head;
    }
    // Skips the head node and returns the statements in order. Comparing the result with a vector
    // of pointers checks identity as well as order, so a statement replaced by an equal copy would
    // fail.
    static std::vector<stmt_t*> statements_of(stmt_t* list) {
        std::vector<stmt_t*> out;
        for (stmt_t* s = list->next; s; s = s->next) out.push_back(s);
        return out;
    }

    static symbol_t* named(int32_t kind, const char* name) {
        symbol_t* s = new_symbol(kind);
        s->name = intern_name_id(name);
        return s;
    }
    // The number is stored both as an integer and as a real, so a reader of either field sees the
    // same value. The default type is read from the global at each call, not once at program
    // start, so it is the `integer_type` of the current session. Passing another type makes a
    // constant whose type is what the test is about.
    static symbol_t* integer_constant(int32_t n, symbol_t* type = integer_type) {
        value_t v{};
        v.kind = VK_DISCRETE;
        v.number = n;
        v.real = n;
        v.type = type;
        return value_constant(&v);
    }
    // Leaves the sum unfolded. Tests use it as a marker: if the node has become an OP_LEAF holding
    // the sum, the walk has visited and folded the expression.
    static expr_t* add(expr_t* l, expr_t* r) {
        expr_t* e = new_expr_node();
        e->op = OP_ADD;
        e->left = l;
        e->right = r;
        return e;
    }
    // Words 0 and 1 hold target and value of a variable assignment. A `return` has the same shape,
    // with the result type in word 0, so the return type tests use this helper too. Signal
    // assignments keep their target in another word and must not be built with it.
    static stmt_t* assign(stmt_t* s, symbol_t* target, expr_t* value) {
        set_word(s->payload, 0, target);
        set_word(s->payload, 1, value);
        return s;
    }
    stmt_t* variable_assign(symbol_t* target, expr_t* value, int32_t line = 1) {
        return assign(statement(STMT_VARIABLE_ASSIGN, line), target, value);
    }
    // Word 0 is what is called, which may also be an external reference that the walk has yet to
    // replace; word 1 is the list of actuals, null for a call without any.
    static symbol_t* call_of(symbol_t* function, list_cell_t* actuals = nullptr) {
        symbol_t* c = new_symbol(SK_CALL);
        set_word(c->payload, 0, function);
        set_word(c->payload, 1, actuals);
        return c;
    }

    // A subprogram of the library with a body in the unit list.
    symbol_t* subprogram(const char* name, int32_t key, symbol_t* return_type, stmt_t* body,
                         uint32_t flags = SF_BODY_READ) {
        // Word 2 is the scope, word 4 the return type (null for a procedure) and word 5 the
        // signature key that tells subprograms of the same name apart. With a null `body` no unit
        // node is made, which is how the tests get a subprogram whose body still has to be loaded.
        symbol_t* s = named(SK_SUBPROGRAM, name);
        s->library = library;
        s->unit = intern_name_id("pkg");
        s->flags = flags;
        set_word(s->payload, 2, new_scope());
        set_word(s->payload, 4, return_type);
        s->payload[5] = key;
        if (body) {
            // The node goes into the unit list first and the new units are hashed afterwards.
            // Tests that call `find_unit_node` or expect a call to find its body depend on both
            // steps.
            auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
            node->symbol = s;
            node->statements = body;
            append_units(node);
            hash_new_units();
        }
        return s;
    }
    // Counts by symbol identity, so two subprograms of the same name stay apart: the
    // specialization test has an original and a copy both named p.
    static int count_nodes(unit_node* list, symbol_t* symbol) {
        int n = 0;
        for (unit_node* u = list; u; u = u->next) n += u->symbol == symbol;
        return n;
    }
    static int pending_count() {
        int n = 0;
        for (pending_entry* e = pending_head; e; e = e->next) ++n;
        return n;
    }
};

// ---- Removal and replacement ----------------------------------------------

int assertions_seen = 0;
// The comma operator counts the call and then returns 1, the answer that makes the walk drop the
// assertion. A step that returns 0 leaves the statement in place, as the test of the function
// called twice does.
int assertion_removed(stmt_t*) { return ++assertions_seen, 1; }

// Removing a node during the walk has two risks: the node after it may be skipped, and the removed
// node may still be reachable in a later phase. The first is checked by folding, the second by the
// number of assertions seen.
TEST_F(Walk, RemovedStatementIsGoneForLaterPhasesAndTheNextOneIsWalked) {
    reduce_static = 1;
    assertions_seen = 0;
    walk_seams.static_assertion_holds = assertion_removed;
    symbol_t* v = named(SK_VARIABLE, "v");
    // Placed between two statements, so that its removal has to join the NULL statement directly
    // to `after`.
    stmt_t* assertion = statement(STMT_ASSERT, 2);
    stmt_t* after = variable_assign(v, add(leaf_expr(integer_constant(1)), leaf_expr(integer_constant(2))), 3);
    stmt_t* list = list_of({statement(STMT_NULL), assertion, after});

    ASSERT_FALSE(walk(PHASE_REDUCE, list).fatal);
    // The first expected element is read from the list itself; what counts is that exactly two
    // statements are left and that the second is `after`.
    EXPECT_EQ(statements_of(list), (std::vector<stmt_t*>{list->next, after}));
    // The statement after the removed one was walked: its value is folded.
    expr_t* folded = word_at<expr_t>(after->payload, 1);
    // The tree 1 + 2 must have turned into a single leaf with the value 3. If the walk had gone on
    // from the wrong place, `after` would still hold the OP_ADD node.
    ASSERT_EQ(folded->op, OP_LEAF);
    EXPECT_EQ(static_value(folded), 3.0);

    // Walks the same list again. If the assertion were still linked, the counter would go from 1
    // to 2.
    ASSERT_FALSE(walk(PHASE_REDUCE, list).fatal);
    EXPECT_EQ(assertions_seen, 1);
}

// Handed over through a global, since `replace_if` gets only the statement to be replaced.
stmt_t* replacement_chain = nullptr;
// Follows the contract of the step: return the first statement of the replacement, with the end of
// the chain already joined to what followed `s`. Here the loop stops at `second`, whose `next`
// becomes `tail`. Without that link the rest of the list would be lost. The chain must hold at
// least one statement.
stmt_t* replace_if(stmt_t* s) {
    stmt_t* last = replacement_chain;
    while (last->next) last = last->next;
    last->next = s->next;
    return replacement_chain;
}

// The IF is replaced by two assignments, whose sums 4 + 5 and 6 + 7 can become 9 and 13 only if
// the walk enters the chain it has just been given instead of going straight on to the statement
// after the IF.
TEST_F(Walk, ReplacementChainIsWalkedInTheSamePhase) {
    reduce_static = 1;
    symbol_t* v = named(SK_VARIABLE, "v");
    stmt_t* first = variable_assign(v, add(leaf_expr(integer_constant(4)), leaf_expr(integer_constant(5))), 5);
    stmt_t* second = variable_assign(v, add(leaf_expr(integer_constant(6)), leaf_expr(integer_constant(7))), 6);
    // Linked by hand because a replacement chain has no head node; `list_of` would put one in
    // front, and the walk would meet it as a statement.
    first->next = second;
    replacement_chain = first;
    walk_seams.reduce_static_if = replace_if;
    stmt_t* tail = statement(STMT_NULL, 9);
    stmt_t* list = list_of({statement(STMT_IF, 4), tail});

    ASSERT_FALSE(walk(PHASE_REDUCE, list).fatal);
    EXPECT_EQ(statements_of(list), (std::vector<stmt_t*>{first, second, tail}));
    for (auto [s, sum] : {std::pair{first, 9.0}, std::pair{second, 13.0}}) {
        expr_t* value = word_at<expr_t>(s->payload, 1);
        ASSERT_EQ(value->op, OP_LEAF);
        EXPECT_EQ(static_value(value), sum);
    }
}

// ---- Calls -------------------------------------------------------------------

symbol_t* find_predefined(symbol_t* package, int32_t name) {
    // A package without a scope is treated like one that lacks the name: the loop does not run and
    // the result is null.
    scope_t* scope = ident_scope(package);
    // The first subprogram with the name is taken, whatever its parameters. TEXTIO overloads READ
    // and WRITE, and any one of the overloads will do here.
    for (decl_link_t* l = scope ? scope->first : nullptr; l; l = l->next)
        if (l->symbol->name == name && l->symbol->kind == SK_SUBPROGRAM) return l->symbol;
    return nullptr;
}

// These procedures have no body in any unit, so queueing them would ask for a body that cannot be
// found. The same list goes through both the phase that queues and the phase that binds, and
// neither may leave a trace in the pending list or in body lists A and B.
TEST_F(Walk, TextioAndDeallocateCallsQueueNothing) {
    std::vector<stmt_t*> calls;
    for (int32_t name : {ID_READ, ID_WRITE, ID_READLINE, ID_WRITELINE, ID_DEALLOCATE}) {
        symbol_t* procedure = find_predefined(textio_package, name);
        // The TEXTIO package is searched first; a name it does not declare is then looked up in
        // STANDARD. The ASSERT after it stops the test if neither has it, so a null procedure does
        // not reach the walk.
        if (!procedure) procedure = find_predefined(standard_package, name);
        ASSERT_NE(procedure, nullptr) << ident_name(name);
        stmt_t* call = statement(STMT_PROCEDURE_CALL);
        set_word(call->payload, 0, procedure);
        calls.push_back(call);
    }
    stmt_t* list = list_of(calls);
    for (int32_t phase : {PHASE_COLLECT, PHASE_BIND}) {
        Outcome o = walk(phase, list);
        ASSERT_FALSE(o.fatal) << o.out;
        EXPECT_EQ(pending_count(), 0);
        EXPECT_EQ(body_list_a, nullptr);
        EXPECT_EQ(body_list_b, nullptr);
    }
    EXPECT_EQ(error_count, 0);
}

// The exemption for TEXTIO must depend on which procedure is called and not on its name: this
// `read` belongs to pkg and has to be queued. `other` is called twice, so three calls leave two
// entries, which shows that a subprogram already pending is not added again.
TEST_F(Walk, UserProceduresWithoutBodyAreQueuedEvenWhenNamedLikeTextio) {
    symbol_t* user_read = subprogram("read", 7, nullptr, nullptr);
    symbol_t* other = subprogram("other", 8, nullptr, nullptr);
    std::vector<stmt_t*> calls;
    for (symbol_t* p : {user_read, other, other}) {
        stmt_t* call = statement(STMT_PROCEDURE_CALL);
        set_word(call->payload, 0, p);
        calls.push_back(call);
    }
    ASSERT_FALSE(walk(PHASE_COLLECT, list_of(calls)).fatal);
    EXPECT_EQ(pending_count(), 2);
    EXPECT_TRUE(is_pending(user_read));
    EXPECT_TRUE(is_pending(other));
}

// Which order a two-signal sensitivity list is in tells how often the
// walk went over it: every walk rebuilds it reversed.
TEST_F(Walk, FunctionCalledTwiceIsWalkedOncePerPhaseAndBoundOnce) {
    // The function's body holds a WAIT and an ASSERT as two separate probes: the order of the
    // signal list tells about the first two phases, the assertion counter about PHASE_REDUCE.
    reduce_static = 1;
    assertions_seen = 0;
    // Returns 0, so the assertion stays in the body and a second walk in the same phase would be
    // counted as well.
    walk_seams.static_assertion_holds = [](stmt_t*) { return ++assertions_seen, 0; };
    symbol_t* a = named(SK_SIGNAL, "a");
    symbol_t* b = named(SK_SIGNAL, "b");
    stmt_t* wait = statement(STMT_WAIT, 20);
    set_word(wait->payload, 0, new_list_cell(a, new_list_cell(b, nullptr)));
    symbol_t* f = subprogram("f", 11, integer_type, list_of({wait, statement(STMT_ASSERT, 21)}));
    symbol_t* v = named(SK_VARIABLE, "v");
    stmt_t* list = list_of({variable_assign(v, leaf_expr(call_of(f))), variable_assign(v, leaf_expr(call_of(f)))});

    // Reads word 0 anew at each call, because a walk stores a rebuilt list there and a pointer
    // kept from before would show the old one.
    auto order = [wait] {
        std::vector<symbol_t*> out;
        for (auto* c = word_at<list_cell_t>(wait->payload, 0); c; c = c->next) out.push_back(c->elem);
        return out;
    };
    // One walk turns (a, b) into (b, a). Had the second call walked the body again, the list would
    // be back at (a, b).
    ASSERT_FALSE(walk(PHASE_COLLECT, list).fatal);
    EXPECT_EQ(order(), (std::vector<symbol_t*>{b, a}));
    EXPECT_EQ(pending_count(), 0);

    // One more walk in the next phase brings the list back to (a, b). The body is put on list A
    // once although two calls refer to it, and list B stays empty because `subprogram()` sets
    // SF_BODY_READ by default.
    ASSERT_FALSE(walk(PHASE_BIND, list).fatal);
    EXPECT_EQ(order(), (std::vector<symbol_t*>{a, b}));
    EXPECT_EQ(count_nodes(body_list_a, f), 1);
    EXPECT_EQ(body_list_b, nullptr);

    ASSERT_FALSE(walk(PHASE_REDUCE, list).fatal);
    EXPECT_EQ(assertions_seen, 1);
    EXPECT_EQ(error_count, 0);
}

// SF_BODY_READ, the default flag of `subprogram()`, selects list A; `nested` is made with flags 0
// and goes to list B. Each is called twice, in the order read_back, nested, nested, read_back, so
// a repeated call must be recognised both right after the first one and later.
TEST_F(Walk, PhaseTwoPutsBodiesOnListAOrBByTheirFlag) {
    symbol_t* read_back = subprogram("read_back", 12, nullptr, list_of({statement(STMT_NULL)}));
    symbol_t* nested = subprogram("nested", 13, nullptr, list_of({statement(STMT_NULL)}), 0);
    std::vector<stmt_t*> calls;
    for (symbol_t* p : {read_back, nested, nested, read_back}) {
        stmt_t* call = statement(STMT_PROCEDURE_CALL);
        set_word(call->payload, 0, p);
        calls.push_back(call);
    }
    ASSERT_FALSE(walk(PHASE_BIND, list_of(calls)).fatal);
    EXPECT_EQ(count_nodes(body_list_a, read_back), 1);
    EXPECT_EQ(count_nodes(body_list_a, nested), 0);
    EXPECT_EQ(count_nodes(body_list_b, nested), 1);
    EXPECT_EQ(count_nodes(body_list_b, read_back), 0);
}

// `outer` has its body in the unit list, so the walk enters it at the call and reaches the inner
// call to `missing`, which has none. Only the one without a body is queued; if the walk did not go
// into loaded bodies, the need for `missing` would go unnoticed in this phase.
TEST_F(Walk, ProcedureBodyLoadedAlreadyQueuesWhatItCallsInPhaseOne) {
    symbol_t* missing = subprogram("missing", 21, nullptr, nullptr);
    stmt_t* inner = statement(STMT_PROCEDURE_CALL);
    set_word(inner->payload, 0, missing);
    symbol_t* outer = subprogram("outer", 22, nullptr, list_of({inner}));
    stmt_t* call = statement(STMT_PROCEDURE_CALL);
    set_word(call->payload, 0, outer);
    ASSERT_FALSE(walk(PHASE_COLLECT, list_of({call})).fatal);
    EXPECT_TRUE(is_pending(missing));
    EXPECT_FALSE(is_pending(outer));
}

// ---- Return types -------------------------------------------------------------

// A composite result takes the subtype of the value its `return` gives
// (its constraint); a scalar result keeps its declared subtype, which the
// returned value is checked against.
TEST_F(Walk, CompositeResultTakesTheSubtypeItsReturnReturns) {
    symbol_t* word = named(SK_UNCONSTRAINED_ARRAY, "word");
    symbol_t* word4 = named(SK_SUBTYPE, "word4");
    // Word 1 of a subtype is its base type, so word4 is a subtype of the unconstrained array word.
    set_word(word4->payload, 1, word);
    // Only the type of this constant matters; the 3 stands in for an array value that the test
    // does not need to build.
    symbol_t* c = integer_constant(3, word4);
    stmt_t* ret = statement(STMT_RETURN);
    assign(ret, word, leaf_expr(c));
    symbol_t* f = subprogram("f", 31, word, list_of({ret}));
    symbol_t* v = named(SK_VARIABLE, "v");
    ASSERT_FALSE(walk(PHASE_COLLECT, list_of({variable_assign(v, leaf_expr(call_of(f)))})).fatal);
    // The narrowing is visible in two places: the `return` statement itself and the function's
    // return type in word 4, both changed from word to word4. `last_return_type` carries the type
    // from one to the other and is null again after the call has used it, so that the next call
    // cannot pick it up.
    EXPECT_EQ(word_at(ret->payload, 0), word4);
    EXPECT_EQ(word_at(f->payload, 4), word4);
    EXPECT_EQ(last_return_type, nullptr);
}

// The returned constant 25 has type INTEGER while the function declares small. If the composite
// rule were applied here, word 4 would become INTEGER and the narrower subtype would be lost.
TEST_F(Walk, ScalarResultKeepsItsDeclaredSubtype) {
    symbol_t* small = named(SK_SUBTYPE, "small");
    set_word(small->payload, 1, integer_type);
    stmt_t* ret = statement(STMT_RETURN);
    assign(ret, integer_type, leaf_expr(integer_constant(25)));
    symbol_t* f = subprogram("f", 33, small, list_of({ret}));
    symbol_t* v = named(SK_VARIABLE, "v");
    ASSERT_FALSE(walk(PHASE_COLLECT, list_of({variable_assign(v, leaf_expr(call_of(f)))})).fatal);
    EXPECT_EQ(word_at(ret->payload, 0), integer_type);
    EXPECT_EQ(word_at(f->payload, 4), small);
}

// An external reference has no type before phase 4 resolves it: a return
// of one, of a call of one, or of an element of one keeps the type it has.
TEST_F(Walk, ReturnOfAnExternalReferenceKeepsTheDeclaredType) {
    symbol_t* external = static_cast<symbol_t*>(alloc_node(sizeof(symbol_t)));
    external->kind = SK_EXTERNAL_REF;
    symbol_t* element = new_symbol(SK_INDEXED_NAME);
    set_word(element->payload, 0, external);
    // Three routes to the same missing type: the reference itself, a call whose function is the
    // reference, and an element whose prefix, in word 0, is the reference. For each the walk has
    // to notice the reference before it asks for a type.
    for (symbol_t* value : {external, call_of(external), element}) {
        stmt_t* ret = statement(STMT_RETURN);
        assign(ret, integer_type, leaf_expr(value));
        Outcome o = walk(PHASE_COLLECT, list_of({ret}));
        ASSERT_FALSE(o.fatal) << o.out;
        EXPECT_EQ(word_at(ret->payload, 0), integer_type);
        // The `return` stands in the walked list itself and not in a called body, so no call takes
        // the type over and it is still there after the walk.
        EXPECT_EQ(last_return_type, integer_type);
    }
}

// A body not walked again in this phase takes no type from a `return`
// walked before the call.
TEST_F(Walk, ReturnTypeOfAnotherBodyDoesNotLeakIntoACall) {
    symbol_t* word = named(SK_UNCONSTRAINED_ARRAY, "word");
    symbol_t* word4 = named(SK_SUBTYPE, "word4");
    set_word(word4->payload, 1, word);
    stmt_t* ret = statement(STMT_RETURN);
    assign(ret, word, leaf_expr(integer_constant(1, word4)));
    symbol_t* f = subprogram("f", 32, word, list_of({statement(STMT_NULL)}));
    // Marks the body as already walked in this phase, so the call does not enter it. Then only the
    // earlier `return` could have left a type behind, and if that leaked, word 4 of `f` would end
    // up as word4 instead of word.
    find_unit_node(f)->scan_mark = PHASE_COLLECT;
    symbol_t* v = named(SK_VARIABLE, "v");
    ASSERT_FALSE(walk(PHASE_COLLECT, list_of({ret, variable_assign(v, leaf_expr(call_of(f)))})).fatal);
    EXPECT_EQ(word_at(f->payload, 4), word);
}

// ---- External references -----------------------------------------------------

TEST_F(Walk, PhaseFourResolvesExternalReferencesInGlobalUnitThenTopEntity) {
    // An entity keeps its scope in word 1, which is where `ident_scope` finds it. The test needs
    // both regions because the lookup goes through the global unit first and then the top entity.
    global_unit = new_symbol(SK_ENTITY);
    set_word(global_unit->payload, 1, new_scope());
    symbol_t* entity = new_symbol(SK_ENTITY);
    set_word(entity->payload, 1, new_scope());
    top_entity_node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
    top_entity_node->symbol = entity;

    // Declares a signal with the library, unit and name that a reference made by the next lambda
    // carries, so the two can be matched.
    auto declared = [this](symbol_t* region, const char* name) {
        symbol_t* s = named(SK_SIGNAL, name);
        s->library = library;
        s->unit = intern_name_id("pkg");
        add_to_scope(ident_scope(region), s);
        return s;
    };
    auto reference = [this](const char* name) {
        symbol_t* r = static_cast<symbol_t*>(alloc_node(sizeof(symbol_t)));
        r->kind = SK_EXTERNAL_REF;
        r->name = intern_name_id(name);
        r->library = library;
        r->unit = intern_name_id("pkg");
        return r;
    };
    symbol_t* in_global = declared(global_unit, "g");
    // A second g with the same library and unit. If the top entity were searched first, the
    // assignments from `ref_g` would get this one instead of `in_global`.
    declared(entity, "g");
    symbol_t* in_entity = declared(entity, "e");
    symbol_t* ref_g = reference("g");
    symbol_t* ref_e = reference("e");
    symbol_t* v = named(SK_VARIABLE, "v");
    stmt_t* s1 = variable_assign(v, leaf_expr(ref_g));
    stmt_t* s2 = variable_assign(v, leaf_expr(ref_e));
    // Uses the same reference symbol as `s1`. By then it has been resolved, so this covers the
    // path through the stored substitute, while the leaf of each expression still has to be
    // replaced separately.
    stmt_t* s3 = variable_assign(v, leaf_expr(ref_g));
    ASSERT_FALSE(walk(PHASE_EXTERNALS, list_of({s1, s2, s3})).fatal);
    EXPECT_EQ(word_at<expr_t>(s1->payload, 1)->leaf, in_global);
    EXPECT_EQ(word_at<expr_t>(s2->payload, 1)->leaf, in_entity);
    EXPECT_EQ(word_at<expr_t>(s3->payload, 1)->leaf, in_global);
    EXPECT_TRUE(ref_g->flags & SF_EXTERNAL_RESOLVED);
    EXPECT_EQ(symbol_substitute(ref_g), in_global);

    // Declared in neither region, so the lookup fails in both. That is fatal, and the message
    // takes its line, 44, from the statement that contains the reference.
    symbol_t* ref_x = reference("x");
    Outcome o = walk(PHASE_EXTERNALS, list_of({variable_assign(v, leaf_expr(ref_x), 44)}));
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("top.vhd(44) : Error C0179 : Invalid object file.\n  unresolved reference to "), std::string::npos) << o.out;
}

// ---- Substitution -------------------------------------------------------------

TEST_F(Walk, PhaseTenRemovesAssignmentsToTheOpenPlaceholder) {
    // The formal q is substituted by the placeholder, meaning that its port is left open; an
    // assignment to it has no object to drive and must go.
    open_placeholder = named(SK_SIGNAL, "open_placeholder");
    symbol_t* formal = named(SK_SIGNAL, "q");
    formal->flags |= SF_SUBSTITUTE;
    set_symbol_substitute(formal, open_placeholder);
    symbol_t* kept = named(SK_SIGNAL, "kept");
    // An element of the formal: the walk has to look through the prefix in word 0 to see that the
    // target is open.
    symbol_t* element = new_symbol(SK_INDEXED_NAME);
    set_word(element->payload, 0, formal);

    // The word that holds the target depends on the statement kind: 2 for the simple and the
    // conditional signal assignment, 3 for the selected one. The last case, with an ordinary
    // signal as target, guards against removing too much.
    struct Case {
        int32_t kind;
        int target_word;
        symbol_t* target;
        bool removed;
    };
    for (const Case& c : {Case{STMT_SIGNAL_ASSIGN, 2, formal, true}, Case{STMT_SIGNAL_ASSIGN, 2, element, true},
                          Case{STMT_COND_ASSIGN, 2, formal, true}, Case{STMT_SELECTED_ASSIGN, 3, formal, true},
                          Case{STMT_SIGNAL_ASSIGN, 2, kept, false}}) {
        stmt_t* s = statement(c.kind);
        set_word(s->payload, c.target_word, c.target);
        // A statement after the assignment shows that the rest of the list stays linked when the
        // assignment is taken out.
        stmt_t* tail = statement(STMT_NULL);
        stmt_t* list = list_of({s, tail});
        ASSERT_FALSE(walk(PHASE_SUBSTITUTE, list).fatal);
        std::vector<stmt_t*> expected = c.removed ? std::vector<stmt_t*>{tail} : std::vector<stmt_t*>{s, tail};
        EXPECT_EQ(statements_of(list), expected) << "kind " << c.kind;
    }
}

// ---- Messages and failures ------------------------------------------------------

TEST_F(Walk, GenerateThatCannotBeExpandedIsReportedAtItsLineAndKept) {
    // An `if` generate whose condition is a signal: not static.
    stmt_t* generate = statement(STMT_GENERATE, 12);
    symbol_t* label = named(SK_GENERATE_LABEL, "gen");
    // Words of a generate statement used here: 0 the label, 1 the condition, 5 the list of inner
    // statements.
    set_word(generate->payload, 0, label);
    set_word(generate->payload, 1, leaf_expr(named(SK_SIGNAL, "enable")));
    stmt_t* inner = statement(STMT_NULL, 13);
    set_word(generate->payload, 5, list_of({inner}));
    stmt_t* list = list_of({generate});
    // Set beforehand to see that the walk puts the context back after it has handled the generate,
    // also when the expansion fails.
    context_text = "caller";
    Outcome o = walk(PHASE_REDUCE, list);
    ASSERT_FALSE(o.fatal);
    // The whole output is compared, so a second message would fail too. There is no space before
    // the first colon here, unlike in the fatal messages, which read "top.vhd(44) : Error".
    EXPECT_EQ(o.out, "top.vhd(12): Error C0131 : Generate condition must be a static expression\n");
    EXPECT_EQ(error_count, 1);
    // The error is counted but the walk goes on, and the statement stays in the list unexpanded.
    EXPECT_EQ(statements_of(list), std::vector<stmt_t*>{generate});
    EXPECT_EQ(context_text, "caller");
}

// Neither a condition nor a range is set, only the label and an empty body. A tree like this
// cannot be reported as a mistake in the design, so it ends in an internal error, in contrast to
// the non-static condition above.
TEST_F(Walk, GenerateWithoutRangeOrConditionIsFatal) {
    stmt_t* generate = statement(STMT_GENERATE, 12);
    set_word(generate->payload, 0, named(SK_GENERATE_LABEL, "gen"));
    set_word(generate->payload, 5, list_of({}));
    Outcome o = walk(PHASE_REDUCE, list_of({generate}));
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("C0034 : Internal error in unroll_generate.3"), std::string::npos) << o.out;
}

// Loop unrolling counts in 64 bits: a range ending at INTEGER'HIGH gives
// its two copies; a range of more copies than the limit stays a loop.
TEST_F(Walk, UnrollingReachesIntegerHighAndStopsAtTheCopyLimit) {
    struct Case {
        int32_t left, right;
        std::vector<int32_t> values;  // empty: the loop stays
    };
    // The first range has the values 2147483646 and 2147483647; a 32-bit counter could not step
    // past the second to end the loop. The second range, 0 to 5000, would need 5001 copies, which
    // is over the limit.
    for (const Case& c : {Case{2147483646, 2147483647, {2147483646, 2147483647}}, Case{0, 5000, {}}}) {
        symbol_t* parameter = named(SK_VARIABLE, "k");
        symbol_t* label = named(SK_LOOP_LABEL, "l");
        set_word(label->payload, 1, new_scope());
        range_t* r = new_range();
        r->kind = RK_INTEGER;
        r->left = c.left;
        r->right = c.right;
        r->direction = one_expr;
        symbol_t* v = named(SK_VARIABLE, "v");
        stmt_t* loop = statement(STMT_LOOP, 4);
        // Words of a loop: 0 the label with its scope, 2 the parameter, 3 the range, 5 the body.
        // The body assigns the parameter to v, so each copy shows which value it was made for.
        set_word(loop->payload, 0, label);
        set_word(loop->payload, 2, parameter);
        set_word(loop->payload, 3, r);
        set_word(loop->payload, 5, list_of({variable_assign(v, leaf_expr(parameter))}));
        stmt_t* list = list_of({loop});
        ASSERT_FALSE(walk(PHASE_UNROLL, list).fatal);
        std::vector<stmt_t*> out = statements_of(list);
        if (c.values.empty()) {
            EXPECT_EQ(out, std::vector<stmt_t*>{loop});
            continue;
        }
        ASSERT_EQ(out.size(), c.values.size());
        for (size_t i = 0; i < out.size(); ++i) {
            expr_t* value = word_at<expr_t>(out[i]->payload, 1);
            // In each copy the parameter must have been replaced by a constant. The check comes
            // before the cast below, because only the payload of a constant can be read as a
            // `value_t`.
            ASSERT_TRUE(value && value->leaf && value->leaf->kind == SK_CONSTANT);
            EXPECT_EQ(reinterpret_cast<value_t*>(value->leaf->payload)->number, c.values[i]);
        }
    }
}

// The VITAL step, loop unrolling and inlining find nothing to do in a VITAL
// block without VITAL calls, a loop without a range and a call outside a
// process: no message, nothing changed.
TEST_F(Walk, LaterStepsLeaveWhatTheyDoNotConcern) {
    opt_ss = 1;
    optimize = 1;
    symbol_t* block = new_symbol(SK_BLOCK);
    // The flag makes the VITAL step consider the block, but its body holds just a NULL statement,
    // so there is no call to rewrite.
    block->flags |= SF_VITAL_LEVEL1;
    set_word(block->payload, 2, new_list_cell(named(SK_SIGNAL, "port"), nullptr));
    stmt_t* block_statement = statement(STMT_BLOCK, 3);
    set_word(block_statement->payload, 0, block);
    set_word(block_statement->payload, 2, list_of({statement(STMT_NULL, 30)}));
    // Made without label, parameter or range, like a plain `loop`, which has no number of copies
    // to unroll to.
    stmt_t* loop = statement(STMT_LOOP, 4);
    symbol_t* p = subprogram("p", 41, nullptr, list_of({statement(STMT_NULL)}));
    stmt_t* call = statement(STMT_PROCEDURE_CALL, 5);
    set_word(call->payload, 0, p);
    stmt_t* list = list_of({block_statement, loop, call});
    struct Case {
        int32_t phase;
        int errors;
        const char* message;
    };
    for (const Case& c : {Case{PHASE_REDUCE, 0, ""}, Case{PHASE_UNROLL, 0, ""}}) {
        error_count = 0;
        Outcome o = walk(c.phase, list);
        ASSERT_FALSE(o.fatal) << o.out;
        EXPECT_EQ(error_count, c.errors) << o.out;
        EXPECT_EQ(o.out.find(c.message), 0u) << o.out;
        EXPECT_EQ(statements_of(list).size(), 3u);
    }
    // With the body bound, phase 6 leaves a call outside a process as it is.
    error_count = 0;
    // Inlining needs the called body on a body list, so the binding phase has to run first;
    // otherwise the call might stay merely because its body was not found.
    ASSERT_FALSE(walk(PHASE_BIND, list).fatal);
    ASSERT_EQ(error_count, 0);
    Outcome o = walk(PHASE_INLINE, list);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(error_count, 0);
    // The call is the last statement, and it must still be the same node and not a copy of the
    // body of `p`.
    EXPECT_EQ(statements_of(list).back(), call);
}

TEST_F(Walk, UnknownStatementKindIsFatal) {
    stmt_t* odd = statement(STMT_CASE_ALT, 8);
    Outcome o = walk(PHASE_PLAIN, list_of({statement(STMT_NULL), odd}));
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("top.vhd(8) : Error C0034 : Internal error in scan."), std::string::npos) << o.out;
}

// One counter for both steps; the phase of a case tells which of them can have raised it.
int seam_calls = 0;

TEST_F(Walk, InstanceAndVitalStepsRunOnlyForTheBlocksTheyConcern) {
    walk_seams.flatten_instance = [](stmt_t*) { ++seam_calls; };
    walk_seams.vital_level1 = [](scope_t*, stmt_t*) { ++seam_calls; };
    struct Case {
        int32_t phase;
        int32_t optimize_level;
        uint32_t flags;
        bool has_ports;
        int calls;
    };
    // Read as a table: flattening runs in its phase for a block that has ports and is not yet
    // marked SF_INTERFACE_DONE. The VITAL step runs in PHASE_REDUCE for level 0 and level 1
    // blocks, with ports or without, but not with `optimize` at 0 nor after SF_INTERFACE_DONE. The
    // last case has both a VITAL flag and ports and still expects 0, because PHASE_PLAIN runs
    // neither.
    for (const Case& c : {Case{PHASE_FLATTEN, 1, 0, true, 1}, Case{PHASE_FLATTEN, 1, SF_INTERFACE_DONE, true, 0},
                          Case{PHASE_FLATTEN, 1, 0, false, 0}, Case{PHASE_REDUCE, 1, SF_VITAL_LEVEL0, false, 1},
                          Case{PHASE_REDUCE, 1, SF_VITAL_LEVEL1, false, 1}, Case{PHASE_REDUCE, 0, SF_VITAL_LEVEL1, false, 0},
                          Case{PHASE_REDUCE, 1, SF_VITAL_LEVEL1 | SF_INTERFACE_DONE, false, 0},
                          Case{PHASE_REDUCE, 1, 0, false, 0}, Case{PHASE_PLAIN, 1, SF_VITAL_LEVEL1, true, 0}}) {
        seam_calls = 0;
        optimize = c.optimize_level;
        symbol_t* block = new_symbol(SK_BLOCK);
        block->flags = c.flags;
        // Word 2 of the block symbol is its port list; when it is not set, the block counts as
        // having no ports.
        if (c.has_ports) set_word(block->payload, 2, new_list_cell(named(SK_SIGNAL, "port"), nullptr));
        stmt_t* s = statement(STMT_BLOCK);
        set_word(s->payload, 0, block);
        ASSERT_FALSE(walk(c.phase, list_of({s})).fatal);
        EXPECT_EQ(seam_calls, c.calls) << "phase " << c.phase << " flags " << c.flags;
    }
}

// Global so that the captureless lambdas of the next test can return it.
symbol_t* spec_copy = nullptr;

// The first call makes the specialization, the second has to reuse it. The replaceable steps
// decide and create; chaining the copy to the original, listing its body and rebinding the call
// are left to the walk, and that is what the test checks.
TEST_F(Walk, SpecializedCopyIsChainedListedAndUsedByTheCall) {
    symbol_t* p = subprogram("p", 61, nullptr, list_of({statement(STMT_NULL)}));
    // Has the same name as the original, so only the symbol pointer tells them apart in the checks
    // below.
    spec_copy = named(SK_SUBPROGRAM, "p");
    set_word(spec_copy->payload, 2, new_scope());
    walk_seams.should_specialize = [](list_cell_t*, symbol_t*) { return 1; };
    walk_seams.specialize_subprogram = [](list_cell_t*, symbol_t*, unit_node*) {
        auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
        node->symbol = spec_copy;
        // Checked inside the step, since the flag has to be 1 while the copy is being made; the
        // check after the walk sees that it is 1 then as well.
        EXPECT_EQ(body_walk_allowed, 1);
        return node;
    };
    stmt_t* call = statement(STMT_PROCEDURE_CALL);
    set_word(call->payload, 0, p);
    ASSERT_FALSE(walk(PHASE_BIND, list_of({call})).fatal);
    EXPECT_EQ(word_at(call->payload, 0), spec_copy);
    EXPECT_EQ(next_specialization(p), spec_copy);
    // Only the copy is listed. The original is called from nowhere else, so its body has no place
    // on list A.
    EXPECT_EQ(count_nodes(body_list_a, spec_copy), 1);
    EXPECT_EQ(count_nodes(body_list_a, p), 0);
    // The mark shows that the copy's body has been walked in this phase, so another call does not
    // walk it again.
    EXPECT_EQ(body_list_node(spec_copy)->scan_mark, PHASE_BIND);
    EXPECT_EQ(body_walk_allowed, 1);

    // A later call finds the specialization.
    walk_seams.find_specialization = [](list_cell_t*, symbol_t*) { return spec_copy; };
    // Fails the test if it is asked at all: once an existing specialization is found, the question
    // whether to make one must not come up. The 0 after the comma is there only to give the lambda
    // a result.
    walk_seams.should_specialize = [](list_cell_t*, symbol_t*) { return ADD_FAILURE(), 0; };
    stmt_t* again = statement(STMT_PROCEDURE_CALL);
    set_word(again->payload, 0, p);
    ASSERT_FALSE(walk(PHASE_BIND, list_of({again})).fatal);
    EXPECT_EQ(word_at(again->payload, 0), spec_copy);
    EXPECT_EQ(count_nodes(body_list_a, spec_copy), 1);
}

TEST_F(Walk, ExternalCallsBecomeTheirBodiesOrForeignSubprograms) {
    // Two ways to settle a call to an external reference: `f` has a body in the unit list, while
    // `g` has none and is found as a foreign subprogram in the scope of the global unit.
    symbol_t* body_owner = subprogram("f", 71, integer_type, list_of({statement(STMT_NULL)}));
    global_unit = new_symbol(SK_ENTITY);
    set_word(global_unit->payload, 1, new_scope());
    symbol_t* foreign = subprogram("g", 72, integer_type, nullptr, SF_KEY_IS_NAME);
    add_to_scope(ident_scope(global_unit), foreign);
    auto reference = [this](const char* name, int32_t key) {
        symbol_t* r = static_cast<symbol_t*>(alloc_node(sizeof(symbol_t)));
        r->kind = SK_EXTERNAL_REF;
        r->name = intern_name_id(name);
        r->library = library;
        r->unit = intern_name_id("pkg");
        // The key must equal the one given to `subprogram()`, 71 or 72: besides library, unit and
        // name, a call needs it to choose among overloads.
        r->id = key;
        return r;
    };
    symbol_t* to_body = call_of(reference("f", 71));
    symbol_t* to_foreign = call_of(reference("g", 72));
    symbol_t* v = named(SK_VARIABLE, "v");
    stmt_t* list = list_of({variable_assign(v, leaf_expr(to_body)), variable_assign(v, leaf_expr(to_foreign))});
    ASSERT_FALSE(walk(PHASE_COLLECT, list).fatal);
    EXPECT_EQ(word_at(to_body->payload, 0), body_owner);
    EXPECT_EQ(word_at(to_foreign->payload, 0), foreign);
    // `g` has no body either, yet it is not queued: a foreign subprogram does not get one from a
    // library unit.
    EXPECT_EQ(pending_count(), 0);
}

TEST_F(Walk, ResolutionFunctionOfASubtypeIsQueuedThenBound) {
    symbol_t* resolve = subprogram("resolve", 81, integer_type, nullptr);
    symbol_t* subtype = named(SK_SUBTYPE, "resolved");
    // Word 3 of a subtype is its resolution function. No statement calls it, so the walk over the
    // declarations is the only place where its body can be asked for.
    set_word(subtype->payload, 3, resolve);
    scope_t* decls = new_scope();
    add_to_scope(decls, subtype);

    // With `opt_rr` set, resolution functions are passed over. This is tried first because an
    // entry queued earlier could not be told from one queued now.
    opt_rr = 1;
    elab_phase = PHASE_COLLECT;
    walk_declarations(decls);
    EXPECT_EQ(pending_count(), 0);
    opt_rr = 0;
    walk_declarations(decls);
    EXPECT_TRUE(is_pending(resolve));

    // A second function of the same name but with key 82 and a body stands for the state after
    // loading, when the binding phase can find it.
    symbol_t* loaded = subprogram("resolve", 82, integer_type, list_of({statement(STMT_NULL)}));
    set_word(subtype->payload, 3, loaded);
    elab_phase = PHASE_BIND;
    walk_declarations(decls);
    EXPECT_EQ(count_nodes(body_list_a, loaded), 1);
    EXPECT_EQ(word_at(subtype->payload, 3), loaded);
    // The unit list and list A have separate nodes for the same function. The walk marks the node
    // on list A and leaves the one in the unit list at 0.
    EXPECT_EQ(find_unit_node(loaded)->scan_mark, 0);
    EXPECT_EQ(body_list_node(loaded)->scan_mark, PHASE_BIND);
}

TEST_F(Walk, PhaseTenSubstitutesDeclarationsAndNames) {
    symbol_t* actual = named(SK_SIGNAL, "actual");
    symbol_t* formal = named(SK_SIGNAL, "formal");
    formal->flags |= SF_SUBSTITUTE;
    set_symbol_substitute(formal, actual);
    scope_t* decls = new_scope();
    add_to_scope(decls, formal);
    symbol_t* v = named(SK_VARIABLE, "v");
    stmt_t* s = variable_assign(v, leaf_expr(formal));

    // Outside the substitution phase the declaration has to stay as it is, although the formal
    // already carries its substitute.
    elab_phase = PHASE_PLAIN;
    walk_declarations(decls);
    EXPECT_EQ(decls->first->symbol, formal);
    ASSERT_FALSE(walk(PHASE_SUBSTITUTE, list_of({s})).fatal);
    // Names in expressions and entries in a declaration scope are replaced by different code, so
    // each is checked by itself: the leaf here, the scope entry after the next walk.
    EXPECT_EQ(word_at<expr_t>(s->payload, 1)->leaf, actual);
    elab_phase = PHASE_SUBSTITUTE;
    walk_declarations(decls);
    EXPECT_EQ(decls->first->symbol, actual);
}

// ---- Sensitivity lists and ranges -------------------------------------------------

TEST_F(Walk, SensitivityListResolvesAliasesAndAggregatesInPhaseThree) {
    symbol_t* a = named(SK_SIGNAL, "a");
    symbol_t* b = named(SK_SIGNAL, "b");
    symbol_t* c = named(SK_SIGNAL, "c");
    symbol_t* alias = named(SK_ALIAS, "al");
    // Word 2 of an alias is the object it names; word 1 of an aggregate is its first element.
    set_word(alias->payload, 2, a);
    symbol_t* aggregate = new_symbol(SK_AGGREGATE);
    auto* second = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    second->expr = leaf_expr(c);
    auto* first = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    first->expr = leaf_expr(b);
    first->next = second;
    set_word(aggregate->payload, 1, first);

    elab_phase = PHASE_REDUCE;
    // The alias gives a and the aggregate gives b and c in turn. Each signal is put in front of
    // the result, so the list (alias, aggregate) comes back as c, b, a.
    list_cell_t* rebuilt = scan_signal_list(new_list_cell(alias, new_list_cell(aggregate, nullptr)));
    std::vector<symbol_t*> got;
    for (list_cell_t* x = rebuilt; x; x = x->next) got.push_back(x->elem);
    EXPECT_EQ(got, (std::vector<symbol_t*>{c, b, a}));

    // A port associated part by part: elements with choices name their parts.
    first->choices = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    got.clear();
    for (list_cell_t* x = scan_signal_list(new_list_cell(aggregate, nullptr)); x; x = x->next) got.push_back(x->elem);
    EXPECT_EQ(got, (std::vector<symbol_t*>{c, b}));

    // An element without an expression names no signal, so the walk stops with an internal error
    // instead of leaving a gap in the list.
    first->expr = nullptr;
    Outcome o = run([aggregate] { scan_signal_list(new_list_cell(aggregate, nullptr)); });
    EXPECT_TRUE(o.fatal);
    EXPECT_NE(o.out.find("C0034 : Internal error: scan_signal_list"), std::string::npos) << o.out;
}

TEST_F(Walk, StaticExpressionRangeBecomesStaticRangeInPhaseThreeOnly) {
    auto range = [](symbol_t* base, expr_t* left, expr_t* right) {
        range_t* r = new_range();
        r->kind = RK_EXPR;
        r->base = base;
        r->left_expr = left;
        r->right_expr = right;
        return r;
    };
    // Both bounds are static, but the left one is still the tree 1 + 2. In PHASE_PLAIN the range
    // keeps its form; in PHASE_REDUCE the bounds are folded and it becomes the integer range 3 to
    // 7.
    range_t* r = range(integer_type, add(leaf_expr(integer_constant(1)), leaf_expr(integer_constant(2))),
                       leaf_expr(integer_constant(7)));
    elab_phase = PHASE_PLAIN;
    scan_range(r);
    EXPECT_EQ(r->kind, RK_EXPR);
    elab_phase = PHASE_REDUCE;
    scan_range(r);
    EXPECT_EQ(r->kind, RK_INTEGER);
    EXPECT_EQ(r->left, 3);
    EXPECT_EQ(r->right, 7);

    symbol_t* v = named(SK_VARIABLE, "v");
    // One variable bound is enough to keep the whole range an expression, even though the other
    // bound is static.
    range_t* dynamic = range(integer_type, leaf_expr(v), leaf_expr(integer_constant(7)));
    scan_range(dynamic);
    EXPECT_EQ(dynamic->kind, RK_EXPR);

    // Static bounds of TIME become an exact TIME range (a count past 2^53
    // included), not an integer one.
    value_t ns{};
    ns.kind = VK_PHYSICAL;
    ns.physical = 1000000;
    ns.type = time_type;
    value_t far = ns;
    // Just above 2^53, which is 9007199254740992, a double holds only even integers:
    // 10000000000000001 would come back as 10000000000000000. The bound stays exact only if it is
    // carried over as a 64-bit integer.
    far.physical = 10000000000000001LL;
    range_t* times = range(time_type, leaf_expr(value_constant(&ns)), leaf_expr(value_constant(&far)));
    scan_range(times);
    EXPECT_EQ(times->kind, RK_PHYSICAL);
    EXPECT_EQ(times->left_physical, 1000000);
    EXPECT_EQ(times->right_physical, 10000000000000001LL);
}

// ---- Names and declarations ---------------------------------------------------------

TEST_F(Walk, AttributeSpecificationsArePushedOnTheNamedEntitiesInPhaseFour) {
    symbol_t* s1 = named(SK_SIGNAL, "s1");
    symbol_t* s2 = named(SK_SIGNAL, "s2");
    symbol_t* first = named(SK_ATTRIBUTE, "first");
    // Word 3 of the specification lists the entities it applies to. s1 is named by both
    // specifications and s2 by one, so a list per entity has to be built from lists per attribute.
    set_word(first->payload, 3, new_list_cell(s1, new_list_cell(s2, nullptr)));
    symbol_t* second = named(SK_ATTRIBUTE, "second");
    set_word(second->payload, 3, new_list_cell(s1, nullptr));
    scope_t* decls = new_scope();
    add_to_scope(decls, second);
    add_to_scope(decls, first);

    elab_phase = PHASE_BIND;
    walk_declarations(decls);
    // Before PHASE_EXTERNALS the entities carry nothing, so walking the same declarations in
    // several phases does not attach the specifications more than once.
    EXPECT_EQ(attribute_specs(s1), nullptr);
    elab_phase = PHASE_EXTERNALS;
    walk_declarations(decls);
    ASSERT_NE(attribute_specs(s1), nullptr);
    // s1 gets them in the order in which they were added to the scope: `second`, then `first`. The
    // null after them shows that neither was entered twice.
    EXPECT_EQ(attribute_specs(s1)->elem, second);
    ASSERT_NE(attribute_specs(s1)->next, nullptr);
    EXPECT_EQ(attribute_specs(s1)->next->elem, first);
    EXPECT_EQ(attribute_specs(s1)->next->next, nullptr);
    ASSERT_NE(attribute_specs(s2), nullptr);
    EXPECT_EQ(attribute_specs(s2)->elem, first);
}

TEST_F(Walk, ReadOnlyVariableInitialisedWithAConstantBecomesThatConstant) {
    symbol_t* c = integer_constant(5);
    symbol_t* read_only = named(SK_VARIABLE, "ro");
    // Both variables have the same constant as initial value in word 2; the flag is their only
    // difference that matters. Without it the variable may be assigned later, so its initial value
    // says nothing about later reads.
    read_only->flags |= SF_READ_ONLY;
    set_word(read_only->payload, 2, leaf_expr(c));
    symbol_t* writable = named(SK_VARIABLE, "rw");
    set_word(writable->payload, 2, leaf_expr(c));
    scope_t* decls = new_scope();
    add_to_scope(decls, read_only);
    add_to_scope(decls, writable);
    elab_phase = PHASE_PLAIN;
    walk_declarations(decls);
    EXPECT_EQ(read_only->kind, SK_CONSTANT);
    // The value is copied into a payload of the variable's own. If the two symbols shared one, a
    // change to either would show in the other.
    EXPECT_NE(read_only->payload, c->payload);
    EXPECT_EQ(reinterpret_cast<value_t*>(read_only->payload)->number, 5);
    EXPECT_EQ(writable->kind, SK_VARIABLE);
}

TEST_F(Walk, AliasesAreReplacedByTheirObjectsInPhaseThree) {
    symbol_t* object = named(SK_SIGNAL, "object");
    symbol_t* alias = named(SK_ALIAS, "al");
    set_word(alias->payload, 2, object);
    for (int32_t phase : {PHASE_PLAIN, PHASE_REDUCE}) {
        // `scan_id` gets the address of the pointer and replaces what it points to, leaving the
        // alias symbol itself unchanged. A fresh cell for each phase keeps the two runs
        // independent.
        symbol_t* cell = alias;
        elab_phase = phase;
        scan_id(&cell);
        EXPECT_EQ(cell, phase == PHASE_REDUCE ? object : alias);
    }
}

// An aggregate of one element without a choice, used as a target, stands for the object itself, so
// the walk puts the object directly into word 0 of the assignment.
TEST_F(Walk, AggregateTargetWithOneElementBecomesItsObject) {
    symbol_t* object = named(SK_VARIABLE, "object");
    symbol_t* aggregate = new_symbol(SK_AGGREGATE);
    auto* only = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    only->expr = leaf_expr(object);
    set_word(aggregate->payload, 1, only);
    stmt_t* s = variable_assign(aggregate, leaf_expr(integer_constant(0)));
    ASSERT_FALSE(walk(PHASE_PLAIN, list_of({s})).fatal);
    EXPECT_EQ(word_at(s->payload, 0), object);

    // A choice says which part of the target the element covers, and that would be lost if the
    // aggregate were replaced by its object, so now it has to stay.
    only->choices = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    stmt_t* with_choice = variable_assign(aggregate, leaf_expr(integer_constant(0)));
    ASSERT_FALSE(walk(PHASE_PLAIN, list_of({with_choice})).fatal);
    EXPECT_EQ(word_at(with_choice->payload, 0), aggregate);
}

TEST_F(Walk, AssociationsOpenedBySubstitutionAndTypedByTheCalledFunction) {
    open_placeholder = named(SK_SIGNAL, "open_placeholder");
    symbol_t* formal = named(SK_SIGNAL, "q");
    formal->flags |= SF_SUBSTITUTE;
    set_symbol_substitute(formal, open_placeholder);
    symbol_t* by_name = new_symbol(SK_ASSOCIATION);
    // Word 3 holds a name whose substitute is the open placeholder. The substitution must not
    // leave the placeholder there as an ordinary actual; it sets word 1 to 3, the form of an open
    // association.
    set_word(by_name->payload, 3, formal);
    symbol_t* cell = by_name;
    elab_phase = PHASE_SUBSTITUTE;
    scan_id(&cell);
    EXPECT_EQ(by_name->payload[1], 3);

    symbol_t* small = named(SK_SUBTYPE, "small");
    symbol_t* f = subprogram("f", 51, small, nullptr);
    symbol_t* by_call = new_symbol(SK_ASSOCIATION);
    // Form 2 has an expression in word 2 and its type in word 5. The type starts as INTEGER and
    // must become small, the return type of the called function, once the call is bound.
    by_call->payload[1] = 2;
    set_word(by_call->payload, 2, leaf_expr(call_of(f)));
    set_word(by_call->payload, 5, integer_type);
    cell = by_call;
    elab_phase = PHASE_BIND;
    scan_id(&cell);
    EXPECT_EQ(word_at(by_call->payload, 5), small);
}

// ---- A design analysed and elaborated ---------------------------------------------

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // The search goes on one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A process calls a package function twice and the TEXTIO procedures and
// DEALLOCATE: the design elaborates with one copy of the function's body,
// whose `return` takes the subtype of the variable it returns.
TEST(WalkDesign, CalledFunctionBodyIsWrittenOnceAndTextioNeedsNoBody) {
    ScratchDir dir;
    dir.write("calls.vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/walk/calls.vhd"));
    RunResult analysed = run_tool(tool_path("velmor"), {"-Owork.lib", "calls.vhd", "calls.an"}, dir.path());
    ASSERT_EQ(analysed.exit_code, 0) << analysed.out;
    RunResult elaborated = run_tool(tool_path("brisken"), {"out.zq", "calls.an", "walk_top", "rtl"}, dir.path());
    ASSERT_EQ(elaborated.exit_code, 0) << elaborated.out;
    EXPECT_NE(elaborated.out.find("done\n"), std::string::npos) << elaborated.out;
    RunResult dump = run_tool(tool_path("zqdump"), {"out.zq"}, dir.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.out;
    // The newline is part of the pattern, so a longer name that begins with twice is not counted.
    // The function is called twice but its body may appear only once.
    EXPECT_EQ(occurrences(dump.out, "subprogram twice\n"), 1) << dump.out;
    EXPECT_NE(dump.out.find("return " + dir.at("calls.vhd") + ":13 type=small value=r"), std::string::npos)
        << dump.out;
    // Calls to the predefined procedures stay in the design as calls, without a body written for
    // them.
    EXPECT_EQ(occurrences(dump.out, "procedure_call"), 3) << dump.out;
}

// A generate statement is expanded into blocks whether or not the static
// reductions run (-nrs): the design is written without it.
TEST(WalkDesign, GenerateStatementIsExpandedWithAndWithoutStaticReductions) {
    ScratchDir dir;
    dir.write("generate.vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/walk/generate.vhd"));
    RunResult analysed = run_tool(tool_path("velmor"), {"generate.vhd", "generate.an"}, dir.path());
    ASSERT_EQ(analysed.exit_code, 0) << analysed.out;

    // Both runs write the same out.zq and have to meet the same expectations, which is the point:
    // `-nrs` may not switch off the expansion.
    for (std::vector<std::string> args : {std::vector<std::string>{}, std::vector<std::string>{"-nrs"}}) {
        for (const char* a : {"out.zq", "generate.an", "walk_gen", "rtl"}) args.push_back(a);
        RunResult r = run_tool(tool_path("brisken"), args, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.out;
        RunResult dump = run_tool(tool_path("zqdump"), {"out.zq"}, dir.path());
        ASSERT_EQ(dump.exit_code, 0) << dump.out;
        EXPECT_EQ(occurrences(dump.out, "block=g("), 4) << dump.out;
        // The blank at the end of the pattern matters: the dump also prints the source file name
        // generate.vhd, which must not be taken for a generate statement that was left over.
        EXPECT_EQ(occurrences(dump.out, "generate "), 0) << dump.out;
    }
}

}  // namespace
