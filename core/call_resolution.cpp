#include "call_resolution.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ident_table.h"
#include "lookup.h"
#include "messages.h"
#include "object_header.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

symbol_t* expression_association(expr_t* e, symbol_t* type) {
    symbol_t* a = new_symbol_node();
    a->kind = SK_ASSOCIATION;
    a->name = ID_ANONYMOUS;
    alloc_payload(a);
    a->payload[ASSOC_FORM] = FORM_EXPR;
    a->payload[ASSOC_EXPR] = reinterpret_cast<word_t>(e);
    a->payload[ASSOC_TYPE] = reinterpret_cast<word_t>(type);
    return a;
}

symbol_t* name_association(symbol_t* object, symbol_t* type) {
    symbol_t* a = new_symbol_node();
    a->kind = SK_ASSOCIATION;
    a->name = ID_ANONYMOUS;
    alloc_payload(a);
    a->payload[ASSOC_FORM] = FORM_NAME;
    a->payload[ASSOC_NAME] = reinterpret_cast<word_t>(object);
    a->payload[ASSOC_TYPE] = reinterpret_cast<word_t>(type);
    return a;
}

// The formal designator cell: word 2 the formal's name id, word 3 a
// conversion function applied to the formal.
static const word_t* formal_of(const symbol_t* assoc) {
    return reinterpret_cast<const word_t*>(assoc->payload[ASSOC_FORMAL]);
}
static int32_t formal_name(const symbol_t* assoc) { return (int32_t)formal_of(assoc)[2]; }
static symbol_t* formal_conversion(const symbol_t* assoc) { return reinterpret_cast<symbol_t*>(formal_of(assoc)[3]); }

static symbol_t* actual_type(const symbol_t* assoc) { return word(assoc, ASSOC_TYPE); }
static bool is_open(const symbol_t* assoc) { return assoc->payload[ASSOC_FORM] == FORM_OPEN; }

// The declared type of a parameter; null for the untyped parameters of the
// predefined file operations.
symbol_t* parameter_type(const symbol_t* p) {
    if (p->kind == SK_CONSTANT || p->kind == SK_GENERIC) return value_payload(p)->type;
    if (p->kind == SK_FILE_OBJECT) return file_object_type(p);
    return object_type(p);
}

static bool has_default(const symbol_t* p) {
    switch (p->kind) {
    case SK_VARIABLE: case SK_SIGNAL: return object_default(p) != nullptr;
    case SK_CONSTANT: case SK_GENERIC: return value_payload(p)->default_expr != nullptr;
    default: return false;
    }
}

static bool out_or_default(const symbol_t* p) { return (p->flags & SF_MODE) == 2 || has_default(p); }

static bool is_call_actual(const symbol_t* assoc) {
    symbol_t* name = word(assoc, ASSOC_NAME);
    expr_t* e = word<expr_t>(assoc, ASSOC_EXPR);
    if (assoc->payload[ASSOC_FORM] == FORM_NAME && name && name->kind == SK_CALL) return true;
    return assoc->payload[ASSOC_FORM] == FORM_EXPR && e && e->op == 0 && e->leaf && e->leaf->kind == SK_CALL;
}

// The integer or floating type a numeric subtype belongs to: the nearest
// one made by a type declaration, else the universal type under INTEGER,
// NATURAL or REAL; null for other types and for a universal value itself
// (a literal), which fits every such type.
static symbol_t* numeric_type_of(symbol_t* t) {
    if (!t || t->kind != SK_SUBTYPE) return nullptr;
    for (; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
        if (t->flags & SF_NUMERIC_TYPE) return t;
    return t && t->kind == SK_UNIVERSAL_TYPE ? t : nullptr;
}

static int typed_match(symbol_t* formal_type, symbol_t* actual, int lenient) {
    if (!formal_type) return lenient;
    // Integer types all share INTEGER's representation; an operator
    // declared on one of them takes no operand of another (`i + 3` with a
    // "+" on a type of the design keeps INTEGER's own "+").
    if (lenient) {
        symbol_t* formal_numeric = numeric_type_of(formal_type);
        symbol_t* actual_numeric = numeric_type_of(actual);
        if (formal_numeric && actual_numeric && formal_numeric != actual_numeric) return 0;
    }
    return type_compatible(actual, formal_type);
}

// match_actuals; `namesake` (when given) is set when some actual fits its
// parameter only as a distinct type of the same name.
static int match_actuals_noting(list_cell_t* params, list_cell_t* associations, int lenient, bool* namesake) {
    auto type_kind = [](list_cell_t* cell, int32_t kind) {
        if (!cell || !cell->elem) return false;
        symbol_t* t = strip_subtypes(actual_type(cell->elem));
        return t && t->kind == kind;
    };
    if (params && params->elem && params->elem->name == ID_F && !parameter_type(params->elem) &&
        !type_kind(associations, SK_FILE_TYPE))
        return 0;
    if (params && params->next && params->next->elem && params->next->elem->name == ID_F &&
        !parameter_type(params->next->elem) && !type_kind(associations ? associations->next : nullptr, SK_FILE_TYPE))
        return 0;
    if (params && params->elem && params->elem->name == ID_L && !parameter_type(params->elem) &&
        !type_kind(associations, SK_ACCESS_TYPE))
        return 0;

    int result = 1;
    list_cell_t* cursor = associations;
    for (list_cell_t* p = params; p; p = p->next, cursor = cursor ? cursor->next : nullptr) {
        symbol_t* param = p->elem;
        symbol_t* named = nullptr;
        for (list_cell_t* a = associations; a && !named; a = a->next)
            if (a->elem && a->elem->payload[ASSOC_FORMAL] && formal_name(a->elem) == param->name) named = a->elem;
        symbol_t* assoc = named;
        if (!assoc && cursor && cursor->elem && !cursor->elem->payload[ASSOC_FORMAL]) assoc = cursor->elem;
        if (!assoc) {
            if (!out_or_default(param)) result = 0;
            continue;
        }
        if (is_open(assoc) || !actual_type(assoc)) {
            if (!out_or_default(param)) result = 0;
            continue;
        }
        symbol_t* formal_type = parameter_type(param);
        if (named && formal_conversion(assoc) && !is_call_actual(assoc))
            formal_type = subprogram_result(formal_conversion(assoc));
        // The untyped file and access parameters of the predefined
        // operations (FILE_OPEN's and FILE_CLOSE's F among them, whose names
        // are not fixed ids) take any file or access type, checked above.
        bool any_type = !formal_type && (param->name == ID_F || param->name == ID_L);
        result &= typed_match(formal_type, actual_type(assoc), lenient || any_type);
        if (namesake && formal_type && distinct_namesakes(formal_type, actual_type(assoc))) *namesake = true;
    }
    // Positional actuals beyond the last parameter fit no parameter.
    for (; cursor; cursor = cursor->next)
        if (cursor->elem && !cursor->elem->payload[ASSOC_FORMAL]) result = 0;
    for (list_cell_t* a = associations; a; a = a->next) {
        if (!a->elem || !a->elem->payload[ASSOC_FORMAL]) continue;
        bool found = false;
        for (list_cell_t* p = params; p && !found; p = p->next) found = p->elem->name == formal_name(a->elem);
        if (!found) result = 0;
    }
    return result;
}

int match_actuals(list_cell_t* params, list_cell_t* associations, int lenient) {
    return match_actuals_noting(params, associations, lenient, nullptr);
}

int same_length(list_cell_t* params, list_cell_t* associations) {
    for (; params && associations; params = params->next, associations = associations->next) {}
    return !params && !associations;
}

int32_t context_depth(symbol_t* type) {
    if (!type_context) return 0;
    int32_t depth = 0;
    for (list_cell_t* c = type_context; c; c = c->next, ++depth)
        if (type_compatible(c->elem, type) && !distinct_namesakes(c->elem, type)) return depth;
    return depth;
}

static bool is_relational_name(int32_t name) {
    return name == TK_EQUAL || name == TK_LESS || name == TK_GREATER || name == TK_NOT_EQUAL ||
           name == TK_GREATER_EQUAL || name == TK_LESS_EQUAL;
}

// A subprogram alias stands for the subprogram it names.
static symbol_t* candidate_of(symbol_t* s) {
    s = follow_alias(s);
    if (s && s->kind == SK_ALIAS && alias_name(s)) s = alias_name(s);
    return s;
}

static void check_file_modes(symbol_t* chosen, list_cell_t* associations) {
    if (!associations || !associations->elem) return;
    symbol_t* first = associations->elem;
    symbol_t* file_type = strip_subtypes(actual_type(first));
    if (!file_type || file_type->kind != SK_FILE_TYPE) return;
    symbol_t* object = word(first, ASSOC_NAME);
    uint32_t mode = object ? (object->flags & SF_MODE) : 0;
    switch (chosen->name) {
    case ID_READ: case ID_WRITE:
        if (chosen->name == ID_READ && !vhdl93 && mode != 1)
            report_error("C0045 : Read operation not allowed on files of mode out");
        // TEXTIO's TEXT takes the implicit WRITE of a string (its characters
        // go to the file as they are) but no implicit READ; a file type of
        // the design named text is a file type like any other.
        if (chosen->name == ID_READ && file_type->name == ID_TEXT && (file_type->flags & SF_PREDEFINED)) {
            report_error("C0046 : Can not use read/write with a text file");
        } else {
            symbol_t* second = associations->next && associations->next->elem ? actual_type(associations->next->elem)
                                                                               : nullptr;
            if (!types_match(file_type_element(file_type), second)) report_error("C0047 : File type mismatch");
        }
        break;
    case ID_READLINE:
        if (!vhdl93 && mode != 1) report_error("C0045 : Read operation not allowed on files of mode out");
        break;
    case ID_WRITELINE:
        if (!vhdl93 && mode != 2) report_error("C0048 : Write operation not allowed on files of mode in");
        break;
    default:
        break;
    }
}

// Calls `consider` with every subprogram of the name that a call may
// choose: those declared in the region's scope, or every visible one.
template <typename Consider>
static void each_candidate(symbol_t* prefix, int32_t name, Consider consider) {
    auto subprogram = [&](symbol_t* s) {
        s = candidate_of(s);
        if (s && s->kind == SK_SUBPROGRAM) consider(s);
    };
    if (prefix) {
        scope_t* scope = ident_scope(prefix);
        for (decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next)
            if (link->symbol && link->symbol->name == name) subprogram(link->symbol);
    } else {
        // The list iterator meets them frame by frame in the order of the
        // declaration lists (newest first), which decides between overloads
        // that fit equally; a long list is read from its by-name index.
        lookup_state_guard guard;
        start_scan_lookup();
        while (symbol_t* s = next_scan_lookup(name)) subprogram(s);
    }
}

list_cell_t* overload_candidates(symbol_t* prefix, int32_t name) {
    list_cell_t* list = nullptr;
    each_candidate(prefix, name, [&](symbol_t* s) { list = new_list_cell(s, list); });
    return list;
}

symbol_t* resolve_overload(symbol_t* prefix, int32_t name, list_cell_t* associations, int function) {
    symbol_t* choice = nullptr;
    bool exact = false;
    bool own_types = false;
    int32_t depth = 0;
    int lenient = name < 500;
    auto consider = [&](symbol_t* s) {
        if ((subprogram_result(s) != nullptr) != (function == 1)) return;
        list_cell_t* params = subprogram_params(s);
        bool namesake = false;
        if (!match_actuals_noting(params, associations, lenient, &namesake)) return;
        bool same = same_length(params, associations) != 0;
        int32_t d = context_depth(subprogram_result(s));
        // Types are compatible by name, so a subprogram over another
        // package's type of the same name fits too (numeric_bit's UNSIGNED
        // beside numeric_std's): one whose parameters are the actuals' own
        // types goes first.
        if (!choice || (!namesake && !own_types)) {
            choice = s;
            exact = same;
            depth = d;
            own_types = !namesake;
        } else if (namesake && own_types) {
            return;
        } else if (same && !exact) {
            choice = s;
            exact = true;
            depth = d;
        } else if (d < depth) {
            choice = s;
            exact = same;
            depth = d;
        }
    };
    each_candidate(prefix, name, consider);
    if (!choice) return nullptr;
    check_file_modes(choice, associations);
    if (is_relational_name(name) && context_depth(boolean_type) < depth &&
        !type_compatible(subprogram_result(choice), boolean_type))
        return nullptr;
    return choice;
}

symbol_t* resolve_denoted(symbol_t* prefix, symbol_t* subprogram, list_cell_t* associations, int function) {
    if (symbol_t* chosen = resolve_overload(prefix, subprogram->name, associations, function)) return chosen;
    if (subprogram->kind != SK_SUBPROGRAM) return nullptr;
    if ((subprogram_result(subprogram) != nullptr) == (function == 1) &&
        match_actuals(subprogram_params(subprogram), associations, subprogram->name < 500)) {
        check_file_modes(subprogram, associations);
        return subprogram;
    }
    return resolve_with_retyped_actuals(prefix, subprogram->name, associations, function);
}

// The call an association's actual is, or null.
static symbol_t* actual_call(const symbol_t* assoc) {
    if (!is_call_actual(assoc)) return nullptr;
    symbol_t* name = word(assoc, ASSOC_NAME);
    if (assoc->payload[ASSOC_FORM] == FORM_NAME) return name;
    expr_t* e = word<expr_t>(assoc, ASSOC_EXPR);
    return e->negated ? nullptr : e->leaf;
}

// The parameter an association gives its actual to: the one its formal
// designator names, else the one at its place.
static symbol_t* parameter_of(list_cell_t* params, list_cell_t* associations, const symbol_t* assoc) {
    if (assoc->payload[ASSOC_FORMAL]) {
        for (list_cell_t* p = params; p; p = p->next)
            if (p->elem && p->elem->name == formal_name(assoc)) return p->elem;
        return nullptr;
    }
    list_cell_t* p = params;
    for (list_cell_t* a = associations; a && p; a = a->next, p = p->next)
        if (a->elem == assoc) return p->elem;
    return nullptr;
}

symbol_t* resolve_with_retyped_actuals(symbol_t* prefix, int32_t name, list_cell_t* associations, int function) {
    std::vector<symbol_t*> candidates;
    each_candidate(prefix, name, [&](symbol_t* s) { candidates.push_back(s); });
    struct retyping {
        symbol_t* assoc;
        symbol_t* call;
        symbol_t* was;
        word_t type_was;
    };
    for (symbol_t* s : candidates) {
        if ((subprogram_result(s) != nullptr) != (function == 1)) continue;
        list_cell_t* params = subprogram_params(s);
        std::vector<retyping> changes;
        for (list_cell_t* a = associations; a; a = a->next) {
            symbol_t* assoc = a->elem;
            symbol_t* call = assoc ? actual_call(assoc) : nullptr;
            symbol_t* param = call ? parameter_of(params, associations, assoc) : nullptr;
            symbol_t* wanted = param ? parameter_type(param) : nullptr;
            if (!wanted || !call_subprogram(call) || type_compatible(actual_type(assoc), wanted)) continue;
            push_type_context(wanted);
            symbol_t* other = resolve_denoted(nullptr, call_subprogram(call), call_args(call), 1);
            pop_type_context();
            if (!other || other == call_subprogram(call) || !type_compatible(subprogram_result(other), wanted)) continue;
            changes.push_back({assoc, call, call_subprogram(call), assoc->payload[ASSOC_TYPE]});
            set_call_subprogram(call, other);
            assoc->payload[ASSOC_TYPE] = reinterpret_cast<word_t>(subprogram_result(other));
        }
        if (changes.empty()) continue;
        if (match_actuals(params, associations, name < 500)) return s;
        for (const retyping& r : changes) {
            set_call_subprogram(r.call, r.was);
            r.assoc->payload[ASSOC_TYPE] = r.type_was;
        }
    }
    return nullptr;
}

// The name of a type for a signature text: a constrained array made from
// an unconstrained one prints as that one.
static const char* type_text(symbol_t* t) {
    if (!t) return ident_name(ID_UNIVERSAL_INTEGER);
    if (t->kind == SK_CONSTRAINED_ARRAY && array_unconstrained(t)) t = array_unconstrained(t);
    return ident_name(t->name);
}

void format_signature(list_cell_t* associations) {
    size_t used = strnlen(message_buffer, MESSAGE_BUFFER_SIZE - 1);
    auto append = [&](const char* text) {
        int n = snprintf(message_buffer + used, MESSAGE_BUFFER_SIZE - used, "%s", text);
        if (n > 0) used += (size_t)n < MESSAGE_BUFFER_SIZE - used ? (size_t)n : MESSAGE_BUFFER_SIZE - 1 - used;
    };
    append(" [");
    bool first = true;
    for (list_cell_t* a = associations; a; a = a->next) {
        if (!first) append(", ");
        append(type_text(a->elem ? ident_type(a->elem) : nullptr));
        first = false;
    }
    append("]");
    report_error(message_buffer);
}
