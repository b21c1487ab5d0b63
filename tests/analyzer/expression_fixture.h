// Analyzer state for the expression, name, literal and range tests: a fresh
// identifier table, STANDARD visible, a region of test declarations open,
// and a source text fed to the lexer; plus a printer that shows a folded
// expression tree as text.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "aggregates.h"
#include "analyzer.h"
#include "attributes.h"
#include "call_resolution.h"
#include "expressions.h"
#include "folding.h"
#include "core_queries.h"
#include "ident_table.h"
#include "lexer.h"
#include "messages.h"
#include "names.h"
#include "object_header.h"
#include "object_names.h"
#include "parser.h"
#include "predefined.h"
#include "records.h"
#include "scopes.h"
#include "static_values.h"
#include "token_sets.h"
#include "tool_profile.h"
#include "types.h"

namespace expr_fixture {

// Identifiers are compared by interned id throughout, so every name a test passes as text goes
// through here first.
inline int32_t id(const char* text) { return intern_name_id(text); }
// Searches only the scope of the STANDARD package, not the scope stack, so declarations in the
// test region do not affect which symbol is found.
inline symbol_t* standard(int32_t name) { return find_in_scope(ident_scope(standard_package), name); }

// Builds an integer range whose bounds are already known. The direction is not a flag but a
// pointer to one of two shared expressions, one_expr for "to" and zero_expr for "downto", and the
// printers below test it by pointer identity. For example, int_range(7, 0, false, integer_type)
// prints as "7 downto 0".
inline range_t* int_range(int32_t left, int32_t right, bool ascending, symbol_t* base) {
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->left = left;
    r->right = right;
    // The real bounds mirror the integer ones, so both views of the range agree.
    r->left_real = left;
    r->right_real = right;
    r->direction = ascending ? one_expr : zero_expr;
    r->base = base;
    return r;
}

// Layout relied on by type_text: payload[1] is the parent type and payload[2] the range. A null
// name gives a symbol that is not defined in the current scope, as array_type needs for its index.
inline symbol_t* subtype(const char* name, symbol_t* parent, range_t* r) {
    symbol_t* s = name ? define_symbol(id(name), SK_SUBTYPE) : new_symbol(SK_SUBTYPE);
    s->payload[1] = reinterpret_cast<word_t>(parent);
    s->payload[2] = reinterpret_cast<word_t>(r);
    return s;
}

// A constrained array type of one dimension over an INTEGER index.
inline symbol_t* array_type(const char* name, symbol_t* element, int32_t left, int32_t right, bool ascending,
                            symbol_t* from = nullptr) {
    symbol_t* t = name ? define_symbol(id(name), SK_CONSTRAINED_ARRAY) : new_symbol(SK_CONSTRAINED_ARRAY);
    // Payload slots of a constrained array: 1 is the number of dimensions, 2 the element type, 3
    // the unconstrained type it came from, 4 the list of index subtypes. Slot 3 and
    // SF_FROM_UNCONSTRAINED are set together, and only when `from` is given.
    t->payload[1] = 1;
    t->payload[2] = reinterpret_cast<word_t>(element);
    if (from) {
        t->payload[3] = reinterpret_cast<word_t>(from);
        t->flags |= SF_FROM_UNCONSTRAINED;
    }
    symbol_t* index = subtype(nullptr, integer_type, int_range(left, right, ascending, integer_type));
    t->payload[4] = reinterpret_cast<word_t>(new_list_cell(index, nullptr));
    return t;
}

// `mode` is a set of flag bits ORed into the symbol, so flags already set by define_symbol
// survive.
inline symbol_t* object(const char* name, int32_t kind, symbol_t* type, uint32_t mode = 0) {
    symbol_t* s = define_symbol(id(name), kind);
    // Constants and generics keep a whole value_t in their payload, so the type goes into that
    // record's field; other kinds keep a plain type pointer in payload[1].
    if (kind == SK_CONSTANT || kind == SK_GENERIC)
        reinterpret_cast<value_t*>(s->payload)->type = type;
    else
        s->payload[1] = reinterpret_cast<word_t>(type);
    s->flags |= mode;
    return s;
}

inline symbol_t* int_constant(const char* name, int32_t value) {
    symbol_t* c = object(name, SK_CONSTANT, integer_type);
    auto* v = reinterpret_cast<value_t*>(c->payload);
    v->kind = VK_DISCRETE;
    v->number = value;
    v->real = value;
    // A declared constant keeps the expression it was given.
    value_t literal = *v;
    // The literal is copied after kind, number and real are filled in but before default_expr is
    // assigned, so the copy carries the value without pointing back at this new leaf.
    v->default_expr = leaf_expr(value_constant(&literal));
    return c;
}

// Positions follow the order of the initializer list, starting at 0: {"red", "green"} gives red 0
// and green 1. `tail` points at the link to fill next, first payload[1] of the type itself, which
// keeps the list in declaration order without a special case for the first literal.
inline symbol_t* enumeration(const char* name, std::initializer_list<const char*> literals) {
    symbol_t* t = define_symbol(id(name), SK_ENUM_TYPE);
    list_cell_t** tail = reinterpret_cast<list_cell_t**>(&t->payload[1]);
    int32_t position = 0;
    for (const char* text : literals) {
        symbol_t* lit = define_symbol_nocheck(id(text), SK_ENUM_LITERAL);
        auto* v = reinterpret_cast<value_t*>(lit->payload);
        v->number = position++;
        v->type = t;
        *tail = new_list_cell(lit, nullptr);
        tail = &(*tail)->next;
    }
    return t;
}

// A function (result type given) or procedure with in parameters of the
// given names and types; name ids below 500 are operator symbols.
inline symbol_t* subprogram(int32_t name, symbol_t* result, std::vector<std::pair<const char*, symbol_t*>> params) {
    symbol_t* f = define_symbol_nocheck(name, SK_SUBPROGRAM);
    scope_t* scope = new_scope();
    f->payload[1] = 1;
    f->payload[2] = reinterpret_cast<word_t>(scope);
    f->payload[4] = reinterpret_cast<word_t>(result);
    // One counter serves all calls and start() does not reset it, so each subprogram made here
    // gets a different key, even across tests.
    static int32_t key = 1;
    f->payload[5] = key++;
    // The parameters are defined while the subprogram's own scope is on top, so their names land
    // there and not in the test region. The pop_scope after the loop has to match this push, or
    // later declarations would end up inside the subprogram.
    push_scope(scope, f);
    list_cell_t** tail = reinterpret_cast<list_cell_t**>(&f->payload[3]);
    for (auto& p : params) {
        symbol_t* v = define_symbol(id(p.first), SK_VARIABLE);
        v->payload[1] = reinterpret_cast<word_t>(p.second);
        // Both lists matter: payload[3] of the subprogram holds these same parameter symbols in
        // order, while the scope makes them reachable by name.
        v->flags |= 1 | SF_FROM_UNCONSTRAINED;
        *tail = new_list_cell(v, nullptr);
        tail = &(*tail)->next;
    }
    pop_scope();
    return f;
}

// The analyzer state with `text` as the source, the first token read and a
// test region open; `declare` adds the region's declarations.
template <typename F>
inline void start(const std::string& text, F declare, int mode_93 = 1) {
    use_tool_profile(tool_profile_t());
    connect_core_queries();
    init_memory();
    init_predefined_names();
    vhdl93 = mode_93;
    error_count = 0;
    warning_count = 0;
    current_source_name = "t.vhd";
    // The stream of the previous start() stays open until the next one, because the lexer reads
    // from it for the whole test.
    if (analyzer_run().source_stream) fclose(analyzer_run().source_stream);
    analyzer_run().source_stream = tmpfile();
    fwrite(text.data(), 1, text.size(), analyzer_run().source_stream);
    // C requires a repositioning call between writing and reading the same stream; it also takes
    // the lexer back to the first character.
    rewind(analyzer_run().source_stream);
    lexer().start(analyzer_run().source_stream);
    init_scopes();
    build_standard();
    init_predefined_objects();
    // A design unit sees STANDARD (and here TEXTIO) through use clauses.
    push_use_scope(ident_scope(standard_package), standard_package);
    push_use_scope(ident_scope(textio_package), textio_package);
    clear_type_context();
    parser().procedure_call_context = 0;
    symbol_t* region = define_symbol(id("test_region"), SK_BLOCK);
    // The scope is stored in the block's payload before ident_scope(region) asks for it on the
    // next line.
    region->payload[5] = reinterpret_cast<word_t>(new_scope());
    push_scope(ident_scope(region), region);
    // Runs with the region's scope on top and STANDARD already built, so the callback can use
    // standard() and the helpers above. No token has been read yet at this point.
    declare();
    lexer().next();
}

inline void start(const std::string& text) {
    start(text, [] {});
}

// The follow set for parsing a fragment that makes up the entire source text: only the end of file
// may come after it.
inline set_t* end_of_file_follow() {
    set_t* f = get_set(TOKEN_SET_SIZE);
    set_add(f, TK_END_OF_FILE);
    return f;
}

// ---- printing ----

inline std::string value_text(const value_t* v);
inline std::string symbol_text(symbol_t* s);
inline std::string tree_text(const expr_t* e);

// Fifteen significant digits hide binary rounding noise, so 0.1 prints as "0.1". A whole number
// loses its decimal point: 3.0 prints as "3".
inline std::string number_text(double d) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

inline std::string type_text(symbol_t* t) {
    if (!t) return "<none>";
    if (t == error_type) return "<error>";
    // A named type prints as its name whatever its kind, so the recursion through element and
    // parent types stops at the first named one.
    if (t->name != ID_ANONYMOUS) return ident_name(t->name);
    switch (t->kind) {
    case SK_CONSTRAINED_ARRAY: {
        std::string text = "array(";
        auto* index = reinterpret_cast<list_cell_t*>(t->payload[4]);
        // Only the first index is looked at; a missing or non-integer range prints as "?".
        auto* r = index && index->elem ? reinterpret_cast<range_t*>(index->elem->payload[2]) : nullptr;
        if (r && r->kind == RK_INTEGER)
            text += std::to_string(r->left) + (r->direction == zero_expr ? " downto " : " to ") + std::to_string(r->right);
        else
            text += "?";
        return text + ") of " + type_text(reinterpret_cast<symbol_t*>(t->payload[2]));
    }
    case SK_UNCONSTRAINED_ARRAY:
        return "array(<>) of " + type_text(reinterpret_cast<symbol_t*>(t->payload[2]));
    case SK_SUBTYPE:
        return "subtype of " + type_text(reinterpret_cast<symbol_t*>(t->payload[1]));
    default:
        return "anonymous";
    }
}

// Subtypes are stripped first because the literal list hangs on the enumeration type itself. A
// type that is no enumeration, or a position without a literal, falls back to the plain number.
inline std::string enum_literal_text(symbol_t* type, int32_t position) {
    symbol_t* t = strip_subtypes(type);
    if (!t || t->kind != SK_ENUM_TYPE) return std::to_string(position);
    for (auto* c = reinterpret_cast<list_cell_t*>(t->payload[1]); c; c = c->next)
        if (reinterpret_cast<value_t*>(c->elem->payload)->number == position) {
            int32_t name = c->elem->name;
            // Character literals have ids laid out by character code from ID_FIRST_CHARACTER, so
            // offset 65 prints as 'A' in quotes. Offsets below 32 are control characters and print
            // by identifier name instead.
            if (name >= ID_FIRST_CHARACTER && name < ID_FIRST_CHARACTER + 128 && name - ID_FIRST_CHARACTER >= 32)
                return std::string("'") + (char)(name - ID_FIRST_CHARACTER) + "'";
            return ident_name(name);
        }
    return std::to_string(position);
}

inline std::string value_text(const value_t* v) {
    switch (v->kind) {
    case VK_DISCRETE: return enum_literal_text(v->type, v->number);
    case VK_PHYSICAL: return std::to_string(v->physical) + " fs";
    case VK_REAL: return number_text(v->real);
    case VK_STRING: return std::string("\"") + (v->text ? v->text : "") + "\"";
    case VK_DISCRETE_ARRAY: case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY: {
        std::string text = "[";
        // `number` is the element count for array values, not a value. Discrete elements print as
        // positions, not literal names: three elements 1, 0, 1 give "[1,0,1]".
        for (int32_t i = 0; i < v->number; ++i) {
            if (i) text += ",";
            text += v->kind == VK_DISCRETE_ARRAY ? std::to_string(v->numbers[i]) : number_text(v->reals[i]);
        }
        return text + "]";
    }
    default: return "<value kind " + std::to_string(v->kind) + ">";
    }
}

inline std::string symbol_text(symbol_t* s) {
    if (!s) return "<null>";
    if (s == placeholder_constant) return "<error object>";
    switch (s->kind) {
    case SK_CONSTANT:
        // An unnamed constant is a literal or folded result and prints its value; a declared one
        // prints its name. This lets a test tell a folded expression from a reference to a
        // constant.
        if (s->name == ID_ANONYMOUS) return value_text(reinterpret_cast<value_t*>(s->payload));
        return ident_name(s->name);
    case SK_CALL: {
        symbol_t* f = reinterpret_cast<symbol_t*>(s->payload[0]);
        std::string text = std::string("call ") + (f ? ident_name(f->name) : "?") + "(";
        bool first = true;
        for (auto* c = reinterpret_cast<list_cell_t*>(s->payload[1]); c; c = c->next) {
            if (!first) text += ", ";
            first = false;
            symbol_t* a = c->elem;
            // ASSOC_FORM decides which payload slot of the association is valid: an expression
            // tree, or a symbol naming the actual.
            if (a->payload[ASSOC_FORM] == FORM_EXPR)
                text += tree_text(reinterpret_cast<expr_t*>(a->payload[ASSOC_EXPR]));
            else
                text += symbol_text(reinterpret_cast<symbol_t*>(a->payload[ASSOC_NAME]));
        }
        return text + ")";
    }
    case SK_ATTRIBUTE_NAME: {
        symbol_t* attr = reinterpret_cast<symbol_t*>(s->payload[1]);
        auto* arg = reinterpret_cast<expr_t*>(s->payload[3]);
        // Qualified expressions share this symbol kind with attributes, so their special id is
        // mapped to a fixed word, as is the range attribute.
        std::string name = !attr ? "?" : attr->name == QUALIFIED_EXPRESSION_ID ? "qualified"
                                  : attr->name == ID_RANGE_ATTRIBUTE ? "range" : ident_name(attr->name);
        std::string text = symbol_text(reinterpret_cast<symbol_t*>(s->payload[0])) + "'" + name;
        if (arg) text += "(" + tree_text(arg) + ")";
        return text;
    }
    case SK_INDEXED_NAME: {
        std::string text = symbol_text(reinterpret_cast<symbol_t*>(s->payload[0])) + "(";
        bool first = true;
        for (auto* c = reinterpret_cast<index_cell_t*>(s->payload[1]); c; c = c->next) {
            if (!first) text += ", ";
            first = false;
            text += tree_text(c->expr);
        }
        return text + ")";
    }
    case SK_SLICE_NAME: {
        auto* r = reinterpret_cast<range_t*>(s->payload[1]);
        std::string range = "?";
        // An integer range prints its computed bounds; any other kind prints the bound
        // expressions, so unfolded bounds stay visible.
        if (r && r->kind == RK_INTEGER)
            range = std::to_string(r->left) + (r->direction == zero_expr ? " downto " : " to ") + std::to_string(r->right);
        else if (r)
            range = tree_text(r->left_expr) + (r->direction == zero_expr ? " downto " : " to ") + tree_text(r->right_expr);
        return symbol_text(reinterpret_cast<symbol_t*>(s->payload[0])) + "(slice " + range + ")";
    }
    case SK_SELECTED_NAME:
        // With SF_NAME_SUFFIX set, payload[1] is an identifier id, not a pointer; without it the
        // name is a dereference and prints as ".all".
        return symbol_text(reinterpret_cast<symbol_t*>(s->payload[0])) + "." +
               (s->flags & SF_NAME_SUFFIX ? ident_name((int32_t)s->payload[1]) : "all");
    case SK_AGGREGATE:
        return "aggregate";
    default:
        return s->name == ID_ANONYMOUS ? "<anonymous>" : ident_name(s->name);
    }
}

// Every binary node gets its own parentheses, so the text shows the grouping: a plus the product
// of b and 2 gives "(a + (b * 2))". The negated flag is separate from the operator and prints as a
// leading "-" on leaf, unary and binary nodes alike.
inline std::string tree_text(const expr_t* e) {
    if (!e) return "<null>";
    std::string sign = e->negated ? "-" : "";
    if (e->op == OP_LEAF) return sign + symbol_text(e->leaf);
    // Indexed directly by the operator code, so the order must match the OP_ numbering. It has 32
    // entries, the bound checked below; a new operator needs both changed.
    static const char* const ops[] = {"", "and", "or", "xor", "nand", "nor", "abs", "not", "**", "*", "/",
                                      "mod", "rem", "+", "-", "&", "=", "/=", "<", "<=", ">", ">=", "wrap",
                                      "xnor", "rol", "ror", "sll", "srl", "sla", "sra", "integer", "real"};
    const char* op = e->op >= 0 && e->op < 32 ? ops[e->op] : "?";
    // No right operand means a unary operator or a conversion, printed like a call: "not(a)".
    if (!e->right) return sign + op + "(" + tree_text(e->left) + ")";
    return sign + "(" + tree_text(e->left) + " " + op + " " + tree_text(e->right) + ")";
}

// Output lines without the trailing line end, for comparisons.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end runs to the end of the text. Empty lines in the middle
        // are kept, so "a\n\nb\n" gives "a", "" and "b", and empty text gives no lines.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace expr_fixture
