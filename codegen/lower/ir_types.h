#pragma once
// The IR type of every VHDL type the lowering touches, made once per type
// symbol and cached by the symbol itself (never by its text, so that two
// types of one name in different packages stay apart).
#include <map>
#include <string>
#include <unordered_map>

#include "ir_nodes.h"
#include "records.h"
#include "static_values.h"

class LowerContext;

// The IR types made so far: by type symbol, anonymous constrained arrays
// by their shape, the filler types by size, and the numbering of the
// records of anonymous unconstrained arrays. The context owns one
// (cx.ir_types()); gen_suif_type fills it.
class IrTypeTable {
public:
  QualifiedType* of(symbol_t* type) const;
  void set(symbol_t* type, QualifiedType* ir);
  void forget(symbol_t* type);
  // The slot of an anonymous constrained array of the shape (null until made).
  QualifiedType*& anonymous_array(const std::string& shape);
  size_t anonymous_array_count() const { return anonymous_arrays_.size(); }
  // The slot of the filler type of 1 to 7 bytes (null until made).
  QualifiedType*& fill(int bytes);
  int next_unconstrained_number();

private:
  std::unordered_map<symbol_t*, QualifiedType*> of_;
  std::map<std::string, QualifiedType*> anonymous_arrays_;
  QualifiedType* fill_[8] = {};
  int unconstrained_count_ = 0;
};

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
