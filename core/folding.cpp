/*
 * Evaluates static expressions and puts constants in their place in the tree. fold_expr is the way
 * in: it strips wrappers and calls compactor, which works from the leaves up, taking values from
 * leaf_value and combining them with fold_unary and fold_binary. A null value from these helpers
 * means the node stays for run time. A fully static tree comes back as a value, which fold_expr
 * writes into the node as a constant leaf; a partly static one comes back with its static operands
 * simplified. Value records may belong to declared symbols, so the helpers change copies.
 */
#include "folding.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "aggregates.h"
#include "attributes.h"
#include "ident_table.h"
#include "messages.h"
#include "nesting_limit.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

// Keeps the low 32 bits: 2147483648 becomes -2147483648. Going through unsigned types makes the
// narrowing a plain modulo.
int32_t wrap_to_int32(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }

// The limits are tested before the cast because converting a double that does not fit an int32_t
// is undefined. Inside them the fraction is dropped: 2.9 gives 2 and -2.9 gives -2.
int32_t saturate_to_int32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return (int32_t)v;
}

static const char OVERFLOW_MESSAGE[] = "C0032 : Integer range overflow";

// The 32-bit result of an integer operation done in 64 bits.
static int32_t checked_int32(int64_t v) {
    // An overflow is reported, and the wrapped result is what the caller then gets: 2147483647 + 1
    // reports and yields -2147483648.
    if (v < INT32_MIN || v > INT32_MAX) report_constraint(OVERFLOW_MESSAGE);
    return wrap_to_int32(v);
}

// A double that must become an integer value: out of range is reported
// and saturates.
int32_t checked_double_to_int32(double v) {
    // The limits lie one beyond the int32_t range because the cast drops the fraction:
    // 2147483647.5 still becomes 2147483647, while 2147483648.0 is reported and saturates.
    if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) {
        report_constraint(OVERFLOW_MESSAGE);
        return saturate_to_int32(v);
    }
    return (int32_t)v;
}

// Sets the leaf alone, and so relies on new_expr_node giving a node whose operator is OP_LEAF and
// which is not negated.
expr_t* leaf_expr(symbol_t* s) {
    expr_t* e = new_expr_node();
    e->leaf = s;
    return e;
}

// The record is copied into the symbol's payload, but its text and arrays stay shared with the
// value passed in.
symbol_t* value_constant(value_t* value) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    *reinterpret_cast<value_t*>(c->payload) = *value;
    return c;
}

// A shallow copy: scalar fields may be changed freely, while the text and the element arrays are
// still those of the original and must not be written through.
static value_t* copy_value(const value_t* v) {
    value_t* c = new_value();
    *c = *v;
    return c;
}

static bool is_physical_type(symbol_t* t) {
    t = strip_subtypes(t);
    return t && t->kind == SK_PHYSICAL_TYPE;
}

// A scalar value as a count of base units: kind 0 counts are exact, reals
// round to the nearest count.
static int64_t as_count(const value_t* v) {
    switch (v->kind) {
    case VK_PHYSICAL: return v->physical;
    case VK_DISCRETE: return v->number;
    default: return physical_scaled(v->real);
    }
}

// ---- leaves ----

// Whether a static scalar value lies outside its type: outside the
// nearest static range constraint, or past the literals of an
// enumeration. Such a value is left to the run-time check.
static bool outside_type(symbol_t* type, const value_t* v) {
    // Climbs from the type towards its base until a subtype has a constraint. That nearest one
    // decides; those further up are not looked at.
    for (symbol_t* t = type; t && t->kind == SK_SUBTYPE; t = subtype_base(t)) {
        range_t* r = subtype_constraint(t);
        if (!r) continue;
        // Without a known direction the bounds cannot be ordered, so the value is not called
        // outside.
        if (r->direction && !is_static_expr(r->direction)) return false;
        // A missing direction counts as ascending. For 7 downto 0 the bounds are swapped to low 0
        // and high 7, so 8 lies outside. A null range, with low above high, rejects nothing here.
        bool up = !r->direction || static_value(r->direction) != 0.0;
        if (r->kind == RK_INTEGER && v->kind == VK_DISCRETE) {
            int32_t low = up ? r->left : r->right, high = up ? r->right : r->left;
            if (low <= high && (v->number < low || v->number > high)) return true;
        } else if (r->kind == RK_REAL && v->kind == VK_REAL) {
            double low = up ? r->left_real : r->right_real, high = up ? r->right_real : r->left_real;
            if (low <= high && (v->real < low || v->real > high)) return true;
        }
        break;
    }
    // An enumeration value is the position of its literal, counted from 0: with four literals, 3
    // is the last one inside and 4 is outside.
    symbol_t* base = strip_subtypes(type);
    if (!base || base->kind != SK_ENUM_TYPE || v->kind != VK_DISCRETE) return false;
    int32_t count = 0;
    for (list_cell_t* cell = enum_literals(base); cell; cell = cell->next) ++count;
    return v->number < 0 || v->number >= count;
}

// Value of 'POS, 'VAL, 'SUCC, 'PRED, 'LEFTOF and 'RIGHTOF of a static
// argument.
static value_t* position_attribute(symbol_t* attribute_name, int32_t id) {
    symbol_t* prefix = name_prefix(attribute_name);
    expr_t* argument = attribute_name_parameter(attribute_name);
    if (!argument || !is_locally_static(argument)) return nullptr;
    // The argument's constant keeps its own record; the steps below change kind, number and type
    // in the copy.
    value_t* v = copy_value(static_constant(argument));
    int64_t step = 0;
    switch (id) {
    case ID_POS:
        // A physical position is the count of base units, an integer.
        if (v->kind == VK_PHYSICAL) {
            v->kind = VK_DISCRETE;
            // A count beyond 32 bits is reported and saturates, as the position is an integer.
            v->number = checked_double_to_int32((double)v->physical);
            v->real = v->number;
        }
        v->type = univ_integer_type;
        return v;
    case ID_VAL:
        // The prefix may be a type or an object; for an object its type is taken.
        v->type = is_type_symbol(prefix) ? prefix : ident_type(prefix);
        // A physical value of a position counts base units.
        if (is_physical_type(v->type) && v->kind == VK_DISCRETE) {
            v->kind = VK_PHYSICAL;
            v->physical = v->number;
        }
        return v;
    case ID_SUCC: step = 1; break;
    case ID_PRED: step = -1; break;
    // get_direction gives 1 for an ascending prefix and 0 for a descending one. 'LEFTOF therefore
    // steps by 1 - 2 = -1 in an ascending range and by 1 in a descending one; 'RIGHTOF, the
    // default, steps by the opposite amounts.
    case ID_LEFTOF: step = 1 - 2 * (int64_t)get_direction(prefix, nullptr); break;
    default: step = 2 * (int64_t)get_direction(prefix, nullptr) - 1; break;
    }
    if (v->kind == VK_PHYSICAL)
        v->physical = physical_add(v->physical, step);
    else {
        // number and real are moved together so that readers of either field see the same value.
        v->real += (double)step;
        v->number = checked_int32((int64_t)v->number + step);
    }
    // The value stays of the prefix's type (a successor of a literal is a
    // literal of the same type).
    v->type = is_type_symbol(prefix) ? prefix : ident_type(prefix);
    // Past the last literal of an enumeration: the run-time check stops
    // the design there.
    if (outside_type(strip_subtypes(v->type), v)) return nullptr;
    return v;
}

// Null means the attribute has no value yet and its name stays in the tree. This holds for
// attributes that are not the language's own and for those not listed here.
static value_t* attribute_value(symbol_t* attribute_name) {
    symbol_t* attr = attribute_name_attribute(attribute_name);
    if (!attr || !(attr->flags & SF_LANGUAGE_ATTR)) return nullptr;
    symbol_t* prefix = name_prefix(attribute_name);
    expr_t* argument = attribute_name_parameter(attribute_name);
    switch (attr->name) {
    case ID_LEFT: return const_left(prefix, argument);
    case ID_RIGHT: return const_right(prefix, argument);
    case ID_HIGH: return const_high(prefix, argument);
    case ID_LOW: return const_low(prefix, argument);
    case ID_LENGTH: return const_length(prefix, argument);
    case DIRECTION_ATTRIBUTE_ID: return const_direction(prefix, argument);
    case ID_BEHAVIOR: return const_from_unit(prefix);
    case ID_STRUCTURE: return const_from_unit2(prefix);
    case ID_POS: case ID_VAL: case ID_SUCC: case ID_PRED: case ID_LEFTOF: case ID_RIGHTOF:
        return position_attribute(attribute_name, attr->name);
    case QUALIFIED_EXPRESSION_ID: {
        // The folded argument is stored back first, so the simplification is kept even when the
        // qualified expression itself has to stay.
        argument = fold_expr(argument);
        set_attribute_name_parameter(attribute_name, argument);
        if (!argument || !is_locally_static(argument)) return nullptr;
        value_t* v = static_constant(argument);
        if (!v) return nullptr;
        v = copy_value(v);
        // Gives the value the type of the mark; the copy keeps the argument's constant at its own
        // type.
        v->type = prefix;
        // A value outside the mark's subtype stays a qualified expression,
        // which the generated code checks.
        if (outside_type(prefix, v)) return nullptr;
        return v;
    }
    default:
        return nullptr;
    }
}

static bool aggregate_reads_generic(symbol_t* aggregate);

// Whether the expression reads a generic, also inside aggregates.
static bool reads_generic(expr_t* e) {
    // Calls itself for operators and aggregate_reads_generic for aggregates, which calls back for
    // each element, so nested aggregates are searched to the bottom.
    if (!e) return false;
    if (e->op != OP_LEAF) return reads_generic(e->left) || reads_generic(e->right);
    if (!e->leaf) return false;
    if (e->leaf->kind == SK_GENERIC) return true;
    return e->leaf->kind == SK_AGGREGATE && e->leaf->payload && aggregate_reads_generic(e->leaf);
}

static bool aggregate_reads_generic(symbol_t* aggregate) {
    // Choices count as well as values: a generic used as a choice decides which position a value
    // goes to, and that can differ between instances.
    for (aggregate_element_t* el = aggregate_elements(aggregate); el; el = el->next) {
        if (reads_generic(el->expr)) return true;
        for (choice_t* c = el->choices; c; c = c->next)
            if ((c->kind == CHOICE_SIMPLE && c->symbol && c->symbol->kind == SK_GENERIC) ||
                (c->kind == CHOICE_EXPR && reads_generic(c->expr)))
                return true;
    }
    return false;
}

// May return the symbol's own value record and not a copy, so the caller must copy it before
// changing anything. Null means the leaf is not static or must not be folded.
static value_t* leaf_value(expr_t* e) {
    symbol_t* s = e->leaf;
    if (!s || (s->flags & 0xF)) return nullptr;
    switch (s->kind) {
    case SK_CONSTANT:
        // Until its full declaration is known, a deferred constant has no value to fold.
        if (is_uncompleted_deferred_constant(s)) return nullptr;
        return reinterpret_cast<value_t*>(s->payload);
    case SK_ENUM_LITERAL:
        return reinterpret_cast<value_t*>(s->payload);
    case SK_AGGREGATE: {
        // An aggregate of generics keeps them: each instance gives its own
        // values, which the generics' own records do not hold.
        if (!is_static_expr(e) || aggregate_reads_generic(s)) return nullptr;
        // compactor applies the node's sign to whatever this returns. Evaluating a copy without
        // the sign keeps it from being applied twice.
        expr_t plain = *e;
        plain.negated = 0;
        return static_constant(&plain);
    }
    case SK_ATTRIBUTE_NAME:
        return attribute_value(s);
    default:
        return nullptr;
    }
}

// ---- unary operators ----

value_t* fold_unary(int32_t op, const value_t* x) {
    // The result is a fresh record and the operand stays as it was. Null is returned for a kind
    // the operator cannot take, and compactor then keeps the node.
    value_t* v = new_value();
    switch (op) {
    case OP_ABS:
        if (x->kind == VK_DISCRETE) {
            v->kind = x->kind;
            // Negating in 64 bits lets the absolute value of -2147483648 become 2147483648, which
            // checked_int32 then reports.
            v->number = checked_int32(x->number < 0 ? -(int64_t)x->number : x->number);
        } else if (x->kind == VK_PHYSICAL) {
            v->kind = x->kind;
            v->physical = x->physical < 0 ? physical_subtract(0, x->physical) : x->physical;
        } else if (x->kind == VK_REAL) {
            v->kind = x->kind;
            v->real = std::fabs(x->real);
        } else {
            return nullptr;
        }
        v->type = x->type;
        return v;
    case OP_NOT:
        if (x->kind != VK_DISCRETE) return nullptr;
        v->kind = VK_DISCRETE;
        // Works on positions: 0 gives 1, and any other position gives 0.
        v->number = x->number == 0;
        v->type = x->type;
        return v;
    // With the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    case OP_TO_INTEGER:
        v->kind = VK_DISCRETE;
        v->type = integer_type;
        if (x->kind == VK_DISCRETE)
            v->number = x->number;
        else if (x->kind == VK_PHYSICAL)
            v->number = checked_double_to_int32((double)x->physical);
        else if (x->kind == VK_REAL)
            v->number = checked_double_to_int32(std::nearbyint(x->real));  // to the nearest integer
        else
            return nullptr;
        return v;
    case OP_TO_REAL:
        v->kind = VK_REAL;
        v->type = real_type;
        if (x->kind == VK_DISCRETE)
            v->real = x->number;
        else if (x->kind == VK_PHYSICAL || x->kind == VK_REAL)
            v->real = value_as_double(x);
        else
            return nullptr;
        return v;
    default:
        return nullptr;
    }
}

// ---- two-operand operators ----

static value_t* fold_logical(int32_t op, const value_t* l, const value_t* r) {
    // The result takes its kind and type from the left operand. The copied array pointers are
    // cleared, since the result must not write into the operand's elements.
    value_t* v = copy_value(l);
    v->reals = nullptr;
    v->numbers = nullptr;
    auto apply = [op](int32_t a, int32_t b) -> int32_t {
        switch (op) {
        case OP_AND: return a & b;
        case OP_OR: return a | b;
        case OP_XOR: return a ^ b;
        // The comparison with 0 keeps the result a position, 0 or 1: 1 nand 1 gives 0. A bitwise
        // complement would give -2.
        case OP_NAND: return (a & b) == 0;
        default: return (a | b) == 0;
        }
    };
    if (l->kind == VK_DISCRETE && r->kind == VK_DISCRETE) {
        v->number = apply(l->number, r->number);
        return v;
    }
    // Two arrays are combined element by element into a new array. A scalar with an array matches
    // neither case and does not fold.
    if (l->kind == VK_DISCRETE_ARRAY && r->kind == VK_DISCRETE_ARRAY) {
        int32_t n = l->number > r->number ? l->number : r->number;
        int32_t common = l->number < r->number ? l->number : r->number;
        v->number = n;
        v->numbers = static_cast<int32_t*>(alloc_mem(n * (int32_t)sizeof(int32_t)));
        for (int32_t i = 0; i < common; ++i) v->numbers[i] = apply(l->numbers[i], r->numbers[i]);
        return v;
    }
    return nullptr;
}

static value_t* fold_power(const value_t* l, const value_t* r) {
    int32_t exponent = r->kind == VK_DISCRETE ? r->number : 0;
    value_t* v = copy_value(l);
    if (l->kind == VK_DISCRETE) {
        // A double holds each 32-bit integer exactly, so powers within range lose nothing.
        // Dropping the fraction makes 2 ** (-1) give 0, and 2 ** 31 is reported and saturates to
        // 2147483647.
        double p = std::pow((double)l->number, (double)exponent);
        v->number = checked_double_to_int32(std::trunc(p));
        return v;
    }
    if (l->kind == VK_REAL) {
        v->real = std::pow(l->real, (double)exponent);
        return v;
    }
    return nullptr;
}

static bool scalar_kind(int32_t k) { return k == VK_DISCRETE || k == VK_PHYSICAL || k == VK_REAL; }

// The kind of the result is settled first and the product is computed from it. A physical operand
// makes the result physical; an integer with a real gives a real, unless the integer's type is
// physical, in which case it is a count and stays one.
static value_t* fold_multiply(const value_t* l, const value_t* r) {
    if (!scalar_kind(l->kind) || !scalar_kind(r->kind)) return nullptr;
    value_t* v = new_value();
    if (r->kind == VK_PHYSICAL) {
        v->kind = VK_PHYSICAL;
        v->type = r->type;
    } else if (l->kind == VK_DISCRETE && r->kind == VK_REAL) {
        bool physical = is_physical_type(l->type);
        v->kind = physical ? VK_DISCRETE : VK_REAL;
        v->type = physical ? l->type : r->type;
    } else if (l->kind == VK_REAL && r->kind == VK_DISCRETE) {
        bool physical = is_physical_type(r->type);
        v->kind = physical ? VK_DISCRETE : VK_REAL;
        v->type = physical ? r->type : l->type;
    } else {
        v->kind = l->kind;
        v->type = l->type;
    }
    if (v->kind == VK_PHYSICAL) {
        // A count times an integer is exact; times a real it rounds to the
        // nearest count, as the run-time product does.
        const value_t* count = l->kind == VK_PHYSICAL ? l : r;
        // Either side may be the count, as in 3 * T and T * 3; the other side is the factor.
        const value_t* factor = count == l ? r : l;
        if (factor->kind == VK_DISCRETE)
            v->physical = physical_multiply(count->physical, factor->number);
        else
            v->physical = physical_scaled(value_as_double(count) * value_as_double(factor));
    } else if (v->kind == VK_DISCRETE) {
        // The product of two 32-bit numbers fits in 64 bits, so overflow is seen before narrowing:
        // 65536 * 65536 is 4294967296, which is reported.
        if (l->kind == VK_DISCRETE && r->kind == VK_DISCRETE)
            v->number = checked_int32((int64_t)l->number * (int64_t)r->number);
        else
            v->number = checked_double_to_int32(std::round(value_as_double(l) * value_as_double(r)));  // halves away from zero
    } else {
        v->real = value_as_double(l) * value_as_double(r);
    }
    return v;
}

// A TIME count divided: by a TIME it gives the universal integer quotient
// of the two counts, by an integer a count, both truncated toward zero; by
// a real the count rounds to the nearest, as the run-time quotient does.
static value_t* fold_physical_divide(value_t* v, const value_t* l, const value_t* r) {
    // For a real divisor the integer one is not used; the zero test below looks at the real
    // itself, so that 0.4 is not mistaken for a zero count.
    int64_t divisor = r->kind == VK_REAL ? 0 : as_count(r);
    if (r->kind == VK_REAL ? r->real == 0.0 : divisor == 0) {
        // The quotient 1 lets folding go on after the report, so that later errors can be found
        // too.
        v->physical = 1;
        report_error("C0033 : Divide by Zero");
    } else if (r->kind == VK_REAL) {
        v->physical = physical_scaled(value_as_double(l) / r->real);
    } else if (l->physical == INT64_MIN && divisor == -1) {
        // The least 64-bit count has no positive counterpart, and dividing it by -1 directly is
        // undefined.
        v->physical = physical_multiply(l->physical, -1);  // reports the overflow
    } else {
        v->physical = l->physical / divisor;
    }
    // A count divided by a count is a plain number, so the quotient moves from physical to number:
    // 10 / 3 gives the integer 3. It must then fit 32 bits.
    if (r->kind == VK_PHYSICAL) {
        v->kind = VK_DISCRETE;
        v->type = univ_integer_type;
        v->number = checked_int32(v->physical);
        v->real = v->number;
    }
    return v;
}

static value_t* fold_divide(const value_t* l, const value_t* r) {
    if (!scalar_kind(l->kind) || !scalar_kind(r->kind)) return nullptr;
    // The quotient starts as a copy of the left operand and so keeps its kind and type, unless
    // fold_physical_divide changes them.
    value_t* v = copy_value(l);
    if (l->kind == VK_DISCRETE) {
        if (r->kind != VK_DISCRETE) {
            if (r->real == 0.0) fatal_error("C0033 : Divide by Zero");
            // A physical quotient rounds to the nearest base unit (halves
            // away from zero); any other truncates toward zero.
            double q = (double)l->number / r->real;
            // A left value of 7 divided by 2.0 is 3.5: a physical type gets 4, any other gets 3.
            v->number = checked_double_to_int32(is_physical_type(l->type) ? std::round(q) : std::trunc(q));
        } else if (r->number == 0) {
            // Folding goes on with 1 after this report, whereas the real divisor above ends the
            // run.
            v->number = 1;
            report_error("C0033 : Divide by Zero");
        } else {
            // 64-bit division: integer'low / (-1) overflows instead of trapping.
            v->number = checked_int32((int64_t)l->number / (int64_t)r->number);
        }
        return v;
    }
    if (l->kind == VK_PHYSICAL)
        return fold_physical_divide(v, l, r);
    // The left operand is a real by now, as the other two scalar kinds have returned.
    double divisor = value_as_double(r);
    if (divisor == 0.0) {
        v->real = 1.0;
        report_error("C0033 : Divide by Zero");
    } else {
        v->real = l->real / divisor;
    }
    return v;
}

static value_t* fold_mod_rem(int32_t op, const value_t* l, const value_t* r) {
    if (l->kind != VK_DISCRETE || r->kind != VK_DISCRETE) return nullptr;
    value_t* v = copy_value(l);
    int64_t a = l->number, b = r->number;
    if (b == 0) {
        // A zero divisor is fatal for mod; for rem it is reported and folding goes on with 1.
        if (op == OP_MOD) fatal_error("C0033 : Divide by Zero");
        v->number = 1;
        report_error("C0033 : Divide by Zero");
        return v;
    }
    int64_t remainder = a - (a / b) * b;  // 64 bits: no trap for integer'low rem (-1)
    // rem takes the sign of the left operand and mod that of the right. -7 rem 3 is -1; for mod
    // the signs differ, so 3 is added and the result is 2. 7 mod (-3) goes from 1 to -2. The
    // result is smaller in size than the divisor, so it fits 32 bits.
    if (op == OP_MOD && remainder != 0 && ((remainder < 0) != (b < 0))) remainder += b;
    v->number = (int32_t)remainder;
    return v;
}

static value_t* fold_add(int32_t op, const value_t* l, const value_t* r) {
    if (!scalar_kind(l->kind) || !scalar_kind(r->kind)) return nullptr;
    value_t* v = copy_value(l);
    if (l->kind == VK_DISCRETE) {
        // The result keeps the left operand's kind, so a right operand that is not an integer is
        // cut to one first: 5 + 2.9 gives 7.
        int64_t b = r->kind == VK_DISCRETE ? r->number : (int64_t)saturate_to_int32(value_as_double(r));
        v->number = checked_int32(op == OP_ADD ? (int64_t)l->number + b : (int64_t)l->number - b);
    } else if (l->kind == VK_PHYSICAL) {
        // Counts are added as 64-bit integers, since a double would lose single units in large
        // counts.
        int64_t b = as_count(r);
        v->physical = op == OP_ADD ? physical_add(l->physical, b) : physical_subtract(l->physical, b);
    } else {
        v->real = op == OP_ADD ? l->real + value_as_double(r) : l->real - value_as_double(r);
    }
    return v;
}

// Gives -1, 0 or 1 as the left value is less than, equal to or greater than the right. That number
// means something only when ok is true; false says the two kinds cannot be compared here.
static int compare_values(const value_t* l, const value_t* r, bool* ok) {
    *ok = true;
    switch (l->kind) {
    case VK_DISCRETE:
        if (r->kind == VK_DISCRETE) return (l->number > r->number) - (l->number < r->number);
        return (value_as_double(l) > value_as_double(r)) - (value_as_double(l) < value_as_double(r));
    case VK_PHYSICAL:
        if (r->kind == VK_PHYSICAL || r->kind == VK_DISCRETE) {
            // Both sides are compared as exact counts. Above 2 to the 53rd, neighbouring counts
            // can become the same double and would look equal.
            int64_t a = l->physical, b = as_count(r);
            return (a > b) - (a < b);
        }
        [[fallthrough]];
    case VK_REAL: {
        double a = value_as_double(l), b = value_as_double(r);
        return (a > b) - (a < b);
    }
    case VK_STRING: {
        if (!l->text || !r->text) break;
        int c = strcmp(l->text, r->text);  // strcmp compares as unsigned bytes
        return (c > 0) - (c < 0);
    }
    case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY: case VK_PHYSICAL_ARRAY:
        if (r->kind != VK_REAL_ARRAY && r->kind != VK_DISCRETE_ARRAY && r->kind != VK_PHYSICAL_ARRAY) break;
        return compare_static_arrays(l, r);
    default:
        break;
    }
    *ok = false;
    return 0;
}

static value_t* fold_relation(int32_t op, const value_t* l, const value_t* r) {
    // Arrays of physical values fold for equality and inequality; an ordering of them is left in
    // the tree.
    if (l->kind == VK_PHYSICAL_ARRAY && op != OP_EQUAL && op != OP_NOT_EQUAL) return nullptr;
    bool ok;
    // One three-way comparison serves all six operators. The result is a boolean position, 0 or 1.
    int c = compare_values(l, r, &ok);
    if (!ok) return nullptr;
    bool result;
    switch (op) {
    case OP_EQUAL: result = c == 0; break;
    case OP_NOT_EQUAL: result = c != 0; break;
    case OP_LESS: result = c < 0; break;
    case OP_LESS_EQUAL: result = c <= 0; break;
    case OP_GREATER: result = c > 0; break;
    default: result = c >= 0; break;
    }
    value_t* v = new_value();
    v->kind = VK_DISCRETE;
    v->type = boolean_type;
    v->number = result;
    return v;
}

// The value of a two-operand node over two static values, or null when the
// operator does not fold these value kinds (the node then stays).
value_t* fold_binary(int32_t op, const value_t* l, const value_t* r) {
    switch (op) {
    case OP_AND: case OP_OR: case OP_XOR: case OP_NAND: case OP_NOR:
        return fold_logical(op, l, r);
    case OP_POWER: return fold_power(l, r);
    case OP_MULTIPLY: return fold_multiply(l, r);
    case OP_DIVIDE: return fold_divide(l, r);
    case OP_MOD: case OP_REM: return fold_mod_rem(op, l, r);
    case OP_ADD: case OP_SUBTRACT: return fold_add(op, l, r);
    // arraycat fills the new record or returns 0 when the operands cannot be joined, which leaves
    // the node unfolded.
    case OP_CONCAT: {
        value_t* v = new_value();
        return arraycat(v, l, r) ? v : nullptr;
    }
    case OP_EQUAL: case OP_NOT_EQUAL: case OP_LESS: case OP_LESS_EQUAL: case OP_GREATER:
    case OP_GREATER_EQUAL:
        return fold_relation(op, l, r);
    default:
        return nullptr;
    }
}

static bool is_unary(int32_t op) { return op == OP_ABS || op == OP_NOT || op == OP_TO_INTEGER || op == OP_TO_REAL; }

static value_t* negated_copy(const value_t* v) {
    // The value may be a declared constant's own record, so the sign is changed in a copy. number
    // is negated whatever the kind, and real too unless the value is physical, which keeps the
    // fields in step.
    value_t* n = copy_value(v);
    if (n->kind == VK_PHYSICAL)
        n->physical = physical_subtract(0, n->physical);
    else
        n->real = -n->real;
    n->number = wrap_to_int32(-(int64_t)n->number);  // -integer'low is the literal 2147483648
    return n;
}

// Depth of the tree being folded: a tree deeper than the object files hold
// ends the run before the recursion can exhaust the stack.
static int32_t folding_depth = 0;

// When the whole subtree is static, returns null with is_static 1 and the result in value;
// otherwise returns the tree to keep, with is_static 0. Null is also the answer for a null tree,
// so callers must test is_static and not the pointer. A static subtree is not replaced here: the
// caller still holds its node and decides between keeping it and putting a constant there.
expr_t* compactor(expr_t* e, value_t** value, int* is_static) {
    nesting_guard guard(folding_depth, OPERAND_DEPTH_LIMIT, nesting_too_deep);
    *is_static = 0;
    if (!e) return nullptr;
    value_t* v = nullptr;
    int32_t op = e->op;
    if (op == OP_LEAF) {
        v = leaf_value(e);
    } else if (op == OP_WRAPPER) {
        // A reference to the child pointer, so that the assignment below updates the tree itself,
        // whichever side holds the operand.
        expr_t*& operand = e->left ? e->left : e->right;
        if (!operand) return e;
        // The wrapper's sign moves into its operand and is cleared here, or it would count again
        // when the tree is folded later. Two signs cancel: (1 + 1) % 2 is 0.
        operand->negated = (operand->negated + e->negated) % 2;
        e->negated = 0;
        int s;
        expr_t* folded = compactor(operand, value, &s);
        *is_static = s;
        if (s) return nullptr;
        operand = folded;
        return e;
    } else if (is_unary(op)) {
        int s;
        expr_t* folded = compactor(e->left, &v, &s);
        if (!s) {
            e->left = folded;
            return e;
        }
        value_t* operand = v;
        v = fold_unary(op, operand);
        if (!v) {
            // The operand is static although the operator does not fold it, so the operand alone
            // may become a constant.
            e->left = fold_operand(e->left, operand);
            return e;
        }
    } else if (op >= OP_AND && op <= OP_GREATER_EQUAL) {
        // Both sides are folded even if one is not static, so that each keeps its own
        // simplification.
        value_t *lv = nullptr, *rv = nullptr;
        int ls, rs;
        expr_t* left = compactor(e->left, &lv, &ls);
        expr_t* right = compactor(e->right, &rv, &rs);
        if (!ls) e->left = left;
        if (!rs) e->right = right;
        if (ls && rs) v = fold_binary(op, lv, rv);
        if (!v) {
            // In a + 2 * (3 + 4) with a not static, the right side has the value 14 and is
            // replaced by that constant. The sign of an operand is already part of its value.
            if (ls) e->left = fold_operand(e->left, lv);
            if (rs) e->right = fold_operand(e->right, rv);
            return e;
        }
    } else {
        return e;  // xnor, shifts and rotations are not folded
    }
    if (!v) return e;
    // The sign belongs to the node's result, so it is applied after the operator has been
    // evaluated.
    if (e->negated) v = negated_copy(v);
    *value = v;
    *is_static = 1;
    return nullptr;
}

static bool is_leaf(const expr_t* e) { return e && e->op == OP_LEAF; }

// Decides what a static operand looks like under a node that stays. A leaf, or one of these
// operators directly over leaves, is kept as written: 2 * 3 stays, while 2 * (3 + 4) becomes the
// constant 14. The new leaf carries no sign, as compactor has already put it into the value.
expr_t* fold_operand(expr_t* operand, value_t* value) {
    if (!operand || operand->op == OP_LEAF) return operand;
    int32_t op = operand->op;
    bool all_leaves = (op == OP_NOT || op == OP_WRAPPER || op == OP_TO_INTEGER || op == OP_TO_REAL)
                          ? is_leaf(operand->left)
                          : is_leaf(operand->left) && is_leaf(operand->right);
    if (all_leaves) return operand;
    return leaf_expr(value_constant(value));
}

expr_t* fold_expr(expr_t* e) {
    if (!e) return nullptr;
    expr_t* n = e;
    // Steps through nested wrappers and carries the sign down to the first real node. The wrappers
    // are then missing from the result, except where e itself is returned.
    while (n->op == OP_WRAPPER) {
        expr_t* operand = n->left ? n->left : n->right;
        if (!operand) return e;
        operand->negated = (operand->negated + n->negated) % 2;
        n->negated = 0;
        n = operand;
    }
    // A plain constant or generic is already as simple as it gets. Returning it here keeps the
    // reference to the declared symbol, where folding would make a nameless copy of the constant.
    if (n->op == OP_LEAF && n->leaf && (n->leaf->kind == SK_CONSTANT || n->leaf->kind == SK_GENERIC)) return e;
    value_t* v = nullptr;
    int is_static = 0;
    expr_t* folded = compactor(n, &v, &is_static);
    if (!is_static) return folded;
    // The node is overwritten in place, so other pointers to it see the constant too. Its sign is
    // cleared because the value already includes it.
    n->op = OP_LEAF;
    n->negated = 0;
    n->left = n->right = nullptr;
    n->leaf = value_constant(v);
    return n;
}

expr_t* simplify_expr(expr_t* e) { return fold_expr(e); }

// Folds both bounds and, when both are static, turns the range into one with integer bounds: 0 to
// 2 * 4 - 1 gets left 0 and right 7. If one bound is not static the range stays RK_EXPR, with its
// bounds simplified.
void fold_range(range_t* r) {
    if (!r || r->kind != RK_EXPR) return;
    r->left_expr = fold_expr(r->left_expr);
    r->right_expr = fold_expr(r->right_expr);
    if (is_locally_static(r->left_expr) && is_locally_static(r->right_expr)) {
        r->kind = RK_INTEGER;
        r->left = saturate_to_int32(static_value(r->left_expr));
        r->right = saturate_to_int32(static_value(r->right_expr));
    }
}

// Integer elements are held in numbers, those of the other two array kinds in reals. A double
// holds each 32-bit integer exactly, so mixed arrays compare without loss.
static double element_as_double(const value_t* v, int32_t i) {
    return v->kind == VK_DISCRETE_ARRAY ? (double)v->numbers[i] : v->reals[i];
}

// The first difference decides, and when one array is the beginning of the other the shorter is
// less: (1, 2) comes before (1, 2, 0). An empty array comes before a longer one and equals another
// empty one.
int compare_static_arrays(const value_t* a, const value_t* b) {
    int32_t common = a->number < b->number ? a->number : b->number;
    for (int32_t i = 0; i < common; ++i) {
        double x = element_as_double(a, i), y = element_as_double(b, i);
        if (x < y) return -1;
        if (x > y) return 1;
    }
    if (a->number == b->number) return 0;
    return a->number < b->number ? -1 : 1;
}

// Must agree with what append_elements writes for the same value, because arraycat sizes its
// buffer by this count. A scalar counts as one element, which lets a single element be joined to
// an array.
static int32_t element_count(const value_t* v) {
    switch (v->kind) {
    case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY: case VK_PHYSICAL_ARRAY: return v->number;
    case VK_STRING: return v->text ? (int32_t)strlen(v->text) : 0;
    default: return 1;
    }
}

// Appends the elements of v at out[at...]; false for a kind that the result
// kind cannot hold.
static bool append_elements(const value_t* v, bool reals, double* dout, int32_t* iout, int32_t at) {
    // The caller has to provide room from at onwards; one of the two buffers is in use, as reals
    // says.
    switch (v->kind) {
    case VK_DISCRETE:
        if (reals) dout[at] = v->number; else iout[at] = v->number;
        return true;
    case VK_PHYSICAL: case VK_REAL:
        if (!reals) return false;
        dout[at] = value_as_double(v);
        return true;
    case VK_STRING:
        for (int32_t i = 0; v->text && v->text[i]; ++i) {
            // Going through unsigned char keeps character codes above 127 positive.
            int32_t c = (unsigned char)v->text[i];
            if (reals) dout[at + i] = c; else iout[at + i] = c;
        }
        return true;
    case VK_DISCRETE_ARRAY:
        for (int32_t i = 0; i < v->number; ++i)
            if (reals) dout[at + i] = v->numbers[i]; else iout[at + i] = v->numbers[i];
        return true;
    case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY:
        if (!reals) return false;
        for (int32_t i = 0; i < v->number; ++i) dout[at + i] = v->reals[i];
        return true;
    default:
        return false;
    }
}

// Joins two values, each an array, a string or a single element, and builds the constrained array
// type of the result. Returns 1 on success; on 0 the result record has not been touched.
int arraycat(value_t* result, const value_t* l, const value_t* r) {
    auto real_kind = [](int32_t k) {
        return k == VK_PHYSICAL || k == VK_REAL || k == VK_REAL_ARRAY || k == VK_PHYSICAL_ARRAY;
    };
    // One operand with real elements makes the whole result an array of doubles, so integers on
    // the other side are converted as they are appended.
    bool reals = real_kind(l->kind) || real_kind(r->kind);
    int64_t total = (int64_t)element_count(l) + element_count(r);
    // The sum is formed in 64 bits, and the limit is 2147483647 / 8 = 268435455 elements, so that
    // the byte counts below fit 32 bits for either element size.
    if (total > INT32_MAX / (int32_t)sizeof(double)) return 0;
    int32_t n = (int32_t)total;
    double* dout = reals ? static_cast<double*>(alloc_mem(n * (int32_t)sizeof(double))) : nullptr;
    int32_t* iout = reals ? nullptr : static_cast<int32_t*>(alloc_mem(n * (int32_t)sizeof(int32_t)));
    if (!append_elements(l, reals, dout, iout, 0) || !append_elements(r, reals, dout, iout, element_count(l))) {
        // One of the two pointers is null here, which free accepts. On success the array goes to
        // the result and is not freed.
        free(dout);
        free(iout);
        return 0;
    }
    symbol_t* ltype = strip_subtypes(l->type);
    // If the left operand is an array its element type is used; otherwise the operand is itself an
    // element and its own type serves.
    symbol_t* element = is_array_type(ltype) ? array_element(ltype) : l->type;
    symbol_t* type = new_symbol(SK_CONSTRAINED_ARRAY);
    symbol_t* index = new_symbol(SK_SUBTYPE);
    range_t* range = new_range();
    // The result runs from the left bound of the array type's index subtype
    // in its direction (0 up for BIT_VECTOR, 1 up for STRING).
    symbol_t* array = is_array_type(ltype) ? ltype : strip_subtypes(r->type);
    // The index subtype is found on the unconstrained array type, so a constrained one is first
    // traced back to it.
    symbol_t* unconstrained = array && array->kind == SK_CONSTRAINED_ARRAY ? array_unconstrained(array) : array;
    list_cell_t* indexes = unconstrained && is_array_type(unconstrained) ? array_indexes(unconstrained) : nullptr;
    symbol_t* index_type = indexes && indexes->elem && indexes->elem->kind == SK_SUBTYPE ? indexes->elem : nullptr;
    range_t* index_range = index_type ? subtype_constraint(index_type) : nullptr;
    // Without a static integer index range the result starts at 0 and ascends.
    bool known = index_range && index_range->kind == RK_INTEGER;
    bool down = known && index_range->direction && static_value(index_range->direction) == 0.0;
    int32_t left = known ? index_range->left : 0;
    range->kind = RK_INTEGER;
    range->left = left;
    // With left bound 1 and three elements the range is 1 to 3; descending from 7 it is 7 downto
    // 5. With no elements the right bound falls one short of the left, 1 to 0, which is a null
    // range.
    range->right = down ? left - (n - 1) : left + (n - 1);
    range->direction = down ? zero_expr : one_expr;
    range->base = integer_type;
    set_subtype_base(index, integer_type);
    set_subtype_constraint(index, range);
    set_array_dimensions(type, 1);
    set_array_element(type, element);
    set_array_indexes(type, new_list_cell(index, nullptr));

    *result = value_t{};
    // The kind names the buffer that was filled; the other pointer is null.
    result->kind = reals ? VK_REAL_ARRAY : VK_DISCRETE_ARRAY;
    result->number = n;
    result->reals = dout;
    result->numbers = iout;
    result->type = type;
    return 1;
}
