// A structural listing of symbol tables for the object file tests: every
// symbol reachable from a list of units, with its payload fields followed
// by meaning (types, ranges, lists, scopes, expressions), so that a table
// written to a file and read back can be compared with the original. Object
// numbers, in-memory ids and the writer's marks are left out; symbols are
// numbered in the order the listing meets them.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include <sstream>
#include <string>

#include "ident_table.h"
#include "object_names.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "records.h"
#include "scopes.h"
#include "static_values.h"

namespace structure {

// Builds the listing by recursive descent into one stream, with one number map shared by
// everything it meets. Two tables compare equal when their strings match, so each needs its own
// instance: a used one still holds the earlier text and numbers. Declarations go through symbol(),
// which numbers a symbol and hands its payload on by kind, while expression leaves go through
// operand(), which spells out name nodes in place.
class Lister {
public:
    // Numbering runs on across units, so a symbol already listed under the first unit shows up
    // under a later one only as a back reference such as @3.
    std::string units(decl_link_t* first) {
        for (decl_link_t* l = first; l; l = l->next) {
            out << "unit ";
            symbol(l->symbol);
            out << "\n";
        }
        return out.str();
    }
    // Returns the whole stream, including whatever earlier calls on the same instance wrote.
    std::string of(symbol_t* s) {
        symbol(s);
        return out.str();
    }

    // Lists a symbol in full at the first meeting and as @n afterwards; null prints as a dash.
    void symbol(symbol_t* s) {
        if (!s) {
            out << "-";
            return;
        }
        auto seen = numbers.find(s);
        if (seen != numbers.end()) {
            out << "@" << seen->second;
            return;
        }
        // The number must be stored before the payload is followed. Symbol graphs can loop, for
        // instance when an element's type leads back to the element, and the early entry turns the
        // second visit into @n instead of endless recursion.
        int n = (int)numbers.size() + 1;
        numbers[s] = n;
        out << "@" << n << "{" << s->kind << " " << ident_name(s->name);
        // References stop at kind and name. Their flags, library and payload are not compared,
        // which also keeps the listing from wandering into the predefined declarations.
        if (s->flags & SF_PREDEFINED || s->kind == SK_EXTERNAL_REF) {
            out << " ref}";
            return;
        }
        // The two masked bits are the writer's marks, which would make a written table differ from
        // the one read back. The switch back to decimal matters because the stream keeps its base,
        // and every later integer would otherwise print in hex.
        out << " f" << std::hex << (s->flags & ~(uint32_t)(SF_WRITTEN | SF_WRITING)) << std::dec;
        out << " lib" << s->library;
        if (s->payload) payload(s->kind, s->payload);
        out << "}";
    }

private:
    std::ostringstream out;
    // Keyed by address but only looked up, never walked, so the order of addresses in memory
    // cannot influence the listing.
    std::map<symbol_t*, int> numbers;

    void sym(word_t* w, int n) {
        out << " ";
        symbol(word_at(w, n));
    }
    // The cast shows the word as signed, so one with all 32 low bits set prints as -1.
    void integer(word_t* w, int n) { out << " " << (int32_t)w[n]; }

    // Prints kind, type and default for every value, then the content that belongs to the kind. A
    // kind without a case shows just those three.
    void value(value_t* v) {
        out << " value" << v->kind << " type=";
        symbol(v->type);
        out << " default=";
        expr(v->default_expr);
        switch (v->kind) {
        case VK_DISCRETE: out << " " << v->number; break;
        case VK_PHYSICAL: out << " " << v->physical; break;
        case VK_REAL: out << " " << v->real; break;
        // A null text prints like an empty one, as a pair of quotes.
        case VK_STRING: out << " \"" << (v->text ? v->text : "") << "\""; break;
        case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY:
            // For the array and composite kinds the number field is the element count, whereas for
            // a discrete value it is the value itself. Both real and physical arrays are read
            // through the reals field.
            for (int i = 0; i < v->number; ++i) out << " " << v->reals[i];
            break;
        case VK_DISCRETE_ARRAY:
            for (int i = 0; i < v->number; ++i) out << " " << v->numbers[i];
            break;
        case VK_RECORD: case VK_COMPOSITE_ARRAY: {
            // Records and composite arrays keep pointers to nested values in the field that
            // discrete arrays use for integers, hence the cast and the recursion.
            auto** elements = reinterpret_cast<value_t**>(v->numbers);
            for (int i = 0; i < v->number; ++i) {
                out << " (";
                value(elements[i]);
                out << ")";
            }
            break;
        }
        default: break;
        }
    }

    // Writes its own leading space, so callers add none. The bounds printed depend on the kind,
    // and the tests below are not exclusive: RK_REAL_EXPR shows its real bounds and then its bound
    // expressions.
    void range(range_t* r) {
        if (!r) {
            out << " norange";
            return;
        }
        out << " range(" << r->kind << " base=";
        symbol(r->base);
        out << " dir=";
        expr(r->direction);
        if (r->kind == RK_INTEGER) out << " " << r->left << " " << r->right;
        if (r->kind == RK_PHYSICAL) out << " " << r->left_physical << " " << r->right_physical;
        if (r->kind == RK_REAL || r->kind == RK_REAL_EXPR) out << " " << r->left_real << " " << r->right_real;
        if (r->kind == RK_EXPR || r->kind == RK_REAL_EXPR) {
            out << " ";
            expr(r->left_expr);
            out << " ";
            expr(r->right_expr);
        }
        // Following ranges nest inside the parentheses of the one before, so a chain of two reads
        // range(... next range(...)).
        if (r->next) {
            out << " next";
            range(r->next);
        }
        out << ")";
    }

    // Operator 0 marks a leaf, whose operand is listed; any other operator lists both children,
    // with a dash for a missing one. Operator 14 over two leaves, the second negated, gives (14 (0
    // ...) (0n ...)).
    void expr(expr_t* e) {
        if (!e) {
            out << "-";
            return;
        }
        out << "(" << e->op << (e->negated ? "n" : "");
        if (e->op == 0) {
            out << " ";
            operand(e->leaf);
        } else {
            out << " ";
            expr(e->left);
            out << " ";
            expr(e->right);
        }
        out << ")";
    }

    // Operands: name nodes are described by their parts, leaves by symbol.
    void operand(symbol_t* s) {
        if (!s) {
            out << "-";
            return;
        }
        word_t* w = s->payload;
        switch (s->kind) {
        case SK_CONSTANT: case SK_ENUM_LITERAL:
            // Anonymous constants are literals and are shown by value without taking a number, so
            // one shared literal and several equal copies list alike. Named ones fall out of the
            // switch and are numbered as symbols.
            if (s->name == ID_ANONYMOUS) {
                out << "lit[";
                value(reinterpret_cast<value_t*>(w));
                out << "]";
                return;
            }
            break;
        case SK_SELECTED_NAME:
            // Word 1 is read as an identifier only when the suffix flag is set; without it the
            // selection prints as "all".
            out << "sel[" << ((s->flags & SF_NAME_SUFFIX) ? ident_name((int32_t)w[1]) : "all") << " ";
            operand(word_at(w, 0));
            out << "]";
            return;
        case SK_INDEXED_NAME:
            out << "idx[";
            operand(word_at(w, 0));
            for (auto* c = word_at<index_cell_t>(w, 1); c; c = c->next) {
                out << " ";
                expr(c->expr);
            }
            out << "]";
            return;
        case SK_SLICE_NAME:
            out << "slice[";
            operand(word_at(w, 0));
            range(word_at<range_t>(w, 1));
            out << "]";
            return;
        case SK_ATTRIBUTE_NAME:
            out << "attr[";
            operand(word_at(w, 0));
            out << " ";
            operand(word_at(w, 1));
            out << " ";
            expr(word_at<expr_t>(w, 3));
            out << "]";
            return;
        case SK_ASSOCIATION: {
            // Word 1 selects the form of the actual: 0 means an operand in word 3, anything else
            // an expression in word 2. Of the flags, only the two bits in 0x30 are compared.
            out << "assoc[" << w[1] << " f" << std::hex << (s->flags & 0x30) << std::dec;
            if (word_t* d = word_at<word_t>(w, 6)) {
                out << " des=" << ident_name((int32_t)d[DESIGNATOR_NAME]) << " ";
                operand(word_at(d, DESIGNATOR_OPERAND));
            }
            out << " ";
            if (w[1] == 0) operand(word_at(w, 3));
            else expr(word_at<expr_t>(w, 2));
            out << " ";
            operand(word_at(w, 5));
            out << "]";
            return;
        }
        case SK_AGGREGATE:
            out << "aggr[";
            operand(word_at(w, 0));
            for (auto* el = word_at<aggregate_element_t>(w, 1); el; el = el->next) {
                out << " ";
                expr(el->expr);
                choices(el->choices);
            }
            out << "]";
            return;
        case SK_CALL:
            out << "call[";
            operand(word_at(w, 0));
            for (auto* c = word_at<list_cell_t>(w, 1); c; c = c->next) {
                // Arguments go through operand(), so an association among them is spelled out in
                // place as assoc[...] rather than numbered.
                out << " ";
                operand(c->elem);
            }
            out << "]";
            return;
        default:
            break;
        }
        // Whatever is not a name node or an anonymous literal is an ordinary symbol, numbered or
        // referred back to.
        symbol(s);
    }

    // A choice of a kind not tested here prints only its kind number.
    void choices(choice_t* c) {
        out << " choices[";
        for (; c; c = c->next) {
            out << " c" << c->kind;
            if (c->kind == CHOICE_SIMPLE) {
                out << " ";
                operand(c->symbol);
            } else if (c->kind == CHOICE_RANGE) {
                range(c->range);
            } else if (c->kind == CHOICE_EXPR) {
                out << " ";
                expr(c->expr);
            }
        }
        out << "]";
    }

    // Keeps the order of the list and shows the small number beside each element, so a reordered
    // list counts as a difference.
    void cells(list_cell_t* c) {
        out << " [";
        for (; c; c = c->next) {
            out << " " << c->small << ":";
            symbol(c->elem);
        }
        out << "]";
    }

    // A missing scope and an empty one both print as an empty list.
    void scope(scope_t* s) {
        out << " decls[";
        for (decl_link_t* l = s ? s->first : nullptr; l; l = l->next) {
            out << " ";
            symbol(l->symbol);
        }
        out << "]";
    }

    void context(word_t* item) {
        out << " context[";
        for (; item; item = word_at<word_t>(item, CONTEXT_NEXT)) {
            out << " ";
            symbol(word_at(item, CONTEXT_UNIT));
        }
        out << "]";
    }

    // Each item may hold a nested list of the same layout, followed by recursion before its scope
    // and before the next item.
    void config(word_t* item) {
        out << " config[";
        for (; item; item = word_at<word_t>(item, CONFIG_NEXT)) {
            out << " item ";
            symbol(word_at(item, CONFIG_SYMBOL));
            range(word_at<range_t>(item, CONFIG_RANGE));
            config(word_at<word_t>(item, CONFIG_NESTED));
            scope(word_at<scope_t>(item, CONFIG_SCOPE));
        }
        out << "]";
    }

    // Called with a non-null payload only. The kind decides what each word means, so a case must
    // match that kind's layout; a kind with no case adds nothing, and its payload then takes no
    // part in the comparison.
    void payload(int32_t kind, word_t* w) {
        switch (kind) {
        case SK_ENUM_TYPE: case SK_RECORD_TYPE: cells(word_at<list_cell_t>(w, 1)); break;
        case SK_ENUM_LITERAL: case SK_CONSTANT: case SK_GENERIC: value(reinterpret_cast<value_t*>(w)); break;
        case SK_SUBTYPE: sym(w, 1); range(word_at<range_t>(w, 2)); sym(w, 3); break;
        case SK_SECONDARY_UNIT: case SK_PRIMARY_UNIT: {
            double d;
            // The double lies across the words from index 2. Copying its bytes avoids reading a
            // double through a word pointer, which may be misaligned.
            memcpy(&d, &w[2], sizeof d);
            out << " " << d;
            sym(w, 4);
            break;
        }
        case SK_PHYSICAL_TYPE: range(word_at<range_t>(w, 1)); sym(w, 2); break;
        case SK_ACCESS_TYPE: sym(w, 1); break;
        case SK_FILE_TYPE: sym(w, 2); break;
        case SK_CONSTRAINED_ARRAY: case SK_UNCONSTRAINED_ARRAY:
            integer(w, 1); sym(w, 2); sym(w, 3); cells(word_at<list_cell_t>(w, 4));
            break;
        case SK_VARIABLE: case SK_ALLOCATOR: case SK_RECORD_ELEMENT: case SK_SIGNAL:
            sym(w, 1); out << " "; expr(word_at<expr_t>(w, 2));
            break;
        case SK_ATTRIBUTE:
            integer(w, 1); sym(w, 2); out << " "; expr(word_at<expr_t>(w, 4)); cells(word_at<list_cell_t>(w, 3));
            break;
        case SK_FILE_OBJECT: sym(w, 2); out << " "; expr(word_at<expr_t>(w, 1)); break;
        case SK_ALIAS: sym(w, 1); out << " "; operand(word_at(w, 2)); break;
        case SK_COMPONENT: scope(word_at<scope_t>(w, 1)); cells(word_at<list_cell_t>(w, 2)); cells(word_at<list_cell_t>(w, 3)); break;
        case SK_SUBPROGRAM:
            // The scope comes first, so parameters declared in it are described there and the
            // parameter list after it shows them as back references.
            scope(word_at<scope_t>(w, 2)); cells(word_at<list_cell_t>(w, 3)); sym(w, 4); integer(w, 5); integer(w, 1);
            break;
        case SK_ARCHITECTURE: scope(word_at<scope_t>(w, 3)); sym(w, 1); context(word_at<word_t>(w, 2)); integer(w, 4); break;
        case SK_ENTITY:
            scope(word_at<scope_t>(w, 1)); cells(word_at<list_cell_t>(w, 4)); cells(word_at<list_cell_t>(w, 5)); sym(w, 6);
            context(word_at<word_t>(w, 2));
            break;
        case SK_CONFIGURATION: config(word_at<word_t>(w, 3)); break;
        case SK_BLOCK:
            cells(word_at<list_cell_t>(w, 1)); cells(word_at<list_cell_t>(w, 2)); cells(word_at<list_cell_t>(w, 3));
            cells(word_at<list_cell_t>(w, 4)); scope(word_at<scope_t>(w, 5));
            break;
        case SK_GENERATE_LABEL: case SK_LOOP_LABEL: case SK_PROCESS: case SK_REGION: case SK_LIBRARY:
            scope(word_at<scope_t>(w, 1));
            break;
        case SK_ASSERTION_LABEL: case SK_CONCURRENT_LABEL: scope(word_at<scope_t>(w, 5)); break;
        case SK_PACKAGE: scope(word_at<scope_t>(w, 1)); context(word_at<word_t>(w, 2)); context(word_at<word_t>(w, 3)); break;
        case SK_CONFIG_SPEC: {
            word_t* b = word_at<word_t>(w, 3);
            out << " binding";
            // With no binding record only the word "binding" appears; word 2 and the labels are
            // still listed.
            if (b) {
                sym(b, BINDING_UNIT); sym(b, BINDING_ARCHITECTURE);
                cells(word_at<list_cell_t>(b, BINDING_GENERIC_MAP)); cells(word_at<list_cell_t>(b, BINDING_PORT_MAP));
            }
            sym(w, 2);
            // The reader hands the labels back in reverse order; the listing
            // shows them sorted.
            std::vector<std::string> labels;
            for (word_t* c = word_at<word_t>(w, 1); c; c = word_at<word_t>(c, LABEL_NEXT)) labels.push_back(ident_name((int32_t)c[LABEL_NAME]));
            std::sort(labels.begin(), labels.end());
            out << " labels";
            for (const std::string& l : labels) out << " " << l;
            break;
        }
        case SK_ASSOCIATION:
            integer(w, 1); sym(w, 3); sym(w, 5);
            if (word_t* d = word_at<word_t>(w, 6)) {
                out << " des=" << ident_name((int32_t)d[DESIGNATOR_NAME]);
                // An absent designator operand prints nothing here, not a dash.
                if (word_at<symbol_t>(d, DESIGNATOR_OPERAND)) sym(d, DESIGNATOR_OPERAND);
            }
            // As a numbered symbol, an association has words 3 and 5 listed whatever its form, and
            // word 2 is followed as an expression only for form 2.
            if (w[1] == 2) { out << " "; expr(word_at<expr_t>(w, 2)); }
            break;
        case SK_INSTANCE: sym(w, 4); sym(w, 3); integer(w, 5); break;
        default: break;
        }
    }
};

}  // namespace structure
