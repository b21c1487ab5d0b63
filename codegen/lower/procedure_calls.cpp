// Procedure call statements: the callee (the subprogram's procedure, the
// kernel entry of a predefined procedure, or the address a foreign one
// resolves to), the actuals in formal order with the extra arguments the
// kernel's entries take, and the process of a concurrent procedure call.
#include <cstring>

#include "call_resolution.h"
#include "design_lowering.h"
#include "driver.h"
#include "element_actuals.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "payload_access.h"
#include "predefined.h"
#include "processes.h"
#include "subprograms.h"
#include "suif_asmutl/asm_output.h"
#include "types.h"
#include "uplevel.h"
#include "vital_calls.h"

namespace {

constexpr uint32_t kForeignSubprogram = 0x400;
constexpr int kModeIn = 1, kModeOut = 2, kModeInout = 3;
constexpr int kKeyWriteReal = -25;
constexpr int kKeyWriteTime = -27;
constexpr int kKeyFileRead = -30;
constexpr int kKeyFileWrite = -32;
constexpr int kKeyDeallocate = -34;
constexpr int kKeyRecoveryRemovalCheck = -41, kKeyPeriodPulseCheck = -43;

// The kernel's TEXTIO entries take a kind word first (the value type, and
// 256 when GOOD is asked for) and, for READ without GOOD and most WRITEs,
// a zero last.
bool extra_first(int key, int* value) {
  if (key <= -3 && key >= -10) *value = -3 - key;
  else if (key <= -11 && key >= -18) *value = (-11 - key) + 256;
  else if (key <= -20 && key >= -27) *value = -20 - key;
  else return false;
  return true;
}

bool extra_last(int key) {
  return (key <= -3 && key >= -10) || (key <= -20 && key >= -27 && key != kKeyWriteReal && key != kKeyWriteTime);
}

// A value the kernel takes by address although VHDL passes it by value
// (WRITE of a REAL to a line, WRITE of a scalar to a file, the times of
// the VITAL timing checks).
bool value_by_address(int key, symbol_t* formal) {
  if (key >= kKeyPeriodPulseCheck && key <= kKeyRecoveryRemovalCheck)
    return ExpressionLowerer::is_time(ident_type(formal));
  return (key == kKeyWriteReal || key == kKeyFileWrite) && formal->name == ID_VALUE;
}

// The VITAL checks take the present values of their test and reference
// signals: the value is read where the signal's descriptor points.
bool signal_by_value(int key, symbol_t* formal) {
  return key >= kKeyPeriodPulseCheck && key <= kKeyRecoveryRemovalCheck && formal->kind == SK_SIGNAL;
}

Expression* signal_value(LowerContext& cx, ExpressionLowerer& x, Expression* descriptor, symbol_t* formal) {
  PointerType* vp = cx.runtime().void_pointer_type();
  Expression* value_address = cx.builder().load(x.convert(descriptor, x.pointer_to(vp)));
  DataType* type = x.ir_data_type(ident_type(formal));
  return x.convert(cx.builder().load(x.convert(value_address, x.pointer_to(type))), x.int_type());
}

Expression* cell_holding(LowerContext& cx, Expression* address) {
  VariableSymbol* cell = cx.new_tmp(cx.qualified(address->get_result_type()));
  cx.append_stmt(cx.builder().store_var(cell, address));
  return cx.builder().sym_addr(cell);
}

// The array value of a binary READ or WRITE as the kernel takes it, by the
// file's element type: a constrained array as the address of a cell that
// holds the array's address, an unconstrained one as an `_uvect_t` (a
// constrained actual gets a view with its bounds). Null for other values.
Expression* file_array_value(LowerContext& cx, ExpressionLowerer& x, int key, symbol_t* formal, Expression* actual,
                             symbol_t* actual_type, symbol_t* file_type) {
  if (key < kKeyFileWrite || key > kKeyFileRead || formal->name != ID_VALUE || !file_type) return nullptr;
  symbol_t* element = strip_subtypes(file_type_element(file_type));
  if (!ExpressionLowerer::is_array(element)) return nullptr;
  if (element->kind == SK_CONSTRAINED_ARRAY) return cell_holding(cx, actual);
  return x.to_uvect(actual, actual_type, element);
}

Expression* address_of_value(LowerContext& cx, ExpressionLowerer& x, Expression* value) {
  DataType* type = value->get_result_type();
  if (PointerType::is_kind_of(type->get_class_code())) return value;
  VariableSymbol* tmp = cx.new_tmp(cx.qualified(type));
  cx.append_stmt(cx.builder().store_var(tmp, value));
  return cx.builder().sym_addr(tmp);
}

// DEALLOCATE: the kernel takes the address of the access variable, which
// it sets to null. An array whose elements live apart from its bounds
// record (a TEXTIO line) has its elements freed first; an allocator keeps
// them right after the record, in the block the kernel frees.
Expression* deallocate_argument(LowerContext& cx, ExpressionLowerer& x, Expression* pointer, symbol_t* access_type,
                                list_cell_t* associations) {
  symbol_t* name = associations && associations->elem
                       ? reinterpret_cast<symbol_t*>(associations->elem->payload[ASSOC_NAME])
                       : nullptr;
  Expression* variable = name ? x.name_address(name) : nullptr;
  if (!variable) {
    cx.error("C0034 : Internal error gen_statement_part");
    return pointer;
  }
  symbol_t* access = strip_subtypes(access_type);
  symbol_t* designated = access && access->kind == SK_ACCESS_TYPE ? access_designated(access) : nullptr;
  if (!ExpressionLowerer::is_array(designated) || x.is_static_array(designated)) {
    delete pointer;
    return variable;
  }
  pointer = x.pin(pointer);
  Expression* not_null = x.binary("is_not_equal_to", x.int_type(), clone_expression(pointer),
                                  cx.typed_const(pointer->get_result_type(), 0));
  cx.push_if(not_null);
  DataType* bounds = x.ir_data_type(designated);
  PointerType* byte_pointer = x.pointer_to(cx.runtime().char_type());
  Expression* record = x.convert(clone_expression(pointer), x.pointer_to(bounds));
  Expression* data = x.pin(x.convert(cx.builder().load_field(record, IdString("data")), byte_pointer));
  Expression* after_record =
      x.binary("add", byte_pointer, x.convert(pointer, byte_pointer), x.int_value(byte_size(bounds)));
  cx.push_if(x.binary("is_not_equal_to", x.int_type(), clone_expression(data), after_record));
  cx.append_stmt(cx.call_entry("_freemem", {x.convert(data, cx.runtime().void_pointer_type())}));
  cx.pop_if();
  cx.pop_if();
  return variable;
}

Expression* foreign_callee(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram) {
  value_t name{};
  name.kind = VK_STRING;
  name.text = const_cast<char*>(ident_name(subprogram_signature_key(subprogram)));
  name.type = string_type;
  PointerType* vp = cx.runtime().void_pointer_type();
  CallExpression* thunk = create_call_expression(cx.env(), vp, cx.runtime().callee("_foreign_thunk"));
  thunk->append_argument(x.int_value(static_cast<long long>(strlen(name.text))));
  thunk->append_argument(x.convert(x.constant(nullptr, &name), vp));
  return thunk;
}

Expression* callee_of(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram) {
  int key = subprogram_signature_key(subprogram);
  if (key < 0) return predefined_callee(cx, key);
  if (subprogram->flags & kForeignSubprogram) return foreign_callee(cx, x, subprogram);
  ProcedureDefinition* found = cx.objects().procedure(subprogram);
  if (!found) return nullptr;
  return cx.builder().sym_addr(found->get_procedure_symbol());
}

// The formal name of a named association; 0 for a positional one.
int32_t formal_name_of(symbol_t* association) {
  auto* formal = reinterpret_cast<const word_t*>(association->payload[ASSOC_FORMAL]);
  return formal ? static_cast<int32_t>(formal[2]) : 0;
}

// The association of each formal, matched by name or else by position.
std::vector<symbol_t*> associations_by_formal(const std::vector<symbol_t*>& formals, list_cell_t* associations) {
  std::vector<symbol_t*> matched(formals.size(), nullptr);
  list_cell_t* positional = associations;
  for (size_t i = 0; i < formals.size(); ++i) {
    for (list_cell_t* a = associations; a; a = a->next)
      if (a->elem && formal_name_of(a->elem) == formals[i]->name) matched[i] = a->elem;
    if (!matched[i] && positional && positional->elem && !formal_name_of(positional->elem)) {
      matched[i] = positional->elem;
      positional = positional->next;
    }
  }
  return matched;
}

std::vector<symbol_t*> formals_of(symbol_t* subprogram) {
  std::vector<symbol_t*> formals;
  for (list_cell_t* cell = subprogram_params(subprogram); cell; cell = cell->next)
    if (cell->elem) formals.push_back(cell->elem);
  return formals;
}

// A function may not wait, not even in a procedure it calls: a call of a
// procedure in a function marks the running process's wait record for the
// call, and the kernel's wait entry halts the design when it finds the
// mark. The record's flags are put back after the call (a function called
// by a procedure called by a function keeps the mark). Resolution
// functions run with no current process and mark nothing.
void append_call_in_function(LowerContext& cx, ExpressionLowerer& x, Statement* call) {
  VariableSymbol* record = cx.new_tmp(cx.runtime().thiswait()->get_type());
  cx.append_stmt(cx.builder().store_var(record, cx.load(cx.runtime().thiswait())));
  auto flags_address = [&]() { return cx.builder().field_addr(cx.load(record), IdString("flags")); };
  auto has_record = [&]() {
    return x.binary("is_not_equal_to", cx.runtime().int_type(), x.convert(cx.load(record), cx.runtime().int_type()),
                    x.int_value(0));
  };
  Expression* probe = flags_address();
  auto* flags_type = static_cast<DataType*>(TypeBuilder::unqualify(cx.builder().pointee_type(probe->get_result_type())));
  delete probe;
  VariableSymbol* saved = cx.new_tmp(cx.qualified(flags_type));
  cx.push_if(has_record());
  cx.append_stmt(cx.builder().store_var(saved, cx.builder().load(flags_address())));
  cx.append_stmt(cx.builder().store(flags_address(),
                                    x.binary("bitwise_or", flags_type, cx.load(saved),
                                             x.convert(x.int_value(kernel_abi::kWaitInFunction), flags_type))));
  cx.pop_if();
  cx.append_stmt(call);
  cx.push_if(has_record());
  cx.append_stmt(cx.builder().store(flags_address(), cx.load(saved)));
  cx.pop_if();
}

bool in_function(LowerContext& cx) {
  return cx.in_subprogram && cx.current_subprogram && subprogram_result(cx.current_subprogram);
}

void append_call(LowerContext& cx, ExpressionLowerer& x, stmt_t* s, symbol_t* subprogram, list_cell_t* associations) {
  int key = subprogram_signature_key(subprogram);
  Expression* callee = callee_of(cx, x, subprogram);
  // Every subprogram a valid design file calls is a predefined one or has
  // its body in the file: anything else is damage, not a fault of ours.
  if (!callee) damaged_design_file();
  CallStatement* call = create_call_statement(cx.env(), nullptr, callee);
  int first = 0;
  if (key < 0 && extra_first(key, &first)) call->append_argument(x.int_value(first));
  std::vector<symbol_t*> formals = formals_of(subprogram);
  ElementActuals held = hold_element_actuals(cx, x, subprogram_params(subprogram), associations);
  associations = held.associations;
  x.push_actuals(subprogram_params(subprogram), associations);
  symbol_t* file_type = nullptr;  // of the file that a binary READ or WRITE names
  for (symbol_t* formal : formals) {
    symbol_t* actual_type = nullptr;
    Expression* actual = x.next_actual(&actual_type);
    if (!actual) break;
    symbol_t* base = strip_subtypes(actual_type);
    if (base && base->kind == SK_FILE_TYPE) file_type = base;
    if (Expression* array = file_array_value(cx, x, key, formal, actual, actual_type, file_type)) actual = array;
    else if (key < 0 && (value_by_address(key, formal) || vital_value_by_address(key, subprogram_params(subprogram), formal)))
      actual = address_of_value(cx, x, actual);
    else if (key < 0 && signal_by_value(key, formal)) actual = signal_value(cx, x, actual, formal);
    if (key == kKeyDeallocate) actual = deallocate_argument(cx, x, actual, actual_type, associations);
    call->append_argument(actual);
  }
  x.pop_actuals();
  if (key < 0 && extra_last(key)) call->append_argument(x.int_value(0));
  if (Expression* link = link_argument(cx, x, subprogram)) call->append_argument(link);
  asm386::set_sloc(call, s->line, key < 0 ? kStmtPlain : kStmtCall, s->file);
  if (key >= 0 && in_function(cx))
    append_call_in_function(cx, x, call);
  else
    cx.append_stmt(call);
  copy_element_actuals_back(cx, held);
  std::vector<symbol_t*> matched = associations_by_formal(formals, associations);
  for (size_t i = 0; i < formals.size(); ++i) {
    int mode = static_cast<int>(formals[i]->flags & 7);
    symbol_t* a = matched[i];
    if (formals[i]->kind == SK_SIGNAL || (mode != kModeOut && mode != kModeInout) || !a) continue;
    int form = static_cast<int>(a->payload[ASSOC_FORM]);
    auto* name = reinterpret_cast<symbol_t*>(a->payload[ASSOC_NAME]);
    if ((form == FORM_NAME || form == FORM_NAME_OR_EXPR) && name) x.check_copied_back(name, formals[i]);
  }
}

}  // namespace

std::vector<symbol_t*> add_wait_signals(LowerContext& cx, symbol_t* association) {
  std::vector<symbol_t*> signals;
  int form = static_cast<int>(association->payload[ASSOC_FORM]);
  auto* name = reinterpret_cast<symbol_t*>(association->payload[ASSOC_NAME]);
  auto* e = reinterpret_cast<expr_t*>(association->payload[ASSOC_EXPR]);
  if (form == FORM_NAME || (form == FORM_NAME_OR_EXPR && name)) {
    symbol_t* object = name ? object_of_name(name) : nullptr;
    if (object && object->kind == SK_SIGNAL) signals.push_back(name);
  } else if (form == FORM_EXPR || form == FORM_NAME_OR_EXPR) {
    signals = static_prefixes_read(e);
  } else if (form != FORM_OPEN) {
    cx.error("C0034 : Internal error: add_wait_signals.1");
  }
  return signals;
}

void lower_call_statement(LowerContext& cx, stmt_t* s) {
  auto* x = &cx.expressions();
  symbol_t* subprogram = procedure_call_subprogram(s);
  list_cell_t* associations = procedure_call_actuals(s);
  if (!subprogram || subprogram->kind != SK_SUBPROGRAM) damaged_design_file();
  if (cx.in_process || cx.in_subprogram) {
    append_call(cx, *x, s, subprogram, associations);
    return;
  }
  // A concurrent call: a process of its own that calls once and then
  // waits on the signals passed to formals of mode in or inout.
  symbol_t* process = new_symbol(SK_PROCESS);
  begin_process_procedure(cx, process, s->file, s->line);
  cx.current_statement = s;
  cx.sloc_mark(s->line, kStmtProcessStart, s->file);
  cx.push_level();
  append_call(cx, *x, s, subprogram, associations);
  cx.pop_level();
  std::vector<symbol_t*> formals = formals_of(subprogram);
  std::vector<symbol_t*> matched = associations_by_formal(formals, associations);
  std::vector<symbol_t*> sensitivity;
  for (size_t i = 0; i < formals.size(); ++i) {
    int mode = static_cast<int>(formals[i]->flags & 7);
    if (!matched[i] || (mode != kModeIn && mode != kModeInout)) continue;
    for (symbol_t* signal : add_wait_signals(cx, matched[i])) sensitivity.push_back(signal);
  }
  lower_wait_on(cx, s->file, s->line, sensitivity, nullptr, nullptr);
  cx.sloc_mark(s->line, kStmtLoopEnd, s->file);
  end_process_procedure(cx);
  cx.units().add_context_process(process);
}
