// Subprogram procedures: the IR procedure of a subprogram with its
// parameters passed by value, by reference, as element pointers or as
// signal descriptors, its body with the result variable, the local
// declarations and their run-time initialisation, and the return label
// behind which the storage the body allocated is freed; and the return
// statement.
#include "subprograms.h"

#include <list>
#include <string>

#include "default_values.h"
#include "driver.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kept_arguments.h"
#include "lower_context.h"
#include "objects.h"
#include "payload_access.h"
#include "processes.h"
#include "runtime_decls.h"
#include "statements.h"
#include "static_values.h"
#include "suif_asmutl/asm_output.h"
#include "types.h"
#include "uplevel.h"

namespace {

constexpr uint32_t kIndirectObject = 0x10000;     // the parameter holds the object's address
constexpr uint32_t kDescriptorAddress = 0x8;      // reads through the descriptor's `address` field
constexpr uint32_t kSignalParameter = 0x2000;
constexpr int kShadowWord = 13;                   // a signal parameter's shadow, the target of assignments
constexpr int kModeIn = 1, kModeOut = 2, kModeInout = 3;

int mode_of(const symbol_t* parameter) { return static_cast<int>(parameter->flags & 7); }

PointerType* pointer_to(LowerContext& cx, Type* type) { return cx.types()->get_pointer_type(cx.qualified(type)); }

// The IR type of the innermost element of an array type.
DataType* element_ir_type(LowerContext& cx, symbol_t* array) {
  symbol_t* element = strip_subtypes(array);
  while (element && (element->kind == SK_CONSTRAINED_ARRAY || element->kind == SK_UNCONSTRAINED_ARRAY))
    element = strip_subtypes(array_element(element));
  QualifiedType* q = gen_suif_type(cx, element);
  return q ? unqualified_data_type(q) : nullptr;
}

// How a value of the type crosses a call: composites and TIME by address,
// a statically laid out array as the address of its first element.
enum class Shape { kScalar, kFlatArray, kByAddress };

Shape shape_of(LowerContext& cx, symbol_t* type) {
  ExpressionLowerer* x = &cx.expressions();
  if (!type) return Shape::kScalar;
  if (x->is_static_array(type)) return Shape::kFlatArray;
  if (ExpressionLowerer::is_composite(type)) return Shape::kByAddress;
  return Shape::kScalar;
}

QualifiedType* parameter_type(LowerContext& cx, symbol_t* parameter) {
  symbol_t* type = ident_type(parameter);
  int mode = mode_of(parameter);
  if (parameter->kind == SK_SIGNAL && mode >= kModeIn && mode <= kModeInout) {
    parameter->flags |= kDescriptorSignal;
    return cx.qualified(pointer_to(cx, rt.sd_t));
  }
  QualifiedType* ir = gen_suif_type(cx, type);
  if (!ir || mode < kModeIn || mode > kModeInout || parameter->kind == SK_FILE_OBJECT) return ir;
  Shape shape = shape_of(cx, type);
  if (shape == Shape::kFlatArray) {
    parameter->flags |= kIndirectObject;
    return cx.qualified(pointer_to(cx, element_ir_type(cx, type)));
  }
  if (mode == kModeIn && shape == Shape::kScalar) return ir;
  parameter->flags |= kIndirectObject;
  return cx.qualified(pointer_to(cx, unqualified_data_type(ir)));
}

DataType* result_type(LowerContext& cx, symbol_t* result) {
  QualifiedType* ir = gen_suif_type(cx, result);
  if (!ir) return nullptr;
  if (ExpressionLowerer::is_time(result)) return pointer_to(cx, cx.runtime().int_type());
  switch (shape_of(cx, result)) {
  case Shape::kFlatArray: return pointer_to(cx, element_ir_type(cx, result));
  case Shape::kByAddress: return pointer_to(cx, unqualified_data_type(ir));
  default: return unqualified_data_type(ir);
  }
}

// The parameters of the interface list, in order.
std::vector<symbol_t*> interface_parameters(symbol_t* subprogram) {
  std::vector<symbol_t*> parameters;
  for (list_cell_t* cell = subprogram_params(subprogram); cell; cell = cell->next)
    if (cell->elem && (cell->elem->flags & kInterfaceObject)) parameters.push_back(cell->elem);
  return parameters;
}

// The statement list of the body, or null for a body without statements.
stmt_t* body_statements(symbol_t* subprogram) {
  code_unit_t* unit = find_code_unit(subprogram);
  return unit ? unit->statements : nullptr;
}

Expression* tmpmem(LowerContext& cx, Expression* bytes) {
  CallExpression* call = create_call_expression(cx.env(), cx.runtime().void_pointer_type(), cx.runtime().callee("_tmpmem"));
  call->append_argument(bytes);
  return call;
}

// A local array whose bounds are known only at run time: its bounds
// record filled and its elements allocated with `_getmem`, or in the
// temporary arena for a function (`in_arena`). A function cannot wait, so
// its locals die before the process's pass ends, and a loop around the
// call releases them with the call's other temporaries at its next
// iteration: no heap block is taken or freed per call.
void allocate_local_array(LowerContext& cx, ExpressionLowerer& x, VariableSymbol* variable, symbol_t* type,
                          bool in_arena) {
  Expression* record = cx.builder().sym_addr(variable);
  x.store_subtype_bounds(clone_expression(record), type);
  if (in_arena) {
    x.store_data(record, tmpmem(cx, x.array_byte_size(nullptr, type)));
    return;
  }
  x.store_data(record, x.heap_block(x.array_byte_size(nullptr, type)));
}

// A local without an initial value starts as its type's default: a copy
// of a constant holding that value.
void initialize_default(LowerContext& cx, ExpressionLowerer& x, Expression* address, symbol_t* type) {
  ValueBlock* block = default_init_block(cx, type);
  QualifiedType* ir = gen_suif_type(cx, type);
  if (!block || !ir) {
    delete address;
    return;
  }
  VariableSymbol* constant = x.make_constvar(ir, block);
  x.memcpy_stmt(address, cx.builder().sym_addr(constant), x.int_value(byte_size(ir)));
}

// Heap storage for each local variable too large for the stack (declared
// to hold its address), taken before anything reads the local's address;
// returns them, to be freed on return.
std::vector<VariableSymbol*> allocate_large_locals(LowerContext& cx, ExpressionLowerer& x, scope_t* scope) {
  std::vector<VariableSymbol*> allocated;
  for (symbol_t* d : declarations_of(scope)) {
    if (d->kind != SK_VARIABLE || (d->flags & kInterfaceObject) || !(d->flags & kIndirectObject)) continue;
    VariableSymbol* found = cx.objects().variable(d);
    QualifiedType* ir = gen_suif_type(cx, ident_type(d));
    if (!found || !ir) continue;
    cx.append_stmt(cx.builder().store_var(
        found, x.convert(x.heap_block(x.int_value(byte_size(ir))), unqualified_data_type(found->get_type()))));
    allocated.push_back(found);
  }
  return allocated;
}

void release_large_locals(LowerContext& cx, ExpressionLowerer& x, const std::vector<VariableSymbol*>& allocated) {
  for (VariableSymbol* variable : allocated)
    cx.append_stmt(cx.call_entry("_freemem", {x.convert(cx.load(variable), cx.runtime().void_pointer_type())}));
}

// Run-time initialisation of the local objects, in declaration order; the
// locals whose storage it takes from the heap are returned, to be freed on
// return. `function` tells that the body is a function's.
std::vector<VariableSymbol*> initialize_locals(LowerContext& cx, ExpressionLowerer& x, scope_t* scope, bool function) {
  std::vector<VariableSymbol*> allocated;
  for (symbol_t* d : declarations_of(scope)) {
    if (d->flags & kInterfaceObject) continue;
    if (d->kind == SK_FILE_OBJECT) {
      open_file_object(cx, d);
      continue;
    }
    if (d->kind == SK_SIGNAL) {
      cx.error("C0034 : internal error: add_free_code");
      continue;
    }
    if (d->kind == SK_ALIAS) {
      x.declare_alias_view(d);
      continue;
    }
    if (d->kind != SK_VARIABLE) continue;
    VariableSymbol* found = cx.objects().variable(d);
    if (!found) continue;
    symbol_t* type = ident_type(d);
    symbol_t* base = strip_subtypes(type);
    if (!base || base->kind == SK_FILE_TYPE) continue;
    bool run_time_array = base->kind == SK_CONSTRAINED_ARRAY && !x.is_static_array(type);
    if (run_time_array) {
      allocate_local_array(cx, x, found, type, function);
      if (!function) allocated.push_back(found);
    }
    if (expr_t* initial = object_default(d)) {
      // (others => v) fills the fresh storage in place, which nothing
      // reads before the declaration ends: no aggregate of its own to copy.
      if (run_time_array && ExpressionLowerer::is_others_aggregate(initial)) {
        x.assign_from_aggregate(cx.builder().sym_addr(found), type, initial->leaf);
        continue;
      }
      x.assign_variable(d, initial);
      // An unconstrained constant holds a copy of its value in storage of its own.
      if (base->kind == SK_UNCONSTRAINED_ARRAY && !is_constrained_type(type)) allocated.push_back(found);
    } else if (run_time_array) {
      // Bounds read from parameters: each element starts at its default.
      init_array_elements(x, cx.builder().sym_addr(found), type);
    } else if (run_time_left_bound(type) || run_time_element_default(type)) {
      // A subtype bounded by an instance's generic starts at its left bound.
      initialize_var_def(x, x.name_address(d), type);
    } else if (base->kind != SK_CONSTRAINED_ARRAY || x.is_static_array(type))
      initialize_default(cx, x, x.name_address(d), type);
  }
  return allocated;
}

// Frees what the body allocated itself, and closes its local files. The
// parameters' storage belongs to the caller and is never freed here.
void release_locals(LowerContext& cx, ExpressionLowerer& x, scope_t* scope, const std::vector<VariableSymbol*>& allocated) {
  PointerType* vp = cx.runtime().void_pointer_type();
  for (VariableSymbol* variable : allocated) {
    Expression* data = cx.builder().load_field(cx.builder().sym_addr(variable), IdString("data"));
    cx.append_stmt(cx.call_entry("_freemem", {x.convert(data, vp)}));
  }
  for (symbol_t* d : declarations_of(scope)) {
    if (d->kind != SK_FILE_OBJECT || (d->flags & kInterfaceObject)) continue;
    VariableSymbol* found = cx.objects().variable(d);
    if (found)
      cx.append_stmt(cx.call_entry("_close_file", {x.convert(cx.load(found), cx.runtime().int_type())}));
  }
}

// Whether the expression names a local variable of the function being
// lowered whose elements initialize_locals took from the arena (an array
// of run-time bounds): returned, they outlive the frame, which reads them
// no more, so they can be the result's own.
bool names_arena_local(LowerContext& cx, ExpressionLowerer& x, expr_t* e) {
  if (!is_plain_leaf(e) || !e->leaf || e->leaf->kind != SK_VARIABLE || (e->leaf->flags & kInterfaceObject)) return false;
  symbol_t* base = strip_subtypes(ident_type(e->leaf));
  if (!base || base->kind != SK_CONSTRAINED_ARRAY || x.is_static_array(ident_type(e->leaf))) return false;
  for (symbol_t* d : declarations_of(subprogram_scope(cx.current_subprogram)))
    if (d == e->leaf) return true;
  return false;
}

// Whether the value is the result of a call of one of the design's
// subprograms with a bounds record of its own: its return made that record
// and its elements in the arena, for no one else, so they can be this
// function's result as they are.
bool is_returned_call(LowerContext& cx, ExpressionLowerer& x, expr_t* e, Expression* value, symbol_t* value_type) {
  if (!is_plain_leaf(e) || !e->leaf || e->leaf->kind != SK_CALL) return false;
  if (!ExpressionLowerer::is_array(value_type) || x.is_static_array(value_type)) return false;
  symbol_t* callee = call_subprogram(e->leaf);
  auto* call = ir_cast<CallExpression>(value);
  auto* address = call ? ir_cast<SymbolAddressExpression>(call->get_callee_address()) : nullptr;
  ProcedureDefinition* procedure = callee && cx.objects().has_procedure(callee) ? cx.objects().procedure(callee) : nullptr;
  return address && procedure && address->get_symbol() == procedure->get_procedure_symbol();
}

// The result goes back in storage of the arena: a copy of the value that
// the caller's statement can read after the callee's frame is gone.
void return_value(LowerContext& cx, ExpressionLowerer& x, symbol_t* result, expr_t* e) {
  VariableSymbol* ret = cx.return_variable;
  DataType* ret_type = unqualified_data_type(ret->get_type());
  symbol_t* value_type = nullptr;
  Expression* value = x.lower(nullptr, e, &value_type);
  if (!value) return;
  if (!value_type) value_type = result;
  symbol_t* base = strip_subtypes(result);
  bool call_leaf = is_plain_leaf(e) && e->leaf && e->leaf->kind == SK_CALL;
  Shape shape = shape_of(cx, result);
  if (ExpressionLowerer::is_time(result)) {
    value = x.range_checked(value, result, e);
    cx.append_stmt(cx.builder().store_var(ret, x.convert(tmpmem(cx, x.int_value(8)), ret_type)));
    x.memcpy_stmt(cx.load(ret), value, x.int_value(8));
    return;
  }
  if (base->kind == SK_RECORD_TYPE || shape == Shape::kFlatArray) {
    // A value with bounds of its own (a call returning an unconstrained
    // array, a slice of computed bounds) gives its elements, which must be
    // as many as the result subtype holds.
    if (base->kind != SK_RECORD_TYPE && !x.is_static_array(value_type)) {
      value = x.pin_array_pointer(x.pin_call_result(value), value_type);
      x.check_association_length(x.array_element_count(clone_expression(value), value_type),
                                 x.array_element_count(nullptr, result));
    }
    // A record returned by a call is already a copy in the arena; an array
    // value of an operator or conversion lowered in place may live in this
    // frame's temporaries, so its elements are copied.
    if (call_leaf && base->kind == SK_RECORD_TYPE) {
      cx.append_stmt(cx.builder().store_var(ret, x.convert(value, ret_type)));
      return;
    }
    Expression* bytes = shape == Shape::kFlatArray ? x.array_byte_size(nullptr, result)
                                                   : x.int_value(byte_size(x.ir_data_type(result)));
    cx.append_stmt(cx.builder().store_var(ret, x.convert(tmpmem(cx, bytes), ret_type)));
    Expression* source = shape == Shape::kFlatArray ? x.array_data(value, value_type) : value;
    x.memcpy_stmt(cx.load(ret), source, shape == Shape::kFlatArray ? x.array_byte_size(nullptr, result)
                                                                   : x.int_value(byte_size(x.ir_data_type(result))));
    return;
  }
  if (shape == Shape::kByAddress) {
    if (is_returned_call(cx, x, e, value, value_type)) {
      cx.append_stmt(cx.builder().store_var(ret, x.convert(value, ret_type)));
      return;
    }
    // Any other array: a fresh bounds record and a copy of the elements.
    value = x.pin(value);
    int record_bytes = byte_size(x.ir_data_type(result));
    cx.append_stmt(cx.builder().store_var(ret, x.convert(tmpmem(cx, x.int_value(record_bytes)), ret_type)));
    if (names_arena_local(cx, x, e)) {
      x.store_data(cx.load(ret), x.array_data(clone_expression(value), value_type));
    } else {
      Expression* bytes = x.pin(x.array_byte_size(clone_expression(value), value_type));
      x.store_data(cx.load(ret), tmpmem(cx, clone_expression(bytes)));
      Expression* data = cx.builder().load_field(cx.load(ret), IdString("data"));
      x.memcpy_stmt(data, x.array_data(clone_expression(value), value_type), bytes);
    }
    for (int d = 1; d <= array_dimensions(base); ++d)
      x.store_bounds(cx.load(ret), d, x.array_direction(clone_expression(value), value_type, d),
                     x.array_left(clone_expression(value), value_type, d),
                     x.array_right(clone_expression(value), value_type, d),
                     x.array_length(clone_expression(value), value_type, d));
    delete value;
    return;
  }
  // A scalar result is of the function's result subtype.
  value = x.range_checked(value, result, e);
  cx.append_stmt(cx.builder().store_var(ret, x.convert(value, ret_type)));
}

}  // namespace

SubprogramLowering subprogram_hooks() {
  SubprogramLowering hooks;
  hooks.make_procedure = [](LowerContext& cx, symbol_t* subprogram) { make_procedure(cx, subprogram); };
  hooks.lower_body = lower_subprogram_body;
  return hooks;
}

ProcedureDefinition* make_procedure(LowerContext& cx, symbol_t* subprogram) {
  FileBlock* block = cx.design_file_block();
  std::vector<symbol_t*> parameters = interface_parameters(subprogram);
  std::vector<QualifiedType*> types;
  std::list<QualifiedType*> argument_types;
  for (symbol_t* parameter : parameters) {
    QualifiedType* type = parameter_type(cx, parameter);
    if (!type) type = cx.qualified(cx.runtime().int_type());
    types.push_back(type);
    argument_types.push_back(type);
  }
  // A nested subprogram takes the frame of the subprogram around it last.
  find_nesting(cx);
  QualifiedType* link_type = cx.qualified(cx.runtime().void_pointer_type());
  if (is_nested(cx, subprogram)) argument_types.push_back(link_type);
  symbol_t* result = subprogram_result(subprogram);
  DataType* result_ir = result ? result_type(cx, result) : nullptr;
  Type* returned = result_ir ? static_cast<Type*>(result_ir) : cx.types()->get_void_type();
  CProcedureType* type = cx.types()->get_c_procedure_type(static_cast<DataType*>(returned), argument_types, false, false, 32);
  std::string name = cx.object_name(subprogram, 'U', LowerContext::name_of(subprogram));
  ProcedureSymbol* symbol = create_procedure_symbol(cx.env(), type, IdString(name.c_str()), true, nullptr);
  cx.env()->get_file_set_block()->get_external_symbol_table()->add_symbol(symbol);
  ProcedureDefinition* definition =
      create_procedure_definition(cx.env(), symbol, create_statement_list(cx.env()),
                                  create_basic_symbol_table(cx.env(), block->get_symbol_table()),
                                  create_definition_block(cx.env()));
  for (size_t i = 0; i < parameters.size(); ++i) {
    symbol_t* parameter = parameters[i];
    ParameterSymbol* formal =
        create_parameter_symbol(cx.env(), types[i], IdString(LowerContext::name_of(parameter).c_str()), false);
    definition->get_symbol_table()->add_symbol(formal);
    definition->append_formal_parameter(formal);
    cx.objects().set_variable(parameter, formal);
    int mode = mode_of(parameter);
    if (parameter->kind == SK_SIGNAL && (mode == kModeOut || mode == kModeInout)) {
      symbol_t* shadow = new_symbol(SK_SIGNAL);
      shadow->name = parameter->name;
      shadow->flags = parameter->flags & ~kDescriptorAddress;
      shadow->payload = parameter->payload;
      set_word(parameter, kShadowWord, shadow);
      cx.objects().set_variable(shadow, formal);
    }
  }
  if (is_nested(cx, subprogram)) {
    ParameterSymbol* link = create_parameter_symbol(cx.env(), link_type, IdString("_link"), false);
    definition->get_symbol_table()->add_symbol(link);
    definition->append_formal_parameter(link);
    set_link_parameter(cx, subprogram, link);
  }
  symbol->set_definition(definition);
  block->get_definition_block()->append_procedure_definition(definition);
  cx.objects().set_procedure(subprogram, definition);
  return definition;
}

namespace {

// Whether a statement list never runs past its end: it ends with a
// return, an if whose every branch (an else among them) ends so, or a case
// whose every alternative does (a case without a matching choice stops the
// design).
bool ends_in_return(const stmt_t* list) {
  const stmt_t* last = nullptr;
  for (const stmt_t* s = list ? list->next : nullptr; s; s = s->next) last = s;
  if (!last) return false;
  if (last->kind == STMT_RETURN) return true;
  if (last->kind == STMT_IF) {
    if (!ends_in_return(if_then(last))) return false;
    for (stmt_chain_t* arm = if_arms(last); arm; arm = arm->next) {
      if (!ends_in_return(static_cast<stmt_t*>(arm->second))) return false;
      if (!arm->first) return true;
    }
    return false;
  }
  if (last->kind == STMT_CASE) {
    for (stmt_chain_t* alternative = case_alternatives(last); alternative; alternative = alternative->next)
      if (!ends_in_return(static_cast<stmt_t*>(alternative->second))) return false;
    return true;
  }
  return false;
}

// The last statement of a list, for the line of an error at its end.
stmt_t* last_statement(stmt_t* list) {
  stmt_t* last = nullptr;
  for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) last = s;
  return last;
}

}  // namespace

void lower_subprogram_body(LowerContext& cx, symbol_t* subprogram) {
  if (subprogram_signature_key(subprogram) < 0) return;
  ExpressionLowerer* x = &cx.expressions();
  ProcedureDefinition* found = cx.objects().procedure(subprogram);
  ProcedureDefinition* procedure = cx.objects().has_procedure(subprogram) ? found : make_procedure(cx, subprogram);
  scope_t* scope = subprogram_scope(subprogram);
  stmt_t* body = body_statements(subprogram);

  cx.push_path(subprogram);
  bool saved_in_subprogram = cx.in_subprogram;
  symbol_t* saved_subprogram = cx.current_subprogram;
  VariableSymbol* saved_return_variable = cx.return_variable;
  CodeLabelSymbol* saved_return_label = cx.return_label;
  cx.in_subprogram = true;
  cx.current_subprogram = subprogram;
  for (symbol_t* parameter : interface_parameters(subprogram)) {
    if (parameter->kind != SK_SIGNAL) continue;
    parameter->flags |= kSignalParameter;
    if (mode_of(parameter) != kModeIn) parameter->flags |= kDescriptorAddress;
    if (auto* shadow = word<symbol_t>(parameter, kShadowWord)) shadow->flags |= kSignalParameter;
  }

  cx.begin_procedure(procedure);
  cx.return_variable = nullptr;
  if (symbol_t* result = subprogram_result(subprogram))
    if (DataType* type = result_type(cx, result)) cx.return_variable = cx.new_local("_ret", cx.qualified(type));
  declare_list(cx, scope);
  // Before the frame of nested subprograms takes the parameters' addresses.
  std::vector<VariableSymbol*> kept = keep_in_arguments(cx, *x, subprogram);
  stmt_t* first = body ? body->next : nullptr;
  // Memory refused for a local names the body's first statement.
  stmt_t* saved_statement = cx.current_statement;
  cx.current_statement = first;
  std::vector<VariableSymbol*> large = allocate_large_locals(cx, *x, scope);
  cx.current_statement = saved_statement;
  open_frame(cx, *x, subprogram, scope);
  int line = first ? first->line : 0;
  int32_t file = first ? first->file : 0;
  cx.sloc_mark(line, kStmtSubprogramStart, file);

  cx.push_level();
  // A failing initial value of a local names the body's first statement.
  cx.current_statement = first;
  std::vector<VariableSymbol*> allocated = initialize_locals(cx, *x, scope, subprogram_result(subprogram) != nullptr);
  cx.current_statement = saved_statement;
  cx.return_label = cx.new_label();
  gen_statement_part(cx, body);
  // A function that runs past its last statement has no value to give:
  // the design stops there, at the line of that statement.
  if (cx.return_variable && !ends_in_return(body)) {
    cx.current_statement = last_statement(body) ? last_statement(body) : first;
    x->halt_call(kernel_abi::kHaltMissingReturn);
    cx.current_statement = saved_statement;
  }
  cx.pop_level();

  cx.append_stmt(create_label_location_statement(cx.env(), cx.return_label));
  release_locals(cx, *x, scope, allocated);
  release_large_locals(cx, *x, large);
  release_kept_arguments(cx, *x, kept);
  cx.sloc_mark(line, kStmtReturn, file);
  cx.append_stmt(create_return_statement(cx.env(), cx.return_variable ? cx.load(cx.return_variable) : nullptr));
  cx.end_procedure();

  cx.in_subprogram = saved_in_subprogram;
  cx.current_subprogram = saved_subprogram;
  cx.return_variable = saved_return_variable;
  cx.return_label = saved_return_label;
  cx.pop_path();
}

void lower_return(LowerContext& cx, stmt_t* s) {
  cx.sloc_mark(s->line, kStmtReturn, s->file);
  ExpressionLowerer* x = &cx.expressions();
  if (!cx.return_label) {
    cx.error("C0034 : Internal error gen_statement_part");
    return;
  }
  expr_t* value = return_expr(s);
  if (value && cx.return_variable && cx.current_subprogram)
    return_value(cx, *x, subprogram_result(cx.current_subprogram), value);
  Statement* jump = create_jump_statement(cx.env(), cx.return_label);
  asm386::set_sloc(jump, s->line, kStmtReturn, s->file);
  cx.append_stmt(jump);
}

bool lower_subprogram_statement(LowerContext& cx, stmt_t* s) {
  switch (s->kind) {
  case STMT_PROCEDURE_CALL: lower_call_statement(cx, s); return true;
  case STMT_RETURN: lower_return(cx, s); return true;
  default: return false;
  }
}
