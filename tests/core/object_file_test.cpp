// Object files: symbol tables written by the writer and read back by the
// reader, the operand encoding's bytes, the predefined references, the
// header checks and what the analyzer leaves for an empty design file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "object_file_support.h"
#include "object_names.h"
#include "object_structure.h"
#include "run_tool.h"
#include "scratch_dir.h"

using fixture::id;
using fixture::leaf;
using fixture::node;
using fixture::standard;

namespace {

// Views the payload in place, so an assignment through the result changes the symbol itself. It
// fits only symbols whose payload holds a value record; here these are constants and generics.
value_t* value_of(symbol_t* s) { return reinterpret_cast<value_t*>(s->payload); }

// The direction is an expression, not a flag: one_expr for ascending, zero_expr for descending. So
// int_range(0, 15) is 0 to 15, and int_range(7, 0, false) is 7 down to 0. The bounds are stored as
// given, without a check that they suit the direction.
range_t* int_range(int32_t left, int32_t right, bool ascending = true) {
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->left = left;
    r->right = right;
    r->base = integer_type;
    r->direction = ascending ? one_expr : zero_expr;
    return r;
}

// Made with new_symbol and never declared, so no scope lists it: the writer meets it only through
// the expression that refers to it and has to write its value there.
symbol_t* anonymous_int(int32_t v) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    value_of(c)->kind = VK_DISCRETE;
    value_of(c)->number = v;
    value_of(c)->type = integer_type;
    return c;
}

// Declares the constant in the scope open at the time of the call and sets only kind and type. A
// caller that cares about the value stores it afterwards in the member that fits the kind, such as
// number for VK_DISCRETE or real for VK_REAL.
symbol_t* constant(const char* name, int32_t kind, symbol_t* type) {
    symbol_t* c = define_symbol(id(name), SK_CONSTANT);
    value_of(c)->kind = kind;
    value_of(c)->type = type;
    return c;
}

// Keeps the order of the arguments: cells({a, b}) gives a, then b, then null. An empty list gives
// null.
list_cell_t* cells(std::initializer_list<symbol_t*> elems) {
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    for (symbol_t* e : elems) {
        *tail = new_list_cell(e, nullptr);
        // tail always addresses the pointer that the next cell must fill: first at the start, then
        // the next member of the last cell. That way the first element needs no special case.
        tail = &(*tail)->next;
    }
    return first;
}

// Returns with the package's region still open, so that the following define_symbol calls declare
// into it. The caller must close it with pop_scope, or later units would land inside the package.
symbol_t* package(const char* name) {
    symbol_t* p = fixture::region(name, SK_PACKAGE);
    fixture::open_region(p);
    return p;
}

// ---- the units of the round-trip table ----------------------------------------------

void empty_package() { fixture::region("EMPTY", SK_PACKAGE); }

// One package with subtypes, an enumeration, a physical type and constants. The constants cover
// discrete, physical, real, string and array values, each of which uses different members of the
// value record.
void scalar_types() {
    package("SCALARS");
    symbol_t* color = fixture::enumeration("COLOR", {id("RED"), id("GREEN"), id("BLUE")});
    symbol_t* small = define_symbol(id("SMALL"), SK_SUBTYPE);
    // A subtype keeps its base type in payload word 1 and its range in word 2; the other subtypes
    // in these builders follow the same layout.
    set_word(small, 1, integer_type);
    set_word(small, 2, int_range(0, 15));
    symbol_t* down = define_symbol(id("DOWN"), SK_SUBTYPE);
    set_word(down, 1, integer_type);
    set_word(down, 2, int_range(7, 0, false));
    symbol_t* unit_real = define_symbol(id("UNIT_REAL"), SK_SUBTYPE);
    // Filled by hand because int_range sets only the integer bounds; a range of kind RK_REAL has
    // its bounds in left_real and right_real.
    range_t* rr = new_range();
    rr->kind = RK_REAL;
    rr->left_real = 0.0;
    rr->right_real = 1.0;
    rr->base = real_type;
    rr->direction = one_expr;
    set_word(unit_real, 1, real_type);
    set_word(unit_real, 2, rr);
    // A physical type with a primary and a secondary unit.
    symbol_t* dist = define_symbol(id("DIST"), SK_PHYSICAL_TYPE);
    symbol_t* mm = define_symbol(id("MM"), SK_PRIMARY_UNIT);
    set_payload_double(mm, 2, 1.0);
    set_word(mm, 4, dist);
    symbol_t* m = define_symbol(id("M"), SK_SECONDARY_UNIT);
    set_payload_double(m, 2, 1000.0);
    set_word(m, 4, dist);
    // Filled in after the units because word 2 needs MM, while MM and M already point back to DIST
    // through word 4. The type and its primary unit thus form a cycle, which the writer must get
    // through without writing either of them endlessly.
    set_word(dist, 1, int_range(0, 1000000));
    set_word(dist, 2, mm);
    // Two constants of one type, and one of each value kind.
    value_of(constant("C_RED", VK_DISCRETE, color))->number = 0;
    value_of(constant("C_BLUE", VK_DISCRETE, color))->number = 2;
    value_of(constant("C_INT", VK_DISCRETE, integer_type))->number = -42;
    value_of(constant("C_TIME", VK_PHYSICAL, time_type))->physical = 5000000000000001;  // beyond a double's 53 bits
    value_of(constant("C_REAL", VK_REAL, real_type))->real = 2.5;
    // This array and the two below are static because the value records keep only pointers to
    // them. The file is written after this function has returned, when ordinary locals would be
    // gone.
    static char hello[] = "hello";
    value_of(constant("C_TEXT", VK_STRING, string_type))->text = hello;
    static double reals[] = {1.5, -2.25};
    value_t* ra = value_of(constant("C_REALS", VK_REAL_ARRAY, real_type));
    // For the array kinds number is the count of elements, not a value: 2 for these reals and 4
    // for the bits below. It has to match the array behind the pointer.
    ra->number = 2;
    ra->reals = reals;
    static int32_t bits[] = {1, 0, 1, 1};
    value_t* ba = value_of(constant("C_BITS", VK_DISCRETE_ARRAY, standard(ID_BIT_VECTOR)));
    ba->number = 4;
    ba->numbers = bits;
    pop_scope();
}

// Types built from other types: a record, arrays over it, an access type and a file type. REC is
// referred to by all the later ones, so the test also covers many references to one declaration.
void composite_types() {
    package("COMPOSITES");
    symbol_t* rec = define_symbol(id("REC"), SK_RECORD_TYPE);
    symbol_t* a = define_symbol(id("A"), SK_RECORD_ELEMENT);
    set_word(a, 1, integer_type);
    symbol_t* b = define_symbol(id("B"), SK_RECORD_ELEMENT);
    set_word(b, 1, real_type);
    // The elements are declared in the package scope and also listed here, so A and B are reached
    // by two paths that must lead to the same two symbols after reading.
    set_word(rec, 1, cells({a, b}));
    symbol_t* index = define_symbol(id("IDX"), SK_SUBTYPE);
    set_word(index, 1, integer_type);
    set_word(index, 2, int_range(1, 8));
    symbol_t* open = define_symbol(id("OPEN_ARR"), SK_UNCONSTRAINED_ARRAY);
    open->payload[1] = 1;
    set_word(open, 2, rec);
    set_word(open, 4, cells({integer_type}));
    // Same layout as OPEN_ARR, with the element type in word 2 and the index list in word 4. In
    // addition word 3 links to the unconstrained array it is derived from, and the index is the
    // bounded subtype IDX instead of plain INTEGER.
    symbol_t* arr = define_symbol(id("ARR"), SK_CONSTRAINED_ARRAY);
    arr->payload[1] = 1;
    set_word(arr, 2, rec);
    set_word(arr, 3, open);
    set_word(arr, 4, cells({index}));
    symbol_t* ptr = define_symbol(id("PTR"), SK_ACCESS_TYPE);
    set_word(ptr, 1, rec);
    symbol_t* file_type = define_symbol(id("FT"), SK_FILE_TYPE);
    set_word(file_type, 2, rec);
    // A record constant: value kind 9 with element value records.
    value_t* v = value_of(constant("C_REC", VK_RECORD, rec));
    // Static for the same reason as the arrays in scalar_types: the constant keeps pointers to
    // these records and to the list below, and both are read after this function has returned.
    static value_t elements[2];
    elements[0].kind = VK_DISCRETE;
    elements[0].number = 3;
    elements[0].type = integer_type;
    elements[1].kind = VK_REAL;
    elements[1].real = 0.5;
    elements[1].type = real_type;
    static value_t* element_list[2] = {&elements[0], &elements[1]};
    v->number = 2;
    // For VK_RECORD the numbers member does not point to integers but to an array of value_t
    // pointers, with number as its length, here 2. Code must look at the kind before it follows
    // numbers; C_BITS uses the same member for real integers.
    v->numbers = reinterpret_cast<int32_t*>(element_list);
    pop_scope();
}

// Ranges whose bounds do not fit the plain integer form: one with expressions as bounds and a
// second range linked behind it, and one with physical bounds.
void ranges() {
    package("RANGES");
    symbol_t* low = constant("LOW", VK_DISCRETE, integer_type);
    symbol_t* high = constant("HIGH", VK_DISCRETE, integer_type);
    value_of(high)->number = 9;
    symbol_t* dynamic = define_symbol(id("DYN"), SK_SUBTYPE);
    range_t* r = new_range();
    // With RK_EXPR the bounds are expression trees in left_expr and right_expr. The direction is a
    // computed tree here too, over LOW and HIGH, instead of the constant one_expr or zero_expr.
    r->kind = RK_EXPR;
    r->left_expr = leaf(low);
    r->right_expr = node(14, leaf(high), leaf(anonymous_int(1), true));
    r->base = integer_type;
    r->direction = node(18, leaf(low), leaf(high));
    // Links a second range, 3 to 4, behind the first. A writer or reader that stopped after one
    // range would lose it, and the listings would have to show that.
    r->next = int_range(3, 4);
    set_word(dynamic, 1, integer_type);
    set_word(dynamic, 2, r);
    symbol_t* span = define_symbol(id("SPAN"), SK_SUBTYPE);
    range_t* t = new_range();
    t->kind = RK_PHYSICAL;
    t->left_physical = 0;
    // This bound lies above 2^53, so a passage through a double would drop the final 1. It comes
    // back equal only if it is carried as a 64-bit integer.
    t->right_physical = 1000000000000000001LL;
    t->base = time_type;
    t->direction = one_expr;
    set_word(span, 1, time_type);
    set_word(span, 2, t);
    pop_scope();
}

// F has two parameters and a result type, while P sets neither, so both the filled and the bare
// form of a subprogram are covered.
void subprograms() {
    package("SUBS");
    symbol_t* f = fixture::region("F", SK_SUBPROGRAM);
    fixture::open_region(f);
    symbol_t* x = define_symbol(id("X"), SK_VARIABLE);
    x->flags |= 1 | SF_FROM_UNCONSTRAINED;
    set_word(x, 1, integer_type);
    set_word(x, 2, leaf(anonymous_int(7)));
    symbol_t* y = define_symbol(id("Y"), SK_VARIABLE);
    set_word(y, 1, real_type);
    pop_scope();
    // X and Y were declared in F's own region and are now listed as its parameters as well. The
    // list must refer to those declarations after reading, not to second copies.
    set_word(f, 3, cells({x, y}));
    set_word(f, 4, integer_type);
    f->payload[5] = 1;
    f->payload[1] = 3;
    symbol_t* proc = fixture::region("P", SK_SUBPROGRAM);
    proc->payload[5] = 2;
    pop_scope();
}

// Entity E with a generic and a port, architecture A of E with a signal, a
// process, a block with a generic map, a component, a configuration
// specification and an alias; configuration C of E.
void design() {
    // Units are declared at library level, so each region opened here is popped before the next
    // unit starts: E first, then A with everything inside it, then C.
    symbol_t* e = fixture::region("E", SK_ENTITY);
    fixture::open_region(e);
    symbol_t* g = define_symbol(id("G"), SK_GENERIC);
    value_of(g)->kind = VK_DISCRETE;
    value_of(g)->type = integer_type;
    value_of(g)->default_expr = leaf(anonymous_int(4));
    symbol_t* clk = define_symbol(id("CLK"), SK_SIGNAL);
    clk->flags |= 1;
    set_word(clk, 1, standard(ID_BIT));
    pop_scope();
    set_word(e, 4, cells({g}));
    set_word(e, 5, cells({clk}));

    symbol_t* a = fixture::region("A", SK_ARCHITECTURE);
    set_word(a, 1, e);
    // Architecture and entity point at each other, A to E through word 1 and E to A through word
    // 6. The writer therefore meets one of them while it is still busy with the other.
    set_word(e, 6, a);
    fixture::open_region(a);
    symbol_t* s = define_symbol(id("S"), SK_SIGNAL);
    set_word(s, 1, standard(ID_BIT_VECTOR));
    // Default: S'LENGTH + F(G => 3) with a slice and an aggregate around.
    symbol_t* attr = new_symbol(SK_ATTRIBUTE_NAME);
    set_word(attr, 0, clk);
    set_word(attr, 1, standard(ID_BIT));  // any attribute symbol
    symbol_t* slice = new_symbol(SK_SLICE_NAME);
    set_word(slice, 0, s);
    set_word(slice, 1, int_range(0, 3));
    symbol_t* assoc = new_symbol(SK_ASSOCIATION);
    // This association carries its actual as an expression in word 2, with payload word 1 set to
    // 2. The port maps further down leave both unset and carry a symbol in word 3 instead.
    assoc->payload[1] = 2;
    set_word(assoc, 2, leaf(anonymous_int(3)));
    // A designator is a bare block of words, not a symbol. Only the name is set, so its operand
    // word stays unused here; the block for the converted formal below fills both.
    auto* designator = static_cast<word_t*>(alloc_node(DESIGNATOR_WORDS * sizeof(word_t)));
    designator[DESIGNATOR_NAME] = id("G");
    set_word(assoc, 6, designator);
    symbol_t* call = new_symbol(SK_CALL);
    set_word(call, 0, standard(ID_NOW));
    set_word(call, 1, cells({assoc, slice}));
    symbol_t* aggr = new_symbol(SK_AGGREGATE);
    set_word(aggr, 0, standard(ID_BIT_VECTOR));
    auto* el1 = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    auto* el2 = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    auto* c1 = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    auto* c2 = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    auto* c3 = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    auto* c4 = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    // The four choices cover a symbol, a range, an expression and others. The first three are
    // chained on el1, which has a value; the last stands alone on el2, whose missing value checks
    // that a null expression is kept.
    c1->kind = CHOICE_SIMPLE;
    c1->symbol = g;
    c2->kind = CHOICE_RANGE;
    c2->range = int_range(1, 2);
    c3->kind = CHOICE_EXPR;
    c3->expr = leaf(anonymous_int(5));
    c1->next = c2;
    c2->next = c3;
    c4->kind = CHOICE_OTHERS;
    el1->choices = c1;
    el1->expr = leaf(attr);
    el2->choices = c4;  // no value
    el1->next = el2;
    set_word(aggr, 1, el1);
    // The tree has the call on the left and, on the right, a node with only a left operand. Its
    // null right side exercises the short form that OperandEncoding checks byte by byte.
    set_word(s, 2, node(14, leaf(call), node(3, leaf(aggr), nullptr)));

    symbol_t* process = fixture::region("P1", SK_PROCESS);
    fixture::open_region(process);
    symbol_t* v = define_symbol(id("V"), SK_VARIABLE);
    set_word(v, 1, integer_type);
    pop_scope();

    symbol_t* comp = fixture::region("COMP", SK_COMPONENT);
    fixture::open_region(comp);
    symbol_t* cp = define_symbol(id("CP"), SK_SIGNAL);
    set_word(cp, 1, standard(ID_BIT));
    pop_scope();
    set_word(comp, 3, cells({cp}));

    // A block whose generic map is an association symbol and whose port
    // map converts its formal with a function.
    symbol_t* blk = fixture::region("BLK", SK_BLOCK);
    symbol_t* map = new_symbol(SK_ASSOCIATION);
    map->payload[1] = 2;
    set_word(map, 2, leaf(anonymous_int(1)));
    set_word(map, 3, g);
    set_word(map, 5, integer_type);
    // The same block as in the call's association above, so two associations share one designator.
    set_word(map, 6, designator);
    set_word(blk, 3, cells({map}));
    symbol_t* to_bit = fixture::region("TO_BIT", SK_SUBPROGRAM);
    auto* converted = static_cast<word_t*>(alloc_node(DESIGNATOR_WORDS * sizeof(word_t)));
    converted[DESIGNATOR_NAME] = id("CLK");
    // The formal CLK is wrapped by the function TO_BIT: the name word gives the formal and the
    // operand word the subprogram that converts it.
    converted[DESIGNATOR_OPERAND] = reinterpret_cast<word_t>(to_bit);
    symbol_t* port_map = new_symbol(SK_ASSOCIATION);
    set_word(port_map, 3, s);
    set_word(port_map, 5, standard(ID_BIT));
    set_word(port_map, 6, converted);
    port_map->flags |= 0x20;
    // A port mapped to an element of a signal: the name node travels as a
    // name record of its own.
    symbol_t* element = new_symbol(SK_INDEXED_NAME);
    set_word(element, 0, s);
    auto* element_index = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
    element_index->expr = leaf(anonymous_int(3));
    set_word(element, 1, element_index);
    symbol_t* part_map = new_symbol(SK_ASSOCIATION);
    set_word(part_map, 3, element);
    set_word(part_map, 5, standard(ID_BIT));
    // BLK keeps its generic map in word 3 and its port map in word 4. The port map mixes a plain
    // signal with an element of the same signal, so both kinds of actual pass through one list.
    set_word(blk, 4, cells({port_map, part_map}));

    symbol_t* config_spec = define_symbol(ID_ANONYMOUS, SK_CONFIG_SPEC);
    auto* binding = static_cast<word_t*>(alloc_node(BINDING_WORDS * sizeof(word_t)));
    binding[BINDING_UNIT] = reinterpret_cast<word_t>(e);
    binding[BINDING_ARCHITECTURE] = reinterpret_cast<word_t>(a);
    set_word(config_spec, 3, binding);
    set_word(config_spec, 2, comp);
    // Each new cell goes in front of the list, so the labels are given backwards: after U3, U2 and
    // U1 the list reads U1, U2, U3.
    word_t* labels = nullptr;
    for (const char* label : {"U3", "U2", "U1"}) {
        auto* cell = static_cast<word_t*>(alloc_node(LABEL_CELL_WORDS * sizeof(word_t)));
        cell[LABEL_NAME] = id(label);
        cell[LABEL_NEXT] = reinterpret_cast<word_t>(labels);
        labels = cell;
    }
    set_word(config_spec, 1, labels);

    // An alias of an indexed name.
    symbol_t* indexed = new_symbol(SK_INDEXED_NAME);
    set_word(indexed, 0, s);
    auto* index = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
    index->expr = leaf(anonymous_int(2));
    set_word(indexed, 1, index);
    symbol_t* alias = define_symbol(id("AL"), SK_ALIAS);
    set_word(alias, 1, standard(ID_BIT));
    set_word(alias, 2, indexed);
    pop_scope();

    // Comes after the pop of A, so C is declared at library level beside E and A rather than
    // inside the architecture.
    symbol_t* conf = define_symbol(id("C"), SK_CONFIGURATION);
    auto* item = static_cast<word_t*>(alloc_node(CONFIG_ITEM_WORDS * sizeof(word_t)));
    item[CONFIG_SYMBOL] = reinterpret_cast<word_t>(a);
    // A second item nested below the one for A: it names BLK and carries a range, 1 to 2. The
    // outer item has no range, so both forms are written.
    auto* nested = static_cast<word_t*>(alloc_node(CONFIG_ITEM_WORDS * sizeof(word_t)));
    nested[CONFIG_SYMBOL] = reinterpret_cast<word_t>(blk);
    nested[CONFIG_RANGE] = reinterpret_cast<word_t>(int_range(1, 2));
    item[CONFIG_NESTED] = reinterpret_cast<word_t>(nested);
    set_word(conf, 3, item);
}

// A package used by an entity's context chain.
void context_chain() {
    // The package has to be closed before USER is made, so that both become units of the same
    // file. The context item then holds a pointer from one unit to the other, which must lead to
    // the unit read from this file.
    symbol_t* p = package("UTIL");
    constant("K", VK_DISCRETE, integer_type);
    pop_scope();
    symbol_t* e = fixture::region("USER", SK_ENTITY);
    auto* item = static_cast<word_t*>(alloc_node(CONTEXT_ITEM_WORDS * sizeof(word_t)));
    item[CONTEXT_UNIT] = reinterpret_cast<word_t>(p);
    set_word(e, 2, item);
}

// Maps whose actuals are name nodes rather than declared symbols: an
// attribute name (`S'LOW`), an individual association's aggregate and an
// element of a signal (`S(3)`).
void name_node_actuals() {
    package("NAMES");
    symbol_t* s = define_symbol(id("S"), SK_SIGNAL);
    set_word(s, 1, standard(ID_BIT_VECTOR));
    symbol_t* attr = new_symbol(SK_ATTRIBUTE_NAME);
    set_word(attr, 0, s);
    set_word(attr, 1, standard(ID_BIT));
    symbol_t* indexed = new_symbol(SK_INDEXED_NAME);
    set_word(indexed, 0, s);
    auto* index = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
    index->expr = leaf(anonymous_int(3));
    set_word(indexed, 1, index);
    symbol_t* aggr = new_symbol(SK_AGGREGATE);
    set_word(aggr, 0, standard(ID_BIT_VECTOR));
    // The aggregate has a single element: choice 2 with value 1, both anonymous constants.
    auto* element = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    auto* choice = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    choice->kind = CHOICE_EXPR;
    choice->expr = leaf(anonymous_int(2));
    element->choices = choice;
    element->expr = leaf(anonymous_int(1));
    set_word(aggr, 1, element);
    std::vector<symbol_t*> associations;
    // The actual goes into word 3 in each case, although none of the three is a declared symbol.
    // The first two end up in the block's word 3 list and the last in its word 4 list, so both
    // maps are tried with name nodes.
    for (symbol_t* actual : {attr, aggr, indexed}) {
        symbol_t* association = new_symbol(SK_ASSOCIATION);
        set_word(association, 3, actual);
        set_word(association, 5, standard(ID_BIT_VECTOR));
        associations.push_back(association);
    }
    symbol_t* blk = fixture::region("BLK", SK_BLOCK);
    set_word(blk, 3, cells({associations[0], associations[1]}));
    set_word(blk, 4, cells({associations[2]}));
    pop_scope();
}

// A builder runs in a freshly started environment and leaves at least one unit in the
// library-level scope. It must pop every region it opened.
struct RoundTripCase {
    const char* name;
    void (*build)();
};

// The name is what a failure prints as its trace. A new builder is covered by adding a row; the
// test itself needs no change.
const RoundTripCase round_trip_cases[] = {
    {"empty package", empty_package},
    {"scalar types, units and constants of every value kind", scalar_types},
    {"records, arrays, access and file types, record value", composite_types},
    {"expression, physical and linked ranges", ranges},
    {"subprograms with parameters", subprograms},
    {"entity, architecture, configuration and their contents", design},
    {"context chain naming a unit of the same file", context_chain},
    {"association actuals that are name nodes", name_node_actuals},
};

// Gives each test a fresh environment and a scratch directory of its own. TearDown clears the
// stream globals because an ASSERT that fails inside write_object returns before they are reset,
// and sets the language mode back for tests that changed it.
class ObjectFile : public ::testing::Test {
protected:
    void SetUp() override { objects::start(); }
    void TearDown() override {
        object_stream = code_file = nullptr;
        vhdl93 = 1;
    }
    ScratchDir scratch;
};

// Turns units into text so that two symbol graphs can be compared although their addresses differ.
// One Lister serves all units of a call and a new one is made for the next call, so both listings
// of a comparison start from the same state.
std::string listing(const std::vector<symbol_t*>& units) {
    structure::Lister lister;
    std::string out;
    for (symbol_t* u : units) {
        out += lister.of(u);
        out += "\n";
    }
    return out;
}

// Builds each case, lists it, writes it, reads it back and compares the two listings. Then it
// checks the number, kinds and names of the units, which pins their order separately from the
// text.
TEST_F(ObjectFile, RoundTripGivesTheSameStructure) {
    for (const RoundTripCase& c : round_trip_cases) {
        SCOPED_TRACE(c.name);
        // SetUp prepared the environment for the first row only. Without a new start the units of
        // the earlier rows would still be in the library scope and be written again.
        objects::start();
        c.build();
        std::vector<symbol_t*> written = objects::library_units();
        ASSERT_FALSE(written.empty());
        // Listed before writing, so the text shows the structure as it was built, whatever the
        // writer changes in the symbols. The override test below shows that it can change them.
        std::string before = listing(written);
        std::string path = scratch.at("roundtrip.an");
        objects::write_object(path);
        std::vector<symbol_t*> read = objects::read_object_units(path);
        EXPECT_EQ(listing(read), before);
        // The file's units are those of the scope, in its order.
        ASSERT_EQ(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i]->kind, written[i]->kind);
            EXPECT_EQ(read[i]->name, written[i]->name);
        }
    }
}

TEST_F(ObjectFile, UnitsComeBackInTheOrderOfTheUnitTable) {
    // Declarations are kept newest first: the configuration, then the
    // architecture, then the entity.
    design();
    std::string first = scratch.at("first.an");
    objects::write_object(first);
    // A new environment drops the units built above, so what is found from here on comes from the
    // file.
    objects::start();
    std::vector<symbol_t*> units = objects::read_object_units(first);
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units.front()->name, id("C"));
    EXPECT_EQ(units.back()->name, id("E"));
    // The instance labels U1, U2, U3 of the configuration specification
    // come back as U3, U2, U1.
    symbol_t* arch = units[1];
    // The specification has no name of its own, only ID_ANONYMOUS, so it is searched for by kind
    // in the architecture's declarations.
    symbol_t* config_spec = nullptr;
    for (decl_link_t* l = ident_scope(arch)->first; l; l = l->next)
        if (l->symbol->kind == SK_CONFIG_SPEC) config_spec = l->symbol;
    ASSERT_NE(config_spec, nullptr);
    std::string labels;
    for (auto* c = reinterpret_cast<word_t*>(config_spec->payload[1]); c; c = reinterpret_cast<word_t*>(c[LABEL_NEXT]))
        labels += std::string(ident_name((int32_t)c[LABEL_NAME])) + " ";
    EXPECT_EQ(labels, "U3 U2 U1 ");
}

// ---- record order and object numbers ----------------------------------------------

std::vector<std::string> andump_lines(const std::string& path) {
    // A failed run is recorded with EXPECT, which does not stop the test. The caller gets whatever
    // was printed and must check the number of lines before it indexes them.
    RunResult r = run_tool(tool_path("andump"), {path}, ".");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return lines_of(r.out);
}

// Keeps the record lines and drops those of code 51, which stand in the file even when the design
// is empty. The space after the number matters: without it the test would also match longer codes
// that begin with 51.
std::vector<std::string> records_of(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("record ", 0) == 0 && l.rfind("record 51 ", 0) != 0) out.push_back(l);
    return out;
}

// Checks the exact order of the first nine records. The literals refer to their type, so T has to
// get its number in a record of its own before its full record can follow.
TEST_F(ObjectFile, EnumerationTypeIsAnnouncedByAForwardRecord) {
    package("P");
    symbol_t* t = fixture::enumeration("T", {id("X"), id("Y")});
    pop_scope();
    (void)t;
    std::string path = scratch.at("enum.an");
    objects::write_object(path);
    std::vector<std::string> recs = records_of(andump_lines(path));
    // 12 for T, then per literal (last cell first) its payload 3, its 47 and
    // its cell 49, then T's record 2 and T's 47 with the announced number.
    std::vector<std::string> codes;
    // Skips the seven characters of "record " and takes the text up to the next space, so a line
    // that begins "record 12 " gives "12".
    for (const std::string& r : recs) codes.push_back(r.substr(7, r.find(' ', 7) - 7));
    std::vector<std::string> expected_prefix = {"12", "3", "47", "49", "3", "47", "49", "2", "47"};
    // An ASSERT, because the lines below index up to recs[8] and would run past a shorter list.
    ASSERT_GE(codes.size(), expected_prefix.size());
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 9), expected_prefix);
    // Takes the text from the number sign to the end of the forward record. The ninth record must
    // show the same text at its own number sign, which ties T's declaration to the number
    // announced at the start.
    std::string forward_number = recs[0].substr(recs[0].find('#'));
    EXPECT_EQ(recs[8].substr(recs[8].find('#'), forward_number.size()), forward_number);
}

// T is reached three times: as a declaration of P and as the type of C1 and of C2. Only one type
// record may appear, with both constants written in full beside it.
TEST_F(ObjectFile, SharedTypeIsWrittenOnce) {
    package("P");
    symbol_t* t = fixture::enumeration("T", {id("X"), id("Y")});
    constant("C1", VK_DISCRETE, t);
    constant("C2", VK_DISCRETE, t);
    pop_scope();
    std::string path = scratch.at("shared.an");
    objects::write_object(path);
    int type_records = 0, constant_records = 0;
    for (const std::string& r : records_of(andump_lines(path))) {
        // The trailing space in "record 2 " keeps codes such as 20 or 21 out of the count; the
        // same holds for 16.
        if (r.rfind("record 2 ", 0) == 0) ++type_records;
        if (r.rfind("record 16 ", 0) == 0) ++constant_records;
    }
    EXPECT_EQ(type_records, 1);
    EXPECT_EQ(constant_records, 2);
}

TEST_F(ObjectFile, RenumberStartsAtOneAndFollowsTheOrderOfWriting) {
    empty_package();
    // Set after the fixture's start, which clears this switch. The package is the first thing
    // written, so the unit gets number 1 and its payload number 2.
    renumber = 1;
    std::string path = scratch.at("renumbered.an");
    objects::write_object(path);
    std::vector<std::string> lines = andump_lines(path);
    auto unit = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("  unit", 0) == 0; });
    ASSERT_NE(unit, lines.end());
    EXPECT_EQ(unit->rfind("  unit #1 ", 0), 0u) << *unit;
    EXPECT_NE(unit->find(" #2 "), std::string::npos) << *unit;  // the payload
}

TEST_F(ObjectFile, NameNodeInADeclarationListIsLeftOut) {
    symbol_t* p = package("P");
    constant("K", VK_DISCRETE, integer_type);
    // Puts a name node into P's declaration list next to K. It is no declaration, so the reader
    // must find a list with K alone.
    declare_symbol(new_symbol(SK_SELECTED_NAME));
    pop_scope();
    std::string path = scratch.at("names.an");
    objects::write_object(path);
    std::vector<symbol_t*> units = objects::read_object_units(path);
    ASSERT_EQ(units.size(), 1u);
    scope_t* decls = ident_scope(units[0]);
    ASSERT_NE(decls->first, nullptr);
    EXPECT_EQ(decls->first->symbol->name, id("K"));
    EXPECT_EQ(decls->first->next, nullptr);
    (void)p;
}

// ---- the elaborator's switches ----------------------------------------------------

// An entity of another library, with a declaration of its own.
symbol_t* foreign_entity() {
    // Built from bare nodes instead of the fixture helpers, so the entity is not declared in the
    // library scope and write_object does not treat it as a unit of the file. It is reached only
    // through what refers to it.
    symbol_t* e = new_symbol_node();
    e->name = id("FAR");
    e->kind = SK_ENTITY;
    e->library = id("OTHERLIB");
    // The kind is set before this call, which has nothing but the symbol itself to tell it what
    // payload is needed.
    alloc_payload(e);
    scope_t* decls = new_scope();
    symbol_t* k = new_symbol_node();
    k->name = id("FAR_K");
    k->kind = SK_SIGNAL;
    k->library = e->library;
    alloc_payload(k);
    set_word(k, 1, standard(ID_BIT));
    // Links FAR_K as the only declaration. It is there to be missed: the test below expects the
    // scope to come back empty.
    decls->first = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
    decls->first->symbol = k;
    set_word(e, 1, decls);
    return e;
}

// A configuration specification in ARCH is bound to an entity of another library. The entity's
// name and library have to survive, since they identify it, while its contents stay in the file of
// that library.
TEST_F(ObjectFile, BoundUnitOfAnotherFileTravelsWithoutItsDeclarations) {
    symbol_t* far = foreign_entity();
    symbol_t* a = fixture::region("ARCH", SK_ARCHITECTURE);
    fixture::open_region(a);
    symbol_t* comp = fixture::region("COMP", SK_COMPONENT);
    symbol_t* config_spec = define_symbol(ID_ANONYMOUS, SK_CONFIG_SPEC);
    auto* binding = static_cast<word_t*>(alloc_node(BINDING_WORDS * sizeof(word_t)));
    // Only the unit word is set. The binding names no architecture, and the writer must accept
    // that.
    binding[BINDING_UNIT] = reinterpret_cast<word_t>(far);
    set_word(config_spec, 3, binding);
    set_word(config_spec, 2, comp);
    pop_scope();
    std::string path = scratch.at("bound.an");
    objects::write_object(path);
    std::vector<symbol_t*> units = objects::read_object_units(path);
    ASSERT_EQ(units.size(), 1u);
    symbol_t* read_spec = find_in_scope(ident_scope(units[0]), ID_ANONYMOUS);
    ASSERT_NE(read_spec, nullptr);
    ASSERT_EQ(read_spec->kind, SK_CONFIG_SPEC);
    auto* read_binding = reinterpret_cast<word_t*>(read_spec->payload[3]);
    auto* read_far = reinterpret_cast<symbol_t*>(read_binding[BINDING_UNIT]);
    ASSERT_NE(read_far, nullptr);
    EXPECT_EQ(read_far->name, id("FAR"));
    EXPECT_EQ(read_far->library, id("OTHERLIB"));
    // The scope exists but has no entry, although FAR_K was declared in the entity that was
    // written.
    EXPECT_EQ(ident_scope(read_far)->first, nullptr);
}

TEST_F(ObjectFile, ConfigurationSpecificationWithoutBindingReadsBackWithAnEmptyOne) {
    symbol_t* a = fixture::region("ARCH", SK_ARCHITECTURE);
    fixture::open_region(a);
    // Word 3, the place of the binding, is never set for this symbol.
    symbol_t* config_spec = define_symbol(ID_ANONYMOUS, SK_CONFIG_SPEC);
    set_word(config_spec, 2, fixture::region("COMP", SK_COMPONENT));
    pop_scope();
    std::string path = scratch.at("unbound.an");
    objects::write_object(path);
    std::vector<symbol_t*> units = objects::read_object_units(path);
    symbol_t* read_spec = find_in_scope(ident_scope(units.at(0)), ID_ANONYMOUS);
    ASSERT_NE(read_spec, nullptr);
    auto* binding = reinterpret_cast<word_t*>(read_spec->payload[3]);
    ASSERT_NE(binding, nullptr);
    // The reader supplies a block of words even though none was written. Code that handles a
    // specification can follow word 3 and then test the single words for 0.
    for (int w = BINDING_UNIT; w <= BINDING_PORT_MAP; ++w) EXPECT_EQ(binding[w], 0) << w;
}

TEST_F(ObjectFile, LibraryOverrideAndForceLocal) {
    package("P");
    symbol_t* v = define_symbol(id("V"), SK_SIGNAL);
    set_word(v, 1, integer_type);
    pop_scope();
    symbol_t* far = foreign_entity();
    // Both switches are set after the fixture's start, which clears them, and before writing,
    // which is when they take effect.
    library_override = id("ELAB");
    force_local = 1;
    std::string path = scratch.at("override.an");
    objects::write_object(path, [&] { dump_expr(far); });
    // The override is stored in the symbol in memory, not only in the file, so after writing V
    // belongs to ELAB for the rest of the process.
    EXPECT_EQ(v->library, id("ELAB"));
    // The foreign entity is referenced by number, not by name.
    std::string bytes = objects::bytes_of(path);
    // The last 12 bytes are three 4-byte integers: 0 for a reference by number, the entity's
    // number, and 29, the end tag that write_object adds after the callback.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), objects::le(0) + objects::le(far->id) + objects::le(29));
}

// ---- predefined references ------------------------------------------------------

TEST_F(ObjectFile, PredefinedReferencesResolveToTheReadersOwnSymbols) {
    package("P");
    symbol_t* textio_read = nullptr;
    // Several subprograms of the package can share a name, so the wanted one is picked by its
    // payload word 5, here -4, instead of by name.
    for (decl_link_t* l = ident_scope(textio_package)->first; l; l = l->next)
        if (l->symbol->kind == SK_SUBPROGRAM && l->symbol->payload[5] == -4) textio_read = l->symbol;
    ASSERT_NE(textio_read, nullptr);
    // A type, a subprogram, a subprogram of the text package and another type of STANDARD. They
    // are stored as the variables' word 1 merely because that word holds a reference; NOW is not a
    // type.
    symbol_t* uses[] = {integer_type, standard(ID_NOW), textio_read, standard(id("FILE_OPEN_KIND"))};
    const char* names[] = {"U1", "U2", "U3", "U4"};
    for (int i = 0; i < 4; ++i) {
        symbol_t* v = define_symbol(id(names[i]), SK_VARIABLE);
        set_word(v, 1, uses[i]);
    }
    pop_scope();
    std::string path = scratch.at("predefined.an");
    objects::write_object(path);
    std::vector<symbol_t*> units = objects::read_object_units(path);
    ASSERT_EQ(units.size(), 1u);
    int found = 0;
    for (decl_link_t* l = ident_scope(units[0])->first; l; l = l->next) {
        for (int i = 0; i < 4; ++i) {
            if (l->symbol->name == id(names[i])) {
                // Compares addresses, not names: the file must lead to the very symbol this
                // process already has, or type comparisons by pointer would fail after reading.
                EXPECT_EQ(reinterpret_cast<symbol_t*>(l->symbol->payload[1]), uses[i]) << names[i];
                ++found;
            }
        }
    }
    // Without this count the test would pass if the variables were missing altogether, since the
    // loop would then compare nothing.
    EXPECT_EQ(found, 4);
}

// ---- operand encoding -------------------------------------------------------------

class OperandEncoding : public ObjectFile {
protected:
    // Writes with `write` into a file, then reads it back with `read` under
    // the maps of an empty file (no identifier table, no objects but those
    // registered by `prepare`).
    std::string written_bytes(const std::function<void()>& write) {
        // Opens the code file directly, without header or symbol section, so the result holds just
        // what the callback wrote. The file is closed before it is read, because buffered bytes
        // might not have reached it otherwise.
        std::string path = scratch.at("operands.bin");
        code_file = fopen(path.c_str(), "wb");
        write();
        fclose(code_file);
        code_file = nullptr;
        return objects::bytes_of(path);
    }
};

TEST_F(OperandEncoding, ByteExactForms) {
    // Three rows dump this one symbol and each expects its full form of five integers, 20 bytes.
    // An anonymous constant must therefore not shrink to a reference after its first use.
    symbol_t* five = anonymous_int(5);
    // Written as operator 3 with flag 0, then the left leaf as 0, 0 and its operand's five
    // integers, then -1 for the missing right side: ten integers, 40 bytes.
    expr_t* unary = node(3, leaf(five), nullptr);
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string bytes;
    } cases[] = {
        {"null operand", [] { dump_expr(nullptr); }, objects::le(-1)},
        {"anonymous INTEGER 5", [&] { dump_expr(five); },
         objects::le(16) + objects::le(0) + objects::le(0) + objects::le(integer_type->id) + objects::le(5)},
        {"single leaf", [&] { dump_expr_tree(leaf(five, true)); },
         objects::le(0) + objects::le(1) + objects::le(16) + objects::le(0) + objects::le(0) +
             objects::le(integer_type->id) + objects::le(5)},
        {"node with only a left subtree ends with -1", [&] { dump_expr_tree(unary); },
         objects::le(3) + objects::le(0) + objects::le(0) + objects::le(0) + objects::le(16) + objects::le(0) +
             objects::le(0) + objects::le(integer_type->id) + objects::le(5) + objects::le(-1)},
        {"operand list a, b", [&] { dump_expr_list(cells({integer_type, real_type})); },
         objects::le(0) + objects::le(integer_type->id) + objects::le(0) + objects::le(real_type->id) + objects::le(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written_bytes(c.write), c.bytes);
    }
}

// The name P.K is not written as a name node. The writer looks K up in P and writes the plain
// two-integer reference to the declaration, 0 and its number.
TEST_F(OperandEncoding, SelectedNameWithPackagePrefixWritesTheDeclaration) {
    symbol_t* p = package("P");
    symbol_t* k = constant("K", VK_DISCRETE, integer_type);
    pop_scope();
    symbol_t* sel = new_symbol(SK_SELECTED_NAME);
    set_word(sel, 0, p);
    // Holds the identifier of K, not a pointer to its symbol, so the writer has to search the
    // prefix to find the declaration.
    sel->payload[1] = id("K");
    sel->flags |= SF_NAME_SUFFIX;
    EXPECT_EQ(written_bytes([&] { dump_expr(sel); }), objects::le(0) + objects::le(k->id));
}

TEST_F(OperandEncoding, ExternalReferencesAreInternedOnce) {
    // One external reference as five integers: code 32, name, library, 0 and the number -7. It is
    // put together before write_object runs, so FOO and IEEE already have ids when the identifier
    // table is dumped.
    std::string bytes = objects::le(32) + objects::le(id("FOO")) + objects::le(id("IEEE")) + objects::le(0) +
                        objects::le(-7);
    // Identifier ids of 500 and more must be in the file's table; a file
    // whose table maps them to themselves is made by reading one.
    empty_package();
    std::string obj = scratch.at("ext.an");
    objects::write_object(obj, [&] {
        code_file = object_stream;
        fwrite(bytes.data(), 1, bytes.size(), object_stream);
        fwrite(bytes.data(), 1, bytes.size(), object_stream);
    });
    symbol_t* first = nullptr;
    symbol_t* second = nullptr;
    // Both references are read inside the callback because the stream is closed and cleared as
    // soon as read_object_units returns.
    objects::read_object_units(obj, [&] {
        read_expr(&first);
        read_expr(&second);
    });
    ASSERT_NE(first, nullptr);
    // The same record stands in the file twice, yet both reads must give one symbol, so that
    // references can be compared by address.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->kind, SK_EXTERNAL_REF);
    EXPECT_EQ(first->name, id("FOO"));
    EXPECT_EQ(first->library, id("IEEE"));
    EXPECT_EQ(first->id, -7);
}

TEST_F(OperandEncoding, AnonymousSymbolOfAnotherLibraryIsCopiedOnce) {
    // Two references to one anonymous subtype of another library: one
    // working copy, written once, and a file that reads back.
    symbol_t* foreign = new_symbol(SK_SUBTYPE);
    foreign->library = id("IEEE");
    set_word(foreign, 1, integer_type);
    set_word(foreign, 2, int_range(0, 7));
    package("P");
    symbol_t* s1 = define_symbol(id("S1"), SK_SIGNAL);
    symbol_t* s2 = define_symbol(id("S2"), SK_SIGNAL);
    set_word(s1, 1, integer_type);
    set_word(s2, 1, integer_type);
    symbol_t* conv1 = new_symbol(SK_CALL);
    // S1 reaches the foreign subtype through a call, S2 directly as its default, and the code
    // stream names it once more. All three must end at one copy.
    set_word(conv1, 0, foreign);
    set_word(s1, 2, leaf(conv1));
    set_word(s2, 2, leaf(foreign));
    pop_scope();
    std::string path = scratch.at("copies.an");
    objects::write_object(path, [&] { dump_expr(foreign); });
    std::vector<symbol_t*> units;
    symbol_t* from_code = nullptr;
    units = objects::read_object_units(path, [&] { read_expr(&from_code); });
    ASSERT_EQ(units.size(), 1u);
    symbol_t* read_s2 = find_in_scope(ident_scope(units[0]), id("S2"));
    ASSERT_NE(read_s2, nullptr);
    symbol_t* copy = reinterpret_cast<expr_t*>(read_s2->payload[2])->leaf;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, SK_SUBTYPE);
    // The original belongs to IEEE, but the copy carries no library: it has become part of this
    // file.
    EXPECT_EQ(copy->library, 0);
    // The reference from the code stream gives the symbol read in the symbol section, since the
    // reader's maps still hold while the callback runs.
    EXPECT_EQ(from_code, copy);
    symbol_t* read_s1 = find_in_scope(ident_scope(units[0]), id("S1"));
    symbol_t* call = reinterpret_cast<expr_t*>(read_s1->payload[2])->leaf;
    EXPECT_EQ(reinterpret_cast<symbol_t*>(call->payload[0]), copy);
}

TEST_F(OperandEncoding, CodeStreamRecordsRoundTrip) {
    // Statement records share the operand encoding: a unit section with a
    // wait, a variable assignment and a case statement, written after the
    // symbol section and read back under the same maps.
    package("P");
    symbol_t* v = define_symbol(id("V"), SK_VARIABLE);
    set_word(v, 1, integer_type);
    pop_scope();
    expr_t* condition = node(18, leaf(v), leaf(anonymous_int(3)));
    auto* choice = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
    choice->kind = CHOICE_RANGE;
    choice->range = int_range(0, 9);
    std::string path = scratch.at("code.an");
    objects::write_object(path, [&] {
        write_unit_tag(code_file, UNIT_PACKAGE);
        dump_expr(v);
        // A statement head is the kind followed by a line number. The reading side takes it apart
        // with read_stmt_kind and read_int, so 12 must come back as the second value.
        write_stmt_head(code_file, STMT_WAIT, 12);
        dump_expr_list(cells({v}));
        dump_expr_tree(condition);
        // A wait without a timeout still writes its empty tree, because the reader expects one at
        // this place.
        dump_expr_tree(nullptr);
        write_stmt_head(code_file, STMT_VARIABLE_ASSIGN, 13);
        dump_expr(v);
        dump_expr_tree(node(14, leaf(v), leaf(anonymous_int(1))));
        write_stmt_head(code_file, STMT_CASE, 14);
        dump_expr_tree(leaf(v));
        dump_expr(integer_type);
        write_int(code_file, STMT_CASE_ALT);
        dump_choices(choice);
        // Three list ends in a row. The reading side takes the first as a bare -1 and the other
        // two as STMT_LIST_END, so one end more or less would shift everything that follows.
        write_list_end(code_file);
        write_list_end(code_file);
        write_list_end(code_file);
    });
    std::string got;
    objects::read_object_units(path, [&] {
        structure::Lister lister;
        // The stream has no lengths to skip by, so from here on each read must match the write
        // above it in kind and order.
        EXPECT_EQ(read_unit_tag(), UNIT_PACKAGE);
        symbol_t* unit_v = nullptr;
        read_expr(&unit_v);
        EXPECT_EQ(unit_v->name, id("V"));
        EXPECT_EQ(read_stmt_kind(), STMT_WAIT);
        EXPECT_EQ(read_int(), 12);
        list_cell_t* sensitivity = nullptr;
        read_expr_list(&sensitivity);
        ASSERT_NE(sensitivity, nullptr);
        EXPECT_EQ(sensitivity->elem, unit_v);
        EXPECT_EQ(sensitivity->next, nullptr);
        expr_t* cond = nullptr;
        EXPECT_EQ(read_expr_tree(&cond), 1);
        EXPECT_EQ(cond->op, 18);
        EXPECT_EQ(cond->left->leaf, unit_v);
        EXPECT_EQ(reinterpret_cast<value_t*>(cond->right->leaf->payload)->number, 3);
        expr_t* timeout = nullptr;
        // read_expr_tree returns 1 when it read a tree, as for the condition, and 0 for an empty
        // one, which is how a missing timeout is told apart.
        EXPECT_EQ(read_expr_tree(&timeout), 0);
        EXPECT_EQ(read_stmt_kind(), STMT_VARIABLE_ASSIGN);
        EXPECT_EQ(read_int(), 13);
        symbol_t* target = nullptr;
        read_expr(&target);
        EXPECT_EQ(target, unit_v);
        expr_t* value = nullptr;
        read_expr_tree(&value);
        EXPECT_EQ(value->op, 14);
        EXPECT_EQ(read_stmt_kind(), STMT_CASE);
        EXPECT_EQ(read_int(), 14);
        expr_t* selector = nullptr;
        read_expr_tree(&selector);
        symbol_t* type = nullptr;
        read_expr(&type);
        EXPECT_EQ(type, integer_type);
        EXPECT_EQ(read_int(), STMT_CASE_ALT);
        choice_t* choices = nullptr;
        read_choices(&choices, 0);
        ASSERT_NE(choices, nullptr);
        EXPECT_EQ(choices->kind, CHOICE_RANGE);
        EXPECT_EQ(choices->range->left, 0);
        EXPECT_EQ(choices->range->right, 9);
        // int_range stored the ascending direction as one_expr. It comes back as a tree with a
        // leaf, whose payload word 5 holds the 1.
        EXPECT_EQ(choices->range->direction->leaf->payload[5], 1);
        EXPECT_EQ(read_int(), -1);
        EXPECT_EQ(read_stmt_kind(), STMT_LIST_END);
        EXPECT_EQ(read_stmt_kind(), STMT_LIST_END);
        // This tag was not written by the callback above but by write_object after it. Reaching it
        // shows that nothing was left over.
        EXPECT_EQ(read_unit_tag(), UNIT_END_OF_STREAM);
    });
}

TEST_F(OperandEncoding, AggregateChoiceOfAnExternalReferenceBecomesAVariable) {
    empty_package();
    // Built before write_object for the sake of the identifier table: SIG and LIB must have their
    // ids before the table is dumped. The callback runs too late for that.
    std::string ext = objects::le(32) + objects::le(id("SIG")) + objects::le(id("LIB")) + objects::le(0) +
                      objects::le(0);
    std::string path = scratch.at("aggr.an");
    objects::write_object(path, [&] {
        std::string bytes = objects::le(35) + objects::le(-1) +                    // type none
                            objects::le(0) + objects::le(0) + objects::le(-1) +    // empty value
                            objects::le(0) + ext + objects::le(0) + ext +          // two operand choices
                            objects::le(-1) + objects::le(-1);
        fwrite(bytes.data(), 1, bytes.size(), object_stream);
    });
    symbol_t* aggr = nullptr;
    objects::read_object_units(path, [&] { read_expr(&aggr); });
    ASSERT_NE(aggr, nullptr);
    auto* el = reinterpret_cast<aggregate_element_t*>(aggr->payload[1]);
    ASSERT_NE(el, nullptr);
    // The value was written as a leaf without an operand, 0, 0 and -1, and has to come back as no
    // expression at all.
    EXPECT_EQ(el->expr, nullptr);
    ASSERT_NE(el->choices, nullptr);
    // The same record code gives SK_EXTERNAL_REF when read on its own, as in the interning test
    // above. Inside an aggregate's choices it is turned into a variable.
    EXPECT_EQ(el->choices->symbol->kind, SK_VARIABLE);
}

// ---- header ------------------------------------------------------------------------

TEST_F(ObjectFile, LanguageModeByteAndItsCheck) {
    // Of the four combinations only a file written in mode 1 and read in mode 0 is refused. An
    // older-mode file is accepted by both readers.
    struct Case {
        int write_mode;
        int read_mode;
        bool accepted;
        const char* message;
    } cases[] = {
        {1, 1, true, ""},
        {0, 0, true, ""},
        {0, 1, true, ""},
        {1, 0, false, "C0181 : Can not load VHDL'93 object file in VHDL'87 mode"},
    };
    for (const Case& c : cases) {
        // Packs both modes into one number for the failure trace: writing in mode 1 and reading in
        // mode 0 shows as 10.
        SCOPED_TRACE(c.write_mode * 10 + c.read_mode);
        objects::start(c.write_mode);
        empty_package();
        std::string path = scratch.at("mode.an");
        objects::write_object(path);
        EXPECT_EQ((uint8_t)objects::bytes_of(path)[6], c.write_mode ? 0x5D : 0x57);
        // Changed only after the file is complete, so the byte at offset 6 shows the writing mode
        // and the open below is judged by the reading mode.
        vhdl93 = c.read_mode;
        testing::internal::CaptureStdout();
        std::string source;
        FILE* f = open_object_file(path.c_str(), &source);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(f != nullptr, c.accepted);
        if (f) {
            EXPECT_EQ(source, "/src/design.vhd");
            fclose(f);
        } else {
            // A refused file gives a null stream and a printed message, not an exception, which is
            // why the output is captured around the open.
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        }
        vhdl93 = 1;
    }
}

// ---- the analyzer's object file ---------------------------------------------------

TEST(ObjectFileOfTheAnalyzer, EmptyDesignFileGivesACompleteObjectFile) {
    // These tests run the tools as separate processes and look at their output only, so they need
    // a scratch directory but not the fixture's environment.
    ScratchDir scratch;
    scratch.write("empty.vhd", "-- nothing here\n");
    RunResult r = run_tool(tool_path("velmor"), {"empty.vhd"}, scratch.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::vector<std::string> lines = andump_lines(scratch.at("empty.an"));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "header version 9 mode 93");
    EXPECT_EQ(lines[1], "source " + scratch.at("empty.vhd"));
    EXPECT_EQ(lines[2].rfind("identifiers ", 0), 0u);
    auto units = std::find(lines.begin(), lines.end(), "units 0");
    ASSERT_NE(units, lines.end());
    // Counts the unbroken run of code 51 records right after the units line. With n of them, the
    // line at units + 1 + n must be the end of the symbol section; any other record in between
    // would stop the count early and fail that check.
    int predefined = 0;
    for (auto l = units + 1; l != lines.end() && l->rfind("record 51 ", 0) == 0; ++l) ++predefined;
    EXPECT_GT(predefined, 100);
    EXPECT_EQ(*(units + 1 + predefined), "end 60");
    EXPECT_EQ(lines.back(), "code 29");
}

TEST_F(ObjectFile, AnalyzersEntityAndArchitectureReadBack) {
    // Declarations are kept newest first: the architecture's header comes
    // first, and its record names the entity by the entity's unit number.
    scratch.write("e.vhd",
                  "entity e is\n  port (a : in bit; b : out bit_vector(3 downto 0));\nend e;\n"
                  "architecture rtl of e is\n  signal s : integer := 5;\nbegin\nend rtl;\n");
    RunResult r = run_tool(tool_path("velmor"), {"e.vhd"}, scratch.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // The analyzer puts the object file beside the source. Dropping the four characters of ".vhd"
    // and adding ".an" turns the source path into the object path.
    std::vector<symbol_t*> units = objects::read_object_units(scratch.at("e.vhd").substr(0, scratch.at("e.vhd").size() - 4) + ".an");
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->kind, SK_ARCHITECTURE);
    EXPECT_EQ(units[1]->kind, SK_ENTITY);
    // Compares addresses: the architecture must point to the entity read from this same file, not
    // to a second symbol with its name.
    EXPECT_EQ(reinterpret_cast<symbol_t*>(units[0]->payload[1]), units[1]);
    symbol_t* s = find_in_scope(ident_scope(units[0]), id("s"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, SK_SIGNAL);
    EXPECT_EQ(reinterpret_cast<symbol_t*>(s->payload[1]), integer_type);
    int ports = 0;
    // Word 5 of an entity is its port list, as in the design builder; a and b make two cells.
    for (auto* c = reinterpret_cast<list_cell_t*>(units[1]->payload[5]); c; c = c->next) ++ports;
    EXPECT_EQ(ports, 2);
}

TEST_F(ObjectFile, AnalyzersEmptyObjectFileReadsBack) {
    // Every predefined reference the analyzer wrote resolves here.
    scratch.write("empty.vhd", "");
    RunResult r = run_tool(tool_path("velmor"), {"empty.vhd"}, scratch.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    int32_t code = 0;
    // The callback reads the first integer after the symbol section. With no unit in the file this
    // is already the end tag, so the code stream is empty but still closed properly.
    std::vector<symbol_t*> units = objects::read_object_units(scratch.at("empty.an"), [&] { code = read_int(); });
    EXPECT_TRUE(units.empty());
    EXPECT_EQ(code, UNIT_END_OF_STREAM);
}

TEST(ObjectFileOfTheAnalyzer, IndexIsDumpedAsText) {
    ScratchDir scratch;
    scratch.write("empty.vhd", "");
    // The option names the library index, here work.lib in the scratch directory. andump is then
    // given that index instead of an object file and must recognise it by its content or name.
    RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", "empty.vhd"}, scratch.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    RunResult dump = run_tool(tool_path("andump"), {scratch.at("work.lib")}, scratch.path());
    EXPECT_EQ(dump.exit_code, 0) << dump.out;
    // An empty design adds no unit, so the count is 0. at() throws if andump printed nothing,
    // where a plain index would read past the end.
    EXPECT_EQ(lines_of(dump.out).at(0), "index 0");
}

}  // namespace
