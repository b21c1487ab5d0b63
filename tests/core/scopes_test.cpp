// Declarative regions: frames, declaration with the duplicate check, the
// placeholders and the library-level set-up.
#include <gtest/gtest.h>

#include <vector>

#include "lookup.h"
#include "scope_fixture.h"

using namespace fixture;

namespace {

// A test may end with regions still open, because SetUp builds the scopes again and sets
// error_count back to zero before the next one.
class ScopesTest : public ::testing::Test {
protected:
    void SetUp() override { start_environment(); }
};

TEST_F(ScopesTest, DuplicateSignalIsReportedOnceAndTheFirstStaysVisible) {
    symbol_t* arch = region("rtl", SK_ARCHITECTURE);
    open_region(arch);
    symbol_t* first = object("s", SK_SIGNAL, nullptr);
    symbol_t* second = nullptr;
    std::string out = output_of([&] { second = object("s", SK_SIGNAL, nullptr); });
    EXPECT_EQ(out, "Error C0039 : Duplicate definition of s.\n");
    EXPECT_EQ(error_count, 1);
    // A rejected declaration still returns a new symbol. Callers depend on that: object() writes
    // the type into word 1 of whatever define_symbol returns, without a null check.
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(lookup_name(id("s")), first);
    EXPECT_EQ(ident_scope(arch)->first->symbol, first);  // the duplicate is not declared
}

TEST_F(ScopesTest, ArchitectureSignalClashesWithAPortOfItsEntity) {
    symbol_t* entity = region("counter", SK_ENTITY);
    open_region(entity);
    object("clk", SK_SIGNAL, nullptr);
    symbol_t* arch = region("rtl", SK_ARCHITECTURE);
    open_region(arch);
    // The architecture's frame lies directly inside the entity's, and the duplicate check reaches
    // that one frame further out, so the port clk counts as a clash here.
    std::string out = output_of([] { object("clk", SK_SIGNAL, nullptr); });
    EXPECT_EQ(out, "Error C0039 : Duplicate definition of clk.\n");
    // Two frames further out, the entity's names are not checked.
    symbol_t* process = region("p", SK_PROCESS);
    open_region(process);
    // The architecture's own clk was rejected and never entered its frame. The process variable is
    // therefore checked against a frame without that name, and the entity's clk is now too far out
    // to matter.
    out = output_of([] { object("clk", SK_VARIABLE, nullptr); });
    EXPECT_EQ(out, "");
}

// Two declarations of one name in the same frame, in the order they are made, and whether the
// second is reported.
struct DuplicateCase {
    const char* what;
    int32_t first_kind;
    int32_t second_kind;
    bool duplicate;
};

TEST_F(ScopesTest, DuplicateRules) {
    // The order of a pair can decide the result: an entity may follow a library of the same name,
    // but a library after an entity is an error. Primary and secondary units may share a name in
    // either order, while two of the same kind clash.
    const DuplicateCase cases[] = {
        {"two signals", SK_SIGNAL, SK_SIGNAL, true},
        {"entity named like a library", SK_LIBRARY, SK_ENTITY, false},
        {"library named like an entity", SK_ENTITY, SK_LIBRARY, true},
        {"primary then secondary unit", SK_PRIMARY_UNIT, SK_SECONDARY_UNIT, false},
        {"secondary then primary unit", SK_SECONDARY_UNIT, SK_PRIMARY_UNIT, false},
        {"unit named like a constant", SK_CONSTANT, SK_SECONDARY_UNIT, false},
        {"two secondary units", SK_SECONDARY_UNIT, SK_SECONDARY_UNIT, true},
        {"two subprograms", SK_SUBPROGRAM, SK_SUBPROGRAM, true},
    };
    for (const DuplicateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting over for each case drops the previous case's "work" and clears error_count, so
        // the count below is 0 or 1 for this pair alone.
        start_environment();
        symbol_t* pkg = region("p", SK_PACKAGE);
        open_region(pkg);
        define_symbol(id("work"), c.first_kind);
        output_of([&] { define_symbol(id("work"), c.second_kind); });
        EXPECT_EQ(error_count, c.duplicate ? 1 : 0);
    }
}

TEST_F(ScopesTest, AnonymousSymbolsAreNeverDuplicates) {
    // The names are all equal here, so without an exemption for ID_ANONYMOUS the second and third
    // pass would each report an error.
    for (int i = 0; i < 3; ++i) define_symbol(ID_ANONYMOUS, SK_CONSTANT);
    EXPECT_EQ(error_count, 0);
}

TEST_F(ScopesTest, FindInScopePrefersTheWantedKind) {
    symbol_t* lib = region("mylib", SK_LIBRARY);
    open_region(lib);
    // Both symbols are called p and sit in one list, the entity in front because it was declared
    // last. Finding the package thus means passing over a match of the wrong kind, while the
    // entity is also what the search falls back on. wanted_kind is global and steers each call
    // below.
    symbol_t* package = define_symbol_nocheck(id("p"), SK_PACKAGE);
    symbol_t* entity = define_symbol_nocheck(id("p"), SK_ENTITY);
    wanted_kind = SK_ENTITY;
    EXPECT_EQ(find_in_scope(ident_scope(lib), id("p")), entity);
    wanted_kind = SK_PACKAGE;
    EXPECT_EQ(find_in_scope(ident_scope(lib), id("p")), package);
    wanted_kind = SK_COMPONENT;  // none of that kind: the first in the list
    EXPECT_EQ(find_in_scope(ident_scope(lib), id("p")), entity);
    wanted_kind = ID_ANONYMOUS;
    EXPECT_EQ(find_in_scope(ident_scope(lib), id("p")), entity);  // newest first
    EXPECT_EQ(find_in_scope(ident_scope(lib), id("nothing")), nullptr);
    EXPECT_EQ(find_in_scope(nullptr, id("p")), nullptr);
}

TEST_F(ScopesTest, PushingANullUseScopeChangesNothing) {
    scope_frame_t* before = use_visible_frames;
    push_use_scope(nullptr, standard_package);
    EXPECT_EQ(use_visible_frames, before);
}

TEST_F(ScopesTest, ClearScopesKeepsTheLibraryLevelFrame) {
    std::string out = output_of([] { clear_scopes(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(declarative_frames, library_frame);

    symbol_t* entity = region("e", SK_ENTITY);
    open_region(entity);
    open_region(region("a", SK_ARCHITECTURE));
    // Two nested regions and two use frames are now stacked up. One call has to empty the use
    // stack completely but stop the declarative stack at library_frame.
    push_use_scope(ident_scope(standard_package), standard_package);
    push_use_scope(ident_scope(textio_package), textio_package);
    clear_scopes();
    EXPECT_EQ(declarative_frames, library_frame);
    EXPECT_EQ(use_visible_frames, nullptr);
}

TEST_F(ScopesTest, ClearScopesWithoutALibraryLevelFrameIsFatal) {
    scope_frame_t* saved = declarative_frames;
    declarative_frames = nullptr;
    // The exception has to be caught inside the lambda. If it left output_of, the capture of
    // standard output would never be ended and the saved frame pointer would not be put back.
    std::string out = output_of([] { EXPECT_THROW(clear_scopes(), fatal_exit); });
    declarative_frames = saved;
    EXPECT_EQ(out, "Error C0034 : Internal error: clear_scopes\nError Aborting compile\n");
}

TEST_F(ScopesTest, IdentScopeByKind) {
    struct Case {
        int32_t kind;
        int word_index;
    };
    // These are the slots that region() in the fixture fills: word 2 for a subprogram, 3 for an
    // architecture, 5 for a block and 1 for the others. The two must agree, since open_region()
    // gets its scope from ident_scope().
    const Case cases[] = {
        {SK_COMPONENT, 1}, {SK_ENTITY, 1}, {SK_GENERATE_LABEL, 1}, {SK_PACKAGE, 1}, {SK_LOOP_LABEL, 1},
        {SK_PROCESS, 1}, {SK_LIBRARY, 1}, {SK_CONFIGURATION, 1}, {SK_SUBPROGRAM, 2}, {SK_ARCHITECTURE, 3},
        {SK_BLOCK, 5},
    };
    for (const Case& c : cases) {
        symbol_t* s = new_symbol(c.kind);
        scope_t* scope = new_scope();
        s->payload[c.word_index] = reinterpret_cast<word_t>(scope);
        EXPECT_EQ(ident_scope(s), scope) << c.kind;
    }
    EXPECT_EQ(ident_scope(nullptr), nullptr);
    std::string out = output_of([] { EXPECT_THROW(ident_scope(new_symbol(SK_SIGNAL)), fatal_exit); });
    EXPECT_EQ(out, "Error C0034 : Internal error: ident_scope\nError Aborting compile\n");
}

TEST_F(ScopesTest, PlaceholdersAndTheErrorType) {
    EXPECT_EQ(error_type->kind, SK_UNIVERSAL_TYPE);
    EXPECT_EQ(error_type->name, ID_UNIVERSAL_INTEGER);
    // The error type is declared in no open frame, so it has no owner.
    EXPECT_EQ(owner_of_decl(error_type), nullptr);
    struct Case {
        symbol_t* s;
        int32_t kind;
    };
    const Case cases[] = {
        {placeholder_subprogram, SK_SUBPROGRAM}, {placeholder_component, SK_COMPONENT},
        {placeholder_signal, SK_SIGNAL},         {placeholder_variable, SK_VARIABLE},
        {placeholder_constant, SK_CONSTANT},     {placeholder_entity, SK_ENTITY},
        {placeholder_package, SK_PACKAGE},       {placeholder_unit, SK_SECONDARY_UNIT},
        {placeholder_attribute, SK_ATTRIBUTE},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.s, nullptr);
        EXPECT_EQ(c.s->kind, c.kind);
        EXPECT_EQ(c.s->name, ID_ANONYMOUS);
    }
    // The scope word of these placeholders leads to empty_scope rather than null, and the type
    // words lead to error_type, so code that follows them after an error finds a real object.
    EXPECT_EQ(word<scope_t>(placeholder_subprogram, 2), empty_scope);
    EXPECT_EQ(word<scope_t>(placeholder_component, 1), empty_scope);
    EXPECT_EQ(word(placeholder_signal, 1), error_type);
    EXPECT_EQ(word(placeholder_variable, 1), error_type);
    auto* v = reinterpret_cast<value_t*>(placeholder_constant->payload);
    EXPECT_EQ(v->kind, VK_STRING);
    EXPECT_STREQ(v->text, "unknown");
    EXPECT_EQ(v->type, error_type);
    EXPECT_EQ(word<scope_t>(placeholder_entity, 1), empty_scope);
    EXPECT_EQ(word(placeholder_entity, 7), placeholder_constant);
    EXPECT_EQ(word<scope_t>(placeholder_package, 1), empty_scope);
    EXPECT_EQ(word(placeholder_attribute, 2), error_type);
    EXPECT_EQ(wanted_kind, ID_ANONYMOUS);
}

TEST_F(ScopesTest, HiddenDeclarationsAreMarkedAndDropped) {
    symbol_t* pkg = region("p", SK_PACKAGE);
    open_region(pkg);
    symbol_t* visible = object("a", SK_CONSTANT, integer_type);
    hidden_decl_mode = 1;
    symbol_t* hidden = object("b", SK_CONSTANT, integer_type);
    symbol_t* hidden2 = define_symbol_nocheck(id("c"), SK_CONSTANT);
    hidden_decl_mode = 0;
    EXPECT_FALSE(visible->flags & SF_HIDDEN);
    EXPECT_TRUE(hidden->flags & SF_HIDDEN);
    EXPECT_TRUE(hidden2->flags & SF_HIDDEN);
    // The list is newest first, c, b, a, so both hidden links stand at its head and the scope's
    // first pointer itself has to move on to a.
    drop_hidden_decls(ident_scope(pkg));
    std::vector<symbol_t*> left;
    for (decl_link_t* l = ident_scope(pkg)->first; l; l = l->next) left.push_back(l->symbol);
    EXPECT_EQ(left, std::vector<symbol_t*>{visible});
}

// A frame opened on a scope that already holds declarations lists them
// oldest first; declarations made while it is open come before them.
TEST_F(ScopesTest, FrameOrderOldestFirstThenNewestInFront) {
    symbol_t* pkg = region("p", SK_PACKAGE);
    open_region(pkg);
    symbol_t* f1 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
    symbol_t* f2 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
    // Closing and reopening is what changes the order. The new frame takes over f1 and f2 oldest
    // first, and f3 then goes in front, which gives f3, f1, f2.
    pop_scope();
    open_region(pkg);
    symbol_t* f3 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
    std::vector<symbol_t*> order;
    start_lookup(id("f"));
    while (symbol_t* s = next_lookup(id("f"))) order.push_back(s);
    EXPECT_EQ(order, (std::vector<symbol_t*>{f3, f1, f2}));
}

TEST_F(ScopesTest, UseScopeDeclaresThroughAnOpenFrame) {
    symbol_t* pkg = region("p", SK_PACKAGE);
    symbol_t* closed = region("q", SK_PACKAGE);
    open_region(pkg);
    symbol_t* x = new_symbol(SK_CONSTANT);
    x->name = id("x");
    use_scope(ident_scope(pkg), x);
    EXPECT_EQ(lookup_name(id("x")), x);  // hashed into the open frame
    symbol_t* y = new_symbol(SK_CONSTANT);
    y->name = id("y");
    // No frame is open on q, so y goes into the scope's own list only and a lookup by name cannot
    // reach it.
    use_scope(ident_scope(closed), y);
    EXPECT_EQ(ident_scope(closed)->first->symbol, y);
    EXPECT_EQ(lookup_name(id("y")), nullptr);
}

TEST_F(ScopesTest, AppendScopeSharesTheSecondList) {
    scope_t* a = new_scope();
    scope_t* b = new_scope();
    scope_t* empty = new_scope();
    symbol_t* s1 = new_symbol(SK_SIGNAL);
    symbol_t* s2 = new_symbol(SK_SIGNAL);
    use_scope(a, s1);
    use_scope(b, s2);
    append_scope(a, b);
    ASSERT_NE(a->first->next, nullptr);
    // The links themselves are compared, not their symbols, so a copied list would fail. Because
    // the links are shared, changing one of them later shows through both scopes.
    EXPECT_EQ(a->first->next, b->first);
    // With no last link to attach to, the empty scope's first pointer takes over the list.
    append_scope(empty, b);
    EXPECT_EQ(empty->first, b->first);
}

TEST_F(ScopesTest, SavedUseScopesAreRestored) {
    push_use_scope(ident_scope(standard_package), standard_package);
    scope_frame_t* saved = use_visible_frames;
    save_use_scopes();
    push_use_scope(ident_scope(textio_package), textio_package);
    EXPECT_NE(lookup_name(ID_READLINE), nullptr);
    // Restoring drops whatever was pushed since the save: READLINE, visible through TEXTIO a
    // moment ago, is gone, and the stack top is the same frame object as before.
    restore_use_scopes();
    EXPECT_EQ(use_visible_frames, saved);
    EXPECT_EQ(lookup_name(ID_READLINE), nullptr);
    EXPECT_EQ(saved_use_tops, nullptr);
}

TEST_F(ScopesTest, OwnerOfDeclarationSearchesDeclarativeThenUseFrames) {
    symbol_t* entity = region("e", SK_ENTITY);
    open_region(entity);
    symbol_t* port = object("clk", SK_SIGNAL, nullptr);
    push_use_scope(ident_scope(standard_package), standard_package);
    EXPECT_EQ(owner_of_decl(port), entity);
    EXPECT_EQ(owner_of_decl(integer_type), standard_package);
    EXPECT_EQ(owner_of_decl(entity), nullptr);  // the library-level frame has no owner
    // Null stands for two situations, a symbol declared in a frame without an owner and one
    // declared in no frame at all; a caller cannot tell them apart from the result.
    EXPECT_EQ(owner_of_decl(new_symbol(SK_SIGNAL)), nullptr);
}

// A scope open as a region and at the same time use-visible keeps both
// frames' lookups complete.
TEST_F(ScopesTest, ScopeOpenInTwoFramesKeepsBothIntact) {
    symbol_t* pkg = region("p", SK_PACKAGE);
    open_region(pkg);
    symbol_t* a = object("a", SK_CONSTANT, integer_type);
    // From here the same scope is open in two frames, and b and a2 are declared while both are.
    // Closing the use frame must neither take these names out of the region's frame nor leave a
    // found twice.
    push_use_scope(ident_scope(pkg), pkg);
    symbol_t* b = object("b", SK_CONSTANT, integer_type);
    symbol_t* a2 = define_symbol_nocheck(id("a"), SK_CONSTANT);
    pop_use_scope();
    std::vector<symbol_t*> found;
    start_lookup(id("a"));
    while (symbol_t* s = next_lookup(id("a"))) found.push_back(s);
    EXPECT_EQ(found, (std::vector<symbol_t*>{a2, a}));
    EXPECT_EQ(lookup_name(id("b")), b);
}

TEST_F(ScopesTest, CurrentScopeIsTheInnermostFrame) {
    symbol_t* pkg = region("p", SK_PACKAGE);
    open_region(pkg);
    scope_t* scope = nullptr;
    symbol_t* owner = nullptr;
    current_scope_info(&scope, &owner);
    EXPECT_EQ(scope, ident_scope(pkg));
    EXPECT_EQ(owner, pkg);
    EXPECT_EQ(current_scope(), ident_scope(pkg));
    pop_scope();
    EXPECT_EQ(current_scope(), library_frame->scope);
}

TEST_F(ScopesTest, ExtraStackIsNotSearched) {
    symbol_t* sub = region("f", SK_SUBPROGRAM);
    symbol_t* param = new_symbol(SK_VARIABLE);
    param->name = id("x");
    use_scope(ident_scope(sub), param);
    // The parameter x is already in the scope's list, so the null lookup below shows that the
    // extra stack is passed over, not that the scope is empty.
    push_extra_scope(ident_scope(sub), sub);
    EXPECT_NE(extra_frames, nullptr);
    EXPECT_EQ(lookup_name(id("x")), nullptr);
    pop_extra_scope();
    EXPECT_EQ(extra_frames, nullptr);
}

// A frame with thousands of declarations finds its names through an index
// kept beside the hash chains; lookups, kind searches and the duplicate
// check see the same symbols in the same order as in a small frame, and a
// name declared in the middle of a lookup is seen only by the next one.
TEST_F(ScopesTest, LargeFrameFindsNamesAsASmallOne) {
    // Both passes make the same checks; only the 5000 extra names differ, which push the frame
    // over to the index.
    for (int padding : {0, 5000}) {
        SCOPED_TRACE(padding);
        start_environment();
        symbol_t* pkg = region("p", SK_PACKAGE);
        open_region(pkg);
        for (int i = 0; i < padding; ++i) define_symbol_nocheck(id(("pad" + std::to_string(i)).c_str()), SK_CONSTANT);
        symbol_t* f1 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        symbol_t* f2 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        pop_scope();
        open_region(pkg);
        symbol_t* f3 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        // Three symbols match by name and kind, and the one declared last has to be returned.
        EXPECT_EQ(find_kind_in_frame(declarative_frames, id("f"), SK_SUBPROGRAM), f3);
        EXPECT_EQ(find_kind_in_frame(declarative_frames, id("f"), SK_CONSTANT), nullptr);

        std::vector<symbol_t*> order;
        symbol_t* f4 = nullptr;
        start_lookup(id("f"));
        while (symbol_t* s = next_lookup(id("f"))) {
            order.push_back(s);
            // The new f is declared after the first hit, while the walk is still under way. This
            // walk must go on to f1 and f2 as if nothing had happened; the next one starts with
            // f4.
            if (!f4) f4 = define_symbol_nocheck(id("f"), SK_SUBPROGRAM);
        }
        EXPECT_EQ(order, (std::vector<symbol_t*>{f3, f1, f2}));
        order.clear();
        start_lookup(id("f"));
        while (symbol_t* s = next_lookup(id("f"))) order.push_back(s);
        EXPECT_EQ(order, (std::vector<symbol_t*>{f4, f3, f1, f2}));

        symbol_t* s1 = object("s", SK_SIGNAL, nullptr);
        std::string out = output_of([&] { object("s", SK_SIGNAL, nullptr); });
        EXPECT_EQ(out, "Error C0039 : Duplicate definition of s.\n");
        EXPECT_EQ(lookup_name(id("s")), s1);
        // Confirms that the large frame really has an index and the small one has none; otherwise
        // both passes could run through the same path unnoticed.
        EXPECT_EQ(indexed_symbols(declarative_frames, id("f")) != nullptr, padding > 0);
        pop_scope();
    }
}

}  // namespace
