// Static value and range records, the classification of values by type,
// and the staticness tests and value reads that every pass uses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records.h"

// Value kinds of value_t.
enum value_kind {
    VK_DISCRETE = 0,        // integer, enumeration position, physical of range kind 0: number
    VK_PHYSICAL = 1,        // physical value of a type of range kind 1 (TIME): physical
    VK_REAL = 2,            // floating point: real
    VK_STRING = 3,          // string literal: text
    VK_REAL_ARRAY = 4,      // reals, number elements
    VK_DISCRETE_ARRAY = 5,  // numbers, number elements
    VK_PHYSICAL_ARRAY = 6,  // reals, number elements (stored like kind 4)
    VK_RECORD = 9,          // numbers hold element value pointers, number elements
    VK_COMPOSITE_ARRAY = 10,  // numbers hold element value pointers
    VK_ACCESS = 11
};

// The static value record. It is also the payload of constants (kind 16),
// enumeration literals (kind 3) and generics (kind 39), so its fields sit
// on the payload words those kinds use: word 0 is the object number in a
// file, word 1 the kind, words 2-3 the double (or the 64-bit count of base
// units of a TIME value), word 5 the number, word 7 the text, word 8 the
// type, word 9 a generic's default expression.
struct value_t {
    int32_t object_number;
    int32_t kind;
    union {
        double real;        // VK_REAL
        int64_t physical;   // VK_PHYSICAL: exact count of base units
    };
    double* reals;
    int32_t number;
    int32_t* numbers;      // kinds 9 and 10: pointers to element value_t
    char* text;
    symbol_t* type;
    expr_t* default_expr;
};
static_assert(sizeof(value_t) == 10 * sizeof(word_t), "value_t fills a 10-word payload");
static_assert(offsetof(value_t, kind) == 1 * sizeof(word_t), "value kind is word 1");
static_assert(offsetof(value_t, real) == 2 * sizeof(word_t), "real is words 2-3");
static_assert(offsetof(value_t, physical) == 2 * sizeof(word_t), "physical is words 2-3");
static_assert(offsetof(value_t, number) == 5 * sizeof(word_t), "number is word 5");
static_assert(offsetof(value_t, text) == 7 * sizeof(word_t), "text is word 7");
static_assert(offsetof(value_t, type) == 8 * sizeof(word_t), "type is word 8");
static_assert(offsetof(value_t, default_expr) == 9 * sizeof(word_t), "default is word 9");

// Range kinds of range_t.
enum range_kind {
    RK_INTEGER = 0,     // left, right
    RK_PHYSICAL = 1,    // left_physical, right_physical (TIME)
    RK_REAL = 2,        // left_real, right_real
    RK_REAL_EXPR = 5,   // the doubles and the bound expressions
    RK_EXPR = 7         // left_expr, right_expr: bounds not (yet) static
};

// The range of a scalar constraint or array index. Word 0 is the object
// number in a file; the object file addresses the later fields by word
// (8 and 9 the bound expressions, 10 the direction, 11 the base, 12 next).
struct range_t {
    int32_t object_number;
    int32_t kind;
    // A range of kind RK_PHYSICAL holds its bounds as exact counts of base
    // units in the words that hold a real range's doubles.
    union {
        double left_real;
        int64_t left_physical;
    };
    union {
        double right_real;
        int64_t right_physical;
    };
    int32_t left;
    int32_t right;
    expr_t* left_expr;
    expr_t* right_expr;
    expr_t* direction;   // static value 1 ascending, 0 descending
    symbol_t* base;      // the type the bounds belong to
    range_t* next;       // carried along, not used by the range queries
};
static_assert(offsetof(range_t, left_real) == 2 * sizeof(word_t), "left_real is words 2-3");
static_assert(offsetof(range_t, right_physical) == 4 * sizeof(word_t), "right_physical is words 4-5");
static_assert(offsetof(range_t, left) == 6 * sizeof(word_t), "left is word 6");
static_assert(offsetof(range_t, left_expr) == 8 * sizeof(word_t), "left_expr is word 8");
static_assert(offsetof(range_t, direction) == 10 * sizeof(word_t), "direction is word 10");
static_assert(offsetof(range_t, next) == 12 * sizeof(word_t), "next is word 12");

// Choice kinds of a choice record.
enum choice_kind { CHOICE_SIMPLE = 0, CHOICE_RANGE = 1, CHOICE_EXPR = 2, CHOICE_OTHERS = 3 };

// One choice of a choice list (aggregates, case statements, selected
// signal assignments).
struct choice_t {
    int32_t kind;
    symbol_t* symbol;    // simple choice: the name or value symbol
    range_t* range;      // range choice
    expr_t* expr;        // expression choice
    choice_t* next;      // next choice of the same list
};

// One element association of an aggregate (payload word 1 of kind 35).
struct aggregate_element_t {
    choice_t* choices;   // null for a positional element
    expr_t* expr;
    symbol_t* type;
    aggregate_element_t* next;
};

// While set, generic leaves count as static; is_locally_static clears it
// for its own call only.
extern int32_t generics_are_static;

value_t* new_value();
range_t* new_range();

// The value kind of a type's values.
int32_t value_class(symbol_t* type);
int is_static_expr(expr_t* e);
// A named constant whose value is not known yet: a deferred constant whose
// package body this analysis has not read.
bool is_uncompleted_deferred_constant(const symbol_t* s);
// A call (kind SK_CALL) of a pure function whose actuals are each accepted
// by `expr_ok` (written as expressions) or `name_ok` (names), or left open
// for their defaults: globally static when the tests accept only globally
// static operands. The elaborator computes its value.
bool is_pure_call_over(symbol_t* call, bool (*expr_ok)(expr_t*), bool (*name_ok)(const symbol_t*));
int is_locally_static(expr_t* e);
int is_static_list(choice_t* choices);
int is_static_aggregate(symbol_t* aggregate);
int is_constrained_type(symbol_t* type);
int is_plain_leaf(expr_t* e);
// A fresh value record for a static leaf, negated when the leaf is.
value_t* static_constant(expr_t* e);
// The value of a constant, generic or literal leaf as a double.
double static_value(expr_t* e);
// The value of a static leaf of a physical type as an exact count of base
// units.
int64_t static_physical(expr_t* e);
// A scalar value (discrete, physical or real) as a double.
double value_as_double(const value_t* v);
// A bound of a static scalar range as a double (integer, physical or real).
double range_bound_as_double(const range_t* r, bool left);
// A double as a count of base units: truncated toward zero, saturating at
// the 64-bit limits.
int64_t saturate_to_int64(double v);
// Exact arithmetic on counts of base units of TIME values: a result beyond
// 64 bits is reported as an overflow (like an integer's beyond 32) and wraps.
int64_t physical_add(int64_t a, int64_t b);
int64_t physical_subtract(int64_t a, int64_t b);
int64_t physical_multiply(int64_t a, int64_t b);
// A count of base units scaled by a real factor, rounded to the nearest
// count (ties to even, as the run-time conversion of a real does).
int64_t physical_scaled(double count);
// The value of a plain leaf that holds one (a constant, a generic, a
// literal), read without folding; false for any other expression, a negated
// leaf or a folded one such as `n - 1` included.
bool leaf_value(expr_t* e, double* value);
