/*
 * Decides which expressions are static and fetches their values as value records, doubles or
 * 64-bit physical numbers. The tests recurse into each other: an expression asks about its leaves,
 * an aggregate leaf asks about its elements, and these are expressions again. Fetching works on a
 * single leaf, not on an operator tree, and ends in a fatal error for a leaf that holds no value,
 * so callers test first or go through leaf_value. Physical arithmetic reports a result outside 64
 * bits instead of letting it pass unnoticed.
 */
#include "static_values.h"

#include <cmath>

#include "aggregates.h"
#include "call_resolution.h"
#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "scopes.h"
#include "types.h"

// Read by static_leaf for generics and for attributes of generics; is_locally_static clears it for
// the length of one test.
int32_t generics_are_static = 1;


value_t* new_value() { return static_cast<value_t*>(alloc_mem(sizeof(value_t))); }
range_t* new_range() { return static_cast<range_t*>(alloc_mem(sizeof(range_t))); }

static bool is_array_kind(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

// Array classes are built from the class of the element. An array of integers is
// VK_DISCRETE_ARRAY; an array of such arrays finds an element class that is neither discrete,
// physical nor real and becomes VK_COMPOSITE_ARRAY. Arrays of reals share VK_PHYSICAL_ARRAY with
// arrays of physical values. A null type counts as discrete.
int32_t value_class(symbol_t* type) {
    if (!type) return VK_DISCRETE;
    type = strip_subtypes(type);
    if (!type) return VK_DISCRETE;
    if (is_array_kind(type)) {
        int32_t element = value_class(array_element(type));
        if (element == VK_DISCRETE) return VK_DISCRETE_ARRAY;
        if (element == VK_PHYSICAL || element == VK_REAL) return VK_PHYSICAL_ARRAY;
        return VK_COMPOSITE_ARRAY;
    }
    if (type->kind == SK_RECORD_TYPE) return VK_RECORD;
    if (type->kind == SK_ACCESS_TYPE) return VK_ACCESS;
    symbol_t* base = element_base_type(type);
    switch (base ? base->name : 0) {
    case ID_UNIVERSAL_REAL: return VK_REAL;
    case ID_STRING_LITERAL_TYPE: return VK_STRING;
    case ID_TIME: return VK_PHYSICAL;
    default: return VK_DISCRETE;
    }
}

// A subtype stands for its parent while it names a resolution function
// (payload word 3); the constrained-array tests look through such subtypes.
static symbol_t* through_resolved_subtypes(symbol_t* t) {
    while (t && t->kind == SK_SUBTYPE && subtype_resolution(t)) t = subtype_base(t);
    return t;
}

static symbol_t* aggregate_type_of(symbol_t* aggregate) {
    return through_resolved_subtypes(aggregate_type(aggregate));
}

// A deferred constant whose full declaration this analysis has not seen
// (its package body is in a file of its own, or not analysed yet): a named
// constant without its expression. Its payload holds no value, so it is
// not static here; the elaborator gives it the body's value.
bool is_uncompleted_deferred_constant(const symbol_t* s) {
    // An anonymous constant is left out of the test, so one without an expression still counts as
    // having its value.
    return s && s->kind == SK_CONSTANT && s->name != ID_ANONYMOUS && s->payload && !value_payload(s)->default_expr;
}

// The analyzer marks procedures and impure functions with flag 1; NOW is
// the predefined impure function.
bool is_pure_call_over(symbol_t* call, bool (*expr_ok)(expr_t*), bool (*name_ok)(const symbol_t*)) {
    // The caller's two predicates decide what an acceptable actual is; this function checks the
    // callee and walks the associations, stopping at the first one refused. Anything but a call to
    // a function with a result is refused.
    symbol_t* f = call && call->kind == SK_CALL ? call_subprogram(call) : nullptr;
    if (!f || f->kind != SK_SUBPROGRAM || (f->flags & 0x1) || !subprogram_result(f)) return false;
    if (f->name == ID_NOW && (f->flags & SF_PREDEFINED)) return false;
    for (list_cell_t* a = call_args(call); a; a = a->next) {
        symbol_t* association = a->elem;
        if (!association) return false;
        switch (association->payload[ASSOC_FORM]) {
        // An open association has no actual, so neither predicate is asked.
        case FORM_OPEN:
            break;
        case FORM_EXPR:
            if (!expr_ok(word<expr_t>(association, ASSOC_EXPR))) return false;
            break;
        case FORM_NAME:
            if (!name_ok(word<symbol_t>(association, ASSOC_NAME))) return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

static int static_leaf(symbol_t* s) {
    if (!s) return 0;
    switch (s->kind) {
    case SK_CONSTANT:
        return !is_uncompleted_deferred_constant(s);
    case SK_GENERIC:
        return generics_are_static;
    case SK_AGGREGATE: {
        symbol_t* t = aggregate_type_of(s);
        // Only a constrained array passes, which is also what static_constant demands before it
        // builds the value.
        return is_static_aggregate(s) && t && t->kind == SK_CONSTRAINED_ARRAY;
    }
    case SK_ATTRIBUTE_NAME: {
        symbol_t* prefix = name_prefix(s);
        if (!prefix) return 0;
        return prefix->kind == SK_CONSTANT || (prefix->kind == SK_GENERIC && generics_are_static);
    }
    default:
        return 0;
    }
}

int is_static_expr(expr_t* e) {
    if (!e) return 0;
    if (e->op != 0) {
        // A missing operand is skipped, so a unary operator depends on its one operand alone. A
        // null tree as a whole is not static.
        if (e->left && !is_static_expr(e->left)) return 0;
        if (e->right && !is_static_expr(e->right)) return 0;
        return 1;
    }
    return static_leaf(e->leaf);
}

// Only a tree without an operator at its root can pass; operators may still occur inside an
// aggregate leaf. The flag goes back to 1 whatever it was before, so it must be 1 on entry.
int is_locally_static(expr_t* e) {
    if (!e || e->op != 0) return 0;
    generics_are_static = 0;
    int result = is_static_expr(e);
    generics_are_static = 1;
    return result;
}

// An empty list is static, so an element without choices passes.
int is_static_list(choice_t* choices) {
    for (choice_t* c = choices; c; c = c->next) {
        switch (c->kind) {
        case CHOICE_SIMPLE: {
            symbol_t* s = c->symbol;
            if (!s || (s->kind != SK_GENERIC && s->kind != SK_CONSTANT && s->kind != SK_ENUM_LITERAL)) return 0;
            break;
        }
        case CHOICE_RANGE:
            if (!c->range || c->range->kind != RK_INTEGER) return 0;
            break;
        case CHOICE_EXPR:
            if (!is_static_expr(c->expr)) return 0;
            break;
        case CHOICE_OTHERS:
            break;
        default:
            return 0;
        }
    }
    return 1;
}

int is_static_aggregate(symbol_t* aggregate) {
    bool has_others = false;
    aggregate_element_t* first = aggregate_elements(aggregate);
    for (aggregate_element_t* el = first; el; el = el->next) {
        if (!is_static_expr(el->expr) || !is_static_list(el->choices)) return 0;
        for (choice_t* c = el->choices; c; c = c->next)
            if (c->kind == CHOICE_OTHERS) has_others = true;
    }
    // The elements covered by an others choice follow from the bounds of the type, so these must
    // be known.
    if (has_others && !is_constrained_type(aggregate_type(aggregate))) return 0;
    return 1;
}

// Types that are not arrays, and a null type, count as constrained. An array needs an index
// subtype with a known range in each dimension, and then its element type is tested the same way.
int is_constrained_type(symbol_t* type) {
    type = through_resolved_subtypes(type);
    if (!type) return 1;
    if (type->kind == SK_UNCONSTRAINED_ARRAY) return 0;
    if (type->kind != SK_CONSTRAINED_ARRAY) return 1;
    for (auto* cell = array_indexes(type); cell; cell = cell->next) {
        symbol_t* index = cell->elem;
        if (!index || index->kind != SK_SUBTYPE) return 0;
        range_t* r = subtype_constraint(index);
        // RK_EXPR marks a range still held as an expression, so its bounds are no numbers yet.
        if (!r || r->kind == RK_EXPR) return 0;
    }
    return is_constrained_type(array_element(type));
}

int is_plain_leaf(expr_t* e) { return e && e->op == 0 && !e->negated; }

static bool holds_value(const symbol_t* s) {
    return s && (s->kind == SK_CONSTANT || s->kind == SK_GENERIC || s->kind == SK_ENUM_LITERAL);
}

bool leaf_value(expr_t* e, double* value) {
    // The tests come before the fetch because static_value ends in a fatal error for an operator
    // or a leaf without a value.
    if (!is_plain_leaf(e) || !holds_value(e->leaf) || !is_static_expr(e)) return false;
    *value = static_value(e);
    return true;
}

value_t* static_constant(expr_t* e) {
    if (!e) return nullptr;
    if (e->op != 0) fatal_error("C0034 : Internal error: static_constant.1");
    symbol_t* s = e->leaf;
    if (holds_value(s)) {
        // The value is copied so that negating it below leaves the symbol's own payload as it was.
        value_t* v = new_value();
        *v = *reinterpret_cast<value_t*>(s->payload);
        if (e->negated) {
            // Negating the lowest 64-bit number has no result in range; physical_subtract reports
            // that.
            if (v->kind == VK_PHYSICAL)
                v->physical = physical_subtract(0, v->physical);
            else
                v->real = -v->real;
            // For -2147483648 the unsigned subtraction gives the same number back, where a signed
            // negation would be undefined.
            v->number = (int32_t)(0u - (uint32_t)v->number);  // wraps like the folder
        }
        return v;
    }
    if (s && s->kind == SK_AGGREGATE) {
        symbol_t* t = aggregate_type_of(s);
        if (!t || t->kind != SK_CONSTRAINED_ARRAY) fatal_error("C0034 : Internal error: static_constant.1");
        return static_array_aggregate(s);
    }
    fatal_error("C0034 : Internal error: static_constant.2");
}

// A physical value stays an integer throughout, since a double would round 9007199254740993 to
// 9007199254740992. The expression must not be null, as static_constant answers null for it.
int64_t static_physical(expr_t* e) {
    const value_t* v = static_constant(e);
    return v->kind == VK_PHYSICAL ? v->physical : saturate_to_int64(value_as_double(v));
}

// Unlike static_constant this allocates nothing, but physical values beyond 53 bits are rounded.
double static_value(expr_t* e) {
    if (!e || e->op != 0) fatal_error("C0034 : Internal error: static_value.1");
    symbol_t* s = e->leaf;
    if (!holds_value(s)) fatal_error("C0034 : Internal error: static_value.3");
    const value_t* v = reinterpret_cast<const value_t*>(s->payload);
    double d;
    switch (v->kind) {
    case VK_STRING:
        // The constant placeholder stands in for a name whose error has been
        // reported; it reads as 0 so that the analysis goes on.
        if (s == placeholder_constant) {
            d = 0.0;
            break;
        }
        fatal_error("C0034 : Internal error: static_value.2");
    default:
        d = value_as_double(v);
        break;
    }
    return e->negated ? -d : d;
}

double value_as_double(const value_t* v) {
    switch (v->kind) {
    case VK_PHYSICAL: return (double)v->physical;
    case VK_REAL: return v->real;
    default: return (double)v->number;
    }
}

double range_bound_as_double(const range_t* r, bool left) {
    switch (r->kind) {
    case RK_INTEGER: return left ? r->left : r->right;
    case RK_PHYSICAL: return (double)(left ? r->left_physical : r->right_physical);
    default: return left ? r->left_real : r->right_real;
    }
}

int64_t saturate_to_int64(double v) {
    if (std::isnan(v)) return 0;
    // As a double this limit is 2 to the 63rd, the first value that no longer fits, so the cast
    // below stays in range. NaN was turned into 0 before, as it fails both comparisons.
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return (int64_t)v;
}

static const char PHYSICAL_OVERFLOW[] = "C0032 : Integer range overflow";

// The overflow builtins store the wrapped result even when they return true, so the callers have a
// defined number to return after the report.
static void check_overflow(bool overflow) {
    if (overflow) report_constraint(PHYSICAL_OVERFLOW);
}

int64_t physical_add(int64_t a, int64_t b) {
    int64_t r;
    check_overflow(__builtin_add_overflow(a, b, &r));
    return r;
}

int64_t physical_subtract(int64_t a, int64_t b) {
    int64_t r;
    check_overflow(__builtin_sub_overflow(a, b, &r));
    return r;
}

int64_t physical_multiply(int64_t a, int64_t b) {
    int64_t r;
    check_overflow(__builtin_mul_overflow(a, b, &r));
    return r;
}

int64_t physical_scaled(double count) {
    // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
    // 4.
    double rounded = std::nearbyint(count);
    // The upper limit is excluded and the lower one allowed, because -2 to the 63rd still fits in
    // 64 bits. What fails is reported and then clamped to the nearest end, not wrapped.
    if (std::isnan(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) {
        report_constraint(PHYSICAL_OVERFLOW);
        return saturate_to_int64(rounded);
    }
    return (int64_t)rounded;
}
