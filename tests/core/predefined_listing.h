// Prints the predefined environment as text, one declaration a line, for
// the golden-file tests of the predefined environment.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>

#include "ident_table.h"
#include "payload_access.h"
#include "predefined.h"
#include "records.h"
#include "scopes.h"
#include "static_values.h"

namespace listing {

// Renders symbols and scopes as plain text that a test can compare character by character. Control
// runs from predefined_environment_text, which walks the linked declaration lists, to
// declaration_text, which picks the payload words belonging to a symbol's kind, and on to the
// small helpers that spell ids, flags, types, ranges, values and expressions. The helpers only
// read the symbols, but they rely on globals such as error_type, zero_expr, one_expr and the two
// package symbols, so the environment has to be built first. Any change in wording or spacing here
// changes the expected listings too.
inline std::string format(const char* fmt, double d) {
    char buf[64];
    snprintf(buf, sizeof buf, fmt, d);
    return buf;
}

inline std::string number(long long n) { return std::to_string(n); }

inline std::string id_text(int32_t id) {
    // Character ids form two separate runs, so each needs its own offset to get back to the code:
    // 362 - 234 = 128 and 489 - 234 = 255 for the upper half.
    bool character = (id >= ID_FIRST_CHARACTER && id <= ID_DEL) || (id >= ID_C128 && id <= ID_LAST_CHARACTER);
    if (character) {
        int32_t code = id <= ID_DEL ? id - ID_FIRST_CHARACTER : id - 234;
        if (code >= 32 && code <= 126) return std::string("'") + (char)code + "'";
        // Control and upper characters print by name; a code whose name lookup answers "unknown"
        // prints as its number, such as char#130, so that entries stay distinguishable.
        if (strcmp(ident_name(id), "unknown") != 0) return ident_name(id);
        return "char#" + number(code);
    }
    // These ids are spelled here instead of through ident_name; the angle brackets keep them from
    // being mistaken for ordinary VHDL identifiers.
    switch (id) {
    case ID_ANONYMOUS: return "<anonymous>";
    case ID_UNIVERSAL_INTEGER: return "<universal_integer>";
    case ID_UNIVERSAL_REAL: return "<universal_real>";
    case ID_STRING_LITERAL_TYPE: return "<universal_string>";
    case ID_RANGE_ATTRIBUTE: return "range";
    case NULL_CONSTANT_ID: return "<null>";
    case UNIVERSAL_ACCESS_ID: return "<universal_access>";
    case DIRECTION_ATTRIBUTE_ID: return "<direction>";
    case QUALIFIED_EXPRESSION_ID: return "<qualified>";
    case TO_INTEGER_CONVERSION_ID: return "<to_integer>";
    case TO_REAL_CONVERSION_ID: return "<to_real>";
    default: return ident_name(id);
    }
}

inline std::string type_text(const symbol_t* t) {
    if (!t) return "any";
    // Tested by address before the name is read, so this one shared symbol gets its own wording
    // whatever it is called.
    if (t == error_type) return "<prefix>";
    return id_text(t->name);
}

inline std::string flags_text(const symbol_t* s) {
    std::string out;
    if (s->flags & SF_PREDEFINED) out += " predefined";
    if (s->kind == SK_ATTRIBUTE && (s->flags & SF_LANGUAGE_ATTR)) out += " language";
    if (s->kind == SK_VARIABLE || s->kind == SK_CONSTANT) {
        static const char* const modes[] = {"", " in", " out", " inout", " buffer", " linkage"};
        uint32_t mode = s->flags & SF_MODE;
        // The masked flag value is itself the table index, so 3 gives " inout". The bound keeps a
        // value of 6 or 7 from reading past the six entries.
        if (mode > 0 && mode < 6) out += modes[mode];
        if (s->flags & SF_FROM_UNCONSTRAINED) out += " formal";
    }
    uint32_t known = SF_PREDEFINED | SF_LANGUAGE_ATTR | SF_MODE | SF_FROM_UNCONSTRAINED;
    // Bits outside the known mask are printed as a number, so a newly introduced flag shows up as
    // a listing difference instead of going unnoticed.
    if (s->flags & ~known) out += " other-flags=" + number(s->flags & ~known);
    return out;
}

inline std::string value_text(const value_t* v) {
    switch (v->kind) {
    case VK_DISCRETE: return "discrete " + number(v->number);
    case VK_PHYSICAL: return "physical " + format("%.17g", (double)v->physical);
    case VK_REAL: return "real " + format("%.17g", v->real);
    case VK_STRING: return std::string("string \"") + (v->text ? v->text : "") + "\"";
    default: return "kind " + number(v->kind);
    }
}

inline std::string range_text(const range_t* r, const expr_t* one, const expr_t* zero) {
    if (!r) return "no range";
    // Direction is recognised by the address of the shared expression, not by its value: an equal
    // but separate expression would print "?".
    std::string dir = r->direction == one ? "to" : r->direction == zero ? "downto" : "?";
    std::string out;
    // Physical bounds are printed as integers because a double would round 9223372036854775807 up
    // to 9223372036854775808.
    if (r->kind == RK_INTEGER)
        out = number(r->left) + " " + dir + " " + number(r->right);
    else if (r->kind == RK_PHYSICAL)
        out = std::to_string(r->left_physical) + " " + dir + " " + std::to_string(r->right_physical);
    else
        out = format("%.17g", r->left_real) + " " + dir + " " + format("%.17g", r->right_real);
    return "range kind " + number(r->kind) + " " + out + " base " + type_text(r->base) +
           (r->next ? " next" : "");
}

inline std::string expr_text(const expr_t* e) {
    if (!e) return "";
    if (e == zero_expr) return "zero_expr";
    if (e == one_expr) return "one_expr";
    if (!e->leaf) return "<expr>";
    // A named leaf prints its name; an anonymous one is taken to be a literal, whose payload is
    // read as a value_t.
    if (e->leaf->name != ID_ANONYMOUS) return id_text(e->leaf->name);
    return "(" + value_text(reinterpret_cast<const value_t*>(e->leaf->payload)) + ")";
}

inline std::string list_names(const list_cell_t* c) {
    std::string out;
    for (; c; c = c->next) out += (out.empty() ? "" : " ") + id_text(c->elem->name);
    return out;
}

inline std::string declaration_text(const symbol_t* s) {
    std::string out = id_text(s->name) + " kind " + number(s->kind) + flags_text(s);
    switch (s->kind) {
    case SK_ENUM_TYPE: {
        int count = 0;
        std::string lits;
        // The number comes from the literal's value, not from its place in the list, because the
        // two can differ: BOOLEAN's list starts with TRUE, numbered 1.
        for (auto* c = word<list_cell_t>(s, 1); c; c = c->next, ++count)
            lits += " " + id_text(c->elem->name) + "=" + number(reinterpret_cast<value_t*>(c->elem->payload)->number);
        out += " literals " + number(count) + ":" + lits;
        break;
    }
    case SK_ENUM_LITERAL:
    case SK_CONSTANT: {
        // For these two kinds the whole payload is a value_t, so it is cast directly instead of
        // being read word by word.
        auto* v = reinterpret_cast<const value_t*>(s->payload);
        out += " " + value_text(v) + " type " + type_text(v->type);
        break;
    }
    case SK_SUBTYPE:
        out += " of " + type_text(word(s, 1)) + " " + range_text(word<range_t>(s, 2), one_expr, zero_expr);
        if (s->payload[3]) out += " resolved";
        break;
    case SK_SECONDARY_UNIT:
    case SK_PRIMARY_UNIT:
        // The double at word 2 also takes up word 3, which is why the type follows at word 4.
        out += " = " + format("%.17g", payload_double(s, 2)) + " fs of " + type_text(word(s, 4));
        break;
    case SK_PHYSICAL_TYPE:
        out += " " + range_text(word<range_t>(s, 1), one_expr, zero_expr) + " primary " +
               type_text(word(s, 2)) + " units " + list_names(word<list_cell_t>(s, 3));
        break;
    case SK_ACCESS_TYPE:
        out += " to " + type_text(word(s, 1));
        break;
    case SK_FILE_TYPE:
        out += " of " + type_text(word(s, 2));
        break;
    case SK_ATTRIBUTE:
        out += " result " + type_text(word(s, 2));
        break;
    case SK_UNCONSTRAINED_ARRAY:
        out += " dims " + number(s->payload[1]) + " index " + list_names(word<list_cell_t>(s, 4)) +
               " element " + type_text(word(s, 2));
        break;
    case SK_PACKAGE:
        out += " scope";
        break;
    case SK_SUBPROGRAM: {
        // A missing result is tested here because type_text would turn null into "any", and a
        // procedure has to read "none".
        out += " key " + number(s->payload[5]) + " result " +
               (s->payload[4] ? type_text(word(s, 4)) : std::string("none")) + " (";
        bool first = true;
        for (auto* c = word<list_cell_t>(s, 3); c; c = c->next) {
            const symbol_t* p = c->elem;
            out += std::string(first ? "" : "; ") + id_text(p->name) + flags_text(p) + " " + type_text(word(p, 1));
            if (p->payload[2]) out += " := " + expr_text(word<expr_t>(p, 2));
            first = false;
        }
        out += ")";
        if (!word<scope_t>(s, 2)) out += " no-scope";
        break;
    }
    default:
        break;
    }
    return out;
}

inline std::string scope_text(const char* title, const scope_t* scope) {
    std::string out = std::string(title) + "\n";
    // A null scope yields just the title line.
    for (const decl_link_t* l = scope ? scope->first : nullptr; l; l = l->next)
        out += "  " + declaration_text(l->symbol) + "\n";
    return out;
}

// The library level (named declarations), STANDARD in list order, TEXTIO
// in list order (most recent first), and the interned VITAL ids.
inline std::string predefined_environment_text(const scope_t* library_scope) {
    std::string out = "library level\n";
    for (const decl_link_t* l = library_scope->first; l; l = l->next)
        if (l->symbol->name != ID_ANONYMOUS) out += "  " + declaration_text(l->symbol) + "\n";
    // Word 1 of a package's payload is its scope; both package symbols must already exist.
    out += scope_text("STANDARD", reinterpret_cast<const scope_t*>(standard_package->payload[1]));
    out += scope_text("TEXTIO", reinterpret_cast<const scope_t*>(textio_package->payload[1]));
    out += "VITAL_LEVEL0 id " + number(vital_level0_id) + "\n";
    out += "VITAL_LEVEL1 id " + number(vital_level1_id) + "\n";
    return out;
}

}  // namespace listing
