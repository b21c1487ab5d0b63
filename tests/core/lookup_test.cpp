// Name lookup over small prepared scopes: overloading, hiding, use
// visibility, the wanted kind, enumeration literals by expected type, the
// undefined-identifier messages, signatures and pure-function checks; and
// the objects behind names with the signal collectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_resolution.h"
#include "lookup.h"
#include "object_names.h"
#include "scope_fixture.h"
#include "types.h"

using namespace fixture;

namespace {

// Checks name lookup, overload choice and signal collection on symbols built by hand. The tests
// start from a fresh environment, open regions, declare names in them and compare the lookup
// results by pointer, or compare the text captured by output_of. The helpers write straight into
// payload words, so they have to agree with the layout the lookup code reads. Open scopes,
// use-visible frames, wanted_kind, the type context and error_count are global state, so the order
// of open_region, pop_scope and push_use_scope decides what a later lookup finds.
class LookupTest : public ::testing::Test {
protected:
    void SetUp() override { start_environment(); }
    void TearDown() override {
        // Some tests end with these globals still set: ScanLookupWalksDeclarationLists leaves
        // wanted_kind at SK_SUBPROGRAM, and EnumerationLiteralFollowsTheExpectedType leaves
        // real_type expected. Clearing them here keeps such a filter from reaching whatever runs
        // next.
        wanted_kind = ID_ANONYMOUS;
        clear_type_context();
    }
};

// Drains a whole lookup into a vector in the order met, so a test can check order as well as
// content. The iteration state is global, not held in this function: inside another running lookup
// this needs a lookup_state_guard around it.
std::vector<symbol_t*> visible(int32_t name) {
    std::vector<symbol_t*> out;
    start_lookup(name);
    while (symbol_t* s = next_lookup(name)) out.push_back(s);
    return out;
}

// Declares a subprogram by filling its words directly: 2 is the scope of the parameters, 3 the
// parameter list, 4 the result type (null makes it a procedure) and 5 the key that
// lookup_subprogram compares. Calling it again with the same name in one region gives a further
// overload.
symbol_t* function(const char* name, int32_t key, symbol_t* result, std::initializer_list<symbol_t*> param_types) {
    symbol_t* f = define_symbol_nocheck(id(name), SK_SUBPROGRAM);
    scope_t* scope = new_scope();
    f->payload[2] = reinterpret_cast<word_t>(scope);
    f->payload[4] = reinterpret_cast<word_t>(result);
    f->payload[5] = key;
    // tail addresses the link to fill next: first the payload word itself, then the next field of
    // the cell just added. Parameters therefore stay in declaration order and the first needs no
    // special case.
    list_cell_t** tail = reinterpret_cast<list_cell_t**>(&f->payload[3]);
    int n = 0;
    for (symbol_t* t : param_types) {
        symbol_t* p = new_symbol(SK_VARIABLE);
        // n++ yields the old count, so the first parameter is named a and later ones b. With three
        // parameters two would share the name b.
        p->name = id(n++ == 0 ? "a" : "b");
        p->payload[1] = reinterpret_cast<word_t>(t);
        // The parameter is entered in the subprogram's scope as well as in the ordered list, since
        // the scope serves lookup by name and the list serves profile matching.
        use_scope(scope, p);
        *tail = new_list_cell(p, nullptr);
        tail = &(*tail)->next;
    }
    return f;
}

// Builds a list whose cells hold the types themselves, as a signature_t carries them. A
// subprogram's own list differs: its cells hold variables with their type in payload[1]. No types
// give a null list.
list_cell_t* type_list(std::initializer_list<symbol_t*> types) {
    list_cell_t* head = nullptr;
    list_cell_t** tail = &head;
    for (symbol_t* t : types) {
        *tail = new_list_cell(t, nullptr);
        tail = &(*tail)->next;
    }
    return head;
}

// The overloads differ in parameter type and in key. A plain lookup meets the newest first, so
// lookup_name gives f_bit, while a key reaches either one. Key 3 belongs to no declaration and
// gives null.
TEST_F(LookupTest, OverloadsAreAllVisibleAndChosenByKey) {
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* f_int = function("f", 1, integer_type, {integer_type});
    symbol_t* f_bit = function("f", 2, integer_type, {bit_type});
    EXPECT_EQ(error_count, 0);
    EXPECT_EQ(visible(id("f")), (std::vector<symbol_t*>{f_bit, f_int}));
    EXPECT_EQ(lookup_subprogram(id("f"), 1), f_int);
    EXPECT_EQ(lookup_subprogram(id("f"), 2), f_bit);
    EXPECT_EQ(lookup_subprogram(id("f"), 3), nullptr);
    EXPECT_EQ(lookup_name(id("f")), f_bit);
}

// Hiding shows up here as order: the package's x still appears in the iteration, behind the one of
// the process, and lookup_name takes the first.
TEST_F(LookupTest, LocalDeclarationHidesAUseVisibleOne) {
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* constant = object("x", SK_CONSTANT, integer_type);
    // The package has to be closed before its scope is pushed as use-visible, or x would also be
    // met through an open frame and the test would prove nothing about use visibility.
    pop_scope();
    symbol_t* arch = region("rtl", SK_ARCHITECTURE);
    open_region(arch);
    push_use_scope(ident_scope(pkg), pkg);
    EXPECT_EQ(lookup_name(id("x")), constant);
    symbol_t* process = region("p", SK_PROCESS);
    open_region(process);
    symbol_t* variable = object("x", SK_VARIABLE, integer_type);
    EXPECT_EQ(lookup_name(id("x")), variable);
    EXPECT_EQ(visible(id("x")), (std::vector<symbol_t*>{variable, constant}));
    // lookup_outer sees only the library level and the use-visible frames.
    EXPECT_EQ(lookup_outer(id("x")), constant);
}

// use work.pkg.all makes every declaration visible; use work.pkg.c1 only
// the one named (the use clause pushes a scope holding that declaration).
TEST_F(LookupTest, UseAllVersusUseOfOneItem) {
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* c1 = object("c1", SK_CONSTANT, integer_type);
    symbol_t* c2 = object("c2", SK_CONSTANT, integer_type);
    pop_scope();

    symbol_t* arch = region("a1", SK_ARCHITECTURE);
    open_region(arch);
    // Only c1 is entered in this scope, so c2 stays unknown even though the frame is pushed with
    // the same pkg as its owner.
    scope_t* one_item = new_scope();
    use_scope(one_item, c1);
    push_use_scope(one_item, pkg);
    EXPECT_EQ(lookup_name(id("c1")), c1);
    EXPECT_EQ(lookup_name(id("c2")), nullptr);
    clear_scopes();

    symbol_t* arch2 = region("a2", SK_ARCHITECTURE);
    open_region(arch2);
    push_use_scope(ident_scope(pkg), pkg);
    EXPECT_EQ(lookup_name(id("c1")), c1);
    EXPECT_EQ(lookup_name(id("c2")), c2);
    clear_scopes();
    // Both the region and the use-visible frame are gone after clear_scopes, so c2 is no longer
    // found although its package still exists.
    EXPECT_EQ(lookup_name(id("c2")), nullptr);
}

// The signal c lies in the inner block and the component c in the architecture around it. With a
// wanted kind the nearer signal is passed over; with ID_ANONYMOUS, which means no filter, the
// nearest declaration wins.
TEST_F(LookupTest, WantedKindChoosesAmongVisibleSymbols) {
    symbol_t* arch = region("rtl", SK_ARCHITECTURE);
    open_region(arch);
    symbol_t* component = define_symbol(id("c"), SK_COMPONENT);
    symbol_t* block = region("b", SK_BLOCK);
    open_region(block);
    symbol_t* signal = object("c", SK_SIGNAL, bit_type);
    wanted_kind = SK_COMPONENT;
    EXPECT_EQ(lookup_name(id("c")), component);
    EXPECT_EQ(lookup_kind(id("c"), SK_COMPONENT), component);
    wanted_kind = ID_ANONYMOUS;
    EXPECT_EQ(lookup_name(id("c")), signal);
}

// The literal '0' belongs both to BIT in the standard package and to the local type logic, so the
// name alone cannot decide and the type context has to.
TEST_F(LookupTest, EnumerationLiteralFollowsTheExpectedType) {
    push_use_scope(ident_scope(standard_package), standard_package);
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    int32_t zero = character_id('0');
    symbol_t* logic = enumeration("logic", {character_id('U'), zero, character_id('1')});
    symbol_t* logic_zero = find_in_scope(ident_scope(pkg), zero);
    // The literals of an enumeration hang from payload[1] in declaration order. BIT is declared as
    // ('0', '1'), so the first cell is its '0'.
    symbol_t* bit_zero = reinterpret_cast<list_cell_t*>(bit_type->payload[1])->elem;
    ASSERT_EQ(ident_type(logic_zero), logic);

    push_type_context(bit_type);
    EXPECT_EQ(lookup_name(zero), bit_zero);
    // This goes on top of the expectation of BIT, which has not been removed. The newest
    // expectation is the one that counts.
    push_type_context(logic);
    EXPECT_EQ(lookup_name(zero), logic_zero);
    // Drops both expectations at once, so that the array case that follows is judged by its own
    // expectation alone.
    clear_type_context();
    // An array of BIT expects BIT's literals for its elements.
    push_type_context(standard(ID_BIT_VECTOR));
    EXPECT_EQ(lookup_name(zero), bit_zero);
    clear_type_context();
    // No expectation: the first one found, here the package's.
    EXPECT_EQ(lookup_name(zero), logic_zero);
    // An expectation that no literal fits: the first one found.
    push_type_context(real_type);
    EXPECT_EQ(resolve_enum_literal(zero), logic_zero);
}

// The first miss declares a symbol of kind SK_UNDEFINED under the name. The second lookup finds
// that symbol and stays silent, so one missing declaration does not give an error at each use.
TEST_F(LookupTest, UndefinedIdentifierIsReportedOnce) {
    symbol_t* arch = region("rtl", SK_ARCHITECTURE);
    open_region(arch);
    symbol_t* first = nullptr;
    std::string out = output_of([&] { first = lookup_ident(id("Foo")); });
    EXPECT_EQ(out, "Error C0044 : Foo is an undefined identifier\n");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, SK_UNDEFINED);
    // Foo, foo and FOO share one identifier number, as VHDL ignores case in basic identifiers,
    // while the message keeps the spelling Foo.
    EXPECT_EQ(first->name, id("foo"));
    symbol_t* second = nullptr;
    out = output_of([&] { second = lookup_ident(id("FOO")); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(second, first);
    EXPECT_EQ(error_count, 1);
}

// When a kind is asked for, the symbol declared after the error takes that kind instead of
// SK_UNDEFINED. The caller can go on as if the component existed, and the repeated lookup returns
// it with error_count still at 1.
TEST_F(LookupTest, UndefinedNameOfAKindIsReportedAndDefined) {
    symbol_t* s = nullptr;
    std::string out = output_of([&] { s = lookup_ident_kind(id("cmp"), SK_COMPONENT); });
    EXPECT_EQ(out, "Error C0044 : cmp is an undefined identifier\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, SK_COMPONENT);
    EXPECT_EQ(lookup_ident_kind(id("cmp"), SK_COMPONENT), s);
    EXPECT_EQ(error_count, 1);
}

TEST_F(LookupTest, AttributesAreCopiedOrReported) {
    push_use_scope(ident_scope(standard_package), standard_package);
    symbol_t* length = lookup_attribute(ID_LENGTH);
    EXPECT_EQ(length->kind, SK_ATTRIBUTE);
    EXPECT_EQ(word(length, 2), integer_type);
    // The lookup also declares its result: the returned symbol stands at the head of the current
    // scope's list.
    EXPECT_EQ(current_scope()->first->symbol, length);
    symbol_t* unknown = nullptr;
    std::string out = output_of([&] { unknown = lookup_attribute(id("colour")); });
    EXPECT_EQ(out, "Error C0044 : colour is an undefined attribute\n");
    // An unknown attribute still yields a symbol, with error_type in the word where LENGTH has
    // integer_type, so the caller has a type to go on with after the message.
    EXPECT_EQ(word(unknown, 2), error_type);
}

// EVENT from the standard package is found as long as nothing else carries that name. Once a
// signal called event is declared, both lookup_name and lookup_ident prefer it to the attribute.
TEST_F(LookupTest, AttributeLikeSymbolIsTheLastResort) {
    push_use_scope(ident_scope(standard_package), standard_package);
    symbol_t* attr = lookup_name(ID_EVENT);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->kind, SK_ATTRIBUTE);
    symbol_t* signal = object("event", SK_SIGNAL, bit_type);
    EXPECT_EQ(lookup_name(ID_EVENT), signal);
    EXPECT_EQ(lookup_ident(ID_EVENT), signal);
}

// Both architectures are called rtl, so the name does not tell them apart; payload[1] ties each to
// its entity. Of the two, rtl2 is the newer, yet asking for e1 has to give rtl1.
TEST_F(LookupTest, ArchitecturesByNameOrMostRecent) {
    symbol_t* e1 = region("e1", SK_ENTITY);
    symbol_t* e2 = region("e2", SK_ENTITY);
    symbol_t* rtl1 = define_symbol_nocheck(id("rtl"), SK_ARCHITECTURE);
    rtl1->payload[1] = reinterpret_cast<word_t>(e1);
    symbol_t* rtl2 = define_symbol_nocheck(id("rtl"), SK_ARCHITECTURE);
    rtl2->payload[1] = reinterpret_cast<word_t>(e2);
    // Word 6 of the entity holds the architecture that is returned when the name is given as -1,
    // as in a reference that names only the entity.
    e1->payload[6] = reinterpret_cast<word_t>(rtl1);
    EXPECT_EQ(lookup_architecture(e1, id("rtl")), rtl1);
    EXPECT_EQ(lookup_architecture(e2, id("rtl")), rtl2);
    EXPECT_EQ(lookup_architecture(e1, -1), rtl1);
    EXPECT_EQ(lookup_architecture(e2, id("other")), nullptr);
}

TEST_F(LookupTest, ObjectAliasesAreFollowed) {
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* target = object("t", SK_SIGNAL, bit_type);
    // With pkg closed, t is not visible by itself; the alias has to reach it through the selected
    // name built next.
    pop_scope();
    // The alias target is the name pkg.t in unresolved form: word 0 is the prefix symbol and word
    // 1 the identifier of the suffix. The lookup has to resolve it before it can return the
    // signal.
    symbol_t* selected = new_symbol(SK_SELECTED_NAME);
    selected->flags |= SF_NAME_SUFFIX;
    selected->payload[0] = reinterpret_cast<word_t>(pkg);
    selected->payload[1] = id("t");
    symbol_t* alias = define_symbol(id("al"), SK_ALIAS);
    alias->flags |= SF_OBJECT_ALIAS;
    alias->payload[2] = reinterpret_cast<word_t>(selected);
    EXPECT_EQ(lookup_name(id("al")), target);
    EXPECT_EQ(lookup_kind(id("al"), SK_SIGNAL), target);
    alias->flags &= ~SF_OBJECT_ALIAS;  // an alias of a non-object stays itself
    EXPECT_EQ(lookup_name(id("al")), alias);
}

TEST_F(LookupTest, SignaturesSelectProceduresFunctionsAndLiterals) {
    push_use_scope(ident_scope(standard_package), standard_package);
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* proc = function("p", 1, nullptr, {integer_type});
    symbol_t* func = function("p", 2, integer_type, {integer_type});
    // This overload takes two BIT parameters, so it fits none of the signatures in the table
    // below. It only makes sure that candidates of another length are passed over.
    function("p", 3, integer_type, {bit_type, bit_type});
    struct Case {
        const char* what;
        // An initializer_list merely points at an array made for the braces. Initialising the
        // named array cases directly keeps those arrays alive as long as cases itself; assigning a
        // braced list to this member later would leave it dangling.
        std::initializer_list<symbol_t*> types;
        symbol_t* result;
        symbol_t* expected;
        const char* message;
    };
    const Case cases[] = {
        {"procedure", {integer_type}, nullptr, proc, ""},
        {"function", {integer_type}, integer_type, func, ""},
        {"no profile", {real_type}, nullptr, nullptr,
         "Error C0163 : Signature does not match any VISIBLE subprogram or enumeration literal profile\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signature_t sig = {type_list(c.types), c.result};
        symbol_t* r = nullptr;
        std::string out = output_of([&] { r = resolve_signature(proc, &sig); });
        EXPECT_EQ(out, c.message);
        // When nothing fits, resolve_signature reports the error and hands back the symbol it was
        // given, here proc. A null in the expected column stands for that outcome.
        EXPECT_EQ(r, c.expected ? c.expected : proc);
    }
    // Two identical profiles.
    function("p", 4, nullptr, {integer_type});
    // The overload with key 4 repeats the profile of proc, one integer parameter and no result.
    // The signature that chose proc in the table above now fits two procedures.
    signature_t sig = {type_list({integer_type}), nullptr};
    std::string out = output_of([&] { resolve_signature(proc, &sig); });
    EXPECT_EQ(out, "Error C0164 : Signature matches more than one profile\n");
    // An enumeration literal: no parameters and its type as the result.
    symbol_t* lit = find_in_scope(ident_scope(standard_package), ID_TRUE);
    // A literal acts like a function without parameters, so the type list is null and only the
    // result type takes part in the match.
    signature_t lit_sig = {nullptr, boolean_type};
    EXPECT_EQ(resolve_signature(lit, &lit_sig), lit);
    EXPECT_EQ(resolve_signature(nullptr, &lit_sig), nullptr);
}

// The function may use its own variable v, but not the signal g, which it sees through the
// use-visible package outside its own region.
TEST_F(LookupTest, PureFunctionsMayNotReadOuterObjects) {
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* shared = object("g", SK_SIGNAL, bit_type);
    pop_scope();
    symbol_t* arch = region("rtl", SK_ARCHITECTURE);
    open_region(arch);
    push_use_scope(ident_scope(pkg), pkg);
    symbol_t* func = region("f", SK_SUBPROGRAM);
    open_region(func);
    symbol_t* local = object("v", SK_VARIABLE, integer_type);
    std::string out = output_of([&] { check_pure_access(local); });
    EXPECT_EQ(out, "");
    out = output_of([&] { check_pure_access(shared); });
    EXPECT_EQ(out, "Error C0157 : Illegal variable or signal access in PURE function\n");
    // An object that is not visible at all is not reported.
    out = output_of([&] { check_pure_access(new_symbol(SK_SIGNAL)); });
    EXPECT_EQ(out, "");
}

// The word that holds a default depends on the kind: 2 for variables and signals, 9 for generics.
// The result is a flag and not the expression: 0 while the word is empty, 1 once zero_expr is
// stored there.
TEST_F(LookupTest, DefaultExpressions) {
    struct Case {
        int32_t kind;
        int word_index;
    };
    for (const Case& c : {Case{SK_VARIABLE, 2}, Case{SK_SIGNAL, 2}, Case{SK_GENERIC, 9}}) {
        symbol_t* s = new_symbol(c.kind);
        EXPECT_EQ(default_expr(s), 0);
        s->payload[c.word_index] = reinterpret_cast<word_t>(zero_expr);
        EXPECT_EQ(default_expr(s), 1);
    }
    // The throw has to be checked inside the lambda. That way fatal_exit does not escape through
    // output_of, and the text printed before it is still captured for the comparison.
    std::string out = output_of([] { EXPECT_THROW(default_expr(new_symbol(SK_CONSTANT)), fatal_exit); });
    EXPECT_EQ(out, "Error C0034 : Internal error: default_expr\nError Aborting compile\n");
}

TEST_F(LookupTest, LocalSubprogramsMatchByProfile) {
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* f = function("f", 1, integer_type, {integer_type, bit_type});
    // The parameter list of f itself serves as the profile to search for, so the first search must
    // succeed and the later ones fail on just the part they change.
    list_cell_t* same = word<list_cell_t>(f, 3);
    symbol_t* other = function("g", 2, integer_type, {integer_type});
    EXPECT_EQ(find_local_subprogram(id("f"), same, integer_type), f);
    EXPECT_EQ(find_local_subprogram(id("f"), same, standard(ID_NATURAL)), nullptr);  // identity of the result
    EXPECT_EQ(find_local_subprogram(id("f"), word<list_cell_t>(other, 3), integer_type), nullptr);
    EXPECT_EQ(profile_matches(other, word<list_cell_t>(other, 3), integer_type), 1);
    // A type is not a subprogram, so it must not match even though null parameters and a null
    // result leave nothing to compare.
    EXPECT_EQ(profile_matches(bit_type, nullptr, nullptr), 0);
    // One side holds parameter variables and the other bare types. The three calls compare equal
    // lists, a list that is too short and a list whose first type differs.
    EXPECT_EQ(params_match(same, type_list({integer_type, bit_type})), 1);
    EXPECT_EQ(params_match(same, type_list({integer_type})), 0);
    EXPECT_EQ(params_match(same, type_list({bit_type, bit_type})), 0);
}

// A resolution function takes one parameter, an unconstrained array of the type it resolves, and
// returns that type. The three candidates all return BIT, so the parameters single out the one
// with key 3, and a request for integer_type finds none.
TEST_F(LookupTest, ResolutionFunctionTakesAnUnconstrainedArray) {
    push_use_scope(ident_scope(standard_package), standard_package);
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* bits = standard(ID_BIT_VECTOR);
    function("resolve", 1, bit_type, {bit_type});           // not an array parameter
    function("resolve", 2, bit_type, {bits, bits});         // two parameters
    symbol_t* good = function("resolve", 3, bit_type, {bits});
    EXPECT_EQ(lookup_resolution_function(id("resolve"), bit_type), good);
    EXPECT_EQ(lookup_resolution_function(id("resolve"), integer_type), nullptr);
}

// The list iterator walks whole declaration lists, frames innermost first
// and the use-visible frames last.
TEST_F(LookupTest, ScanLookupWalksDeclarationLists) {
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* outer_x = object("x", SK_CONSTANT, integer_type);
    pop_scope();
    // The use-visible frame is pushed before the architecture is opened. Its x is still met last,
    // behind both declarations of the open region.
    push_use_scope(ident_scope(pkg), pkg);
    symbol_t* arch = region("rtl", SK_ARCHITECTURE);
    open_region(arch);
    symbol_t* x1 = define_symbol_nocheck(id("x"), SK_SUBPROGRAM);
    object("y", SK_SIGNAL, bit_type);
    symbol_t* x2 = define_symbol_nocheck(id("x"), SK_SUBPROGRAM);
    std::vector<symbol_t*> found;
    start_scan_lookup();
    while (symbol_t* s = next_scan_lookup(id("x"))) found.push_back(s);
    EXPECT_EQ(found, (std::vector<symbol_t*>{x2, x1, outer_x}));
    // lookup_outer with a wanted kind skips the inner frames entirely.
    wanted_kind = SK_SUBPROGRAM;
    // The constant comes back although the wanted kind is SK_SUBPROGRAM, since the outer frames
    // hold no subprogram x. A caller of lookup_outer therefore cannot take the kind of the result
    // for granted.
    EXPECT_EQ(lookup_outer(id("x")), outer_x);
    EXPECT_EQ(lookup_name(id("x")), x2);
}

// The list iterator meets the declarations of a name in the order of the
// declaration lists whether a list is short (walked) or long (kept by name
// once walked): declarations made while the frame was open before those
// present when it was opened, newest first, and every later change of a
// list (a declaration at its head, one added to a list that no declarative
// frame opens, hidden declarations dropped, a list appended) seen by the
// next iteration, a declaration made during an iteration only by the next.
TEST_F(LookupTest, ScanLookupKeepsListOrderInLongLists) {
    // The same expectations run on short lists and on lists with 300 further names, so walking a
    // list and looking it up by name must give the same order.
    for (int padding : {0, 300}) {
        SCOPED_TRACE(padding);
        // SetUp runs once per test, not per pass. Without a new environment, the second pass would
        // still see the declarations of the first.
        start_environment();
        // Declares names such as q0 to q299. None of them equals f, so they lengthen a list
        // without showing up in a scan.
        auto pad = [&](const char* prefix) {
            for (int i = 0; i < padding; ++i)
                define_symbol_nocheck(id((prefix + std::to_string(i)).c_str()), SK_CONSTANT);
        };
        // Makes an f that belongs to no scope yet, so the test can put it into a list of its
        // choice instead of the current region.
        auto subprogram = [] {
            symbol_t* s = new_symbol(SK_SUBPROGRAM);
            s->name = id("f");
            return s;
        };
        auto scan = [] {
            std::vector<symbol_t*> out;
            start_scan_lookup();
            while (symbol_t* s = next_scan_lookup(id("f"))) out.push_back(s);
            return out;
        };
        symbol_t* q = region("q", SK_PACKAGE);
        open_region(q);
        pad("q");
        symbol_t* g = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        pop_scope();
        push_use_scope(ident_scope(q), q);
        symbol_t* pkg = region("p", SK_PACKAGE);
        open_region(pkg);
        symbol_t* f1 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        pad("p");
        symbol_t* f2 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        // Closing and reopening p splits its declarations: f1 and f2 are already there when the
        // frame opens, while f3 is made in the open frame and must come first.
        pop_scope();
        open_region(pkg);
        symbol_t* f3 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        EXPECT_EQ(scan(), (std::vector<symbol_t*>{f3, f2, f1, g}));
        // The repetition matters for long lists: the first scan may walk the list, the second can
        // use what was kept by name, and both must agree.
        EXPECT_EQ(scan(), (std::vector<symbol_t*>{f3, f2, f1, g}));

        std::vector<symbol_t*> order;
        symbol_t* f4 = nullptr;
        start_scan_lookup();
        while (symbol_t* s = next_scan_lookup(id("f"))) {
            order.push_back(s);
            // Runs once, while the iteration stands on f3. The running scan must finish without
            // f4, and the next scan must show it in front.
            if (!f4) f4 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        }
        EXPECT_EQ(order, (std::vector<symbol_t*>{f3, f2, f1, g}));
        EXPECT_EQ(scan(), (std::vector<symbol_t*>{f4, f3, f2, f1, g}));

        symbol_t* g2 = subprogram();
        // q is only use-visible, so this changes a list that no open region owns. A declaration
        // added this way goes to the head, hence g2 before g.
        use_scope(ident_scope(q), g2);
        EXPECT_EQ(scan(), (std::vector<symbol_t*>{f4, f3, f2, f1, g2, g}));

        f3->flags |= SF_HIDDEN;
        // f3 stands between f4 and f2, so this checks removal from the middle of the order, with
        // the neighbours kept in place.
        drop_hidden_decls(ident_scope(pkg));
        EXPECT_EQ(scan(), (std::vector<symbol_t*>{f4, f2, f1, g2, g}));

        scope_t* more = new_scope();
        symbol_t* g3 = subprogram();
        use_scope(more, g3);
        // The appended list goes to the end, so g3 follows g, whereas g2 entered by use_scope came
        // before it.
        append_scope(ident_scope(q), more);
        EXPECT_EQ(scan(), (std::vector<symbol_t*>{f4, f2, f1, g2, g, g3}));

        // Closing the frames forgets their indexes; opening again starts anew.
        pop_scope();
        // Takes q out of view, so g2, g and g3 are missing from the last scan. Those of p remain
        // except f3, which was dropped from the list for good.
        pop_use_scope();
        open_region(pkg);
        EXPECT_EQ(scan(), (std::vector<symbol_t*>{f4, f2, f1}));
    }
}

// Of two overloads that fit a call equally well, the one met first along
// the declaration lists is chosen: the newest of a frame, also in a frame
// whose list is long enough to be kept by name.
TEST_F(LookupTest, TiedOverloadsKeepTheFirstInListOrder) {
    for (int padding : {0, 300}) {
        SCOPED_TRACE(padding);
        start_environment();
        symbol_t* pkg = region("p", SK_PACKAGE);
        open_region(pkg);
        function("f", 1, integer_type, {integer_type});
        for (int i = 0; i < padding; ++i) define_symbol_nocheck(id(("c" + std::to_string(i)).c_str()), SK_CONSTANT);
        symbol_t* f2 = function("f", 2, integer_type, {integer_type});
        // The call has one actual of integer type and no expression. It fits the overloads of this
        // test equally well, so only their order can decide.
        list_cell_t* call = new_list_cell(expression_association(nullptr, integer_type), nullptr);
        EXPECT_EQ(resolve_overload(nullptr, id("f"), call, 1), f2);
        pop_scope();
        // After reopening, both overloads were present before the frame opened, and the choice of
        // f2 must not change. The f3 declared next is made in the open frame and goes ahead of
        // them.
        open_region(pkg);
        EXPECT_EQ(resolve_overload(nullptr, id("f"), call, 1), f2);
        symbol_t* f3 = function("f", 3, integer_type, {integer_type});
        EXPECT_EQ(resolve_overload(nullptr, id("f"), call, 1), f3);
    }
}

// A lookup started while another iterates must leave that iteration as it
// was (the object-file loader resolves references in the middle of one).
TEST_F(LookupTest, NestedLookupKeepsTheOuterIteration) {
    push_use_scope(ident_scope(standard_package), standard_package);
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    function("f", 1, integer_type, {integer_type});
    function("f", 2, integer_type, {bit_type});
    function("f", 3, integer_type, {real_type});
    // An undisturbed run gives the reference order that the disturbed one has to reproduce.
    std::vector<symbol_t*> plain = visible(id("f"));
    std::vector<symbol_t*> nested;
    start_lookup(id("f"));
    while (symbol_t* s = next_lookup(id("f"))) {
        nested.push_back(s);
        // No guard is in force at this point, so lookup_subprogram and lookup_name have to restore
        // the iteration over f themselves.
        EXPECT_NE(lookup_subprogram(ID_READ, KEY_READ), nullptr);
        EXPECT_NE(lookup_name(ID_INTEGER), nullptr);
        // Saves the state and restores it at the end of the loop body, before the loop condition
        // calls next_lookup for f again. The bare start_lookup below would otherwise replace the
        // outer iteration.
        lookup_state_guard guard;  // as a loader would
        start_lookup(ID_TRUE);
        next_lookup(ID_TRUE);
    }
    EXPECT_EQ(nested, plain);
}

// ---- objects behind names and signal collection -------------------------

symbol_t* indexed(symbol_t* prefix, std::initializer_list<expr_t*> indexes) {
    symbol_t* s = new_symbol(SK_INDEXED_NAME);
    s->payload[0] = reinterpret_cast<word_t>(prefix);
    // Index cells are linked in the order given, starting at payload[1]. The next field of the
    // last cell is not set here, so the end of the chain relies on alloc_node returning cleared
    // memory.
    index_cell_t** tail = reinterpret_cast<index_cell_t**>(&s->payload[1]);
    for (expr_t* e : indexes) {
        auto* c = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
        c->expr = e;
        *tail = c;
        tail = &c->next;
    }
    return s;
}

// Builds prefix.suffix with the suffix as an identifier number instead of a symbol. The same form
// serves for a record field and for a declaration in a package.
symbol_t* selected(symbol_t* prefix, int32_t suffix) {
    symbol_t* s = new_symbol(SK_SELECTED_NAME);
    s->flags |= SF_NAME_SUFFIX;
    s->payload[0] = reinterpret_cast<word_t>(prefix);
    s->payload[1] = suffix;
    return s;
}

symbol_t* slice(symbol_t* prefix, range_t* r) {
    symbol_t* s = new_symbol(SK_SLICE_NAME);
    s->payload[0] = reinterpret_cast<word_t>(prefix);
    s->payload[1] = reinterpret_cast<word_t>(r);
    return s;
}

// The attribute is a fresh symbol that carries just its name, so these tests need no standard
// package in view. The argument in word 3 may be null.
symbol_t* attribute_name(symbol_t* prefix, int32_t attribute, expr_t* argument) {
    symbol_t* attr = new_symbol(SK_ATTRIBUTE);
    attr->name = attribute;
    symbol_t* s = new_symbol(SK_ATTRIBUTE_NAME);
    s->payload[0] = reinterpret_cast<word_t>(prefix);
    s->payload[1] = reinterpret_cast<word_t>(attr);
    s->payload[3] = reinterpret_cast<word_t>(argument);
    return s;
}

// Lists the cells from the head. The collectors put a new signal in front, so the expected vectors
// below read backwards: the last signal collected comes first.
std::vector<symbol_t*> cells(list_cell_t* l) {
    std::vector<symbol_t*> out;
    for (; l; l = l->next) out.push_back(l->elem);
    return out;
}

TEST_F(LookupTest, ObjectBehindNames) {
    symbol_t* s = object("s", SK_SIGNAL, nullptr);
    range_t* r = new_range();
    // s(3).f(1 to 2)
    symbol_t* name = slice(selected(indexed(s, {two_expr}), id("f")), r);
    EXPECT_EQ(object_of_name(name), s);
    // alias of a slice of s
    symbol_t* alias = new_symbol(SK_ALIAS);
    alias->payload[2] = reinterpret_cast<word_t>(slice(s, r));
    EXPECT_EQ(object_of_name(alias), s);
    // T'(s) gives s; T'(s + 1) is itself; s'LAST_VALUE gives s.
    symbol_t* qualified = attribute_name(bit_type, QUALIFIED_EXPRESSION_ID, leaf(s));
    EXPECT_EQ(object_of_name(qualified), s);
    // The operand is an operator node instead of a single name, so no object stands behind it and
    // the qualified expression itself is returned.
    symbol_t* qualified_expr = attribute_name(bit_type, QUALIFIED_EXPRESSION_ID, node(1, leaf(s), one_expr));
    EXPECT_EQ(object_of_name(qualified_expr), qualified_expr);
    EXPECT_EQ(object_of_name(attribute_name(s, ID_LAST_VALUE, nullptr)), s);
    // A null name gives the placeholder constant, so the caller gets a symbol and not null.
    EXPECT_EQ(object_of_name(nullptr), placeholder_constant);
    // lib.pkg.g names the package's signal.
    symbol_t* lib = region("mylib", SK_LIBRARY);
    open_region(lib);
    symbol_t* pkg = region("pkg", SK_PACKAGE);
    open_region(pkg);
    symbol_t* g = object("g", SK_SIGNAL, nullptr);
    pop_scope();
    pop_scope();
    // Here the prefixes are a library and a package, not objects. Peeling prefixes as above would
    // end at lib, so the selection has to find the declaration g.
    EXPECT_EQ(object_of_name(selected(selected(lib, id("pkg")), id("g"))), g);
}

TEST_F(LookupTest, CollectSignalsOfAnExpression) {
    symbol_t* a = object("a", SK_SIGNAL, nullptr);
    symbol_t* i = object("i", SK_SIGNAL, nullptr);
    symbol_t* b = object("b", SK_SIGNAL, nullptr);
    symbol_t* delayed = attribute_name(b, ID_DELAYED, one_expr);
    // a(i) + b'DELAYED(1)
    expr_t* e = node(1, leaf(indexed(a, {leaf(i)})), leaf(delayed));
    list_cell_t* list = nullptr;
    collect_signals(&list, e);
    // In order of collection: the index signal i, then a, then the attribute name. DELAYED denotes
    // a signal of its own, so it is collected in place of b, unlike EVENT below.
    EXPECT_EQ(cells(list), (std::vector<symbol_t*>{delayed, a, i}));
    // b'EVENT collects b; a signal read twice is collected twice.
    list = nullptr;
    collect_signals(&list, node(1, leaf(attribute_name(b, ID_EVENT, nullptr)), node(1, leaf(a), leaf(a))));
    EXPECT_EQ(cells(list), (std::vector<symbol_t*>{a, a, b}));
    // A slice with expression bounds reads the signals in them.
    range_t* r = new_range();
    r->kind = RK_EXPR;
    r->left_expr = leaf(i);
    r->right_expr = zero_expr;
    list = nullptr;
    collect_signals(&list, leaf(slice(a, r)));
    // The bound i is collected before the sliced signal a, and zero_expr adds nothing.
    EXPECT_EQ(cells(list), (std::vector<symbol_t*>{a, i}));
    // A constant reads nothing.
    list = nullptr;
    collect_signals(&list, node(1, zero_expr, nullptr));
    collect_signals(&list, nullptr);
    EXPECT_EQ(list, nullptr);
}

TEST_F(LookupTest, CollectSignalsOfAggregatesAndCalls) {
    symbol_t* a = object("a", SK_SIGNAL, nullptr);
    symbol_t* b = object("b", SK_SIGNAL, nullptr);
    symbol_t* aggregate = new_symbol(SK_AGGREGATE);
    auto* e1 = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    // The next field of e2 is left as alloc_node delivers it; the element chain ends there only if
    // that memory is cleared.
    auto* e2 = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    e1->expr = leaf(a);
    e1->next = e2;
    e2->expr = leaf(b);
    aggregate->payload[1] = reinterpret_cast<word_t>(e1);
    list_cell_t* list = nullptr;
    collect_signals(&list, leaf(aggregate));
    EXPECT_EQ(cells(list), (std::vector<symbol_t*>{b, a}));

    struct Actual {
        int32_t form;
        symbol_t* name;
        expr_t* expr;
    };
    // Actual names that denote part of a signal (an element, a slice, by
    // position or by name) read the whole signal and their index signals.
    symbol_t* i = object("i", SK_SIGNAL, nullptr);
    range_t* r = new_range();
    r->kind = RK_EXPR;
    r->left_expr = leaf(i);
    r->right_expr = zero_expr;
    // The rows add, in turn: a; b; b; a; nothing for form 3, although it carries a; nothing for a
    // type; i and b for the slice; i and a for the element. Read backwards this gives the expected
    // a, i, b, i, a, b, b, a.
    const Actual actuals[] = {
        {0, a, nullptr}, {1, nullptr, leaf(b)}, {1, b, nullptr}, {2, nullptr, leaf(a)}, {3, a, leaf(a)},
        {0, integer_type, nullptr}, {0, slice(b, r), nullptr}, {1, indexed(a, {leaf(i)}), nullptr},
    };
    list_cell_t* associations = nullptr;
    for (const Actual& act : actuals) {
        symbol_t* assoc = new_symbol(SK_ASSOCIATION);
        assoc->payload[1] = act.form;
        assoc->payload[2] = reinterpret_cast<word_t>(act.expr);
        assoc->payload[3] = reinterpret_cast<word_t>(act.name);
        associations = new_list_cell(assoc, associations);
    }
    // The loop put each association in front, so the chain is turned round to stand in table
    // order, on which the expected vector depends.
    associations = static_cast<list_cell_t*>(reverse_chain(associations));
    symbol_t* call = new_symbol(SK_CALL);
    call->payload[1] = reinterpret_cast<word_t>(associations);
    list = nullptr;
    collect_signals(&list, leaf(call));
    EXPECT_EQ(cells(list), (std::vector<symbol_t*>{a, i, b, i, a, b, b, a}));
}

// The longest static prefixes: a static part of a signal is collected
// itself, also as a function's actual or inside an aggregate; a part with a
// signal index gives its index's signal and the static part it belongs to.
TEST_F(LookupTest, CollectStaticPrefixesOfCallsAndNames) {
    symbol_t* a = object("a", SK_SIGNAL, nullptr);
    symbol_t* b = object("b", SK_SIGNAL, nullptr);
    symbol_t* c = object("c", SK_SIGNAL, nullptr);
    symbol_t* i = object("i", SK_SIGNAL, nullptr);
    // The literal index makes a(1) a static part. It is kept in a variable because the result is
    // compared by pointer with this very symbol.
    symbol_t* a1 = indexed(a, {one_expr});
    symbol_t* c1 = indexed(c, {one_expr});
    auto association = [](int32_t form, symbol_t* name, expr_t* expr) {
        symbol_t* assoc = new_symbol(SK_ASSOCIATION);
        assoc->payload[1] = form;
        assoc->payload[2] = reinterpret_cast<word_t>(expr);
        assoc->payload[3] = reinterpret_cast<word_t>(name);
        return assoc;
    };
    // f(a(1), b(i), c(1)(i))
    list_cell_t* associations = new_list_cell(association(0, a1, nullptr), nullptr);
    associations->next = new_list_cell(association(1, indexed(b, {leaf(i)}), nullptr), nullptr);
    associations->next->next = new_list_cell(association(2, nullptr, leaf(indexed(c1, {leaf(i)}))), nullptr);
    symbol_t* call = new_symbol(SK_CALL);
    call->payload[1] = reinterpret_cast<word_t>(associations);
    list_cell_t* list = nullptr;
    collect_static_prefixes(&list, leaf(call));
    // a(1) is collected as it is; b(i) gives i and then b; in c(1)(i) the signal index ends the
    // static part, which gives i and then c(1). The list holds these newest first.
    EXPECT_EQ(cells(list), (std::vector<symbol_t*>{c1, i, b, i, a1}));
    // The same call read for its whole signals.
    list = nullptr;
    collect_signals(&list, leaf(call));
    // Same walk, but a static part is now replaced by its whole signal, so a1 becomes a and c1
    // becomes c; the index signals stay.
    EXPECT_EQ(cells(list), (std::vector<symbol_t*>{c, i, b, i, a}));
}

TEST_F(LookupTest, WaitActualRejectsWhatIsNoAssociation) {
    list_cell_t* list = nullptr;
    std::string out = output_of([&] {
        // The list cell holds a signal where an association is required, which ends the compile
        // with an internal error instead of being skipped.
        EXPECT_THROW(wait_actual(&list, new_list_cell(new_symbol(SK_SIGNAL), nullptr)), fatal_exit);
    });
    EXPECT_EQ(out, "Error C0034 Internal error: wait_actual\nError Aborting compile\n");
    symbol_t* assoc = new_symbol(SK_ASSOCIATION);
    // The other tests use forms 0 to 3. Form 4 is outside that range and must stop the compile
    // even though the symbol is an association.
    assoc->payload[1] = 4;
    out = output_of([&] { EXPECT_THROW(wait_actual(&list, new_list_cell(assoc, nullptr)), fatal_exit); });
    EXPECT_EQ(out, "Error C0034 : Internal error: wait_actual.1\nError Aborting compile\n");
}

TEST_F(LookupTest, SensitivityListHoldsEachSignalOnce) {
    symbol_t* s = object("s", SK_SIGNAL, nullptr);
    symbol_t* t = object("t", SK_SIGNAL, nullptr);
    symbol_t* stable = attribute_name(t, ID_STABLE, nullptr);
    list_cell_t* sensitivity = nullptr;
    add_sensitivity(s, &sensitivity);
    add_sensitivity(s, &sensitivity);
    // An element is reduced to its signal s, which is already listed, so nothing is added.
    add_sensitivity(indexed(s, {one_expr}), &sensitivity);
    // The name t'STABLE is entered itself and not reduced to t. Adding the same symbol again
    // changes nothing.
    add_sensitivity(stable, &sensitivity);
    add_sensitivity(stable, &sensitivity);
    EXPECT_EQ(cells(sensitivity), (std::vector<symbol_t*>{stable, s}));
}

}  // namespace
