#pragma once
// Type tests and sizes for the back end, and the fourteen predefined
// machine types that every pass finds on the file set.
#include <cstdio>

#include "ir_nodes.h"

// Slots of the predefined machine types.
enum GenericTypeSlot {
  slot_void,
  slot_i8, slot_i16, slot_i32, slot_i64,
  slot_u8, slot_u16, slot_u32, slot_u64,
  slot_f32, slot_f64, slot_f128,
  slot_p32, slot_p64,
  generic_type_count
};
extern Type* generic_types[generic_type_count];
inline Type* type_v0() { return generic_types[slot_void]; }
inline Type* type_s32() { return generic_types[slot_i32]; }
inline Type* type_u32() { return generic_types[slot_u32]; }
inline Type* type_p32() { return generic_types[slot_p32]; }
inline Type* type_p64() { return generic_types[slot_p64]; }

// Finds or makes the fourteen types in the file set's external symbol table
// and records them under "generic_types".
void attach_generic_types(FileSetBlock* file_set);
// Loads the types of the file set's "generic_types" note into the globals.
void load_generic_types(FileSetBlock* file_set);

// Type tests; each strips qualifications first and is false for null.
Type* unqualify(Type* type);
bool is_void(Type* type);
bool is_scalar(Type* type);
bool is_integral(Type* type);
bool is_boolean(Type* type);
bool is_floating_point(Type* type);
bool is_pointer(Type* type);
bool is_enum(Type* type);
bool is_record(Type* type);
bool is_struct(Type* type);
bool is_array(Type* type);
bool is_signed(Type* type);
// The bit size of a data type; -1 for other types or sizes beyond an int.
int get_c_bit_size(Type* type);
void print_type(FILE* file, Type* type);
