// Declarations: types, subtypes, objects, interfaces, attributes and
// aliases. Each row parses a few declarative items in a test region and
// compares the messages printed (file, line and text) and, where it
// matters, the symbols made.
#include <gtest/gtest.h>

#include "code_files.h"
#include "entities.h"
#include "declaration_fixture.h"
#include "expression_fixture.h"
#include "interfaces.h"
#include "object_declarations.h"
#include "parse_routines.h"
#include "parser.h"
#include "semantic_checks.h"
#include "subprograms.h"

namespace {

using namespace expr_fixture;
using namespace decl_fixture;

// Looks the name up in the scope the latest parse_items call left behind. Rows elsewhere reuse
// names such as t and c without a duplicate message, so a later parse starts from fresh
// declarations: fetch a symbol after the parse it belongs to and before the next one.
symbol_t* declared(const char* name) { return lookup_name(id(name)); }

// Sources put a line break before the faulty text, so these prefixes check the reported line as
// well as the message.
const std::string E2 = "t.vhd(2): Error ";
const std::string E3 = "t.vhd(3): Error ";

TEST(TypeDeclarations, MessagesAndLines) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"type byte is range 0 to 255;", ""},
        {"type e is ('0', '1', 'Z');", ""},
        {"type d is units\n", "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [units] skipping input up to [END OF FILE].\n"},
        {"type t is range 0 to 9\n units a;\n b = 2 zz;\n end units;",
         "t.vhd(3): Error C0044 : zz is an undefined unit\n"},
        {"type t is range 0 to 9 units a; b = 2 a; end units;\ntype u is range 0 to 9 units c; d = 3 b; end units;",
         E2 + "C0066 : Physical literal does not belong to the base unit\n"},
        {"type a is array (natural range <>,\n 0 to 3) of bit;",
         E2 + "C0067 : Ambiguous array definition; constrained or unconstrained\n"},
        {"type a is array (0 to 3) of\n bit_vector;", E2 + "C0236 : Array elements of an array type must be constrained\n"},
        {"type r is record\n f : bit_vector;\n end record;", E2 + "C0235 : Record elements of an array type must be constrained\n"},
        {"type r is record f : bit; end record\n q;", E2 + "C0056 : Simple name must be the name of the record\n"},
        {"type r is record f : bit; end record r;", ""},
        {"type t is range 0 to 3;\ntype t is range 0 to 3;", E2 + "C0039 : Duplicate definition of t.\n"},
    };
    // The comparison covers the complete output, so an extra follow-up message fails a row just as
    // a missing one does. The source text is printed on failure because the rows have no names.
    for (const auto& row : rows) EXPECT_EQ(parse_items(row.first), row.second) << row.first;
}

// Payload slots are plain words whose meaning depends on the symbol's kind: the same index holds a
// pointer for one kind and a number for another. The casts below are right for the kinds these
// texts produce.
TEST(TypeDeclarations, SymbolsMade) {
    parse_items("type byte is range 0 to 255; type unit_real is range 0.0 to 1.0;");
    symbol_t* byte = declared("byte");
    // Stops the test on another kind, since the next lines read slot 1 as the base type and slot 2
    // as the range, which holds for a subtype.
    ASSERT_EQ(byte->kind, SK_SUBTYPE);
    EXPECT_EQ(reinterpret_cast<symbol_t*>(byte->payload[1]), integer_type);
    EXPECT_EQ(reinterpret_cast<range_t*>(byte->payload[2])->right, 255);
    EXPECT_EQ(reinterpret_cast<symbol_t*>(declared("unit_real")->payload[1]), real_type);

    parse_items("type c is ('0', '1', 'Z'); type m is ('0', x);");
    // Bit 0x1 marks an enumeration made up of character literals: set for c, clear for m, where
    // the identifier x stands beside '0'.
    EXPECT_EQ(declared("c")->flags & 0x1, 0x1u);
    EXPECT_EQ(declared("m")->flags & 0x1, 0u);
    // Literals are listed from the last to the first, numbered from 0.
    auto* first = reinterpret_cast<list_cell_t*>(declared("c")->payload[1]);
    // Of the three literals '0', '1' and 'Z', the list head is therefore 'Z', with position 2.
    EXPECT_EQ(first->elem->name, character_id('Z'));
    EXPECT_EQ(reinterpret_cast<value_t*>(first->elem->payload)->number, 2);

    // Unit values are stored as multiples of the base unit u: k is 1000, so m is 1000 * 1000 =
    // 1000000. Half a base unit does not survive, so h ends up as 0.0.
    parse_items("type d is range 0 to 1000000 units u; k = 1000 u; m = 1000 k; h = 0.5 u; end units;");
    EXPECT_EQ(declared("d")->kind, SK_PHYSICAL_TYPE);
    EXPECT_EQ(payload_double(declared("m"), 2), 1000000.0);
    EXPECT_EQ(payload_double(declared("h"), 2), 0.0);

    // This text draws error C0067 in the table above, yet a symbol is still made. It counts as
    // unconstrained although one of its two indexes has bounds, and slot 1 holds 2.
    parse_items("type a is array (natural range <>, 0 to 3) of bit;");
    EXPECT_EQ(declared("a")->kind, SK_UNCONSTRAINED_ARRAY);
    EXPECT_EQ(declared("a")->payload[1], 2);

    // An incomplete type is completed in place.
    parse_items("type n; type p is access n; type n is record v : integer; end record;");
    symbol_t* n = declared("n");
    EXPECT_EQ(n->kind, SK_RECORD_TYPE);
    // Pointer identity is the point here: p was declared while n was still incomplete. If
    // completing n made a second symbol, p would go on designating the unfinished one.
    EXPECT_EQ(reinterpret_cast<symbol_t*>(declared("p")->payload[1]), n);

    // Broken definitions still leave a symbol under the type's name. The opening parenthesis is
    // enough to settle w as an enumeration, while the 3 after "is" settles no class of type, so v
    // stays undefined.
    parse_items("type w is (;");
    EXPECT_EQ(declared("w")->kind, SK_ENUM_TYPE);
    parse_items("type v is 3;");
    EXPECT_EQ(declared("v")->kind, SK_UNDEFINED);
}

TEST(TypeDeclarations, RecordNameAfterEndIsVhdl93Only) {
    // The second argument 0 selects VHDL-87. The same text passes in the table above, which runs
    // in the default VHDL-93 mode; here the parser wants the semicolon straight after "end
    // record".
    EXPECT_EQ(parse_items("type r is record f : bit; end record r;", 0),
              "t.vhd(1): Error C0049 : Syntax error\n    Expecting [;] skipping input up to [END OF FILE].\n");
}

TEST(ObjectDeclarations, MessagesAndLines) {
    // Messages are compared character for character, spacing included: the C0076 text for
    // variables has two blanks before its colon and C0184 has none. Tidying either message in the
    // analyzer means changing its row too.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"constant c : integer := 3;", ""},
        {"constant c : integer;", "t.vhd(1): Error C0202 : Missing expression in constant declaration\n"},
        {"constant c : integer := true;", "t.vhd(1): Error C0050 : Type mismatch\n"},
        {"signal s : bit_vector;", "t.vhd(1): Error C0076 : Signals of an array type must be constrained\n"},
        {"variable v : bit_vector;", "t.vhd(1): Error C0076  : Variables of an array type must be constrained\n"},
        {"signal s : bit bus;", "t.vhd(1): Error C0077 : Bus or register kind signals must be resolved signals\n"},
        {"signal s : bit_vector(0 to 3) := \"10\";", "t.vhd(1): Error C0167 : Array length mismatch in default expression\n"},
        {"subtype s is integer\n range 0 to 3;\nsubtype b is bit_vector range 0 to 3;",
         "t.vhd(3): Error C0148 : Typemark of range constraint must be a scalar type\n"},
        {"subtype s is integer(0 to 3);", "t.vhd(1): Error C0072 : Typemark of index constraint must be an array type\n"},
        {"subtype s is bit_vector(3 to 0);",
         "t.vhd(1): Warning C0001 : Discrete range is empty\nt.vhd(1): Warning C0006 : Index constraint is a NULL range\n"},
        {"signal s : zz;", "t.vhd(1): Error C0044 : zz is an undefined identifier\n"},
        {"signal s : true;", "t.vhd(1): Error C0073 : Expecting a type or subtype\n"},
        // A function name before the type mark names a resolution function.
        {"signal s : now;",
         "t.vhd(1): Error C0049 : Syntax error\n    Expecting [NAME] skipping input up to [;].\n"
         "t.vhd(1): Error C0044 : now is an undefined resolution function\n"},
        {"signal k : file_open_kind;\nfile f : text open k is \"x\";", E2 + "C0063 : Expression must be static\n"},
        {"file f : text is 3;", "t.vhd(1): Error C0080 : File logical name must be a string expression\n"},
        {"signal n : string(1 to 2);\nfile f : text is n & \"b\";", E2 + "C0184: File logical name must be static\n"},
        {"file f : text is \"a\" & \"b\";", ""},
        // Any string expression names a file, but no signal's value.
        {"constant n : string := \"a\";\nfunction e return string;\nfile f : text is n & e & \"b\";", ""},
        {"function e return string;\nfile f : text open write_mode is e & \".log\";", ""},
        {"file f : text;", ""},
        // A constant of an unconstrained array type whose bounds come from a
        // value known only at run time is valid.
        {"signal n : bit_vector(1 to 2);\nconstant c : bit_vector := n & n;", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(parse_items(row.first), row.second) << row.first;
    // Run in VHDL-87 mode, where a file declaration may carry a mode word after "is"; inout is not
    // one of the two allowed.
    EXPECT_EQ(parse_items("file f : text is inout \"x\";", 0), "t.vhd(1): Error C0079 : Files must have a mode of in or out\n");
}

TEST(ObjectDeclarations, SymbolsMade) {
    // A bare type mark is the subtype indication itself.
    parse_items("signal s : bit;");
    // Slot 1 points to the predefined bit symbol itself, so no anonymous subtype is put between
    // the signal and its type.
    EXPECT_EQ(reinterpret_cast<symbol_t*>(declared("s")->payload[1]), bit_type);
    // Mask 0x30 covers the two-bit signal kind field that ResolvedSubtypeSignals reads as (flags
    // >> 4) & 3; zero means neither bus nor register.
    EXPECT_EQ(declared("s")->flags & 0x30, 0u);

    // A named subtype shares the payload of its indication; an unconstrained
    // array subtype becomes an array symbol.
    parse_items("subtype a is integer range 0 to 3; subtype b is a; subtype c is bit_vector;");
    // Compares payload addresses, not contents. Code that changes the payload of a in place
    // therefore changes b as well.
    EXPECT_EQ(declared("b")->payload, declared("a")->payload);
    EXPECT_EQ(declared("c")->kind, SK_UNCONSTRAINED_ARRAY);
    EXPECT_NE(declared("c")->flags & SF_FROM_UNCONSTRAINED, 0u);

    // A static constant holds its value; a call makes a read-only variable.
    parse_items("constant k : integer := 2 + 3;\nfunction f return integer;\nconstant n : integer := f;");
    EXPECT_EQ(declared("k")->kind, SK_CONSTANT);
    // The payload of a static constant is the value record itself, not an array of slots, hence
    // the cast without an index. The sum 2 + 3 has already been folded to 5.
    EXPECT_EQ(reinterpret_cast<value_t*>(declared("k")->payload)->number, 5);
    // The function f has no body here, so n has no value that could be stored during analysis; the
    // kind changes to variable and the flag keeps it from being assigned.
    EXPECT_EQ(declared("n")->kind, SK_VARIABLE);
    EXPECT_NE(declared("n")->flags & SF_READ_ONLY, 0u);

    // VHDL-93 file declaration without open or is: mode 1, no logical name.
    parse_items("file f : text;");
    // The low four flag bits hold the mode, in the same coding that MessagesAndModes checks for
    // interfaces: 1 is in, 2 is out, 3 is inout.
    EXPECT_EQ(declared("f")->flags & 0xF, 1u);
    EXPECT_EQ(declared("f")->payload[1], 0);
    parse_items("file f : text open write_mode is \"o\";");
    EXPECT_EQ(declared("f")->flags & 0xF, 2u);
}

TEST(ObjectDeclarations, ResolvedSubtypeSignals) {
    const char* text =
        "type lv is array (natural range <>) of bit;\n"
        "function res (v : lv) return bit;\n"
        "subtype rb is res bit range '0' to '1';\n"
        "signal a : rb; signal b : rb bus; signal c : rb register;";
    // Silence matters for b and c: a bus or register signal of an unresolved type draws C0077, so
    // the resolution function must have been carried from rb to the signals.
    EXPECT_EQ(parse_items(text), "");
    symbol_t* rb = declared("rb");
    // The subtype keeps base type, range and resolution function in slots 1, 2 and 3. All three
    // are set here because the indication has both a function name and a range.
    EXPECT_NE(rb->payload[1], 0);
    EXPECT_NE(rb->payload[2], 0);
    EXPECT_EQ(reinterpret_cast<symbol_t*>(rb->payload[3]), declared("res"));
    // Only a signal declared bus or register is a guarded signal.
    EXPECT_EQ((declared("a")->flags >> 4) & 3, 0u);
    EXPECT_EQ((declared("b")->flags >> 4) & 3, 1u);
    EXPECT_EQ((declared("c")->flags >> 4) & 3, 2u);
    // The name res is declared, but it resolves bit and ac is an access type. A function that does
    // not fit the type mark is reported with the same words as a name that does not exist.
    EXPECT_EQ(parse_items("type lv is array (natural range <>) of bit;\nfunction res (v : lv) return bit;\n"
                          "type ac is access bit;\nsubtype x is res ac;"),
              "t.vhd(4): Error C0044 : res is an undefined resolution function\n");
}

// A constant interface's default may be any globally static expression: a
// call of a pure function on static actuals (or on defaults left open)
// stands, the elaborator computes it; an impure function, NOW or a signal
// actual does not.
TEST(InterfaceLists, DefaultsMayCallPureFunctions) {
    const std::string functions =
        "function f (x : integer := 1) return integer;\nimpure function g (x : integer) return integer;\n"
        "signal s : integer;\nconstant k : integer := 2;\n";
    const std::string refused = "t.vhd(5): Error C0083 : Default expressions for constants must be a constant\n";
    // One part that does not qualify refuses the whole default: f(g(3)) fails through the impure
    // call inside a pure one, and f(3) + s fails through s although f(3) alone passes. Plain f has
    // no actual and relies on its own default of 1.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"procedure p (constant c : integer := f(3));", ""},
        {"procedure p (constant c : integer := f(f(1)) * 2 + k);", ""},
        {"procedure p (constant c : integer := f(x => k));", ""},
        {"procedure p (constant c : integer := f);", ""},
        {"procedure p (constant c : integer := g(3));", refused},
        {"procedure p (constant c : integer := f(g(3)));", refused},
        {"procedure p (constant c : integer := f(s));", refused},
        {"procedure p (constant c : integer := f(3) + s);", refused},
        {"procedure p (constant c : time := now);", refused},
    };
    for (const auto& row : rows) EXPECT_EQ(parse_items(functions + row.first), row.second) << row.first;
}

TEST(InterfaceLists, MessagesAndModes) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"procedure p (constant c : out integer);", "t.vhd(1): Error C0081 : Constant interface mode must be mode in\n"},
        {"procedure p (variable v : bit bus);", "t.vhd(1): Error C0082 : Only signal interfaces can be of the bus kind\n"},
        {"signal s : bit;\nprocedure p (constant c : bit := s);", E2 + "C0083 : Default expressions for constants must be a constant\n"},
        {"procedure p (signal s : in bit; variable v : inout integer; x : out bit);", ""},
    };
    // The last row writes x with mode out and no class; it is accepted, and the list checked below
    // shows such a parameter becoming a variable.
    for (const auto& row : rows) EXPECT_EQ(parse_items(row.first), row.second) << row.first;
    // The first parameter is refused with C0081, yet it stays in the list and gets mode in, so the
    // parameters after it keep their positions.
    parse_items("procedure p (constant c : out integer; signal s : bit; signal o : out bit; x : inout bit; file f : text);");
    // Slot 3 of the procedure heads its parameter list, linked in the order of declaration; the
    // two arrays below follow that order.
    list_cell_t* params = reinterpret_cast<list_cell_t*>(declared("p")->payload[3]);
    const int32_t kinds[] = {SK_GENERIC, SK_SIGNAL, SK_SIGNAL, SK_VARIABLE, SK_FILE_OBJECT};
    // The refused out of c turns into 1, and s and f, written without a mode, get 1 as well.
    const uint32_t modes[] = {1, 1, 2, 3, 1};
    for (int i = 0; i < 5; ++i, params = params->next) {
        // Ends the test if the list is too short, before the lines below read through the pointer.
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->elem->kind, kinds[i]) << i;
        EXPECT_EQ(params->elem->flags & 0xF, modes[i]) << i;
        // None of these parameters has an unconstrained array type, yet the flag is expected on
        // all five. On an interface symbol it therefore says nothing about the type.
        EXPECT_NE(params->elem->flags & SF_FROM_UNCONSTRAINED, 0u) << i;
    }
}

TEST(Attributes, SpecificationsKeepTheirOwnValues) {
    const char* text =
        "attribute cap : integer;\n"
        "signal x, y : bit;\n"
        "attribute cap of x : signal is 3;\n"
        "attribute cap of y : signal is 4;\n";
    EXPECT_EQ(parse_items(text), "");
    // Each specification made its own record; the first keeps value 3.
    std::vector<int32_t> values;
    // The attribute declaration is a symbol in this scope too; the test of slot 4 passes over it,
    // because it has no value expression.
    for (decl_link_t* d = current_scope()->first; d; d = d->next)
        if (d->symbol->kind == SK_ATTRIBUTE && d->symbol->payload[4]) {
            auto* x = reinterpret_cast<expr_t*>(d->symbol->payload[4]);
            auto* names = reinterpret_cast<list_cell_t*>(d->symbol->payload[3]);
            // Packs value and target into one number: value * 100, plus 1 if the specification
            // names x and 2 otherwise. The one for x gives 3 * 100 + 1 = 301, the one for y gives
            // 4 * 100 + 2 = 402.
            values.push_back(reinterpret_cast<value_t*>(x->leaf->payload)->number * 100 + (names->elem == declared("x") ? 1 : 2));
        }
    // The scope lists its newest declaration first, so the specification for y precedes the one
    // for x.
    EXPECT_EQ(values, (std::vector<int32_t>{402, 301}));
}

TEST(Attributes, Messages) {
    // In the first row the unknown attribute does not end the analysis: x is still looked up and
    // reported. The label l1 is accepted undeclared, since labels are introduced by statements
    // that come after the declarative part.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"attribute zz of x : signal is 3;", "t.vhd(1): Error C0044 : zz is an undefined attribute\n"
                                             "t.vhd(1): Error C0044 : x is an undefined identifier\n"},
        {"attribute a : integer;\nattribute a of l1 : label is 3;", ""},
        {"attribute a : integer;\nattribute a of others : signal is true;", E2 + "C0050 : Type mismatch\n"},
        {"attribute a : integer;\nattribute a of all : literal is 1;", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(parse_items(row.first), row.second) << row.first;
    // As an entity class, literal belongs to VHDL-93, so the last row of the table fails when the
    // mode is 0.
    EXPECT_EQ(parse_items("attribute a : integer;\nattribute a of all : literal is 1;", 0),
              E2 + "C0049 : Syntax error\n    Not expecting [literal] skipping input up to [is].\n");
}

TEST(Attributes, VitalLevelFlagsTheDesignUnit) {
    struct Case {
        const char* name;
        const char* value;
        uint32_t flags;
    };
    for (const Case& c : {Case{"vital_level0", "true", 0x8u}, Case{"vital_level0", "false", 0u},
                          Case{"vital_level1", "true", 0x400u}}) {
        // The steps of parse_items are spelled out here because that function clears
        // current_design_unit, while this test needs a design unit in place before the
        // specification is parsed.
        testing::internal::CaptureStdout();
        start(std::string("attribute ") + c.name + " : boolean;\nattribute " + c.name + " of e : entity is " + c.value + ";");
        // The entity has to be defined after start has set up the scope and before the
        // specification that names it is parsed; otherwise e would be undefined.
        symbol_t* e = define_symbol(id("e"), SK_ENTITY);
        parser().current_design_unit = e;
        set_t* follow = end_of_file_follow();
        while (token().code == ID_ATTRIBUTE) subprogram_declarative_item(parser(), 1, follow);
        // Drops the pointer to e so that it does not outlast this case in the shared parser state.
        parser().current_design_unit = nullptr;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Mask 0x408 joins the two level bits, 0x8 and 0x400. Setting one level must leave the
        // other bit clear, and the value false must set neither.
        EXPECT_EQ(e->flags & 0x408, c.flags) << c.value;
    }
}

TEST(Aliases, MessagesAndLines) {
    // The rows with p.all, p(1) and p.f pass through the access value and are refused, while
    // "alias d : bp is p" names the access variable itself and is accepted. For s [bit] two
    // messages are due, because the signature is still matched after being refused.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"signal s : bit_vector(0 to 3);\nalias a : bit_vector(0 to 3) is s;", ""},
        {"signal s : bit_vector(0 to 3);\nalias a : integer is s;", E2 + "C0050 : Type mismatch\n"},
        {"alias b : bit is bit;", "t.vhd(1): Error C0213 : A subtype indication may not appear in a nonobject alias declaration\n"},
        {"signal s : bit;\nalias a is s [bit];", E2 + "C0212 : A signature may not appear in a object alias declaration\n" + E2 +
                                                     "C0163 : Signature does not match any VISIBLE subprogram or enumeration literal profile\n"},
        {"function f (x : bit) return bit;\nalias g is f;", E2 + "C0214 : Subprogram alias declarations must include a signature\n"},
        {"function f (x : bit) return bit;\nalias g is f [bit return bit];", ""},
        {"alias q is zz;", "t.vhd(1): Error C0044 : zz is an undefined identifier\n"},
        {"type m is array (0 to 1, 0 to 1) of bit;\nsignal s : m;\nalias a : m is s;",
         E3 + "C0086 : Multi-demensional arrays are not allowed in an alias declaration\n"},
        // The name of an object alias is static: no access value on the
        // way, no index or bound read from a variable or signal.
        {"type bp is access bit_vector;\nshared variable p : bp;\nalias d : bit_vector is p.all;",
         E3 + "C0243 : The name of an object alias must be a static name\n"},
        {"type bp is access bit_vector;\nshared variable p : bp;\nalias d : bit is p(1);",
         E3 + "C0243 : The name of an object alias must be a static name\n"},
        {"type r is record f : bit; end record;\ntype rp is access r;\nshared variable p : rp;\nalias d : bit is p.f;",
         "t.vhd(4): Error C0243 : The name of an object alias must be a static name\n"},
        {"signal s : bit_vector(0 to 3);\nsignal i : integer;\nalias a : bit is s(i);",
         E3 + "C0243 : The name of an object alias must be a static name\n"},
        {"signal s : bit_vector(0 to 3);\nshared variable i : integer;\nalias a : bit_vector is s(i to 3);",
         E3 + "C0243 : The name of an object alias must be a static name\n"},
        {"constant k : integer := 1;\nsignal s : bit_vector(0 to 3);\nalias a : bit is s(k);\nalias b : bit_vector is s(k to 2);", ""},
        {"type bp is access bit_vector;\nshared variable p : bp;\nalias d : bp is p;", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(parse_items(row.first), row.second) << row.first;
    // The mode message does not end the declaration: the C0213 check that the VHDL-93 row expects
    // still follows it.
    EXPECT_EQ(parse_items("alias b : bit is bit;", 0),
              "t.vhd(1): Error C0215 : Not expecting nonobject alias in VHDL'87 mode\n"
              "t.vhd(1): Error C0213 : A subtype indication may not appear in a nonobject alias declaration\n");
}

TEST(InterfaceLists, AssociationsOfCalls) {
    const std::string f = "function f (a : integer; b : bit) return integer;\n";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {f + "constant c : integer := f(2, '1');", ""},
        {f + "constant c : integer := f(b => '1', a => 2);", ""},
        {f + "constant c : integer := f(zz, '1');", E2 + "C0044 : zz is an undefined identifier\n"},
    };
    for (const auto& row : rows) EXPECT_EQ(parse_items(row.first), row.second) << row.first;
    // The formals are associated in the reverse of their declared order, and s is a signal, so the
    // actual cannot be folded to a value. The checks below depend on both.
    parse_items(f + "signal s : integer;\nsignal k : integer := f(b => '1', a => s);");
    // Slot 2 of a signal holds its default expression, here a tree whose leaf is the call.
    expr_t* x = reinterpret_cast<expr_t*>(declared("k")->payload[2]);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->leaf->kind, SK_CALL);
    list_cell_t* actuals = reinterpret_cast<list_cell_t*>(x->leaf->payload[1]);
    ASSERT_NE(actuals, nullptr);
    ASSERT_NE(actuals->next, nullptr);
    // Actuals stay in the order written, not in that of the formals: the second one belongs to a,
    // the first formal of f.
    symbol_t* second = actuals->next->elem;
    // A named association keeps its formal record; a signal actual is a name.
    auto* formal = reinterpret_cast<word_t*>(second->payload[6]);
    ASSERT_NE(formal, nullptr);
    EXPECT_EQ(formal[2], id("a"));
    // An actual that is a plain name leaves the expression slot 1 empty and has its symbol in slot
    // 3.
    EXPECT_EQ(second->payload[1], 0);
    EXPECT_EQ(reinterpret_cast<symbol_t*>(second->payload[3]), declared("s"));
}

// Associations of the elements of one formal: consecutive elements of one
// signal that cover it become one association of the whole signal; others
// stay an aggregate of the parts.
TEST(InterfaceLists, IndividualAssociation) {
    const std::string decls =
        "subtype two is bit_vector(0 to 1);\n"
        "function f (a : two) return integer;\n"
        "signal s : bit_vector(4 to 5);\nsignal t : bit_vector(0 to 3);\n";
    struct Case {
        const char* actuals;
        bool whole;
    };
    // Signal s runs from 4 to 5, so s(4), s(5) matches a(0), a(1) in order and uses up the signal:
    // it is passed whole. Swapping the two breaks the order. With t the order is right, but t(2)
    // and t(3) are left over, so an aggregate is built.
    for (const Case& c : {Case{"a(0) => s(4), a(1) => s(5)", true}, Case{"a(0) => s(5), a(1) => s(4)", false},
                          Case{"a(0) => t(0), a(1) => t(1)", false}}) {
        EXPECT_EQ(parse_items(decls + "signal k : integer := f(" + c.actuals + ");"), "") << c.actuals;
        expr_t* x = reinterpret_cast<expr_t*>(declared("k")->payload[2]);
        ASSERT_TRUE(x && x->leaf && x->leaf->kind == SK_CALL) << c.actuals;
        list_cell_t* actuals = reinterpret_cast<list_cell_t*>(x->leaf->payload[1]);
        ASSERT_NE(actuals, nullptr);
        // Both element associations are merged into a single list entry, whether or not the actual
        // turns out to be the whole signal.
        EXPECT_EQ(actuals->next, nullptr) << c.actuals;
        symbol_t* a = actuals->elem;
        symbol_t* actual = reinterpret_cast<symbol_t*>(a->payload[3]);
        ASSERT_NE(actual, nullptr) << c.actuals;
        if (c.whole)
            EXPECT_EQ(actual, declared("s")) << c.actuals;
        else
            EXPECT_EQ(actual->kind, SK_AGGREGATE) << c.actuals;
        // The formal record names a itself rather than one of its elements, since the merged entry
        // stands for the complete parameter.
        EXPECT_EQ(reinterpret_cast<word_t*>(a->payload[6])[2], id("a")) << c.actuals;
    }
}

}  // namespace
