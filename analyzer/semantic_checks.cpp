// Semantic checks of associations, names and attributes.
#include "semantic_checks.h"

#include <initializer_list>

#include "aggregates.h"
#include "attributes.h"
#include "call_resolution.h"
#include "calls.h"
#include "ident_table.h"
#include "lexer.h"
#include "map_checks.h"
#include "messages.h"
#include "names.h"
#include "parse_routines.h"
#include "parser.h"
#include "ranges.h"
#include "object_names.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

static bool is_array_kind(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

// The checks below compare this with 1 for mode IN and 2 for mode OUT, as their messages show.
static int32_t mode_of(const symbol_t* s) { return (int32_t)(s->flags & SF_MODE); }

// ---- associations ----

// The formal part of a named association: {unused, has conversion, name
// id, conversion function}.
static word_t* formal_part(const symbol_t* a) { return word<word_t>(a, ASSOC_FORMAL); }

// Pairs formals with associations in two ways. A named association is found by searching the whole
// list for the formal's name, and a formal may have several; a positional one is the entry the
// cursor has reached in step with the formals. For formals a, b, c and the list x, c => z, b => y,
// a takes x, while at b the cursor stands on c => z, which has a formal part and so is not taken
// by position.
void check_association_modes(Parser& p, list_cell_t* formals, list_cell_t* associations) {
    int ok = 1;
    list_cell_t* cursor = associations;
    for (list_cell_t* f = formals; f; f = f->next) {
        symbol_t* formal = f->elem;
        bool named = false;
        for (list_cell_t* a = associations; a; a = a->next) {
            word_t* part = formal_part(a->elem);
            if (part && part[2] == formal->name) {
                named = true;
                // After the first mode mismatch the remaining associations are not passed on, so
                // they get neither messages nor the conversion flags that check_association_mode
                // sets.
                if (ok && !check_association_mode(p, formal, a->elem)) ok = 0;
            }
        }
        if (!named && cursor && !formal_part(cursor->elem) && ok && !check_association_mode(p, formal, cursor->elem))
            ok = 0;
        if (cursor) cursor = cursor->next;
    }
}

// True when the symbol is a call of a function on one signal, variable,
// indexed name or slice (a conversion of an object).
static bool is_conversion_call(symbol_t* x) {
    if (!x || x->kind != SK_CALL) return false;
    // With a signal s, f(s) qualifies; f(s, t) does not because it has two actuals, nor does a
    // call whose actual is held as an expression rather than a name.
    list_cell_t* actuals = call_args(x);
    if (!actuals || actuals->next || !actuals->elem) return false;
    symbol_t* a = actuals->elem;
    if (a->payload[ASSOC_FORM] != FORM_NAME) return false;
    symbol_t* n = word(a, ASSOC_NAME);
    return n && (n->kind == SK_SIGNAL || n->kind == SK_VARIABLE || n->kind == SK_INDEXED_NAME || n->kind == SK_SLICE_NAME);
}

// Records conversions on the association as flag 0x10 for the actual and 0x20 for the formal, then
// judges the modes. It returns 0 only for the mode mismatch at the end; the conversion errors are
// reported but do not themselves change the result, so the caller can go on to the next
// association.
int check_association_mode(Parser& p, symbol_t* formal, symbol_t* a) {
    int32_t m = mode_of(formal);
    int32_t form = (int32_t)a->payload[ASSOC_FORM];
    if (m != 1) {
        symbol_t* x = nullptr;
        if (form == FORM_NAME) x = word(a, ASSOC_NAME);
        if (form == FORM_EXPR) {
            expr_t* e = word<expr_t>(a, ASSOC_EXPR);
            if (e && e->op == 0) x = e->leaf;
        }
        if (is_conversion_call(x)) a->flags |= 0x10;
    }
    word_t* part = formal_part(a);
    symbol_t* conversion = part && part[1] ? reinterpret_cast<symbol_t*>(part[3]) : nullptr;
    if (conversion) a->flags |= 0x20;
    bool actual_converted = a->flags & 0x10, formal_converted = a->flags & 0x20;
    if (actual_converted && !formal_converted && m != 1)
        report_error(p.lexer.position(), "C0153 : Formal parameters of mode INOUT or OUT can not be associated with expression actuals");
    if (formal_converted && !actual_converted && m == 1) report_error(p.lexer.position(), "C0224 : Formals of mode IN cannot have conversion function");
    // Both conversions together suit a formal that is read and written. Mode IN has no use for one
    // on the formal side, nor mode OUT for one on the actual side, so each has its own message.
    if (formal_converted && actual_converted) {
        if (m == 1) report_error(p.lexer.position(), "C0224 : Formals of mode IN cannot have output conversion function");
        if (m == 2) report_error(p.lexer.position(), "C0225 : Formals of mode OUT cannot have input conversion function");
    }
    if (formal_converted && conversion && conversion->payload) {
        list_cell_t* params = subprogram_params(conversion);
        if (params && params->next)
            report_error(p.lexer.position(), format_message("C0226 : Conversion function %s has more than one parameter", ident_name(conversion->name)));
    }
    // An unconverted expression can only feed a formal of mode IN. A name whose object carries the
    // flag that marks a formal passes on its own restriction: such an object of mode 1 given to a
    // formal of mode 2 makes agree false, while objects of other modes or without the flag are
    // accepted.
    bool agree = true;
    if (form == FORM_EXPR && !actual_converted) {
        agree = m == 1;
    } else if (form == FORM_NAME) {
        symbol_t* s = word(a, ASSOC_NAME);
        if (s && (s->kind == SK_INDEXED_NAME || s->kind == SK_SLICE_NAME || s->kind == SK_SELECTED_NAME)) s = name_prefix(s);
        if (s && (s->kind == SK_SIGNAL || s->kind == SK_VARIABLE) && (s->flags & SF_FROM_UNCONSTRAINED)) {
            if (mode_of(s) == 1) agree = m == 1;
            else if (mode_of(s) == 2) agree = m == 2;
        }
    }
    if (!agree) {
        report_error(p.lexer.position(), format_message("C0122: mode mismatch between actual and formal parameter %s", ident_name(formal->name)));
        return 0;
    }
    return 1;
}

// ---- names ----

static symbol_t* designated(symbol_t* t) {
    if (t && t->kind == SK_ACCESS_TYPE) return strip_subtypes(access_designated(t));
    return t;
}

// Works from the innermost prefix outwards, so for r.a(9) the selection is checked before the
// index. The first test relies on the kinds of compound names lying together between
// SK_SELECTED_NAME and SK_SLICE_NAME. A prefix without a type or of the error type ends the check
// without a message of its own.
void check_name(Parser& p, symbol_t* n) {
    if (!n || n->kind < SK_SELECTED_NAME || n->kind > SK_SLICE_NAME) return;
    symbol_t* prefix = name_prefix(n);
    check_name(p, prefix);
    if (!prefix) return;
    symbol_t* t = strip_subtypes(ident_type(prefix));
    if (!t || t == error_type) return;
    switch (n->kind) {
    case SK_SELECTED_NAME: {
        // A selected name without the suffix flag stands for ALL, which needs the access type
        // itself, so this is tested before designated replaces it.
        if (!(n->flags & SF_NAME_SUFFIX)) {
            if (t->kind != SK_ACCESS_TYPE) report_error(p.lexer.position(), "C0027 : ALL may only appear in the selected name of an access type");
            return;
        }
        t = designated(t);
        if (!t) return;
        if (t->kind == SK_RECORD_TYPE) {
            bool found = false;
            for (list_cell_t* e = record_elements(t); e; e = e->next)
                if (e->elem && e->elem->name == selected_suffix(n)) found = true;
            if (!found) report_error(p.lexer.position(), "C0028 : Selected name is not an element of the record");
            return;
        }
        symbol_t* o = object_of_name(prefix);
        if (o && (o->kind == SK_SIGNAL || o->kind == SK_VARIABLE || o->kind == SK_CONSTANT))
            report_error(p.lexer.position(), "C0177 : Prefix of selected name must be a record");
        return;
    }
    case SK_INDEXED_NAME: {
        t = designated(t);
        if (!is_array_kind(t)) {
            if (t == placeholder_variable || (t && t->kind == SK_UNDEFINED)) return;
            if (prefix->name == ID_ANONYMOUS)
                report_error(p.lexer.position(), "C0091 : Indexed name must denote an array object");
            else
                report_error(p.lexer.position(), format_message("C0091 : Indexed name %s must denote an array object", ident_name(prefix->name)));
            return;
        }
        // Index subtypes and index expressions are walked side by side, and only locally static
        // indexes are compared with their range. Surplus indexes have no subtype to be tested
        // against but are still counted: m(1) on a two-dimensional array gives 1 against 2 and so
        // C0178.
        list_cell_t* index = array_indexes(t);
        int32_t count = 0;
        for (index_cell_t* c = indexed_indexes(n); c; c = c->next, ++count) {
            if (index && index->elem && c->expr && is_locally_static(c->expr)) {
                if (!value_in_range(index->elem, (int32_t)static_value(c->expr))) report_error(p.lexer.position(), "C0176 : Index or slice out of range");
            }
            if (index) index = index->next;
        }
        if (count != array_dimensions(t)) report_error(p.lexer.position(), "C0178 : Number of indexes does not match array dimension");
        return;
    }
    case SK_SLICE_NAME: {
        t = designated(t);
        if (!is_array_kind(t)) {
            report_error(p.lexer.position(), "C0090 : Slice name must denote an array object");
            return;
        }
        range_t* r = slice_range(n);
        list_cell_t* index = array_indexes(t);
        // The bounds of a null slice need not belong to the index subtype.
        if (r && r->kind == RK_INTEGER && index && index->elem && !static_range_is_empty(r)) {
            if (!value_in_range(index->elem, r->left) || !value_in_range(index->elem, r->right))
                report_error(p.lexer.position(), "C0176 : Index or slice out of range");
        }
        return;
    }
    }
}

// Makes a range test like that of check_name but without a message, and gives 1 when it cannot
// decide. For an array indexed 0 to 7, the slice 6 to 9 gives 0 because of 9, while 9 to 6 is
// empty and gives 1.
int slice_in_range(symbol_t* n) {
    symbol_t* t = strip_subtypes(ident_type(name_prefix(n)));
    range_t* r = slice_range(n);
    if (!t || t->kind != SK_CONSTRAINED_ARRAY || !r || r->kind != RK_INTEGER || static_range_is_empty(r)) return 1;
    list_cell_t* index = array_indexes(t);
    if (!index || !index->elem) return 1;
    return value_in_range(index->elem, r->left) && value_in_range(index->elem, r->right);
}

// 1 means not known to be outside: a missing or erroneous subtype, or one with non-static bounds,
// accepts whatever value is given. Otherwise both ends belong to the range, so for 0 to 7 the
// value 7 passes and 8 fails.
int value_in_range(symbol_t* s, int32_t v) {
    if (!s || s == error_type) return 1;
    if (get_range_kind(s, nullptr) == RK_EXPR) return 1;
    return get_lower(s, nullptr) <= (double)v && (double)v <= get_upper(s, nullptr);
}

// Compares lengths rather than bounds, so 0 to 7 and 8 downto 1 match with 8 elements each. Types
// that are not constrained arrays, and index ranges that are not static, count as matching, but a
// different number of dimensions does not.
int same_array_lengths(symbol_t* a, symbol_t* b) {
    a = strip_subtypes(a);
    b = strip_subtypes(b);
    if (!a || !b || a->kind != SK_CONSTRAINED_ARRAY || b->kind != SK_CONSTRAINED_ARRAY) return 1;
    list_cell_t* x = array_indexes(a);
    list_cell_t* y = array_indexes(b);
    for (; x && y; x = x->next, y = y->next) {
        if (!x->elem || !y->elem) continue;
        if (get_range_kind(x->elem, nullptr) != RK_EXPR && get_range_kind(y->elem, nullptr) != RK_EXPR &&
            get_length(x->elem, nullptr) != get_length(y->elem, nullptr))
            return 0;
    }
    return !x && !y;
}

// Returns 0 at the first index range known to have length 0; non-static ranges are passed over.
// Subtypes are not stripped here, so a symbol of kind SK_SUBTYPE gives 1 at once.
int no_null_index_range(symbol_t* t) {
    if (!t || !is_array_kind(t)) return 1;
    for (list_cell_t* c = array_indexes(t); c; c = c->next)
        if (c->elem && get_range_kind(c->elem, nullptr) != RK_EXPR && get_length(c->elem, nullptr) == 0) return 0;
    return 1;
}

int has_unconstrained_part(symbol_t* t) {
    while (t && t->kind == SK_CONSTRAINED_ARRAY) t = array_element(t);
    // Constrained arrays have been peeled down to their innermost element type, and records are
    // searched field by field, nested ones included. Access types are not followed, which also
    // keeps a record that points to itself from recursing without end.
    if (!t) return 0;
    if (t->kind == SK_UNCONSTRAINED_ARRAY) return 1;
    if (t->kind == SK_RECORD_TYPE) {
        for (list_cell_t* e = record_elements(t); e; e = e->next)
            if (e->elem && has_unconstrained_part(ident_type(e->elem))) return 1;
    }
    return 0;
}

// Through subtypes: 1 at a resolution function, else the first non-subtype.
static symbol_t* first_unresolved(symbol_t* t, bool* resolved) {
    // Sets the flag when it finds a resolution function and never clears it, so the caller must
    // start it at false.
    while (t && t->kind == SK_SUBTYPE) {
        if (subtype_resolution(t)) {
            *resolved = true;
            return t;
        }
        t = subtype_base(t);
    }
    return t;
}

int is_resolved_type(symbol_t* t) {
    bool resolved = false;
    t = first_unresolved(t, &resolved);
    if (resolved) return 1;
    // A one-dimensional array counts as resolved when its element subtype is: an array of
    // std_logic passes, while bit_vector does not because bit has no resolution function.
    if (is_array_kind(t) && array_dimensions(t) == 1) {
        symbol_t* element = array_element(t);
        if (element && element->kind == SK_SUBTYPE) {
            first_unresolved(element, &resolved);
            return resolved;
        }
    }
    return 0;
}

// An aggregate counts as formal when none of its plain names is something else; elements that are
// larger expressions are skipped, and an aggregate without elements gives 1. Other names are
// judged by the flag on their object.
int is_formal_name(symbol_t* x) {
    if (!x) return 0;
    if (x->kind == SK_AGGREGATE) {
        for (auto* e = aggregate_elements(x); e; e = e->next)
            if (e->expr && e->expr->op == 0 && e->expr->leaf && !is_formal_name(e->expr->leaf)) return 0;
        return 1;
    }
    symbol_t* o = object_of_name(x);
    return o && (o->flags & SF_FROM_UNCONSTRAINED) ? 1 : 0;
}

int enum_has_literal(symbol_t* t, int32_t id) {
    if (!t || !t->payload) return 0;
    for (list_cell_t* c = enum_literals(t); c; c = c->next)
        if (c->elem && c->elem->name == id) return 1;
    return 0;
}

// ---- attributes ----

static bool kind_in(const symbol_t* s, std::initializer_list<int32_t> kinds) {
    if (!s) return false;
    for (int32_t k : kinds)
        if (s->kind == k) return true;
    return false;
}

static bool is_signal_object(symbol_t* prefix) {
    symbol_t* o = object_of_name(prefix);
    return o && o->kind == SK_SIGNAL;
}

// The parameter of LEFT, RIGHT, HIGH, LOW, ASCENDING, RANGE, REVERSE_RANGE
// and LENGTH of an array: the dimension, 1 by default.
static void array_parameter(Parser& p, symbol_t* n, symbol_t* array, symbol_t* ptype) {
    // A missing parameter is written into the name as one_expr, so m'length is stored as
    // m'length(1) and later readers find the dimension there. A given parameter is compared with
    // the number of dimensions only when its value is known: 3 on a two-dimensional array gives
    // C0007.
    expr_t* e = attribute_name_parameter(n);
    if (!e) {
        set_attribute_name_parameter(n, one_expr);
        return;
    }
    if (!types_match(ptype, integer_type)) report_error(p.lexer.position(), "C0005 : Attribute parameter must be an integer expression");
    if (!is_static_expr(e)) {
        report_error(p.lexer.position(), "C0006 : Attribute parameter must be a static expression");
        return;
    }
    if (is_locally_static(e) && array && static_value(e) > (double)array_dimensions(array))
        report_error(p.lexer.position(), "C0007 : Attribute parameter exceeds array dimensionality");
}

static symbol_t* array_of_prefix(symbol_t* p) {
    symbol_t* t = strip_subtypes(is_type_symbol(p) ? p : ident_type(p));
    t = designated(t);
    return t;
}

static bool universal_or_integer(const symbol_t* p) { return p->name == ID_UNIVERSAL_INTEGER || p->name == ID_INTEGER; }

// POS, SUCC, PRED, LEFTOF, RIGHTOF and VAL: a discrete or physical prefix.
static bool discrete_prefix(symbol_t* p) {
    if (universal_or_integer(p)) return true;
    if (!kind_in(p, {SK_ENUM_TYPE, SK_PHYSICAL_TYPE, SK_SUBTYPE})) return false;
    if (p->kind == SK_SUBTYPE) {
        symbol_t* b = element_base_type(p);
        if (!b) return false;
        if (!universal_or_integer(b) && !kind_in(b, {SK_ENUM_TYPE, SK_PHYSICAL_TYPE})) return false;
    }
    return true;
}

// Returns the symbol to use for the attribute name: n itself, also after an error, except for a
// valid BASE, which gives the prefix's type without subtypes. A prefix that is missing or of the
// error type is passed over silently.
symbol_t* check_attribute(Parser& p, symbol_t* n, symbol_t* ptype) {
    symbol_t* prefix_symbol = name_prefix(n);
    symbol_t* attribute = attribute_name_attribute(n);
    expr_t* e = attribute_name_parameter(n);
    if (!prefix_symbol || !attribute || prefix_symbol == error_type) return n;
    int32_t a = attribute->name;
    switch (a) {
    case ID_BASE:
        if (!kind_in(prefix_symbol, {1, 2, 4, 7, 8, 9, 10, 11, 12, 38})) {
            report_error(p.lexer.position(), "C0004 : The prefix of the BASE attribute must be a type or subtype");
            return n;
        }
        return strip_subtypes(prefix_symbol);
    case ID_LEFT: case ID_RIGHT: case ID_HIGH: case ID_LOW: case ID_ASCENDING: {
        if (kind_in(prefix_symbol, {1, 2, 4, 7})) return n;
        symbol_t* t = array_of_prefix(prefix_symbol);
        if (!is_array_kind(t)) {
            if (t != error_type)
                report_error(p.lexer.position(), "C0008 : The prefix of LEFT,RIGHT,HIGH, and LOW attributes must be a scalar type or subtype");
            return n;
        }
        array_parameter(p, n, t, ptype);
        return n;
    }
    case ID_POS: case ID_SUCC: case ID_PRED: case ID_LEFTOF: case ID_RIGHTOF:
        if (!discrete_prefix(prefix_symbol)) {
            report_error(p.lexer.position(), "C0009 : The prefix POS, SUCC, PRED, LEFTOF, and RIGHTOF attributes must be a discrete or physical type or subtype");
            return n;
        }
        // The parameter here is a value of the prefix type, as in color'pos(red), whereas VAL goes
        // the other way and takes an integer position, as in color'val(0).
        if (!e)
            report_error(p.lexer.position(), "C0010 : The POS, SUCC, PRED, LEFTOF, and RIGHTOF attributes must have an expression parameter");
        else if (!types_match(ptype, prefix_symbol))
            report_error(p.lexer.position(), "C0011 : Attribute parameter's type must be of the prefix base type");
        return n;
    case ID_VAL:
        if (!discrete_prefix(prefix_symbol)) {
            report_error(p.lexer.position(), "C0012 : The prefix of VAL must be a discrete or physical type or subtype");
            return n;
        }
        if (!e)
            report_error(p.lexer.position(), "C0013 : The VAL attribute must have an expression parameter");
        else if (!types_match(integer_type, ptype))
            report_error(p.lexer.position(), "C0011 : Attribute parameter's type must be of the prefix base type");
        return n;
    case ID_RANGE_ATTRIBUTE: case ID_REVERSE_RANGE: case ID_LENGTH: {
        symbol_t* t = array_of_prefix(prefix_symbol);
        if (!is_array_kind(t)) {
            if (t != error_type)
                report_error(p.lexer.position(), "C0014 : The prefix of RANGE,REVERSE_RANGE, and LENGTH attributes must be an array object");
            return n;
        }
        array_parameter(p, n, t, ptype);
        return n;
    }
    case ID_DELAYED: case ID_STABLE: case ID_QUIET: case ID_TRANSACTION:
        if (!is_signal_object(prefix_symbol))
            report_error(p.lexer.position(), "C0015 : The prefix of TRANSACTION, DELAYED, STABLE, and QUIET attributes must be a signal");
        // The parameter is optional, and its two tests are independent, so a non-static one of the
        // wrong type draws both messages.
        if (e) {
            if (!is_static_expr(e)) report_error(p.lexer.position(), "C0006 : Attribute parameter must be a static expression");
            if (!types_match(ptype, time_type)) report_error(p.lexer.position(), "C0016 : Attribute parameter must be an expression of type time");
        }
        return n;
    case ID_EVENT: case ID_ACTIVE:
        if (!is_signal_object(prefix_symbol)) report_error(p.lexer.position(), "C0017 : The prefix of EVENT and ACTIVE attributes must be a signal");
        return n;
    case ID_LAST_EVENT: case ID_LAST_ACTIVE: case ID_LAST_VALUE:
        if (!is_signal_object(prefix_symbol))
            report_error(p.lexer.position(), "C0018 : The prefix of LAST_EVENT, LAST_ACTIVE, and LAST_VALUE attributes must be a signal");
        return n;
    case ID_BEHAVIOR: case ID_STRUCTURE:
        if (!kind_in(prefix_symbol, {SK_ARCHITECTURE, SK_BLOCK}))
            report_error(p.lexer.position(), "C0019 : The prefix of BEHAVIOR, and STRUCTURE attributes must be a block or entity architecture name");
        return n;
    case ID_VALUE: case ID_IMAGE:
        if (!kind_in(strip_subtypes(prefix_symbol), {1, 2, 7, 9, 10, 12}))
            report_error(p.lexer.position(), "C0165 : The prefix of the IMAGE, and VALUE attributes must be a scalar type");
        return n;
    case ID_DRIVING: case ID_DRIVING_VALUE:
        if (!is_signal_object(prefix_symbol)) report_error(p.lexer.position(), "C0015 : The prefix of DRIVING and DRIVING_VALUE attributes must be a signal");
        // Outside the statement part of a subprogram the signal test is enough; inside it the
        // prefix symbol must also carry the flag that marks a formal.
        if (p.regions.in_subprogram_statements() && !(prefix_symbol->flags & SF_FROM_UNCONSTRAINED))
            report_error(p.lexer.position(), "C0169 : Prefix of DRIVING or DRIVING_VALUE in subprograms must be a formal parameter");
        return n;
    case ID_SIMPLE_NAME: case ID_INSTANCE_NAME: case ID_PATH_NAME: case 490:
        return n;
    default:
        // An attribute id with no case above is a fatal error, so an attribute newly sent here
        // needs a case of its own.
        fatal_error(p.lexer.position(), "C0034 : Internal error : check_attribute");
    }
}

// ---- attributes of names ----

// The type of a folded expression tree, as far as the attribute checks need
// it: a leaf's type, BOOLEAN for a relation, else the left operand's type.
static symbol_t* tree_type(expr_t* e) {
    if (!e) return error_type;
    if (e->op == 0) return e->leaf ? ident_type(e->leaf) : error_type;
    if (e->op >= 16 && e->op <= 21) return boolean_type;
    return tree_type(e->left);
}

// A name without a parameter gets error_type from tree_type, which does no harm because
// check_attribute looks at the type only after finding a parameter.
symbol_t* check_attribute_of_name(Parser& p, symbol_t* n) { return check_attribute(p, n, tree_type(attribute_name_parameter(n))); }

