// The elaborator's evaluator: computes the value of expressions and names
// once generics are known, without changing the expression trees. It reads
// values through names, record elements, array elements, slices and
// aliases, evaluates attributes, aggregates, 'IMAGE and 'VALUE, and runs the
// bodies of user functions called with static arguments.
//
// What cannot be computed (a signal, a variable, a call that cannot run)
// abandons the evaluation as a whole: abandon_evaluation throws
// evaluation_abandoned, which make_constant and try_eval_expr catch. Real
// faults of the design (division by zero, an index out of range, a 'VALUE
// text that does not read) are fatal errors.
#pragma once
#include <cstdint>

#include "records.h"
#include "static_values.h"

// Thrown by abandon_evaluation.
struct evaluation_abandoned {};

// ---- expressions and names ----

// The value of an expression (null for a null expression). May abandon.
value_t* eval_expr2const(expr_t* e);
// The value of the object, literal, name, attribute, aggregate or call the
// symbol stands for. May abandon.
value_t* eval_ident(symbol_t* s);
// 1 when the two values are equal, else 0.
int const_eq(const value_t* a, const value_t* b);
// The range itself unless its bounds are expressions (kind 7); then a new
// range with the computed bounds. May abandon.
range_t* static_range(range_t* r);
// Number of elements of the range (0 for a null range). May abandon.
int32_t range_length(range_t* r);
// 1 for records and (constrained or unconstrained) arrays, through subtypes.
int is_composite_type(symbol_t* type);
// For a shift or rotate operator and its count: the operator to apply with
// the count made non-negative (a negative count turns the operator into its
// opposite).
int32_t normalize_shift(int32_t op, int32_t* count);
[[noreturn]] void abandon_evaluation();

// The value, or null when the evaluation is abandoned. Fatal errors still
// end the run. For callers outside make_constant (the static reductions).
value_t* try_eval_expr(expr_t* e);
// The range with static bounds, or null when they cannot be computed.
range_t* try_static_range(range_t* r);

// ---- constants and static calls ----

// Turns an interface constant (a generic) whose default expression can be
// computed into a constant holding that value. Returns 1 when the symbol
// was left as it was (a composite type, or the evaluation was abandoned),
// else 0.
int make_constant(symbol_t* s);
// Evaluates the default expression into the payload and makes the symbol a
// constant (kind 16). May abandon.
void make_constant_value(symbol_t* s);
// A generic that keeps its default becomes a constant. A default the
// analyzer folded is the generic's value already; any other (a call of a
// pure function) makes it a constant declared with that expression, the
// form of a constant whose value needs computing: the phase-3 walk makes it
// a constant holding the value when the call can be computed, otherwise
// the design computes it when it runs.
void generic_to_constant(symbol_t* generic);
// A generic of an unconstrained array type left open takes the bounds of
// its static default.
void give_default_bounds(symbol_t* generic);
// The value a user function returns for the actuals. May abandon.
value_t* eval_call(symbol_t* function, list_cell_t* actuals);
// The value bound to a formal or local object in the running call, or null.
value_t* find_binding(symbol_t* s);
// True while a function body is being run.
bool inside_call();
// Call frames in use at once; a deeper call abandons the evaluation.
enum { MAX_CALL_FRAMES = 16 };

// ---- attributes, defaults, aggregates and images ----

// 'LEFT, 'RIGHT, 'HIGH, 'LOW, 'LENGTH and the internal direction attribute
// of an attribute name (kind 24).
value_t* eval_attribute(symbol_t* attribute_name);
value_t* eval_left(symbol_t* type);
value_t* eval_right(symbol_t* type);
value_t* eval_low(symbol_t* type);
value_t* eval_high(symbol_t* type);
value_t* eval_length(symbol_t* type);
value_t* eval_direction(symbol_t* type);
// The default (initial) value of objects of the type.
value_t* left_value_const(symbol_t* type);
value_t* eval_record_aggregate(symbol_t* aggregate);
value_t* eval_array_aggregate(symbol_t* aggregate);
// 'VALUE: the value the text denotes in the type; fatal C0233 when it
// does not read.
value_t* image2value(symbol_t* type, const char* text);
// 'IMAGE: the text of the value, as a string value of kind 3.
value_t* value2image(symbol_t* type, const value_t* v);

// ---- range queries and symbolic lengths ----

// Range status bits of range_stat.
enum range_status { RANGE_LEFT_STATIC = 1, RANGE_DIRECTION_STATIC = 2, RANGE_RIGHT_STATIC = 4, RANGE_STATIC = 7 };
int32_t range_stat(symbol_t* prefix, expr_t* dimension);
// The type of the bounds of the prefix's range.
symbol_t* get_range_type(symbol_t* prefix, expr_t* dimension);
// a - b for expressions that are linear in interface constants whose terms
// cancel; a counted "Internal error: sym_diff" and 0 otherwise.
int32_t sym_diff(expr_t* a, expr_t* b);
// Leaves for the bounds of a range: a new integer constant for a static
// range, the bound expression itself for an expression range.
expr_t* left_bound_expr(range_t* r);
expr_t* right_bound_expr(range_t* r);
// A leaf over a new attribute name prefix'<attribute> (dimension 1).
expr_t* make_attribute_expr(symbol_t* prefix, int32_t attribute_id);
