#pragma once
// The IR type of every VHDL type the lowering touches, made once per type
// symbol and cached by the symbol itself (never by its text, so that two
// types of one name in different packages stay apart).
#include "ir_nodes.h"
#include "records.h"
#include "static_values.h"

class LowerContext;

// Flag of an array type symbol whose elements are laid out statically.
constexpr uint32_t kStaticArrayFlag = 0x20;

// The IR type of a VHDL type; null after an internal error.
QualifiedType* gen_suif_type(LowerContext& cx, symbol_t* type);
// The record standing for an array whose bounds are not static: a pointer
// "data" to the elements and "info", one bounds record per dimension.
QualifiedType* dynamic_array_type(LowerContext& cx, const std::string& name, symbol_t* type);
// Appends "_fill" so that the record's size is a multiple of its alignment.
void pad_struct(LowerContext& cx, StructType* record);
// The IR type of an n-byte filler, n = 1 .. 7.
QualifiedType* fill_type(LowerContext& cx, int bytes);

// Size and alignment of an IR type in bytes.
int byte_size(Type* type);
int byte_alignment(Type* type);

// Static facts of VHDL types that the layouts use.
symbol_t* base_type_of(symbol_t* type);      // subtypes followed to their base
int array_dimensions(symbol_t* array);
symbol_t* array_element(symbol_t* array);
range_t* index_range(symbol_t* array, int dimension);  // null when not static
range_t* enumeration_range(symbol_t* enumeration);     // all its literals
// The range of a scalar subtype when it is known before the design runs.
range_t* static_subtype_range(symbol_t* type);
// Whether the range's direction is known before the design runs (a value
// that static_value reads); range_ascending asks only such a range.
bool static_direction(const range_t* range);
bool range_ascending(const range_t* range);
long long range_left(const range_t* range);
long long range_right(const range_t* range);
long long range_length(const range_t* range);
int enum_literal_count(symbol_t* enumeration);
