#pragma once
// Default values: every object without an initial value starts with the
// leftmost value of its type. As a static value block for the definition
// of a global variable, and as run-time stores for objects whose storage
// or layout only exists at run time.
#include "ir_nodes.h"
#include "records.h"

class LowerContext;
class ExpressionLowerer;

// The static value block of the type's default; null (after a message for
// a type without one) when there is none. Arrays whose bounds are not
// static have none, without a message.
ValueBlock* default_init_block(LowerContext& cx, symbol_t* type);
// The left bound of a scalar subtype whose range is known only at run time
// (a bound read from a generic of a shared instance body), which is then an
// object's default value; null for any other type.
expr_t* run_time_left_bound(symbol_t* type);
// An array whose elements, at some depth, are of such a subtype: its
// default is set element by element at run time.
bool run_time_element_default(symbol_t* type);
// Appends stores that give the object at the address (in the value
// representation of its type) its default value.
void initialize_var_def(ExpressionLowerer& x, Expression* address, symbol_t* type);
// Appends the loop that gives each element of an array laid out at run
// time, whose bounds and storage are set already, its default value.
void init_array_elements(ExpressionLowerer& x, Expression* address, symbol_t* type);
// Appends the set-up and default of an object whose type is a constrained
// array laid out at run time (bounds, element storage, default elements);
// false, appending nothing, for any other object.
bool init_run_time_default(LowerContext& cx, symbol_t* object);
// Sets up the bounds and element storage of an array object whose type is
// a constrained array laid out at run time; does nothing for other types.
void init_array_object(ExpressionLowerer& x, Expression* object, symbol_t* type);
