// Type utilities: compatibility with the error type, the string-literal
// and access-type rules, the type of names and the expected-type stack.
#include <gtest/gtest.h>

#include "lookup.h"
#include "scope_fixture.h"
#include "types.h"

using namespace fixture;

namespace {

// Builds small symbol graphs by hand and checks what the type functions answer for them: whether
// two types are compatible, which common type they share, what type a name has and which type the
// context expects. Symbols keep their links as pointers cast into payload words, so the helpers
// and tests must fill the same slots that the functions read. The fixture starts an environment
// and opens the scope of the standard package before the test body builds its symbols. Where a
// diagnostic matters, the call runs inside output_of and its text is compared.
class TypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_environment();
        push_use_scope(ident_scope(standard_package), standard_package);
    }
    // The expected-type stack is global. TypeInContextOfLiterals pushes three types and pops none,
    // so without this they would remain on the stack after it.
    void TearDown() override { clear_type_context(); }
};

// payload[1] holds the parent, the link followed on the way to the base type. Without a name the
// subtype is a bare symbol that does not go through define_symbol.
symbol_t* subtype_of(symbol_t* parent, const char* name = nullptr) {
    symbol_t* s = name ? define_symbol(id(name), SK_SUBTYPE) : new_symbol(SK_SUBTYPE);
    s->payload[1] = reinterpret_cast<word_t>(parent);
    return s;
}

// Fills the slots that the slice test reads back from a generated array type: the element type in
// payload[2] and the index list in payload[4], here a single INTEGER cell.
symbol_t* array_of(symbol_t* element, const char* name = nullptr, int32_t kind = SK_UNCONSTRAINED_ARRAY) {
    symbol_t* a = name ? define_symbol(id(name), kind) : define_symbol(ID_ANONYMOUS, kind);
    a->payload[1] = 1;
    a->payload[2] = reinterpret_cast<word_t>(element);
    a->payload[4] = reinterpret_cast<word_t>(new_list_cell(integer_type, nullptr));
    return a;
}

// The designated type may be null at first; the cycle cases need the symbol to exist before
// payload[1] can point back to it.
symbol_t* access_to(symbol_t* designated, const char* name) {
    symbol_t* a = define_symbol(id(name), SK_ACCESS_TYPE);
    a->payload[1] = reinterpret_cast<word_t>(designated);
    return a;
}

// The expected value is compared with EXPECT_EQ, so the function has to answer exactly 0 or 1;
// another non-zero value would fail.
struct CompatCase {
    const char* what;
    symbol_t* a;
    symbol_t* b;
    int compatible;
};

TEST_F(TypesTest, CompatibilityMatrix) {
    symbol_t* colour = enumeration("colour", {id("red"), id("green")});
    symbol_t* small = subtype_of(integer_type, "small");
    // Two levels deep, tiny to small to INTEGER, so a comparison that looks at one parent link
    // alone would miss that tiny and INTEGER share a base.
    symbol_t* tiny = subtype_of(small, "tiny");
    symbol_t* character = standard(ID_CHARACTER);
    symbol_t* chars = array_of(character, "chars");
    symbol_t* bits = standard(ID_BIT_VECTOR);
    symbol_t* ptr_int = access_to(integer_type, "ptr_int");
    symbol_t* ptr_small = access_to(small, "ptr_small");
    symbol_t* ptr_bit = access_to(bit_type, "ptr_bit");
    symbol_t* null_type = find_in_scope(ident_scope(standard_package), UNIVERSAL_ACCESS_ID);
    // Access types that designate themselves or each other in a cycle.
    symbol_t* self = access_to(nullptr, "self");
    self->payload[1] = reinterpret_cast<word_t>(self);
    symbol_t* ping = access_to(nullptr, "ping");
    symbol_t* pong = access_to(ping, "pong");
    // This closes the loop ping to pong to ping. Access types are compared through their
    // designated types, so a comparison that follows the links without a stop would not return;
    // the expected answer for the pair is 0.
    ping->payload[1] = reinterpret_cast<word_t>(pong);
    const CompatCase cases[] = {
        {"an access type that designates itself", self, self, 1},
        {"two access types designating each other", ping, pong, 0},
        {"an access type of a cycle and itself", ping, ping, 1},
        {"a self-designating access type and another", self, ptr_int, 0},
        {"two subtypes of INTEGER", small, tiny, 1},
        {"INTEGER and its subtype", integer_type, tiny, 1},
        {"INTEGER and an enumeration type", integer_type, colour, 0},
        {"error type first", error_type, colour, 1},
        {"error type second", colour, error_type, 1},
        {"string literal and STRING", univ_string_type, string_type, 1},
        {"STRING and a string literal", string_type, univ_string_type, 1},
        {"string literal and an array of CHARACTER", univ_string_type, chars, 1},
        {"STRING and an array of CHARACTER", string_type, chars, 1},
        {"string literal and BIT_VECTOR", univ_string_type, bits, 0},
        {"access types with compatible designated types", ptr_int, ptr_small, 1},
        {"access types with other designated types", ptr_int, ptr_bit, 0},
        {"universal access type and any access type", null_type, ptr_bit, 1},
        {"any access type and the universal access type", ptr_int, null_type, 1},
        {"null first", nullptr, integer_type, 0},
        {"null second", integer_type, nullptr, 0},
        {"REAL and INTEGER", real_type, integer_type, 0},
    };
    // The error type, string literals and the universal access type are tried on both sides,
    // because the answer must not depend on operand order. ptr_int and ptr_small agree because
    // small is a subtype of INTEGER, while ptr_bit leads to BIT and fails.
    for (const CompatCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(type_compatible(c.a, c.b), c.compatible);
    }
    // Asking about compatibility is silent: the pairs that gave 0, null operands included, must
    // not have counted an error.
    EXPECT_EQ(error_count, 0);
}

TEST_F(TypesTest, CommonTypeReportsOnRequestAndGivesTheBase) {
    symbol_t* small = subtype_of(integer_type, "small");
    // The result is neither operand: small leads to INTEGER, and INTEGER itself has universal
    // integer as its base.
    EXPECT_EQ(common_type(small, integer_type, 1), univ_integer_type);
    std::string out = output_of([] { EXPECT_EQ(common_type(real_type, integer_type, 1), error_type); });
    EXPECT_EQ(out, "Error C0050 : Type mismatch\n");
    // A last argument of 0 suppresses the message but leaves the result as error_type, so the
    // caller can still see the mismatch.
    out = output_of([] { EXPECT_EQ(common_type(real_type, integer_type, 0), error_type); });
    EXPECT_EQ(out, "");
    // With one null operand the mismatch is reported, yet the other operand comes back in place of
    // error_type. Two nulls leave nothing to return and give error_type.
    out = output_of([] { EXPECT_EQ(common_type(nullptr, integer_type, 1), integer_type); });
    EXPECT_EQ(out, "Error C0050 : Type mismatch\n");
    EXPECT_EQ(common_type(nullptr, nullptr, 0), error_type);
}

TEST_F(TypesTest, MatchTypesSecondRuleSet) {
    symbol_t* colour = enumeration("colour", {id("red")});
    symbol_t* ints = array_of(integer_type, "ints");
    struct Case {
        const char* what;
        symbol_t* a;
        symbol_t* b;
        int match;
    };
    // Under these rules a scalar can match an array through its element type: universal integer
    // fits an array of INTEGER, but BIT does not. In the same way a string literal fits CHARACTER
    // itself.
    const Case cases[] = {
        {"INTEGER and universal integer", integer_type, univ_integer_type, 1},
        {"REAL and universal real", real_type, univ_real_type, 1},
        {"universal integer and an array of INTEGER", univ_integer_type, ints, 1},
        {"an array of INTEGER and BIT", ints, bit_type, 0},
        {"string literal and CHARACTER", univ_string_type, standard(ID_CHARACTER), 1},
        {"BIT and an enumeration", bit_type, colour, 0},
        {"error type", error_type, colour, 1},
        {"two arrays of one element type", ints, array_of(integer_type), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(types_match(c.a, c.b), c.match);
    }
    // The specific type is kept here, INTEGER and not universal integer, whereas common_type above
    // goes down to the base.
    EXPECT_EQ(match_types(integer_type, univ_integer_type, 0), integer_type);
    std::string out = output_of([&] { EXPECT_EQ(match_types(bit_type, colour, 1), error_type); });
    EXPECT_EQ(out, "Error C0050 : Type mismatch\n");
}

TEST_F(TypesTest, ElementBaseTypeStopsAtTheElementsBase) {
    symbol_t* bits = standard(ID_BIT_VECTOR);
    symbol_t* matrix = array_of(subtype_of(bits), "matrix");
    EXPECT_EQ(element_base_type(bits), bit_type);
    // A type that is no array gives its own base: the unnamed subtype leads to INTEGER and from
    // there to universal integer.
    EXPECT_EQ(element_base_type(subtype_of(integer_type)), univ_integer_type);
    // An element subtype whose base is an array is not descended further.
    EXPECT_EQ(element_base_type(matrix), bits);
    EXPECT_EQ(element_base_type(nullptr), nullptr);
}

TEST_F(TypesTest, TypeOfSymbolsByKind) {
    symbol_t* s = object("s", SK_SIGNAL, bit_type);
    symbol_t* v = object("v", SK_VARIABLE, integer_type);
    symbol_t* c = object("c", SK_CONSTANT, real_type);
    symbol_t* ns = find_in_scope(ident_scope(standard_package), ID_NS);
    symbol_t* now = find_in_scope(ident_scope(standard_package), ID_NOW);
    symbol_t* deallocate = find_in_scope(ident_scope(standard_package), ID_DEALLOCATE);
    symbol_t* call = new_symbol(SK_CALL);
    // A call has no type of its own: it refers to its function through payload[0] and takes the
    // result type from word 4 of that function, as the function's own row does.
    call->payload[0] = reinterpret_cast<word_t>(now);
    symbol_t* aggregate = new_symbol(SK_AGGREGATE);
    aggregate->payload[0] = reinterpret_cast<word_t>(string_type);
    struct Case {
        const char* what;
        symbol_t* symbol;
        symbol_t* type;
    };
    // Symbols without a type, such as a procedure, a package or null, give error_type and not a
    // null pointer, so a caller can pass the result on to the compatibility checks.
    const Case cases[] = {
        {"a type", bit_type, bit_type},
        {"signal", s, bit_type},
        {"variable", v, integer_type},
        {"constant", c, real_type},
        {"literal", find_in_scope(ident_scope(standard_package), ID_TRUE), boolean_type},
        {"unit", ns, time_type},
        {"function", now, word(now, 4)},
        {"procedure", deallocate, error_type},
        {"call", call, word(now, 4)},
        {"aggregate", aggregate, string_type},
        {"attribute", find_in_scope(ident_scope(standard_package), ID_LENGTH), integer_type},
        {"package", standard_package, error_type},
        {"null", nullptr, error_type},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(ident_type(k.symbol), k.type);
    }
}

TEST_F(TypesTest, TypeOfAssociations) {
    symbol_t* s = object("s", SK_SIGNAL, bit_type);
    struct Case {
        int32_t form;
        symbol_t* expected;
    };
    // The form in payload[1] picks the source of the type: 0 takes the type of the symbol in
    // payload[3], 2 takes the type stored in payload[5], and 3 gives error_type. Form 1 returns
    // the association itself, which the table marks with nullptr.
    for (const Case& c : {Case{0, bit_type}, Case{2, integer_type}, Case{3, error_type}, Case{1, nullptr}}) {
        symbol_t* assoc = new_symbol(SK_ASSOCIATION);
        assoc->payload[1] = c.form;
        assoc->payload[3] = reinterpret_cast<word_t>(s);
        assoc->payload[5] = reinterpret_cast<word_t>(integer_type);
        EXPECT_EQ(ident_type(assoc), c.expected ? c.expected : assoc) << c.form;
    }
}

TEST_F(TypesTest, TypeOfRecordSelectionsAndIndexedNames) {
    symbol_t* record = define_symbol(id("rec"), SK_RECORD_TYPE);
    symbol_t* f = new_symbol(SK_RECORD_ELEMENT);
    f->name = id("f");
    f->payload[1] = reinterpret_cast<word_t>(integer_type);
    // The record's payload[1] is the list of its elements, and each element has its type in its
    // own payload[1]; selection by name searches this list.
    record->payload[1] = reinterpret_cast<word_t>(new_list_cell(f, nullptr));
    symbol_t* r = object("r", SK_SIGNAL, record);
    symbol_t* rp = object("rp", SK_VARIABLE, access_to(record, "rec_ptr"));

    // The suffix is stored as a plain identifier number, not as a pointer. SF_NAME_SUFFIX marks a
    // suffix that is a name; the ID_ALL cases leave it unset.
    auto selected = [](symbol_t* prefix, int32_t suffix, bool named) {
        symbol_t* s = new_symbol(SK_SELECTED_NAME);
        if (named) s->flags |= SF_NAME_SUFFIX;
        s->payload[0] = reinterpret_cast<word_t>(prefix);
        s->payload[1] = suffix;
        return s;
    };
    EXPECT_EQ(ident_type(selected(r, id("f"), true)), integer_type);
    EXPECT_EQ(ident_type(selected(r, id("g"), true)), error_type);
    EXPECT_EQ(ident_type(selected(rp, id("f"), true)), integer_type);  // through the access type
    // Selecting ID_ALL goes through the access type to the record it designates. On r, whose type
    // is the record itself, there is nothing to dereference, so the next check expects error_type.
    EXPECT_EQ(ident_type(selected(rp, ID_ALL, false)), record);
    EXPECT_EQ(ident_type(selected(r, ID_ALL, false)), error_type);
    // A selected name into a package gives the type of the declaration.
    EXPECT_EQ(ident_type(selected(standard_package, ID_NATURAL, true)), standard(ID_NATURAL));
    // A configuration prefix resolves through its scope, without a fatal error.
    symbol_t* conf = region("cfg", SK_CONFIGURATION);
    EXPECT_EQ(ident_type(selected(conf, id("nothing"), true)), error_type);

    symbol_t* bv = object("bv", SK_SIGNAL, standard(ID_BIT_VECTOR));
    symbol_t* index = new_symbol(SK_INDEXED_NAME);
    index->payload[0] = reinterpret_cast<word_t>(bv);
    EXPECT_EQ(ident_type(index), bit_type);
    // The same symbol now has a record as its prefix, which has no element type to give, so the
    // earlier BIT answer must not come back.
    index->payload[0] = reinterpret_cast<word_t>(r);
    EXPECT_EQ(ident_type(index), error_type);
}

TEST_F(TypesTest, SliceTypeIsMadeOnceAndRemembersItsArray) {
    symbol_t* s = object("s", SK_SIGNAL, standard(ID_BIT_VECTOR));
    range_t* r = new_range();
    symbol_t* slice = new_symbol(SK_SLICE_NAME);
    slice->payload[0] = reinterpret_cast<word_t>(s);
    slice->payload[1] = reinterpret_cast<word_t>(r);
    // Asking for the type builds an anonymous constrained array for the slice; the checks below
    // fix its layout. Word 3 and the flag lead back to BIT_VECTOR, and word 4 lists an INTEGER
    // subtype carrying the slice's range.
    symbol_t* t = ident_type(slice);
    ASSERT_EQ(t->kind, SK_CONSTRAINED_ARRAY);
    EXPECT_EQ(t->name, ID_ANONYMOUS);
    EXPECT_TRUE(t->flags & SF_FROM_UNCONSTRAINED);
    EXPECT_EQ(word(t, 3), standard(ID_BIT_VECTOR));
    EXPECT_EQ(t->payload[1], 1);
    EXPECT_EQ(word(t, 2), bit_type);
    symbol_t* index = word<list_cell_t>(t, 4)->elem;
    EXPECT_EQ(index->kind, SK_SUBTYPE);
    EXPECT_EQ(word(index, 1), integer_type);
    EXPECT_EQ(word<range_t>(index, 2), r);
    // The second query must return the same pointer; a fresh array on each call would give one
    // slice several distinct types.
    EXPECT_EQ(ident_type(slice), t);
    EXPECT_TRUE(type_compatible(t, standard(ID_BIT_VECTOR)));
    // A slice of a slice keeps the unconstrained array it came from.
    symbol_t* inner = new_symbol(SK_SLICE_NAME);
    inner->payload[0] = reinterpret_cast<word_t>(slice);
    inner->payload[1] = reinterpret_cast<word_t>(r);
    EXPECT_EQ(word(ident_type(inner), 3), standard(ID_BIT_VECTOR));
    // A slice of a scalar has no array type.
    symbol_t* bad = new_symbol(SK_SLICE_NAME);
    // No range is set on this slice; the scalar prefix alone must lead to error_type.
    bad->payload[0] = reinterpret_cast<word_t>(object("i", SK_SIGNAL, integer_type));
    EXPECT_EQ(ident_type(bad), error_type);
}

TEST_F(TypesTest, TypeInContextOfLiterals) {
    symbol_t* my_int = subtype_of(univ_integer_type, "my_int");
    EXPECT_EQ(typeincontext(ID_INTEGER), integer_type);
    push_type_context(my_int);
    // The innermost fitting entry replaces the default INTEGER. For REAL my_int does not fit, so
    // the default real_type is returned.
    EXPECT_EQ(typeincontext(ID_INTEGER), my_int);
    EXPECT_EQ(typeincontext(ID_REAL), real_type);
    push_type_context(array_of(integer_type, "ints"));  // arrays are skipped
    EXPECT_EQ(typeincontext(ID_INTEGER), my_int);
    // The error type is compatible with other types, so it could be mistaken for a match; it must
    // not be given as the literal's type, and BOOLEAN falls back to its default.
    push_type_context(error_type);
    EXPECT_EQ(typeincontext(ID_BOOLEAN), boolean_type);
    // BIT is not accepted as a literal class, so this ends in a fatal error, which arrives here as
    // a fatal_exit exception after both lines have been printed.
    std::string out = output_of([] { EXPECT_THROW(typeincontext(ID_BIT), fatal_exit); });
    EXPECT_EQ(out, "Error C0034 : Internal error: typeincontext\nError Aborting compile\n");
}

TEST_F(TypesTest, TypeContextStack) {
    symbol_t* colour = enumeration("colour", {id("red")});
    EXPECT_EQ(context_type_match(integer_type), nullptr);
    push_type_context(colour);
    push_type_context(integer_type);
    // The search goes below the top: colour is found beneath INTEGER. For NATURAL the entry on the
    // stack is returned, INTEGER, and not the type that was asked about.
    EXPECT_EQ(context_type_match(colour), colour);
    EXPECT_EQ(context_type_match(standard(ID_NATURAL)), integer_type);
    EXPECT_EQ(pop_type_context(), integer_type);
    EXPECT_EQ(pop_type_context(), colour);
    EXPECT_EQ(type_context, nullptr);
}

TEST_F(TypesTest, RecordsMatchThroughTheirElements) {
    symbol_t* record = define_symbol(id("rec"), SK_RECORD_TYPE);
    symbol_t* f = new_symbol(SK_RECORD_ELEMENT);
    f->payload[1] = reinterpret_cast<word_t>(standard(ID_BIT_VECTOR));
    record->payload[1] = reinterpret_cast<word_t>(new_list_cell(f, nullptr));
    // The match takes two steps: from the record to its element of type BIT_VECTOR, and from there
    // to the element type BIT. INTEGER is met on neither step.
    EXPECT_EQ(type_or_element_matches(record, bit_type), 1);
    EXPECT_EQ(type_or_element_matches(record, integer_type), 0);
    EXPECT_EQ(type_or_element_matches(standard(ID_BIT_VECTOR), bit_type), 1);
}

TEST_F(TypesTest, SelectedBaseAndResolve) {
    symbol_t* inner = new_symbol(SK_SELECTED_NAME);
    inner->payload[0] = reinterpret_cast<word_t>(standard_package);
    inner->payload[1] = ID_BOOLEAN;
    symbol_t* outer = new_symbol(SK_SELECTED_NAME);
    outer->payload[0] = reinterpret_cast<word_t>(inner);
    outer->payload[1] = ID_TRUE;
    // outer spells STANDARD.BOOLEAN.TRUE as two nested selections. selected_base follows
    // payload[0] through both down to the package, while resolve_selected looks the suffixes up.
    EXPECT_EQ(selected_base(outer), standard_package);
    EXPECT_EQ(resolve_selected(inner), boolean_type);
    EXPECT_EQ(resolve_selected(outer), boolean_type);  // a type is no region: the prefix itself
    EXPECT_EQ(resolve_selected(bit_type), bit_type);
}

}  // namespace
