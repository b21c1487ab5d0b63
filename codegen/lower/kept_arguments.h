#pragma once
// Composite arguments of mode in of a procedure that may wait. A caller
// builds an argument that is no object's (a concatenation, a function
// result, an aggregate) in the kernel's temporary arena, which is emptied
// after each pass over the processes: a body that waits would read freed
// memory after its first wait. Such a body copies these arguments to the
// heap on entry and frees the copies on return; a copy taken at the call
// is also what VHDL gives a parameter of mode in.
#include <vector>

#include "records.h"

class LowerContext;
class ExpressionLowerer;
class VariableSymbol;

// Copies the value of each composite parameter of mode in (a constant or
// a variable) to a heap block of its own and points the parameter at it;
// returns the parameters copied. Nothing for a function or for a procedure
// that cannot wait.
std::vector<VariableSymbol*> keep_in_arguments(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram);

// Frees the copies keep_in_arguments made, at the body's return.
void release_kept_arguments(LowerContext& cx, ExpressionLowerer& x, const std::vector<VariableSymbol*>& kept);
