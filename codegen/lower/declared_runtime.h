#pragma once
// The lowering's view of the runtime interface declared in the IR by the
// code generator's start-up (the base types, runtime records, entries and
// globals).
#include "runtime_view.h"

class DeclaredRuntime : public RuntimeView {
public:
  IntegerType* int_type() override;
  IntegerType* char_type() override;
  FloatingPointType* float_type() override;
  DataType* time_type() override;
  PointerType* void_pointer_type() override;
  StructType* array_info_type() override;
  StructType* timestamps_type() override;
  DataType* t_depends_type() override;
  VariableSymbol* thiswait() override;
  VariableSymbol* zero() override;
  VariableSymbol* tzero() override;
  VariableSymbol* primed_assign() override;
  StructType* event_type() override;
  Expression* callee(const char* entry) override;
  Expression* kernel_value(const char* entry) override;
  Expression* arena_position() override;
};
