// Functions of the std_logic package that become lookups in the constant
// tables of the runtime: the logical operators and the strength
// conversions, on single values or element by element on vectors.
#include "call_resolution.h"
#include "design_reader.h"
#include "expression_lowering.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "payload_access.h"
#include "predefined.h"
#include "runtime_decls.h"
#include "types.h"

namespace {

// Offsets of the std_logic function names after std_logic_name_base.
enum { kIsX = 1, kToX01 = 2, kToX01Z = 3, kToUX01 = 4, kToBit = 5, kToStdulogicVector = 7, kToStdlogicVector = 8,
       kToStdulogic = 9 };

bool element_is_bit(symbol_t* type) {
  symbol_t* t = strip_subtypes(type);
  if (t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY)) t = strip_subtypes(array_element(t));
  return t && t == strip_subtypes(bit_type);
}

list_cell_t* nth(list_cell_t* list, int n) {
  for (int i = 0; i < n && list; ++i) list = list->next;
  return list;
}

}  // namespace

bool ExpressionLowerer::is_std_logic_call(symbol_t* call) {
  if (!call || call->kind != SK_CALL || !std_logic_library_id) return false;
  symbol_t* subprogram = call_subprogram(call);
  return subprogram && subprogram->library == std_logic_library_id;
}

// The operand nodes of the call's actuals: an expression actual as it is,
// a name actual as a leaf of the name.
static expr_t* actual_node(symbol_t* association) {
  if (!association) return nullptr;
  if (association->payload[ASSOC_FORM] != FORM_NAME && association->payload[ASSOC_EXPR])
    return reinterpret_cast<expr_t*>(association->payload[ASSOC_EXPR]);
  expr_t* e = new_expr_node();
  e->leaf = reinterpret_cast<symbol_t*>(association->payload[ASSOC_NAME]);
  return e;
}

const char* ExpressionLowerer::std_logic_table(symbol_t* call, symbol_t* argument_type) {
  symbol_t* subprogram = call_subprogram(call);
  bool scalar = !is_array(argument_type);
  switch (subprogram->name) {
  case ID_AND: return "_and1164_table";
  case ID_NAND: return "_nand1164_table";
  case ID_OR: return "_or1164_table";
  case ID_NOR: return "_nor1164_table";
  case ID_XOR: return "_xor1164_table";
  case ID_XNOR: return "_xnor1164_table";
  case ID_NOT: return "_not1164_table";
  default: break;
  }
  switch (subprogram->name - std_logic_name_base) {
  case kIsX: return scalar ? "_is_x_table" : nullptr;
  case kToX01: return element_is_bit(argument_type) ? "_to_stdulogic_table" : "_to_x01_table";
  case kToX01Z: return element_is_bit(argument_type) ? "_to_stdulogic_table" : "_to_x01z_table";
  case kToUX01: return element_is_bit(argument_type) ? "_to_stdulogic_table" : "_to_ux01_table";
  case kToBit: return nth(call_args(call), 1) ? nullptr : "_to_bit_table";
  case kToStdulogicVector: case kToStdlogicVector: case kToStdulogic:
    return element_is_bit(argument_type) ? "_to_stdulogic_table" : "";
  default: return nullptr;
  }
}

expr_t* ExpressionLowerer::unchanged_conversion_operand(symbol_t* call) {
  if (!is_std_logic_call(call)) return nullptr;
  list_cell_t* args = call_args(call);
  expr_t* first = actual_node(args ? args->elem : nullptr);
  symbol_t* argument_type = args && args->elem ? word<symbol_t>(args->elem, ASSOC_TYPE) : nullptr;
  if (!argument_type && first && first->op == OP_LEAF) argument_type = name_type(first->leaf);
  const char* table = std_logic_table(call, argument_type);
  return table && !*table ? first : nullptr;
}

Expression* ExpressionLowerer::std_logic_call(Expression* target, symbol_t* call, int mode, symbol_t** type_out) {
  symbol_t* subprogram = call_subprogram(call);
  list_cell_t* args = call_args(call);
  expr_t* first = actual_node(args ? args->elem : nullptr);
  // The table is chosen by the argument's type before anything is lowered,
  // so that an ordinary call evaluates its actuals once.
  symbol_t* argument_type = args && args->elem ? word<symbol_t>(args->elem, ASSOC_TYPE) : nullptr;
  if (!argument_type && first && first->op == OP_LEAF) argument_type = name_type(first->leaf);
  const char* table = std_logic_table(call, argument_type);
  if (!table || !first) {
    Expression* v = this->call(target, subprogram, args);
    if (type_out) *type_out = subprogram_result(subprogram);
    return v;
  }
  // A conversion that changes nothing: the argument itself.
  if (!*table) {
    symbol_t* type = nullptr;
    Expression* v = lower(target, first, &type, mode);
    if (!target && v) return std_logic_result(v, type, subprogram, type_out);
    if (type_out) *type_out = type;
    return v;
  }
  Expression* l = lower(nullptr, first, &argument_type, 2);
  int32_t name = subprogram->name;
  bool two = name == ID_AND || name == ID_NAND || name == ID_OR || name == ID_NOR || name == ID_XOR || name == ID_XNOR;
  expr_t* second = two && nth(args, 1) ? actual_node(nth(args, 1)->elem) : nullptr;
  symbol_t* second_type = nullptr;
  Expression* r = second ? lower(nullptr, second, &second_type, 2) : nullptr;
  std_logic_operands_[call] = {table, first, second, array_element(strip_subtypes(argument_type))};
  if (is_array(argument_type)) {
    // The operands' values stay with their nodes for the element pass.
    if (type_out) *type_out = argument_type;
    if (mode == 2) return nullptr;
    expr_t node{};
    node.leaf = call;
    symbol_t* result_type = nullptr;
    Expression* v = array_logical(target, strip_subtypes(argument_type), &node, &result_type);
    if (!target) return std_logic_result(v, result_type, subprogram, type_out);
    if (type_out) *type_out = result_type;
    return v;
  }
  if (type_out) *type_out = subprogram_result(subprogram);
  return table_lookup(table, l, r, subprogram_result(subprogram));
}

// The byte of the table at l * 9 + r (two operands) or at l.
Expression* ExpressionLowerer::table_lookup(const char* table, Expression* l, Expression* r, symbol_t* result_type) {
  VariableSymbol* symbol = lookup_var(cx_.design_file_block()->get_symbol_table(), IdString(table));
  if (!symbol || !l) {
    cx_.error("C0034 : Internal error: std_logic_call_expr");
    return nullptr;
  }
  Expression* index = convert(l, int_type());
  if (r) index = binary("add", int_type(), binary("multiply", int_type(), index, int_value(9)), convert(r, int_type()));
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  Expression* at = binary("add", byte_pointer, convert(cx_.builder().sym_addr(symbol), byte_pointer), index);
  DataType* t = ir_data_type(result_type);
  return convert(cx_.builder().load(at), t ? t : cx_.runtime().char_type());
}

// One element of a table call on vectors, from the elements of its actuals.
Expression* ExpressionLowerer::std_logic_element(symbol_t* call, Expression* index) {
  auto found = std_logic_operands_.find(call);
  if (found == std_logic_operands_.end()) {
    delete index;
    return nullptr;
  }
  StdLogicOperands operands = found->second;
  Expression* l = element_value(operands.first, operands.second ? clone_expression(index) : index);
  Expression* r = operands.second ? element_value(operands.second, index) : nullptr;
  return table_lookup(operands.table, l, r, operands.element);
}

// The package body gives the vector results of its logical operators and
// strength conversions the index range 1 to N, and those of
// to_stdlogicvector and to_stdulogicvector N-1 downto 0, whatever the
// argument's range: the same elements under those bounds.
Expression* ExpressionLowerer::std_logic_result(Expression* v, symbol_t* type, symbol_t* subprogram,
                                                symbol_t** type_out) {
  symbol_t* result = strip_subtypes(subprogram_result(subprogram));
  if (type_out) *type_out = type;
  if (!v || !is_array(type) || !is_array(result)) return v;
  int function = subprogram->name - std_logic_name_base;
  bool from_zero = function == kToStdulogicVector || function == kToStdlogicVector;
  symbol_t* unconstrained = result->kind == SK_UNCONSTRAINED_ARRAY ? result : array_unconstrained(result);
  symbol_t* element = array_element(result);
  if (is_static_array(type)) {
    long long n = ::range_length(index_range(type, 0));
    if (type_out)
      *type_out = from_zero ? index_range_array(element, unconstrained, n - 1, 0, false)
                            : one_to(element, unconstrained, n);
    return v;
  }
  v = pin(pin_array_pointer(pin_call_result(v), type));
  Expression* record = cx_.builder().sym_addr(cx_.get_array_tmp(unconstrained));
  Expression* n = pin(array_length(clone_expression(v), type, 1));
  if (from_zero)
    store_bounds(clone_expression(record), 1, int_value(0), binary("subtract", int_type(), clone_expression(n), int_value(1)),
                 int_value(0), n);
  else
    store_bounds(clone_expression(record), 1, int_value(1), int_value(1), clone_expression(n), n);
  store_data(clone_expression(record), array_data(v, type));
  if (type_out) *type_out = unconstrained;
  return record;
}
