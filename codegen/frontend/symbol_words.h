// The code generator's own words of a design symbol, kept beside the
// compiler library's record: the path word of the naming, the IR slot (an
// object's IR variable or address expression, a type's IR type, a block's
// context variable) and one word of the lowering. Every word starts empty.
#pragma once
#include <cstdint>

#include "ir_nodes.h"
#include "records.h"

// Symbol flag: the object's IR slot holds an address expression instead of
// a variable (an object reached through a descriptor or a context).
enum : uint32_t { SF_ADDRESS_EXPRESSION = 0x1000000 };

AnnotableObject* ir_slot(const symbol_t* s);
void set_ir_slot(symbol_t* s, AnnotableObject* node);
word_t path_word(const symbol_t* s);
void set_path_word(symbol_t* s, word_t value);
word_t lowering_word(const symbol_t* s);
void set_lowering_word(symbol_t* s, word_t value);

// The address of an object in IR: a copy of its address expression when
// its IR slot holds one, else the address of its IR variable; null when
// the object has no IR slot yet.
Expression* object_address_expr(symbol_t* object);

// `condition ? first : second` on integers: folded when the condition is
// a constant, else a call of the runtime's _select_int.
Expression* select_int(Expression* condition, Expression* first, Expression* second);
