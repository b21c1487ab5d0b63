/*
 * Answers questions about the bounds, direction, length and result type of attributes on scalar
 * types, subtypes and arrays. A query turns its prefix into a type, steps to the index subtype if
 * that type is an array, drops subtypes without a constraint, and then switches on the kind of
 * what is left. parse_range uses the same steps to build a whole range record, with expressions
 * where the bounds are known only at run time. The const functions return null when the bounds are
 * not static, and otherwise wrap the query results in new value records. A type kind that a query
 * does not handle ends in fatal_error.
 */
#include "attributes.h"

#include "folding.h"
#include "ident_table.h"
#include "lookup.h"
#include "messages.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "types.h"

static bool is_array(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

// Null counts as not a type, so type_of_prefix passes a null prefix on to ident_type.
bool is_type_symbol(const symbol_t* s) {
    if (!s) return false;
    switch (s->kind) {
    case SK_UNIVERSAL_TYPE: case SK_ENUM_TYPE: case SK_SUBTYPE: case SK_PHYSICAL_TYPE:
    case SK_RECORD_TYPE: case SK_ACCESS_TYPE: case SK_FILE_TYPE: case SK_CONSTRAINED_ARRAY:
    case SK_PLAIN_TYPE: case SK_UNCONSTRAINED_ARRAY:
        return true;
    default:
        return false;
    }
}

static range_t* constraint_of(const symbol_t* subtype) { return subtype_constraint(subtype); }

// A subtype without its own constraint stands for its parent.
static symbol_t* constrained(symbol_t* t) {
    while (t && t->kind == SK_SUBTYPE && !constraint_of(t)) t = subtype_base(t);
    // The result is a subtype with a constraint, a symbol of another kind, or null when the chain
    // runs out. The queries below map null to kind -1, which lands in their fatal_error branch.
    return t;
}

static symbol_t* type_of_prefix(symbol_t* p) { return is_type_symbol(p) ? p : ident_type(p); }

// The scalar type behind a prefix and dimension: type, dimension, constraint.
static symbol_t* scalar_behind(symbol_t* prefix, expr_t* dimension) {
    // The index subtype found may itself lack a constraint, so it is stripped once more. An array
    // comes back from here only when index_subtype found no such dimension.
    return constrained(index_subtype(type_of_prefix(prefix), dimension));
}

static int32_t literal_count(const symbol_t* enumeration) {
    int32_t n = 0;
    for (auto* c = enum_literals(enumeration); c; c = c->next) ++n;
    return n;
}

// The range record of a constrained subtype or a physical type.
static range_t* range_of(const symbol_t* t) {
    // A physical type keeps its range in its own record, while a subtype keeps it in its
    // constraint. Callers must pass only these two kinds.
    return t->kind == SK_PHYSICAL_TYPE ? physical_range(t) : constraint_of(t);
}

// The index subtype of an array at a dimension (the first without a
// static one); null where the array has no such dimension.
static symbol_t* index_at(symbol_t* array, expr_t* dimension) {
    int32_t n = 1;
    // Saturation keeps a huge dimension number huge, so it runs off the index list instead of
    // wrapping to a small valid one.
    if (dimension && is_locally_static(dimension)) n = saturate_to_int32(static_value(dimension));
    list_cell_t* cell = array_indexes(array);
    // For an array with two indexes, dimension 2 takes one step and finds the second cell, and
    // dimension 3 takes two steps and ends at null. A number below 1 takes no step and so selects
    // the first index.
    for (int32_t i = 1; cell && i < n; ++i) cell = cell->next;
    return cell ? cell->elem : nullptr;
}

symbol_t* index_subtype(symbol_t* type, expr_t* dimension) {
    symbol_t* t = constrained(type);
    // A type that is not an array has no dimensions to choose from, so it is its own answer and
    // the dimension is ignored.
    if (!is_array(t)) return t;
    symbol_t* index = index_at(t, dimension);
    if (!index) {
        report_error("C0030 : Invalid dimension in attribute");
        // After the message the array itself is returned so that analysis can go on. The queries
        // for direction, length and bounds answer 0 for a constrained array for this reason.
        return t;
    }
    return index;
}

// Reports nothing, so a caller can test a dimension here before index_subtype would raise an error
// for it. Only the prefix is followed through an access type; index_subtype does not do that by
// itself.
bool has_dimension(symbol_t* prefix, expr_t* dimension) {
    symbol_t* t = type_of_prefix(prefix);
    symbol_t* stripped = strip_subtypes(t);
    if (stripped && stripped->kind == SK_ACCESS_TYPE) t = access_designated(stripped);
    symbol_t* array = constrained(t);
    return !is_array(array) || index_at(array, dimension);
}

// Reads a direction that must already be a constant leaf: nonzero is ascending, zero descending.
// Any other expression is an internal error, and the caller supplies the text, so ranges with a
// run-time direction must be sorted out before this call.
static int32_t range_direction(const range_t* r, const char* internal) {
    if (!r || !r->direction || r->direction->op != 0 || !r->direction->leaf ||
        r->direction->leaf->kind != SK_CONSTANT)
        fatal_error(internal);
    return reinterpret_cast<value_t*>(r->direction->leaf->payload)->number;
}

int32_t get_direction(symbol_t* prefix, expr_t* dimension) {
    symbol_t* t = scalar_behind(prefix, dimension);
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE: case SK_ENUM_TYPE:
        // Universal and enumeration types carry no range record here and count as ascending.
        return 1;
    case SK_SUBTYPE: case SK_PHYSICAL_TYPE:
        return range_direction(range_of(t), "C0034 : Internal error get_direction");
    case SK_CONSTRAINED_ARRAY:
        // Reached after an invalid dimension, which index_subtype has already reported.
        return 0;
    default:
        fatal_error("C0034 : Internal error: get_direction");
    }
}

// Bounds of a range record as doubles, in left/right order.
static double range_left(const range_t* r) { return range_bound_as_double(r, true); }
static double range_right(const range_t* r) { return range_bound_as_double(r, false); }

// Counts the values of the scalar type behind the prefix. The result lies between 0 and INT32_MAX:
// null ranges give 0 and larger counts are clamped.
int32_t get_length(symbol_t* prefix, expr_t* dimension) {
    symbol_t* t = scalar_behind(prefix, dimension);
    const range_t* r = nullptr;
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE:
        report_constraint("C0031 : The length of types integer and real can not be computed");
        return 0;
    case SK_ENUM_TYPE:
        return literal_count(t);
    case SK_SUBTYPE:
        // These two are represented as subtypes, so they would pass as ordinary constrained ranges
        // without this test.
        if (t == integer_type || t == real_type) {
            report_constraint("C0031 : The length of types integer and real can not be computed");
            return 0;
        }
        r = constraint_of(t);
        break;
    case SK_PHYSICAL_TYPE:
        r = physical_range(t);
        break;
    case SK_CONSTRAINED_ARRAY:
        return 0;
    default:
        fatal_error("C0034 : Internal error: get_length");
    }
    if (!r) return 0;
    // In 64 bits: a full 32-bit range has 2^32 elements.
    int64_t left, right;
    // Integer bounds are used as stored. Bounds of other kinds go through double and are clamped
    // to 32 bits, so the length of a very wide physical range is computed from the clamped bounds.
    if (r->kind == RK_INTEGER) {
        left = r->left;
        right = r->right;
    } else {
        left = saturate_to_int32(range_left(r));
        right = saturate_to_int32(range_right(r));
    }
    // For 7 downto 0 the direction is 0 and the length is 7 - 0 + 1 = 8. For 5 to 2 it is 2 - 5 +
    // 1 = -2, a null range, which the next test turns into 0.
    int64_t length = range_direction(r, "C0034 : Internal error get_direction") ? right - left + 1 : left - right + 1;
    if (length < 0) return 0;
    return length > INT32_MAX ? INT32_MAX : (int32_t)length;
}

// Shared by get_lower and get_upper. It gives the bound by value, not by position: for 7 downto 0
// the lower bound is 0 although it stands on the right.
static double bound(symbol_t* prefix, expr_t* dimension, bool upper) {
    symbol_t* t = scalar_behind(prefix, dimension);
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE:
        // The error type must be caught before the name tests, since a name that is neither
        // universal integer nor universal real is fatal.
        if (t == error_type) return 0.0;
        if (t->name == ID_UNIVERSAL_INTEGER) return upper ? 2147483647.0 : -2147483648.0;
        if (t->name == ID_UNIVERSAL_REAL) return upper ? 3.4e38 : -3.4e38;
        fatal_error(upper ? "C0034 : Internal error: get_upper.2" : "C0034 :Internal error: get_lower.2");
    case SK_ENUM_TYPE:
        // Enumeration bounds are positions: a type with four literals runs from 0 to 3.
        return upper ? (double)(literal_count(t) - 1) : 0.0;
    case SK_SUBTYPE: case SK_PHYSICAL_TYPE: {
        const range_t* r = range_of(t);
        if (!r) return 0.0;
        bool ascending = range_direction(r, "C0034 : Internal error get_direction") != 0;
        // The right bound is the upper one when ascending and the lower one when descending, so
        // equal flags select the right. For 7 downto 0 and the lower bound, both flags are false
        // and the right bound 0 is taken.
        return ascending == upper ? range_right(r) : range_left(r);
    }
    case SK_CONSTRAINED_ARRAY:
        return 0.0;
    default:
        fatal_error(upper ? "C0034 : Internal error: get_upper" : "C0034 : Internal error: get_lower");
    }
}

// The exact bound of a physical subtype in base units; other scalars
// through their double.
static int64_t physical_bound(symbol_t* prefix, expr_t* dimension, bool upper) {
    symbol_t* t = scalar_behind(prefix, dimension);
    const range_t* r = t && (t->kind == SK_SUBTYPE || t->kind == SK_PHYSICAL_TYPE) ? range_of(t) : nullptr;
    // Only a physical range record has 64-bit counts to read. A double holds integers exactly only
    // up to 2^53, so larger counts would lose their low digits on the path through bound.
    if (!r || r->kind != RK_PHYSICAL) return saturate_to_int64(bound(prefix, dimension, upper));
    bool ascending = range_direction(r, "C0034 : Internal error get_direction") != 0;
    return ascending == upper ? r->right_physical : r->left_physical;
}

double get_lower(symbol_t* prefix, expr_t* dimension) { return bound(prefix, dimension, false); }
double get_upper(symbol_t* prefix, expr_t* dimension) { return bound(prefix, dimension, true); }

// Tells which fields of a range or value hold the bounds. Arrays are fatal here, unlike in the
// length and bound queries, so the dimension must exist.
int32_t get_range_kind(symbol_t* prefix, expr_t* dimension) {
    symbol_t* t = scalar_behind(prefix, dimension);
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE:
        if (t == error_type || t->name == ID_UNIVERSAL_INTEGER) return RK_INTEGER;
        if (t->name == ID_UNIVERSAL_REAL) return RK_REAL;
        fatal_error("C0034 : Internal error: get_range_kind.2");
    case SK_ENUM_TYPE:
        return RK_INTEGER;
    case SK_SUBTYPE: case SK_PHYSICAL_TYPE: {
        const range_t* r = range_of(t);
        // RK_EXPR is passed on as it is; static_bounds relies on it to recognise bounds that have
        // no static value.
        return r ? r->kind : RK_INTEGER;
    }
    default:
        fatal_error("C0034 : Internal error: get_range_kind.1");
    }
}

// Number of innermost elements, multiplied over the dimensions and then, by recursion, over nested
// element arrays. A 4 by 8 array whose elements are arrays of 8 bits gives 4 * 8 * 8 = 256. A type
// that is not a constrained array counts as 1, which ends the recursion.
int32_t array_size(symbol_t* type) {
    symbol_t* t = constrained(type);
    if (!t || t->kind != SK_CONSTRAINED_ARRAY) return 1;
    // In 64 bits with saturation: the product of large lengths must not wrap.
    int64_t size = 1;
    for (auto* c = array_indexes(t); c; c = c->next) {
        size *= get_length(c->elem, nullptr);
        // Checking after each factor keeps size within 31 bits before the next multiplication, so
        // a product of two such values fits in 64 bits.
        if (size > INT32_MAX) return INT32_MAX;
    }
    size *= array_size(array_element(t));
    return size > INT32_MAX ? INT32_MAX : (int32_t)size;
}

// The bound type rule of 'LEFT, 'RIGHT, 'HIGH, 'LOW, 'RANGE and
// 'REVERSE_RANGE.
static symbol_t* bound_type(symbol_t* prefix, expr_t* argument) {
    // An object passes through constrained unchanged, and type_of_prefix then finds its type. A
    // constrained scalar subtype answers with the base type of its constraint when it has one.
    symbol_t* p = constrained(prefix);
    if (p && p->kind == SK_SUBTYPE && constraint_of(p)->base) return constraint_of(p)->base;
    symbol_t* t = type_of_prefix(p);
    symbol_t* stripped = strip_subtypes(t);
    if (stripped && stripped->kind == SK_ACCESS_TYPE) t = access_designated(stripped);
    symbol_t* array = constrained(t);
    if (!is_array(array)) return t;
    list_cell_t* cell = array_indexes(array);
    if (!cell) return array;
    // Without an argument the attribute is of the first dimension.
    int32_t n = 1;
    if (argument) {
        // The dimension cannot be chosen without a static argument, so the array type itself is
        // the answer.
        if (!is_locally_static(argument)) return array;
        n = saturate_to_int32(static_value(argument));
    }
    // Unlike index_at, this stops at the last index when the number is too large: dimension 5 of a
    // two-dimensional array gives the type of the second index.
    for (int32_t i = 1; i < n && cell->next; ++i) cell = cell->next;
    symbol_t* index = cell->elem;
    symbol_t* c = constrained(index);
    if (c && c->kind == SK_SUBTYPE && constraint_of(c)->base) return constraint_of(c)->base;
    return index;
}

// Missing attributes and user attributes without a type yield error_type. Only language attributes
// reach the switch, so a new one must be added there or it ends in the fatal default.
symbol_t* attrib_type(symbol_t* attribute_name) {
    symbol_t* attr = attribute_name_attribute(attribute_name);
    symbol_t* prefix = name_prefix(attribute_name);
    expr_t* argument = attribute_name_parameter(attribute_name);
    if (!attr) return error_type;
    if (!(attr->flags & SF_LANGUAGE_ATTR)) return attribute_type(attr) ? attribute_type(attr) : error_type;
    switch (attr->name) {
    case ID_BASE:
        return error_type;
    case ID_LEFT: case ID_RIGHT: case ID_HIGH: case ID_LOW: case ID_RANGE_ATTRIBUTE: case ID_REVERSE_RANGE:
        return bound_type(prefix, argument);
    case ID_POS: case ID_LENGTH:
        return integer_type;
    case ID_VAL: case ID_SUCC: case ID_PRED: case ID_LEFTOF: case ID_RIGHTOF: case ID_DELAYED:
    case ID_LAST_VALUE: case ID_VALUE: case ID_DRIVING_VALUE: case QUALIFIED_EXPRESSION_ID:
        return type_of_prefix(prefix);
    case ID_STABLE: case ID_QUIET: case ID_EVENT: case ID_ACTIVE: case ID_BEHAVIOR: case ID_STRUCTURE:
    // The internal direction attribute is boolean, which lets prefix_direction apply OP_NOT to it.
    case DIRECTION_ATTRIBUTE_ID: case ID_ASCENDING: case ID_DRIVING: case 491:
        return boolean_type;
    case ID_TRANSACTION:
        return bit_type;
    case ID_LAST_EVENT: case ID_LAST_ACTIVE:
        return time_type;
    case ID_IMAGE: case ID_SIMPLE_NAME: case ID_INSTANCE_NAME: case ID_PATH_NAME:
        return string_type;
    default:
        fatal_error("C0034 : Internal error: attrib_type");
    }
}


// When no attribute of this id is visible, placeholder_attribute takes its place in the name.
symbol_t* make_attribute_name(symbol_t* prefix, int32_t attribute_id, expr_t* argument) {
    symbol_t* a = new_symbol(SK_ATTRIBUTE_NAME);
    set_name_prefix(a, prefix);
    symbol_t* attr = lookup_kind(attribute_id, SK_ATTRIBUTE);
    set_attribute_name_attribute(a, attr ? attr : placeholder_attribute);
    set_attribute_name_parameter(a, argument);
    return a;
}

static expr_t* attribute_leaf(symbol_t* prefix, int32_t id, expr_t* argument) {
    return leaf_expr(make_attribute_name(prefix, id, argument));
}

// The prefix's direction as known at run time, inverted for 'REVERSE_RANGE
// (whose bounds are swapped, so its direction is the opposite one).
static expr_t* prefix_direction(symbol_t* prefix, expr_t* argument, bool reverse) {
    expr_t* d = attribute_leaf(prefix, DIRECTION_ATTRIBUTE_ID, argument);
    if (!reverse) return d;
    expr_t* inverted = new_expr_node();
    inverted->op = OP_NOT;
    inverted->left = d;
    return inverted;
}

// Fills r in one of three ways: attribute expressions for an unconstrained array, a copy or mirror
// of the constraint of the index subtype, or bounds computed from the type when the index has no
// constraint of its own.
range_t* parse_range(range_t* r, symbol_t* attribute_name) {
    symbol_t* prefix = name_prefix(attribute_name);
    symbol_t* attr = attribute_name_attribute(attribute_name);
    expr_t* argument = attribute_name_parameter(attribute_name);
    bool reverse = attr && attr->name == ID_REVERSE_RANGE;
    bool is_range = attr && (attr->name == ID_RANGE_ATTRIBUTE || reverse);
    symbol_t* t = ident_type(prefix);
    symbol_t* stripped = strip_subtypes(t);
    if (stripped && stripped->kind == SK_ACCESS_TYPE) t = access_designated(stripped);
    symbol_t* index = index_subtype(t, argument);
    symbol_t* array = constrained(t);

    if (array && array->kind == SK_UNCONSTRAINED_ARRAY) {
        if (is_type_symbol(prefix))
            report_error("C0001 : RANGE, and REVERSE_RANGE attributes can not have an unconstrained prefix");
        // The bounds belong to the actual object, so they are expressed as 'LEFT and 'RIGHT of the
        // prefix and left for run time. The reverse form swaps the two and inverts the direction.
        r->kind = RK_EXPR;
        r->base = index;
        expr_t* left = attribute_leaf(prefix, ID_LEFT, argument);
        expr_t* right = attribute_leaf(prefix, ID_RIGHT, argument);
        r->left_expr = reverse ? right : left;
        r->right_expr = reverse ? left : right;
        r->direction = prefix_direction(prefix, argument, reverse);
        return r;
    }
    // The index is tested as it stands. A subtype that only inherits its constraint fails here and
    // is handled at the end, where the queries look through to the parent.
    if (index && index->kind == SK_SUBTYPE && constraint_of(index)) {
        range_t* c = constraint_of(index);
        if (c->kind != RK_EXPR) {
            if (!reverse) {
                *r = *c;
                return r;
            }
            // Mirrors a range with known bounds: 7 downto 0 becomes 0 to 7. Every pair of bounds
            // must be swapped together with the direction, or the result would be a null range.
            r->kind = c->kind;
            r->base = c->base;
            r->left = c->right;
            r->right = c->left;
            // Only the pair that belongs to the kind is copied: the exact counts for a physical
            // range, the doubles for the others.
            if (c->kind == RK_PHYSICAL) {
                r->left_physical = c->right_physical;
                r->right_physical = c->left_physical;
            } else {
                r->left_real = c->right_real;
                r->right_real = c->left_real;
            }
            r->left_expr = c->right_expr;
            r->right_expr = c->left_expr;
            // The old direction is inverted, so an ascending constraint gets zero_expr, which
            // stands for descending.
            r->direction = range_direction(c, "C0034 : Internal error get_direction") ? zero_expr : one_expr;
            return r;
        }
        // The bounds of this constraint are expressions, so they are handed on unevaluated and
        // only change places for the reverse form.
        r->kind = RK_EXPR;
        r->base = index;
        r->left_expr = reverse ? c->right_expr : c->left_expr;
        r->right_expr = reverse ? c->left_expr : c->right_expr;
        expr_t* d = c->direction;
        if (d && d->op == 0 && d->leaf && d->leaf->kind == SK_CONSTANT) {
            bool ascending = reinterpret_cast<value_t*>(d->leaf->payload)->number != 0;
            // Unequal flags mean ascending: an ascending constraint read in reverse has both flags
            // true and gives zero_expr.
            r->direction = ascending != reverse ? one_expr : zero_expr;
        } else if (!is_type_symbol(prefix)) {
            r->direction = prefix_direction(prefix, argument, reverse);
        } else {
            // A type prefix has no object to ask for its direction, so the bounds are compared
            // instead. They were already swapped above, so the reverse form needs no inversion
            // here.
            expr_t* less = new_expr_node();
            less->op = OP_LESS;
            less->left = r->left_expr;
            less->right = r->right_expr;
            r->direction = less;
        }
        return r;
    }
    int32_t d = get_direction(index, nullptr);
    // Low and high do not depend on direction, so flipping d is enough to reverse the range. For
    // an enumeration of four literals, low is 0 and high is 3; reversed, d is 0, the left bound
    // becomes 3 and the right 0.
    if (reverse) d = !d;
    // The message does not stop the work: r is still filled, so the caller has a complete range to
    // go on with.
    if (!is_range) report_error("C0002 : Expecting a range");
    r->kind = get_range_kind(index, nullptr);
    double low = get_lower(index, nullptr);
    double high = get_upper(index, nullptr);
    r->left_real = d ? low : high;
    r->right_real = d ? high : low;
    if (r->kind == RK_PHYSICAL) {
        // The counts are fetched again as 64-bit integers because low and high have already been
        // through double. The 32-bit bounds set below are saturated copies of them.
        int64_t low_count = physical_bound(index, nullptr, false), high_count = physical_bound(index, nullptr, true);
        r->left_physical = d ? low_count : high_count;
        r->right_physical = d ? high_count : low_count;
        r->left = saturate_to_int32((double)r->left_physical);
        r->right = saturate_to_int32((double)r->right_physical);
        r->base = integer_type;
    } else if (r->kind == RK_REAL) {
        r->base = real_type;
    } else {
        r->left = saturate_to_int32(r->left_real);
        r->right = saturate_to_int32(r->right_real);
        r->base = integer_type;
    }
    r->direction = d ? one_expr : zero_expr;
    return r;
}

// The prefix of a value attribute as a type: an object stands for its
// type, an access type for the type it designates.
static symbol_t* value_prefix(symbol_t* prefix) {
    symbol_t* t = type_of_prefix(prefix);
    symbol_t* stripped = strip_subtypes(t);
    if (stripped && stripped->kind == SK_ACCESS_TYPE) t = access_designated(stripped);
    return t;
}

// The common start of the bound values: the prefix type and range kind,
// or false when the value is not static.
static bool static_bounds(symbol_t** prefix, expr_t* dimension, int32_t* kind) {
    symbol_t* t = value_prefix(*prefix);
    symbol_t* c = constrained(t);
    // The bounds of an unconstrained array type are not known statically, so this is settled
    // before the range kind is asked for.
    if (!t || (c && c->kind == SK_UNCONSTRAINED_ARRAY)) return false;
    *kind = get_range_kind(t, dimension);
    // On this path kind has been written but prefix has not, so a caller must use neither after a
    // false result.
    if (*kind == RK_EXPR) return false;
    *prefix = t;
    return true;
}

// The type of a bound value: the prefix, or for an array its index subtype
// (a bound of an array is a value of its index type).
static symbol_t* bound_value_type(symbol_t* t, expr_t* dimension) {
    return is_array(constrained(t)) ? index_subtype(t, dimension) : t;
}

// The selector is 0 for left, 1 for right, 2 for low and 3 for high. Returns null when the bound
// is not static, and otherwise a new value record.
static value_t* bound_value(symbol_t* prefix, expr_t* dimension, int which) {
    int32_t kind;
    if (!static_bounds(&prefix, dimension, &kind)) return nullptr;
    double v;
    switch (which) {
    // Left and right are derived from the ordered bounds. For 7 downto 0 the direction is 0, so
    // left is the upper bound 7 and right the lower bound 0.
    case 0: v = get_direction(prefix, dimension) ? get_lower(prefix, dimension) : get_upper(prefix, dimension); break;
    case 1: v = get_direction(prefix, dimension) ? get_upper(prefix, dimension) : get_lower(prefix, dimension); break;
    case 2: v = get_lower(prefix, dimension); break;
    default: v = get_upper(prefix, dimension); break;
    }
    value_t* value = new_value();
    // The range kind is stored directly as the value kind, so the two sets of constants must
    // agree.
    value->kind = kind;
    // Physical values are read again through physical_bound to stay exact. For left and right the
    // upper bound is wanted when "is right" equals "is ascending": the right end of a descending
    // range makes them differ, so the lower bound is taken.
    if (kind == RK_INTEGER)
        value->number = saturate_to_int32(v);
    else if (kind == RK_PHYSICAL)
        value->physical = which == 2 || which == 3
                              ? physical_bound(prefix, dimension, which == 3)
                              : physical_bound(prefix, dimension, (which == 1) == (get_direction(prefix, dimension) != 0));
    else
        value->real = v;
    value->type = bound_value_type(prefix, dimension);
    return value;
}

value_t* const_left(symbol_t* prefix, expr_t* dimension) { return bound_value(prefix, dimension, 0); }
value_t* const_right(symbol_t* prefix, expr_t* dimension) { return bound_value(prefix, dimension, 1); }
value_t* const_low(symbol_t* prefix, expr_t* dimension) { return bound_value(prefix, dimension, 2); }
value_t* const_high(symbol_t* prefix, expr_t* dimension) { return bound_value(prefix, dimension, 3); }

value_t* const_direction(symbol_t* prefix, expr_t* dimension) {
    int32_t kind;
    // static_bounds also replaces the prefix by its type, seen through an access type, so the
    // query below works on that type.
    if (!static_bounds(&prefix, dimension, &kind)) return nullptr;
    value_t* value = new_value();
    value->kind = VK_DISCRETE;
    value->number = get_direction(prefix, dimension);
    value->type = integer_type;
    return value;
}

value_t* const_length(symbol_t* prefix, expr_t* dimension) {
    int32_t kind;
    if (!static_bounds(&prefix, dimension, &kind)) return nullptr;
    value_t* value = new_value();
    value->kind = kind;
    int32_t length = get_length(prefix, dimension);
    // The count goes into the field that matches the range kind, although the type is integer in
    // each case. A reader must therefore choose the field by kind, not by type.
    if (kind == RK_INTEGER)
        value->number = length;
    else if (kind == RK_PHYSICAL)
        value->physical = length;
    else
        value->real = length;
    value->type = integer_type;
    return value;
}

// 'BEHAVIOR and 'STRUCTURE read the flag words that the statement parser
// keeps for a block (words 6 and 7) or an architecture (words 5 and 6).
static value_t* unit_flag(symbol_t* unit, int block_word, int architecture_word) {
    value_t* value = new_value();
    value->kind = VK_DISCRETE;
    value->type = boolean_type;
    // Stays 1 for a null unit or one that is neither a block nor an architecture. For those two,
    // any nonzero flag word is normalised to 1.
    value->number = 1;
    if (unit && unit->kind == SK_BLOCK) value->number = unit->payload[block_word] != 0;
    if (unit && unit->kind == SK_ARCHITECTURE) value->number = unit->payload[architecture_word] != 0;
    return value;
}

value_t* const_from_unit(symbol_t* unit) { return unit_flag(unit, 6, 5); }
value_t* const_from_unit2(symbol_t* unit) { return unit_flag(unit, 7, 6); }
