#pragma once
// Constant strings that generated code hands to the kernel: a report or
// assertion text and the name of the place that issues it. A string goes
// to the kernel as the address of its array value: the address of the
// characters, then direction, left bound, right bound and length.
#include <string>

#include "ir_nodes.h"

class LowerContext;

// The address of a constant STRING value holding the text (index range 1
// to its length, ascending).
Expression* string_literal(LowerContext& cx, const std::string& text);
// The same, with one constant for each text however often it is asked for.
Expression* shared_string_literal(LowerContext& cx, const std::string& text);
// message_instance_name, the name of the current place, is in path_names.h.
#include "path_names.h"
