// Attribute result types, the range queries on scalar types, subtypes and
// array indexes, the ranges that 'RANGE and 'REVERSE_RANGE denote, and the
// static values of the bound, length and direction attributes.
//
// The queries take a prefix (any symbol) and a dimension expression (or
// null): a prefix that is not a type stands for its type, an array stands
// for its index subtype at the dimension, and a subtype without its own
// constraint stands for its parent.
#pragma once
#include <cstdint>

#include "records.h"
#include "static_values.h"

// The type of the result of an attribute name (kind 24); ident_type reads
// it for an attribute name.
symbol_t* attrib_type(symbol_t* attribute_name);

// True for the symbol kinds that are types.
bool is_type_symbol(const symbol_t* s);

symbol_t* index_subtype(symbol_t* type, expr_t* dimension);
// Whether the type of a prefix (through an access value, as 'RANGE reads
// it) has the dimension; a scalar has any.
bool has_dimension(symbol_t* prefix, expr_t* dimension);
int32_t get_length(symbol_t* prefix, expr_t* dimension);
int32_t get_direction(symbol_t* prefix, expr_t* dimension);
double get_lower(symbol_t* prefix, expr_t* dimension);
double get_upper(symbol_t* prefix, expr_t* dimension);
int32_t get_range_kind(symbol_t* prefix, expr_t* dimension);
int32_t array_size(symbol_t* type);

// Fills r with the range of a 'RANGE or 'REVERSE_RANGE attribute name
// (kind 24) and returns it.
range_t* parse_range(range_t* r, symbol_t* attribute_name);

value_t* const_direction(symbol_t* prefix, expr_t* dimension);
value_t* const_left(symbol_t* prefix, expr_t* dimension);
value_t* const_right(symbol_t* prefix, expr_t* dimension);
value_t* const_low(symbol_t* prefix, expr_t* dimension);
value_t* const_high(symbol_t* prefix, expr_t* dimension);
value_t* const_length(symbol_t* prefix, expr_t* dimension);
value_t* const_from_unit(symbol_t* unit);
value_t* const_from_unit2(symbol_t* unit);

// A new attribute name {prefix, the language attribute of the id,
// argument}; the attribute symbol is the visible one of kind 15.
symbol_t* make_attribute_name(symbol_t* prefix, int32_t attribute_id, expr_t* argument);
