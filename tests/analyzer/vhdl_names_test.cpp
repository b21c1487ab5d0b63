// Names: indexed names against slices against calls, expanded and
// selected names, attribute names, calls with overloads, conversions and
// qualified expressions written with a name, and the name messages.
#include <gtest/gtest.h>

#include "calls.h"
#include "expression_fixture.h"
#include "parse_routines.h"
#include "parser.h"

namespace {

using namespace expr_fixture;

// Parses short VHDL names and expressions against hand-built declarations and compares the
// resulting tree, type text and printed messages with expected strings. declare_names and
// declare_overloads are handed to start, which fills the symbol table with them before the text is
// parsed by parse_expression or parse_name. Capture of standard output begins before start and
// ends after the parse, so a message caused by the declarations would also show up in the
// comparison. Symbols are wired through raw payload slots, whose meaning depends on the symbol's
// kind.
symbol_t* int_array = nullptr;

// Leaves the scope of the block inner open on return, so the texts are parsed as if written inside
// that block: f is the signal array there, while the function f lies one region further out. The
// scope of pkg is popped again, so c is reached through the selected name pkg.c.
void declare_names() {
    symbol_t* bits = standard(ID_BIT_VECTOR);
    // sv and up have eight elements each but opposite directions, 7 downto 0 and 0 to 7, which
    // lets the slice rows tell a wrong direction from a wrong bound.
    object("sv", SK_SIGNAL, array_type(nullptr, bit_type, 7, 0, false, bits));
    object("up", SK_SIGNAL, array_type(nullptr, bit_type, 0, 7, true, bits));
    object("x", SK_SIGNAL, integer_type);
    object("vr", SK_VARIABLE, real_type);
    int_array = array_type("int_array", integer_type, 0, 3, true);
    object("g", SK_SIGNAL, int_array);
    object("big", SK_SIGNAL, array_type(nullptr, integer_type, 0, 9, true));
    // h(integer) and h(real); p(integer) only; both f the function and,
    // in an inner region, f the array.
    subprogram(id("h"), integer_type, {{"i", integer_type}});
    subprogram(id("h"), real_type, {{"r", real_type}});
    subprogram(id("p"), integer_type, {{"i", integer_type}});
    subprogram(id("f"), boolean_type, {{"r", real_type}});
    subprogram(id("now_ish"), integer_type, {});
    symbol_t* rec = define_symbol(id("rec"), SK_RECORD_TYPE);
    symbol_t* element = new_symbol(SK_RECORD_ELEMENT);
    element->name = id("f1");
    element->payload[1] = reinterpret_cast<word_t>(integer_type);
    rec->payload[1] = reinterpret_cast<word_t>(new_list_cell(element, nullptr));
    object("r1", SK_SIGNAL, rec);
    symbol_t* pkg = define_symbol(id("pkg"), SK_PACKAGE);
    // The scope must be stored before ident_scope is asked for it; a package keeps it in
    // payload[1], the block below in payload[5].
    pkg->payload[1] = reinterpret_cast<word_t>(new_scope());
    push_scope(ident_scope(pkg), pkg);
    int_constant("c", 42);
    pop_scope();
    symbol_t* inner = define_symbol(id("inner"), SK_BLOCK);
    inner->payload[5] = reinterpret_cast<word_t>(new_scope());
    push_scope(ident_scope(inner), inner);
    object("f", SK_SIGNAL, int_array);
}

struct Parsed {
    std::string tree;
    std::string type;
    std::string output;
};

// The follow set given to parse_expression is used again for check_token, which runs before the
// capture ends, so a complaint about the token after the expression becomes part of output.
Parsed parse(const std::string& text) {
    Parsed p;
    testing::internal::CaptureStdout();
    start(text, declare_names);
    set_t* follow = end_of_file_follow();
    symbol_t* type = nullptr;
    expr_t* e = parse_expression(parser(), &type, follow);
    check_token(parser(), follow);
    p.tree = tree_text(e);
    p.type = type_text(type);
    p.output = testing::internal::GetCapturedStdout();
    return p;
}

struct Row {
    const char* text;
    const char* tree;
    const char* type;
    const char* output;
};

void check_rows(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        Parsed p = parse(row.text);
        EXPECT_EQ(row.tree, p.tree) << row.text;
        EXPECT_EQ(row.type, p.type) << row.text;
        EXPECT_EQ(row.output, p.output) << row.text;
    }
}

// Recovery is checked along with the message: sv(1 to 3) runs against the direction of sv, yet
// still gives a slice tree and the type array(1 to 3) of bit. Likewise p(1.5) fits no p but yields
// a call typed integer.
TEST(Names, IndexedNamesSlicesAndCalls) {
    // g has the indices 0 to 3, so 9 to 10 lies outside, and one message covers both bounds. With
    // the signal x as a bound the limits are not static, so the type prints as array(?) and no
    // range message appears. g(1.5) reports a bad index because, unlike f, g has no function to
    // fall back on.
    check_rows({
        {"sv(3)", "sv(3)", "bit", ""},
        {"sv(3 downto 1)", "sv(slice 3 downto 1)", "array(3 downto 1) of bit", ""},
        {"sv(1 to 3)", "sv(slice 1 to 3)", "array(1 to 3) of bit",
         "t.vhd(1): Error C0093 : Slice direction must be the same as the array object\n"},
        {"up(1 to 3)", "up(slice 1 to 3)", "array(1 to 3) of bit", ""},
        {"sv(sv'range)", "sv(slice 7 downto 0)", "array(7 downto 0) of bit", ""},
        {"sv(up'range)", "sv(slice 0 to 7)", "array(0 to 7) of bit", ""},
        {"g(9 to 10)", "g(slice 9 to 10)", "array(9 to 10) of integer", "t.vhd(1): Error C0176 : Index or slice out of range\n"},
        {"g(big'range)", "g(slice 0 to 9)", "array(0 to 9) of integer", "t.vhd(1): Error C0176 : Index or slice out of range\n"},
        {"g(x to 3)", "g(slice x to 3)", "array(?) of integer", ""},
        {"sv(5 downto 6)", "sv(slice 5 downto 6)", "array(5 downto 6) of bit",
         "t.vhd(1): Warning C0001 : Discrete range is empty\n"},
        // f is the array in the inner region; an index of the wrong type
        // turns the name into a call of the function f.
        {"f(2)", "f(2)", "integer", ""},
        {"f(1.5)", "call f(1.5)", "boolean", ""},
        {"g(1.5)", "g(1.5)", "integer", "t.vhd(1): Error C0050 : Type mismatch of array index\n"},
        {"h(1)", "call h(1)", "integer", ""},
        {"h(1.5)", "call h(1.5)", "real", ""},
        {"h(i => 1)", "call h(1)", "integer", ""},
        {"p(1.5)", "call p(1.5)", "integer", "t.vhd(1): Error C0114 : couldn't resolve subprogram p [real]\n"},
        {"p(zz => 1)", "call p(1)", "integer", "t.vhd(1): Error C0114 : couldn't resolve subprogram p [integer]\n"},
        {"now_ish + 1", "(call now_ish() + 1)", "integer", ""},
        {"h(1) + 2", "(call h(1) + 2)", "integer", ""},
    });
}

// Attributes with a static value are folded: sv'length is 7 - 0 + 1 = 8, while x'event stays in
// the tree. A bare h is tried as a call without actuals; neither h accepts that, so the message
// shows an empty type list and the type is real, that of the h declared last.
TEST(Names, SelectedAndAttributeNames) {
    check_rows({
        {"pkg.c", "pkg.c", "integer", ""},
        {"pkg.c + 1", "(pkg.c + 1)", "integer", ""},
        {"pkg.zz", "pkg.zz", "<error>", "t.vhd(1): Error C0044 : Undefined suffix in selected name: zz\n"},
        {"r1.f1", "r1.f1", "integer", ""},
        {"sv'length", "8", "integer", ""},
        {"sv'high", "7", "integer", ""},
        {"up'left", "0", "integer", ""},
        {"sv'foo", "sv'foo", "<error>", "t.vhd(1): Error C0044 : Undefined attribute foo\n"},
        {"int_array'length", "4", "integer", ""},
        {"x'event", "x'event", "boolean", ""},
        {"x[integer]", "x", "integer", "t.vhd(1): Error C0162 : Not expecting signature in name\n"},
        {"h", "call h()", "real", "t.vhd(1): Error C0114 : couldn't resolve subprogram h []\n"},
    });
}

// integer(vr) changes the type and stays in the tree; integer(x) vanishes because x is an integer
// already. bit(x) is refused, yet the result carries the requested type bit. In the aggregates,
// others => 0 is spread over the four elements of int_array, whereas others => x is not static and
// keeps its qualified node.
TEST(Names, ConversionsAndQualifiedExpressions) {
    check_rows({
        {"integer(vr)", "integer(vr)", "integer", ""},
        {"real(x)", "real(x)", "real", ""},
        {"integer(x)", "x", "integer", ""},
        {"bit(x)", "x", "bit", "t.vhd(1): Error C0050 : Type mismatch\n"},
        // The same type: the aggregate itself, folded; others always
        // qualifies, and a static qualified aggregate folds too.
        {"int_array'(1, 2, 3, 4)", "[1,2,3,4]", "int_array", ""},
        {"int_array'(others => 0)", "[0,0,0,0]", "int_array", ""},
        {"int_array'(others => x)", "int_array'qualified(aggregate)", "int_array", ""},
        {"integer'(x)", "x", "integer", ""},
    });
}

TEST(Names, ConversionInsideAnAssociationIsACallOfTheConversionFunction) {
    testing::internal::CaptureStdout();
    start("integer(vr)", declare_names);
    // Set after start and cleared right after the parse, so that later parsing is not treated as
    // part of an association. Without the flag the same text gives the conversion node
    // integer(vr).
    parser().parsing_association = 1;
    set_t* follow = end_of_file_follow();
    symbol_t* type = nullptr;
    expr_t* e = parse_expression(parser(), &type, follow);
    parser().parsing_association = 0;
    std::string output = testing::internal::GetCapturedStdout();
    ASSERT_EQ(OP_LEAF, e->op);
    ASSERT_EQ(SK_CALL, e->leaf->kind);
    symbol_t* f = reinterpret_cast<symbol_t*>(e->leaf->payload[0]);
    EXPECT_EQ(TO_INTEGER_CONVERSION_ID, f->name);
    auto* actual = reinterpret_cast<list_cell_t*>(e->leaf->payload[1])->elem;
    EXPECT_EQ(FORM_NAME, actual->payload[ASSOC_FORM]);
    EXPECT_EQ(id("vr"), reinterpret_cast<symbol_t*>(actual->payload[ASSOC_NAME])->name);
    EXPECT_EQ("", output);
}

// Overloads: the candidate with as many parameters as actuals wins over a
// defaulted extra parameter; the expected type decides between results;
// the predefined file operations check their file modes and element types
// (TEXTIO's TEXT has no implicit READ; a design's own type named text is
// like any other file type).
void declare_overloads() {
    // The two-parameter version comes first and j gets a default below, so qd(1) fits both
    // versions; the parameter count then picks the other one, hence integer. qd(1, 2) fits this
    // one alone, hence real.
    symbol_t* defaulted = subprogram(id("qd"), real_type, {{"i", integer_type}, {"j", integer_type}});
    subprogram(id("qd"), integer_type, {{"i", integer_type}});
    // payload[3] is the parameter list, so this is j; the expression stored in its payload[2] is
    // the default value.
    auto* second = reinterpret_cast<list_cell_t*>(defaulted->payload[3])->next->elem;
    second->payload[2] = reinterpret_cast<word_t>(one_expr);
    subprogram(id("k1"), integer_type, {{"i", integer_type}});
    subprogram(id("k1"), boolean_type, {{"i", integer_type}});
    subprogram(id("k1"), time_type, {{"i", integer_type}});
    // ID_TEXT is looked up here, before the design's own type of the same name is defined, so that
    // tf gets the predefined TEXT and ot the new type. Keep this order.
    symbol_t* text_file = define_symbol(id("tf"), SK_FILE_OBJECT);
    text_file->payload[2] = reinterpret_cast<word_t>(lookup_name(ID_TEXT));
    text_file->flags |= 1;
    symbol_t* own_text = define_symbol(ID_TEXT, SK_FILE_TYPE);  // a design's own file type named text
    own_text->payload[2] = reinterpret_cast<word_t>(integer_type);
    symbol_t* own_text_file = define_symbol(id("ot"), SK_FILE_OBJECT);
    own_text_file->payload[2] = reinterpret_cast<word_t>(own_text);
    own_text_file->flags |= 1;
    symbol_t* int_file_type = define_symbol(id("int_file"), SK_FILE_TYPE);
    int_file_type->payload[2] = reinterpret_cast<word_t>(integer_type);
    symbol_t* int_file = define_symbol(id("fi"), SK_FILE_OBJECT);
    int_file->payload[2] = reinterpret_cast<word_t>(int_file_type);
    object("vr", SK_VARIABLE, real_type);
    object("vi", SK_VARIABLE, integer_type);
    object("p_out", SK_VARIABLE, integer_type);
    subprogram(id("proc"), nullptr, {{"a", integer_type}, {"b", integer_type}});
    auto* b = reinterpret_cast<list_cell_t*>(lookup_name(id("proc"))->payload[3])->next->elem;
    b->flags = (b->flags & ~SF_MODE) | 2;  // mode out
}

struct Called {
    std::string callee;
    std::string type;
    std::string output;
};

// The context type and the procedure flag are set between start and the parse, and the flag is
// cleared afterwards. The type text comes from the callee's payload[4]: a procedure has no result
// type there and prints a placeholder, while an empty string means that the name did not become a
// call.
Called call_of(const std::string& text, symbol_t* context, int procedure) {
    Called c;
    testing::internal::CaptureStdout();
    start(text, declare_overloads);
    if (context) push_type_context(context);
    parser().procedure_call_context = procedure;
    set_t* follow = end_of_file_follow();
    symbol_t* name = parse_name(parser(), follow);
    parser().procedure_call_context = 0;
    symbol_t* f = name && name->kind == SK_CALL ? reinterpret_cast<symbol_t*>(name->payload[0]) : nullptr;
    c.callee = f ? ident_name(f->name) : "<none>";
    c.type = f ? type_text(reinterpret_cast<symbol_t*>(f->payload[4])) : "";
    c.output = testing::internal::GetCapturedStdout();
    return c;
}

// Rejected calls are still calls: read(fi, vr) prints a mismatch, since fi holds integers and vr
// is real, but its row expects the placeholder for a missing result type, not an empty string.
TEST(Names, OverloadResolution) {
    struct Row {
        const char* text;
        const char* context;
        int procedure;
        const char* type;
        const char* output;
    } rows[] = {
        {"qd(1)", nullptr, 0, "integer", ""},
        {"qd(1, 2)", nullptr, 0, "real", ""},
        {"k1(1)", "boolean", 0, "boolean", ""},
        {"k1(1)", "time", 0, "time", ""},
        {"proc(1)", nullptr, 1, "<none>", ""},
        {"proc(b => p_out, a => 1)", nullptr, 1, "<none>", ""},
        {"proc(1, 2, 3)", nullptr, 1, "<none>",
         "t.vhd(1): Error C0114 : couldn't resolve subprogram proc [integer, integer, integer]\n"},
        {"read(tf, vi)", nullptr, 1, "<none>", "t.vhd(1): Error C0046 : Can not use read/write with a text file\n"},
        {"write(tf, vi)", nullptr, 1, "<none>", "t.vhd(1): Error C0047 : File type mismatch\n"},
        {"read(ot, vi)", nullptr, 1, "<none>", ""},
        {"write(ot, vi)", nullptr, 1, "<none>", ""},
        {"read(fi, vr)", nullptr, 1, "<none>", "t.vhd(1): Error C0047 : File type mismatch\n"},
        {"read(fi, vi)", nullptr, 1, "<none>", ""},
    };
    for (const Row& row : rows) {
        Called c = call_of(row.text, row.context ? standard(id(row.context)) : nullptr, row.procedure);
        EXPECT_EQ(row.type, c.type) << row.text;
        EXPECT_EQ(row.output, c.output) << row.text;
    }
}

TEST(Names, KindWordsAndUndefinedNames) {
    struct {
        int32_t kind;
        const char* word;
    } words[] = {{2, "type"}, {38, "type"}, {4, "subtype"}, {13, "variable"}, {18, "variable"}, {16, "constant"},
                 {39, "constant"}, {17, "signal"}, {19, "alias"}, {20, "component"}, {25, "subprogram"},
                 {26, "architecture"}, {27, "entity"}, {29, "block"}, {40, "label"}, {31, "package"},
                 {43, "process"}, {44, "instance"}};
    for (const auto& w : words) EXPECT_STREQ(w.word, kind_word(w.kind)) << w.kind;

    testing::internal::CaptureStdout();
    start("");
    // undefined_name takes the name from last_name_id, so it is planted by hand. A null word gives
    // "identifier" in the message.
    parser().last_name_id = id("clk");
    undefined_name(parser(), nullptr);
    undefined_name(parser(), "signal");
    EXPECT_EQ("t.vhd(1): Error C0044 : clk is an undefined identifier\n"
              "t.vhd(1): Error C0044 : clk is an undefined signal\n",
              testing::internal::GetCapturedStdout());
}

}  // namespace
