// The elaborator's variant of the core library: identifier table, messages,
// scopes and lookup under the elaborator's rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "binary_records.h"
#include "elab_ident_table.h"
#include "elab_messages.h"
#include "exit_cleanup.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "ident_table.h"
#include "messages.h"
#include "object_writer.h"
#include "predefined.h"
#include "records.h"
#include "types.h"

namespace {

// Gives each test a new identifier table and scope stack with STANDARD built but its scope not
// open; a test that wants names from STANDARD pushes that scope itself.
class ElabVariant : public ::testing::Test {
protected:
    void SetUp() override {
        install_elab_variant();
        // The context text is a global that is put in front of messages, and several tests set it.
        // Left over, it would change the expected output of the next test.
        context_text.clear();
        error_count = 0;
        warning_count = 0;
        init_memory();
        init_predefined_names();
        init_scopes();
        // Building STANDARD must be silent as well as free of counted errors; a warning would show
        // only in the output.
        testing::internal::CaptureStdout();
        build_standard();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(error_count, 0);
    }
    // Runs `f` and returns what it printed.
    template <class F>
    static std::string printed_by(F f) {
        // GoogleTest allows one capture of standard output at a time, so calls can't be nested.
        // The function must also return normally, or the capture is never ended; a test that
        // expects an exception has to catch it inside the function.
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(ElabVariant, FixedIdsAndTheirTexts) {
    struct Case {
        int32_t id;
        const char* text;
    };
    // Operators carry names with an f_ prefix, whether their id is a word or a symbol, but mod
    // keeps its plain text. An id without an entry gives the text unknown, not a null pointer.
    const Case cases[] = {
        {ID_AND, "f_and"},       {ID_MOD, "mod"},        {TK_STAR, "f_mul"},      {ID_ABS, "f_abs"},
        {ID_XNOR, "f_xnor"},     {ID_SRL, "f_srl"},      {494, "f_to_int"},       {495, "f_to_real"},
        {TK_DOUBLE_STAR, "f_exp"}, {TK_AMPERSAND, "f_cat"}, {TK_NOT_EQUAL, "f_neq"}, {TK_GREATER_EQUAL, "f_geq"},
        {TK_LESS_EQUAL, "f_leq"}, {ID_ENTITY, "entity"},  {ID_STANDARD, "standard"}, {ID_QN_SIM, "qn_sim"},
        {ID_QN_RUN_INIT, "qn_run_init"},
        // Names that object files refer to by id are kept.
        {ID_GUARD, "guard"},     {ID_DELAY_LENGTH, "delay_length"}, {ID_ASCENDING, "ascending"},
        {ID_FOREIGN, "foreign"},
        // No fixed texts for ids without entry.
        {ID_UNIVERSAL_INTEGER, "unknown"}, {TK_CHARACTER, "unknown"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ident_name(c.id), c.text) << c.id;
    // Names are found without regard to letter case, and a fixed text leads back to its fixed id.
    EXPECT_EQ(get_name_id("F_AND"), ID_AND);
    EXPECT_EQ(get_name_id("Entity"), ID_ENTITY);
}

TEST_F(ElabVariant, NewNamesAreEntered) {
    int32_t id = get_name_id("counter_top");
    // New names get ids above the fixed ones, counted up by one: the next new name below must
    // receive id + 1.
    EXPECT_GT(id, 500);
    EXPECT_EQ(get_name_id("COUNTER_TOP"), id);
    EXPECT_STREQ(ident_name(id), "counter_top");
    EXPECT_EQ(get_name_id("other"), id + 1);
    // Ids that share an id bucket (4096 apart) keep their own texts.
    ident_entry_t* e = find_name("counter_top");
    ASSERT_TRUE(e);
    // Both entries now sit in the same id bucket. A search that took the first entry there without
    // comparing ids would return far_away for both.
    define_name(IDENT_NAME, "far_away", id + IDENT_ID_BUCKETS);
    EXPECT_STREQ(ident_name(id), "counter_top");
    EXPECT_STREQ(ident_name(id + IDENT_ID_BUCKETS), "far_away");
    // Extended identifiers compare without letter case too.
    int32_t ext = get_name_id("\\Mixed Case\\");
    EXPECT_EQ(get_name_id("\\MIXED CASE\\"), ext);
}

TEST_F(ElabVariant, TokensAlwaysInBrackets) {
    EXPECT_EQ(printed_by([] { print_token(ID_AND); }), "[f_and]");
    EXPECT_EQ(printed_by([] { print_token(TK_CHARACTER); }), "[unknown]");
    EXPECT_EQ(printed_by([] { print_token(TK_SEMICOLON); }), "[;]");
}

TEST_F(ElabVariant, IdentifierTableSectionHoldsNamesOnly) {
    int32_t id = get_name_id("top_level");
    FILE* f = tmpfile();
    ASSERT_TRUE(f);
    // dump_ident_table writes to the global object stream, so that is pointed at the temporary
    // file for the call and put back at once.
    FILE* saved = object_stream;
    object_stream = f;
    dump_ident_table();
    object_stream = saved;
    // The file started out empty, so the position after writing is the size of the section. The
    // rewind that follows is also required by C between writing and reading on one stream.
    long size = ftell(f);
    rewind(f);
    std::string bytes(size, '\0');
    ASSERT_EQ(fread(&bytes[0], 1, size, f), (size_t)size);
    fclose(f);
    int32_t names = 0;
    // Walks every hash chain and counts the entries that aren't reserved words; the section must
    // start with this number as a little-endian integer.
    for (ident_entry_t* head : ident_table)
        for (ident_entry_t* e = head; e; e = e->next)
            if (e->cls != IDENT_RESERVED) ++names;
    int32_t fixed_names = 0;
    for (const predefined_name_t& n : elab_fixed_names())
        if (n.cls != IDENT_RESERVED) ++fixed_names;
    EXPECT_GT(names, fixed_names);  // STANDARD and top_level added some
    EXPECT_EQ(get_int_le(reinterpret_cast<const uint8_t*>(bytes.data())), names);
    EXPECT_NE(bytes.find("top_level"), std::string::npos);
    EXPECT_NE(bytes.find("qn_sim"), std::string::npos);
    // Reserved words must be left out. The search runs over the raw bytes, so a kept name that
    // merely contained one of these texts would fail the check too.
    EXPECT_EQ(bytes.find("f_and"), std::string::npos);
    EXPECT_EQ(bytes.find("entity"), std::string::npos);
    (void)id;
}

TEST_F(ElabVariant, MessagesCarryTheContextText) {
    struct Case {
        const char* context;
        void (*report)(const char*);
        const char* line;
        int errors, warnings;
    };
    // The context, when there is one, is followed by a colon and stands before the severity; when
    // empty, the separator goes as well. The full stop is added by the reporting function.
    // report_constraint counts as an error.
    const Case cases[] = {
        {"", print_error, "Error bad thing.\n", 1, 0},
        {"u1(12)", print_error, "u1(12) : Error bad thing.\n", 1, 0},
        {"", print_warning, "Warning bad thing.\n", 0, 1},
        {"top.vhd(3): Configuration cfg", print_warning, "top.vhd(3): Configuration cfg : Warning bad thing.\n", 0, 1},
        {"u2(7)", report_constraint, "u2(7) : Error bad thing.\n", 1, 0},
    };
    for (const Case& c : cases) {
        // Set back for each case, since the expected counts are those of a single message.
        error_count = warning_count = 0;
        context_text = c.context;
        EXPECT_EQ(printed_by([&] { c.report("bad thing"); }), c.line);
        EXPECT_EQ(error_count, c.errors);
        EXPECT_EQ(warning_count, c.warnings);
    }
}

// At namespace scope so that the clean-up lambda can count without capturing anything.
int cleanups = 0;

TEST_F(ElabVariant, FatalErrorAbortsWithCleanUp) {
    context_text = "u3(4)";
    cleanups = 0;
    int code = 0;
    std::string out = printed_by([&] {
        code = run_or_clean_up(
            [] {
                fatal_error("C0034 : Internal error in scan");
                return 0;
            },
            [] { ++cleanups; });
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "u3(4) : Error C0034 : Internal error in scan.\nu3(4) : Error Aborting compile.\n");
    // The closing Aborting line is counted as an error of its own, so one fatal error adds two.
    EXPECT_EQ(error_count, 2);
    EXPECT_EQ(cleanups, 1);
}

TEST_F(ElabVariant, BottomFrameHoldsTheAnonymousPlaceholders) {
    EXPECT_EQ(error_type->kind, SK_UNIVERSAL_TYPE);
    EXPECT_EQ(error_type->name, ID_ANONYMOUS);
    // Constants have no placeholder, which is why the list of kinds below has no constant in it.
    EXPECT_TRUE(placeholder_constant == nullptr);
    EXPECT_TRUE(reinterpret_cast<symbol_t*>(placeholder_variable->payload[1]) == error_type);
    EXPECT_TRUE(reinterpret_cast<scope_t*>(placeholder_entity->payload[1]) == empty_scope);
    EXPECT_EQ(placeholder_entity->payload[7], 0);
    // The first declarations of the bottom frame's scope, in definition
    // order (the list holds the newest first; STANDARD came later).
    std::vector<symbol_t*> decls;
    // Inserting at the front turns the newest-first list into definition order.
    for (decl_link_t* l = library_frame->scope->first; l; l = l->next) decls.insert(decls.begin(), l->symbol);
    const int32_t kinds[] = {SK_UNIVERSAL_TYPE, SK_SUBPROGRAM, SK_COMPONENT, SK_SIGNAL, SK_VARIABLE,
                             SK_ENTITY,         SK_PACKAGE,    SK_SECONDARY_UNIT, SK_ATTRIBUTE};
    // Guards the indexing in the loop. More than nine is fine, as later declarations land in the
    // same scope.
    ASSERT_GE(decls.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(decls[i]->kind, kinds[i]) << i;
        EXPECT_EQ(decls[i]->name, ID_ANONYMOUS) << i;
    }
    EXPECT_EQ(decls[0], error_type);
    EXPECT_EQ(decls[8], placeholder_attribute);
}

TEST_F(ElabVariant, DuplicateDefinitionKeepsTheFirstSymbol) {
    // A frame of its own keeps the names of this test apart from those in the bottom frame.
    push_scope(new_scope(), nullptr);
    int32_t s_name = get_name_id("s");
    symbol_t* first = define_symbol(s_name, SK_SIGNAL);
    context_text = "u1(12)";
    symbol_t* second = nullptr;
    EXPECT_EQ(printed_by([&] { second = define_symbol(s_name, SK_SIGNAL); }), "u1(12) : Error duplicate definition.\n");
    EXPECT_EQ(second, first);
    EXPECT_EQ(error_count, 1);
    context_text.clear();
    EXPECT_EQ(printed_by([&] { second = define_symbol(s_name, SK_CONSTANT); }), "Error duplicate definition.\n");
    // The caller gets the earlier symbol even though it asked for another kind: here a signal
    // comes back for a constant. Code that defines a symbol can't rely on the kind of the result
    // after a duplicate.
    EXPECT_EQ(second, first);
    // A physical unit may share a name with a symbol of another kind; the
    // earlier symbol is still the one returned.
    EXPECT_EQ(printed_by([&] { second = define_symbol(s_name, SK_PRIMARY_UNIT); }), "");
    EXPECT_EQ(second, first);
    symbol_t* unit = define_symbol(get_name_id("ps"), SK_SECONDARY_UNIT);
    // The exception for units covers different kinds only; two secondary units of one name are
    // still a duplicate.
    EXPECT_EQ(printed_by([&] { second = define_symbol(get_name_id("ps"), SK_SECONDARY_UNIT); }),
              "Error duplicate definition.\n");
    EXPECT_EQ(second, unit);
    // Anonymous symbols are always new.
    EXPECT_NE(define_symbol(ID_ANONYMOUS, SK_CONSTANT), define_symbol(ID_ANONYMOUS, SK_CONSTANT));
    // Only the top frame counts.
    push_scope(new_scope(), nullptr);
    symbol_t* inner = define_symbol(s_name, SK_SIGNAL);
    EXPECT_NE(inner, first);
    // Two errors for s and one for ps. The primary unit, the anonymous symbols and the s of the
    // inner frame added none.
    EXPECT_EQ(error_count, 3);
}

TEST_F(ElabVariant, LookupWalksTheFramesOutward) {
    int32_t x = get_name_id("x");
    symbol_t* outer_owner = new_symbol(SK_ENTITY);
    scope_t* outer_scope = new_scope();
    push_scope(outer_scope, outer_owner);
    symbol_t* outer_x = define_symbol(x, SK_SIGNAL);
    symbol_t* inner_owner = new_symbol(SK_PROCESS);
    scope_t* inner_scope = new_scope();
    push_scope(inner_scope, inner_owner);
    symbol_t* inner_x = define_symbol(x, SK_VARIABLE);
    symbol_t* y = define_symbol(get_name_id("y"), SK_CONSTANT);

    EXPECT_EQ(lookup_symbol(x), inner_x);
    // The inner x is a variable, so the search by kind passes over it and goes on to the outer
    // frame. A lookup by name alone stops at the first x.
    EXPECT_EQ(lookup_kind(x, SK_SIGNAL), outer_x);
    EXPECT_EQ(lookup_kind(x, SK_CONSTANT), nullptr);
    EXPECT_EQ(scope_of_owner(outer_owner), outer_scope);
    EXPECT_EQ(scope_of_owner(inner_owner), inner_scope);
    // A symbol that is merely declared in a frame doesn't own it, so it has no scope.
    EXPECT_EQ(scope_of_owner(y), nullptr);
    // STANDARD is reachable once its scope is open.
    push_scope(ident_scope(standard_package), standard_package);
    EXPECT_EQ(lookup_kind(ID_BOOLEAN, SK_ENUM_TYPE)->name, ID_BOOLEAN);
    // Takes STANDARD off again so that the inner frame is on top when it is merged.
    pop_scope();

    // Merging appends the inner declarations after the outer ones.
    pop_scope_merge();
    EXPECT_EQ(current_scope(), outer_scope);
    std::vector<symbol_t*> order;
    for (decl_link_t* l = outer_scope->first; l; l = l->next) order.push_back(l->symbol);
    // The inner list holds the newest first, y and then x, and is appended in that order. The
    // outer x therefore stands before the inner one, and a lookup of x now finds the signal.
    EXPECT_EQ(order, (std::vector<symbol_t*>{outer_x, y, inner_x}));
    EXPECT_EQ(lookup_symbol(x), outer_x);
}

TEST_F(ElabVariant, LookupFollowsNoAlias) {
    push_scope(new_scope(), nullptr);
    symbol_t* sig = define_symbol(get_name_id("sig"), SK_SIGNAL);
    symbol_t* alias = define_symbol(get_name_id("al"), SK_ALIAS);
    alias->flags |= SF_OBJECT_ALIAS;
    alias->payload[2] = reinterpret_cast<word_t>(sig);
    // The alias points at a signal, yet asking for a signal under its name finds nothing. Callers
    // have to ask for the alias and follow payload[2] themselves.
    EXPECT_EQ(lookup_kind(get_name_id("al"), SK_SIGNAL), nullptr);
    EXPECT_EQ(lookup_kind(get_name_id("al"), SK_ALIAS), alias);
}

TEST_F(ElabVariant, UndefinedIdentifierIsDefinedOnce) {
    push_scope(new_scope(), nullptr);
    int32_t name = get_name_id("nowhere");
    symbol_t* s = nullptr;
    EXPECT_EQ(printed_by([&] { s = lookup_ident(name); }), "Error nowhere is an undefined identifier.\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, SK_UNDEFINED);
    // The first lookup entered an undefined symbol under the name, so the second one finds it and
    // stays quiet; one missing name costs one error.
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(lookup_ident(name), s); }), "");
    EXPECT_EQ(error_count, 1);
}

TEST_F(ElabVariant, ArchitecturesByEntityName) {
    push_scope(new_scope(), nullptr);
    int32_t e_name = get_name_id("e"), f_name = get_name_id("f"), rtl = get_name_id("rtl");
    symbol_t* e = define_symbol(e_name, SK_ENTITY);
    symbol_t* f = define_symbol(f_name, SK_ENTITY);
    symbol_t* rtl_of_e = define_symbol(rtl, SK_ARCHITECTURE);
    rtl_of_e->payload[1] = reinterpret_cast<word_t>(e);
    // Both architectures are called rtl and share a frame. define_symbol would report a duplicate
    // and return the one of e, so the unchecked form is needed.
    symbol_t* rtl_of_f = define_symbol_nocheck(rtl, SK_ARCHITECTURE);
    rtl_of_f->payload[1] = reinterpret_cast<word_t>(f);
    // Slot 6 of an entity holds its most recent architecture. It is set for e and left empty for
    // f, which is what the lookups with -1 tell apart.
    e->payload[6] = reinterpret_cast<word_t>(rtl_of_e);
    symbol_t* cfg = define_symbol(get_name_id("cfg"), SK_CONFIGURATION);

    EXPECT_EQ(lookup_architecture(e_name, rtl), rtl_of_e);
    EXPECT_EQ(lookup_architecture(f_name, rtl), rtl_of_f);
    EXPECT_EQ(lookup_architecture(e_name, -1), rtl_of_e);
    EXPECT_EQ(lookup_architecture(f_name, -1), nullptr);  // no most recent architecture recorded
    // Without an architecture name, the name of a configuration is accepted as well and gives the
    // configuration itself.
    EXPECT_EQ(lookup_architecture(get_name_id("cfg"), -1), cfg);
    EXPECT_EQ(lookup_architecture(get_name_id("none"), -1), nullptr);
    EXPECT_EQ(lookup_architecture(get_name_id("none"), rtl), nullptr);
}

}  // namespace

namespace {

TEST_F(ElabVariant, SelectedNamesResolveThroughTheOwnedFrame) {
    int32_t x_name = get_name_id("x");
    symbol_t* pkg = new_symbol(SK_PACKAGE);
    scope_t* pkg_scope = new_scope();
    pkg->payload[1] = reinterpret_cast<word_t>(pkg_scope);
    push_scope(pkg_scope, pkg);
    symbol_t* x = define_symbol(x_name, SK_CONSTANT);
    // Closes the frame but leaves x in the package's scope, so the first resolve below sees a
    // package that has the name but isn't open.
    pop_scope();
    symbol_t* selected = new_symbol(SK_SELECTED_NAME);
    selected->payload[0] = reinterpret_cast<word_t>(pkg);
    selected->payload[1] = x_name;
    selected->flags |= SF_NAME_SUFFIX;
    // Only a frame that the prefix owns makes its declarations reachable.
    EXPECT_EQ(resolve_selected(selected), pkg);
    push_scope(pkg_scope, pkg);
    EXPECT_EQ(resolve_selected(selected), x);
    pop_scope();
}

TEST_F(ElabVariant, IdentTypeIsStrict) {
    // An association of form 3 has no type.
    symbol_t* assoc = new_symbol(SK_ASSOCIATION);
    assoc->payload[1] = 3;
    EXPECT_EQ(ident_type(assoc), nullptr);
    // Indexing a constrained array of unconstrained arrays reaches through
    // to the inner element type.
    symbol_t* bit = new_symbol(SK_ENUM_TYPE);
    symbol_t* inner = new_symbol(SK_UNCONSTRAINED_ARRAY);
    inner->payload[2] = reinterpret_cast<word_t>(bit);
    // The chain is object, outer array, inner array, bit. A single index would normally give the
    // inner array, but the result goes one level further because that array is unconstrained.
    symbol_t* outer = new_symbol(SK_CONSTRAINED_ARRAY);
    outer->payload[2] = reinterpret_cast<word_t>(inner);
    symbol_t* object = new_symbol(SK_SIGNAL);
    object->payload[1] = reinterpret_cast<word_t>(outer);
    symbol_t* indexed = new_symbol(SK_INDEXED_NAME);
    indexed->payload[0] = reinterpret_cast<word_t>(object);
    EXPECT_EQ(ident_type(indexed), bit);
    // Kinds it does not handle, attributes among them, are internal errors.
    for (int32_t kind : {SK_ATTRIBUTE, SK_ENTITY, SK_PROCESS}) {
        symbol_t* s = new_symbol(kind);
        // The exception is caught inside the captured function, so printed_by can end its capture
        // and return the message.
        std::string out = printed_by([&] { EXPECT_THROW(ident_type(s), fatal_exit); });
        EXPECT_EQ(out, "Error C0034 : Internal error : ident_type.\nError Aborting compile.\n") << kind;
    }
}

}  // namespace
