/*
 * Answers requests for run-time types, globals and routine addresses from the record rt, or
 * through entry_symbol for names that are looked up as text. The type and variable accessors
 * return what rt or the lookup holds, while callee, kernel_value and arena_position build new
 * expression nodes on each call. The accessors hand out the fields of rt unchecked, so rt has to
 * be filled before they are used.
 */
#include "declared_runtime.h"

#include "factory.h"
#include "ir_fatal.h"
#include "ir_utils.h"
#include "runtime_decls.h"
#include "type_builder.h"

namespace {

// An unknown name is reported as an internal error here, so callers use the result without a test
// of their own.
Symbol* entry_symbol(const char* name) {
  Symbol* symbol = runtime_entry(name);
  if (!symbol) ir_fatal_error(nullptr, std::string("C0034 : Internal error: runtime entry ") + name);
  return symbol;
}

}  // namespace

IntegerType* DeclaredRuntime::int_type() { return rt.int_type; }
IntegerType* DeclaredRuntime::char_type() { return rt.char_type; }
FloatingPointType* DeclaredRuntime::float_type() { return rt.real_type; }
DataType* DeclaredRuntime::time_type() { return rt.time_type; }
PointerType* DeclaredRuntime::void_pointer_type() { return rt.void_ptr; }
StructType* DeclaredRuntime::array_info_type() { return rt.array_info_t; }
StructType* DeclaredRuntime::timestamps_type() { return rt.timestamps_t; }

DataType* DeclaredRuntime::t_depends_type() {
  return get_type_builder(rt.env)->get_array_type_from_bounds(rt.q_int, IInteger(0L), IInteger(1L));
}

// The cast is unchecked: the entry must be declared as a variable.
VariableSymbol* DeclaredRuntime::thiswait() { return static_cast<VariableSymbol*>(entry_symbol("_thiswait")); }
VariableSymbol* DeclaredRuntime::zero() { return rt.zero; }
VariableSymbol* DeclaredRuntime::tzero() { return rt.tzero; }
VariableSymbol* DeclaredRuntime::primed_assign() {
  return static_cast<VariableSymbol*>(entry_symbol("_primed_assign"));
}
StructType* DeclaredRuntime::event_type() { return rt.event_t; }

// A procedure is called at its address; an entry reached through a word of
// the kernel table is a variable holding the routine's address.
Expression* DeclaredRuntime::callee(const char* entry) {
  Symbol* symbol = entry_symbol(entry);
  if (auto* variable = ir_cast<VariableSymbol>(symbol))
    return create_load_variable_expression(rt.env, unqualified_data_type(variable->get_type()), variable);
  return create_symbol_address_expression(rt.env, get_pointer_type_to(symbol->get_type()), symbol);
}

// Unlike callee, this accepts only a variable; an entry of another kind has no word to load.
Expression* DeclaredRuntime::kernel_value(const char* entry) {
  auto* variable = ir_cast<VariableSymbol>(entry_symbol(entry));
  if (!variable) ir_fatal_error(nullptr, std::string("C0034 : Internal error: runtime value ") + entry);
  return create_load_variable_expression(rt.env, unqualified_data_type(variable->get_type()), variable);
}

// Two loads are needed: tmpposition holds the address of a word, and that word holds the position.
Expression* DeclaredRuntime::arena_position() {
  Expression* word = create_load_variable_expression(rt.env, rt.void_ptr_ptr, rt.tmpposition);
  return create_load_expression(rt.env, rt.void_ptr, word);
}
