#pragma once
// What the lowering needs of the runtime interface declarations: the
// primitive IR types, the records it fills, the kernel variables and the
// way a call reaches each kernel entry. The runtime declarations of the
// code generator provide it; tests provide a small stand-in.
#include "ir_nodes.h"

class RuntimeView {
public:
  virtual ~RuntimeView() = default;

  virtual IntegerType* int_type() = 0;    // signed 32-bit
  virtual IntegerType* char_type() = 0;   // signed 8-bit
  virtual FloatingPointType* float_type() = 0;  // 32-bit
  virtual DataType* time_type() = 0;      // array [0 .. 1] of int
  virtual PointerType* void_pointer_type() = 0;  // untyped pointer
  virtual StructType* array_info_type() = 0;     // _array_info_t
  virtual StructType* timestamps_type() = 0;     // _timestamps_t
  virtual DataType* t_depends_type() = 0;        // two-element t_depends array
  // The wait record of the running process (a pointer to _wait_t).
  virtual VariableSymbol* thiswait() = 0;
  // The global integer 0: the empty sensitivity array.
  virtual VariableSymbol* zero() = 0;
  // The global zero time: the delay of an event scheduled without one.
  virtual VariableSymbol* tzero() = 0;
  // The kernel's primed assignment record (a pointer to _assign_t).
  virtual VariableSymbol* primed_assign() = 0;
  virtual StructType* event_type() = 0;  // _event_t
  // The callee expression of a call of a runtime entry by name: through its
  // kernel-table word, by import, or an inline sequence, as the entry says.
  virtual Expression* callee(const char* entry) = 0;
  // The value of a kernel-table datum such as "_timeout".
  virtual Expression* kernel_value(const char* entry) = 0;
  // The temporary arena's current position, read through the kernel table.
  virtual Expression* arena_position() = 0;
};
