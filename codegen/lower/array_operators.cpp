// Operators on one-dimensional arrays: element loops for the logical
// operators, concatenation and the shifts and rotations.
#include <list>

#include "expression_lowering.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "payload_access.h"
#include "predefined.h"
#include "types.h"

namespace {

// The named array type of an array type: its unconstrained base when it
// was made from one.
symbol_t* named_array(symbol_t* t) {
  symbol_t* s = strip_subtypes(t);
  // A constrained array that was made without an unconstrained base stands for itself, so two such
  // types match only as the same symbol or by name.
  if (s && s->kind == SK_CONSTRAINED_ARRAY && array_unconstrained(s)) return array_unconstrained(s);
  return s;
}

// Decides whether two operands are of one array type, whatever their bounds: both are reduced to
// their named type, then compared as symbols and, failing that, by name. The anonymous name is
// shared by unrelated types, so it never counts as a match. concatenation() relies on a false
// answer here to tell an array of arrays from one of its elements.
bool same_array_type(symbol_t* a, symbol_t* b) {
  if (!ExpressionLowerer::is_array(a) || !ExpressionLowerer::is_array(b)) return false;
  symbol_t* x = named_array(a);
  symbol_t* y = named_array(b);
  return x == y || (x && y && x->name == y->name && x->name != ID_ANONYMOUS);
}

// A new procedure of the design with the named parameters, appended to the
// design file block; its parameters are returned in order.
ProcedureDefinition* procedure_with(LowerContext& cx, const char* name,
                                    const std::vector<std::pair<const char*, QualifiedType*>>& parameters,
                                    std::vector<ParameterSymbol*>& symbols) {
  // The C procedure type takes its argument types in the order of `parameters`, and the loop
  // further down adds the formal parameters in the same order. The two must agree, because calls
  // pass their arguments by position.
  std::list<QualifiedType*> types;
  for (auto& p : parameters) types.push_back(p.second);
  CProcedureType* type = cx.types()->get_c_procedure_type(cx.types()->get_void_type(), types, false, false, 32);
  ProcedureSymbol* symbol = create_procedure_symbol(cx.env(), type, IdString(name), true, nullptr);
  // The symbol goes into the external table of the file set, while the parameters live in the
  // definition's own table and the definition is appended to the design file block. The body
  // starts as an empty statement list, which the caller fills.
  cx.env()->get_file_set_block()->get_external_symbol_table()->add_symbol(symbol);
  FileBlock* block = cx.design_file_block();
  ProcedureDefinition* definition =
      create_procedure_definition(cx.env(), symbol, create_statement_list(cx.env()),
                                  create_basic_symbol_table(cx.env(), block->get_symbol_table()),
                                  create_definition_block(cx.env()));
  symbol->set_definition(definition);
  for (auto& p : parameters) {
    ParameterSymbol* param = create_parameter_symbol(cx.env(), p.second, IdString(p.first), false);
    definition->get_symbol_table()->add_symbol(param);
    definition->append_formal_parameter(param);
    // Appends without clearing, so a caller that indexes the vector by parameter position, as
    // concat_procedure() does, has to pass an empty one.
    symbols.push_back(param);
  }
  block->get_definition_block()->append_procedure_definition(definition);
  return definition;
}

// Makes a fresh one-dimensional unconstrained array type, indexed by INTEGER, for elements that
// come with no array type of their own. Each call gives a new symbol, so two results for the same
// element are not the same pointer.
symbol_t* unconstrained_over(symbol_t* element) {
  symbol_t* array = new_symbol(SK_UNCONSTRAINED_ARRAY);
  array->name = 126;
  set_array_dimensions(array, 1);
  set_array_element(array, element);
  set_array_indexes(array, new_list_cell(integer_type, nullptr));
  return array;
}

}  // namespace

// A constrained array type over INTEGER range 1 to n with the element type.
symbol_t* ExpressionLowerer::one_to(symbol_t* element, symbol_t* unconstrained, long long n) {
  // With n = 0 the range is 1 to 0, a null range, so an empty array needs no case of its own.
  return index_range_array(element, unconstrained, 1, n, true);
}

// An array type of `count` elements running from the left bound of the
// index subtype of `unconstrained` in its direction, as a concatenation or
// a positional value of a type without bounds does; 1 to count where that
// subtype has no static range.
symbol_t* ExpressionLowerer::index_left_array(symbol_t* element, symbol_t* unconstrained, long long count) {
  list_cell_t* indexes = unconstrained ? array_indexes(unconstrained) : nullptr;
  range_t* r = indexes && indexes->elem ? static_subtype_range(indexes->elem) : nullptr;
  if (!r || r->kind != RK_INTEGER) return one_to(element, unconstrained, count);
  bool up = range_ascending(r);
  // The last index lies count - 1 steps from the left bound. Four elements from a left bound of 0
  // going up give 0 to 3; from 7 going down they give 7 downto 4. A count of 0 puts the right
  // bound one step before the left, for example 0 to -1, which is a null range.
  return index_range_array(element, unconstrained, r->left, up ? r->left + (count - 1) : r->left - (count - 1), up);
}

symbol_t* ExpressionLowerer::index_range_array(symbol_t* element, symbol_t* unconstrained, long long left,
                                               long long right, bool ascending) {
  range_t* r = new_range();
  r->kind = RK_INTEGER;
  r->left = static_cast<int32_t>(left);
  r->right = static_cast<int32_t>(right);
  // The direction is stored as a constant expression, one for `to` and zero for `downto`. Readers
  // of the range ask range_ascending() for it, so it has to be set along with the bounds.
  r->direction = ascending ? one_expr : zero_expr;
  r->base = integer_type;
  symbol_t* index = new_symbol(SK_SUBTYPE);
  index->name = 126;
  set_subtype_base(index, integer_type);
  set_subtype_constraint(index, r);
  symbol_t* array = new_symbol(SK_CONSTRAINED_ARRAY);
  array->name = 126;
  set_array_dimensions(array, 1);
  set_array_element(array, element);
  // This link lets named_array() see arrays of different lengths as one type. It may be null, and
  // then the new array is known only as itself.
  set_array_unconstrained(array, unconstrained);
  set_array_indexes(array, new_list_cell(index, nullptr));
  return array;
}

// ---------------------------------------------------------------- element loops

Expression* ExpressionLowerer::array_logical(Expression* target, symbol_t* base_type, expr_t* e, symbol_t** type_out) {
  // The target's type counts only when there is a target to write to. Otherwise the result takes
  // the type of the array value recorded last, and the type of the expression itself is the last
  // resort.
  symbol_t* result_type = target && current_target_type_ ? current_target_type_ : last_array_type_;
  if (!result_type) result_type = base_type;
  // The result is read in the form of this type (a static array's data or
  // an array record), whatever the form of the left operand.
  *type_out = result_type;
  Expression* result = target;
  if (!result) {
    // The value is cloned because the member goes on holding its own tree. It supplies the bounds
    // of the temporary when they are known only at run time.
    Expression* shape = last_array_value_ ? clone_expression(last_array_value_) : nullptr;
    VariableSymbol* tmp = tmp_like(shape, last_array_type_ ? last_array_type_ : base_type, result_type);
    result = cx_.builder().sym_addr(tmp);
    if (is_static_array(result_type)) result = element_pointer(result, result_type);
  }
  // The address is used for the element count, for the store in the loop and as the returned
  // value, so it is pinned to be computed once.
  result = pin(result);
  VariableSymbol* i = cx_.new_tmp(cx_.qualified(int_type()));
  // The element tree is built before the loop is opened. Whatever element_value() appends to pin
  // its leaves therefore lands in front of the loop and runs once, while the load of `i` inside
  // the tree is read again on each pass. Building it after push_while would evaluate the leaves
  // for each element.
  Expression* element = element_value(e, cx_.load(i));
  if (!element) return result;
  DataType* element_type = ir_data_type(array_element(base_type));
  // The number of passes comes from the result, not from the operands.
  Expression* count = array_element_count(clone_expression(result), result_type);
  cx_.append_stmt(cx_.builder().store_var(i, int_value(0)));
  CodeLabelSymbol* next = cx_.new_label();
  CodeLabelSymbol* done = cx_.new_label();
  cx_.push_while(binary("is_less_than", int_type(), cx_.load(i), count), next, done);
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  // The address is worked out in bytes, so the index is scaled by hand: with elements of 4 bytes,
  // index 3 is stored at offset 12. Only then is the pointer converted to the element type.
  Expression* at = binary("add", byte_pointer, convert(array_data(clone_expression(result), result_type), byte_pointer),
                          binary("multiply", int_type(), cx_.load(i), int_value(byte_size(element_type))));
  cx_.append_stmt(cx_.builder().store(convert(at, pointer_to(element_type)), convert(element, element_type)));
  cx_.append_stmt(cx_.builder().store_var(i, binary("add", int_type(), cx_.load(i), int_value(1))));
  // Closes the loop body. Statements appended before this point run on each pass, so the increment
  // has to come before it and the code that uses the result after it.
  cx_.pop_statement_list();
  return result;
}

// One element of an array logical expression at the index: the operators
// rebuilt on elements, the leaves indexed from their values of the first
// pass (so that no leaf is evaluated twice).
Expression* ExpressionLowerer::element_value(expr_t* e, Expression* index) {
  if (!e) return nullptr;
  switch (e->op) {
  case OP_AND: case OP_NAND: case OP_OR: case OP_NOR: case OP_XOR: case OP_XNOR: {
    // Each subtree takes over the index it is given, so one side gets a clone and the other the
    // original.
    Expression* l = element_value(e->left, clone_expression(index));
    Expression* r = element_value(e->right, index);
    if (!l || !r) return nullptr;
    const char* opcode = e->op == OP_AND || e->op == OP_NAND ? "bitwise_and"
                         : e->op == OP_OR || e->op == OP_NOR ? "bitwise_or"
                                                             : "bitwise_xor";
    DataType* t = l->get_result_type();
    Expression* v = binary(opcode, t, l, convert(r, t));
    // The negated operators are the plain one followed by `logical_not`. On elements of 0 and 1
    // this gives the right value: 1 nand 1 is 1 and 1, that is 1, negated to 0. The bitwise
    // opcodes also mean that both sides are evaluated, with no short circuit.
    if (e->op == OP_NAND || e->op == OP_NOR || e->op == OP_XNOR) v = unary("logical_not", t, v);
    return v;
  }
  case OP_NOT: {
    // The single operand may hang on either side of the node, so the left is tried first and then
    // the right.
    Expression* operand = element_value(e->left ? e->left : e->right, index);
    return operand ? unary("logical_not", operand->get_result_type(), operand) : nullptr;
  }
  case OP_WRAPPER: return element_value(e->left ? e->left : e->right, index);
  default: break;
  }
  // A std_logic call made of table lookups is rebuilt on elements; one
  // that is an ordinary call (`to_bitvector(s)`) has its value indexed.
  if (e->op == OP_LEAF && is_std_logic_call(e->leaf) && std_logic_operands_.count(e->leaf))
    return std_logic_element(e->leaf, index);
  // A conversion that changes nothing stands for its operand, which may be
  // such a call itself (`not to_stdlogicvector(to_stdulogicvector(x))`).
  if (e->op == OP_LEAF && (!lowered_.count(e) || !lowered_[e]))
    if (expr_t* operand = unchanged_conversion_operand(e->leaf)) return element_value(operand, index);
  auto found = lowered_.find(e);
  symbol_t* type = lowered_type_[e];
  // A leaf must have been lowered to an array value in the first pass and not yet been taken. On
  // failure the index is deleted here, since no tree has taken it over.
  if (found == lowered_.end() || !found->second || !is_array(type)) {
    cx_.error("C0034 : Internal error: array_element_expr");
    delete index;
    return nullptr;
  }
  Expression* v = pin(pin_array_pointer(pin_call_result(found->second), type));
  // The tree now belongs to the element expression, so the entry is cleared to keep it from being
  // used in two places. A leaf can thus be taken once for each lowering.
  lowered_[e] = nullptr;
  DataType* element_type = ir_data_type(array_element(type));
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  Expression* at = binary("add", byte_pointer, convert(array_data(v, type), byte_pointer),
                          binary("multiply", int_type(), index, int_value(byte_size(element_type))));
  return cx_.builder().load(convert(at, pointer_to(element_type)));
}

// ---------------------------------------------------------------- concatenation

Expression* ExpressionLowerer::value_address(Expression* v, symbol_t* type) {
  // Gives an address from which the bytes of a value can be copied. Composite values are addresses
  // already. A load is replaced by the place it reads from, without a copy, and any other value,
  // such as a constant or a computed result, is first stored in a temporary.
  if (!v || is_composite(type)) return v;
  if (auto* load = ir_cast<LoadExpression>(v)) {
    // The address is part of the load expression, so it is cloned before the load is deleted.
    Expression* address = clone_expression(load->get_source_address());
    delete v;
    return address;
  }
  if (auto* load = ir_cast<LoadVariableExpression>(v)) {
    Expression* address = cx_.builder().sym_addr(load->get_source());
    delete v;
    return address;
  }
  VariableSymbol* tmp = setup_tmp(type);
  cx_.append_stmt(cx_.builder().store_var(tmp, convert(v, unqualified_data_type(tmp->get_type()))));
  return cx_.builder().sym_addr(tmp);
}

Expression* ExpressionLowerer::concatenation(Expression* target, expr_t* e, symbol_t** type_out) {
  (void)target;
  symbol_t *left_type = nullptr, *right_type = nullptr;
  Expression *l, *r;
  if (!operands(e, &l, &left_type, &r, &right_type)) return nullptr;
  bool left_array = is_array(left_type), right_array = is_array(right_type);
  // An array of arrays and one element of it: `vv(0 to 1) & v`.
  if (left_array && right_array && !same_array_type(left_type, right_type)) {
    // Two different array types can be joined only if one is the element type of the other. The
    // side that is the element is then treated as a single value of length 1. If neither fits,
    // both stay arrays and the left type decides the result.
    if (same_array_type(array_element(strip_subtypes(left_type)), right_type))
      right_array = false;
    else if (same_array_type(left_type, array_element(strip_subtypes(right_type))))
      left_array = false;
  }
  symbol_t* array = left_array ? strip_subtypes(left_type) : right_array ? strip_subtypes(right_type)
                                                                        : strip_subtypes(current_target_type_);
  // Two elements with no array type around them (`a.all & b.all = "11"`):
  // an array of their type.
  if (!left_array && !right_array && !is_array(array) && left_type && !is_array(left_type))
    array = unconstrained_over(left_type);
  if (!is_array(array)) {
    cx_.error("C0034 : Internal error: gen_suif_expr");
    return nullptr;
  }
  symbol_t* element = array_element(array);
  int width = element_bytes(array);
  // An array operand is read more than once where its bounds are not static, for its length and
  // for its data, so it is pinned first. A single element is used once and needs no pin.
  if (left_array) l = pin(pin_array_pointer(pin_call_result(l), left_type));
  if (right_array) r = pin(pin_array_pointer(pin_call_result(r), right_type));
  // A single element always adds one to the length, so it never forces the run-time path by
  // itself.
  bool left_static = !left_array || is_static_array(left_type);
  bool right_static = !right_array || is_static_array(right_type);
  symbol_t* unconstrained = array->kind == SK_UNCONSTRAINED_ARRAY ? array : array_unconstrained(array);
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  if (left_static && right_static) {
    long long left_length = left_array ? ::range_length(index_range(left_type, 0)) : 1;
    long long right_length = right_array ? ::range_length(index_range(right_type, 0)) : 1;
    // With both lengths known, the result has static bounds and the copies are laid out inline.
    // Three elements joined to five give a type of eight.
    symbol_t* result_type = index_left_array(element, unconstrained, left_length + right_length);
    VariableSymbol* tmp = tmp_of(result_type);
    Expression* base = convert(cx_.builder().sym_addr(tmp), byte_pointer);
    auto place = [&](Expression* v, bool is_array_value, symbol_t* type, long long length, long long offset) {
      // Offsets are counted in elements and scaled by the width: after a left operand of 3
      // elements of 4 bytes, the right one starts at byte 12. `base` is cloned here because the
      // original is returned at the end.
      Expression* at = binary("add", byte_pointer, clone_expression(base), int_value(offset * width));
      if (is_array_value) {
        memcpy_stmt(at, array_data(v, type), int_value(length * width));
      } else if (is_composite(element)) {
        // A record, array or TIME element is the address of its value.
        memcpy_stmt(at, v, int_value(width));
      } else {
        DataType* t = ir_data_type(element);
        cx_.append_stmt(cx_.builder().store(convert(at, pointer_to(t)), convert(v, t)));
      }
    };
    place(l, left_array, left_type, left_length, 0);
    place(r, right_array, right_type, right_length, left_length);
    *type_out = result_type;
    return element_pointer(base, result_type);
  }
  symbol_t* result_type = unconstrained ? unconstrained : unconstrained_over(element);
  // The length is known only at run time, so the temporary is an array record, and _concat_vect
  // fills in its bounds and its data pointer.
  VariableSymbol* tmp = cx_.get_array_tmp(result_type);
  auto data_and_length = [&](Expression* v, bool is_array_value, symbol_t* type, Expression** length) {
    if (!is_array_value) {
      *length = int_value(1);
      // The procedure copies from memory, so a single element is passed by address as a sequence
      // of length 1.
      return convert(value_address(v, element), cx_.runtime().void_pointer_type());
    }
    *length = array_length(clone_expression(v), type, 1);
    return convert(array_data(v, type), cx_.runtime().void_pointer_type());
  };
  Expression *left_length = nullptr, *right_length = nullptr;
  Expression* left_data = data_and_length(l, left_array, left_type, &left_length);
  Expression* right_data = data_and_length(r, right_array, right_type, &right_length);
  // The result's bounds come from the index subtype, as for static operands.
  range_t* bounds = index_range(index_left_array(element, result_type, 1), 0);
  CallStatement* call = create_call_statement(cx_.env(), nullptr, cx_.builder().sym_addr(concat_procedure()));
  // The arguments follow the parameter order of _concat_vect. Only the left bound and the
  // direction are taken from `bounds`; the right bound depends on the lengths and is computed in
  // the procedure.
  for (Expression* a : {convert(cx_.builder().sym_addr(tmp), cx_.runtime().void_pointer_type()), left_data,
                        convert(left_length, int_type()), right_data, convert(right_length, int_type()),
                        int_value(width), int_value(bounds->left), int_value(range_ascending(bounds) ? 1 : 0)})
    call->append_argument(a);
  cx_.append_stmt(call);
  *type_out = result_type;
  return cx_.builder().sym_addr(tmp);
}

// _concat_vect(wrapper, data1, length1, data2, length2, width, left, up):
// the wrapper gets length1 + length2 elements from `left` upwards (`up` 1)
// or downwards (0) and fresh element storage holding both sequences.
ProcedureSymbol* ExpressionLowerer::concat_procedure() {
  // The procedure is generated at the first run-time concatenation and reused after that. Width,
  // left bound and direction are parameters, so one body serves all element types.
  if (concat_vect_) return concat_vect_;
  QualifiedType* vp = cx_.qualified(cx_.runtime().void_pointer_type());
  QualifiedType* i = cx_.qualified(int_type());
  std::vector<ParameterSymbol*> p;
  ProcedureDefinition* procedure = procedure_with(
      cx_, "_concat_vect",
      {{"wrapper", vp}, {"data1", vp}, {"length1", i}, {"data2", vp}, {"length2", i}, {"width", i}, {"left", i}, {"up", i}},
      p);
  concat_vect_ = procedure->get_procedure_symbol();
  // From here to end_procedure() the appended statements form the body of the new procedure. The
  // pair must stay balanced before concatenation() appends its call, which belongs to the calling
  // procedure.
  cx_.begin_nested_procedure(procedure);
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  // A lambda builds a new tree at each use, because an expression node can stand in only one
  // place.
  auto total = [&]() { return binary("add", int_type(), cx_.load(p[2]), cx_.load(p[4])); };
  // right = left + (total - 1) going up, left - (total - 1) going down.
  Expression* step = binary("subtract", int_type(), binary("multiply", int_type(), cx_.load(p[7]), int_value(2)),
                            int_value(1));
  // `step` is 2 * up - 1, that is 1 or -1, which avoids a branch. For a total of 5, left 0 going
  // up gives right 4, and left 7 going down gives right 3. A total of 0 gives a null range.
  Expression* right = binary("add", int_type(), cx_.load(p[6]),
                             binary("multiply", int_type(), step, binary("subtract", int_type(), total(), int_value(1))));
  store_bounds(cx_.load(p[0]), 1, cx_.load(p[7]), cx_.load(p[6]), right, total());
  Expression* bytes = binary("multiply", int_type(), total(), cx_.load(p[5]));
  store_data(cx_.load(p[0]), call_value("_tmpmem", cx_.runtime().void_pointer_type(), {bytes}));
  auto data = [&]() {
    // The data pointer is the first field of the record, so the wrapper's address is read as a
    // pointer to it. This works only after store_data has set the field.
    return cx_.builder().load(convert(cx_.load(p[0]), pointer_to(cx_.runtime().void_pointer_type())));
  };
  Expression* first_bytes = binary("multiply", int_type(), cx_.load(p[2]), cx_.load(p[5]));
  memcpy_stmt(data(), cx_.load(p[1]), first_bytes);
  // The second sequence starts right behind the first: with lengths 3 and 2 and width 4, 20 bytes
  // are allocated, 12 are copied to offset 0 and 8 to offset 12.
  Expression* second_at = binary("add", byte_pointer, convert(data(), byte_pointer),
                                 binary("multiply", int_type(), cx_.load(p[2]), cx_.load(p[5])));
  memcpy_stmt(second_at, cx_.load(p[3]), binary("multiply", int_type(), cx_.load(p[4]), cx_.load(p[5])));
  cx_.append_stmt(create_return_statement(cx_.env(), nullptr));
  cx_.end_procedure();
  return concat_vect_;
}

// ---------------------------------------------------------------- shifts

Expression* ExpressionLowerer::shift(Expression* target, expr_t* e, symbol_t** type_out) {
  symbol_t* right_type = nullptr;
  Expression *l, *r;
  if (!operands(e, &l, type_out, &r, &right_type)) return nullptr;
  symbol_t* left_type = *type_out;
  // The left operand supplies the length, the data and perhaps the shape of the temporary, so it
  // is pinned to be evaluated once.
  l = pin(pin_array_pointer(pin_call_result(l), left_type));
  symbol_t* result_type = target && current_target_type_ ? current_target_type_ : left_type;
  Expression* result = target;
  if (!result) {
    // Without a target the result has the shape of the left operand, since a shift or rotation
    // keeps the length.
    VariableSymbol* tmp = tmp_like(clone_expression(l), left_type, left_type);
    result = cx_.builder().sym_addr(tmp);
    if (is_static_array(left_type)) result = element_pointer(result, left_type);
  }
  result = pin(result);
  PointerType* int_pointer = pointer_to(int_type());
  Expression* length = array_length(clone_expression(l), left_type, 1);
  // One runtime entry serves all the shift operators and tells them apart by the operator code
  // passed first. It gets pointers to the elements, not array records, so the length has to be
  // passed beside them.
  cx_.append_stmt(cx_.call_entry("_array_shift", {int_value(e->op), convert(array_data(clone_expression(result), result_type), int_pointer),
                                                  convert(array_data(l, left_type), int_pointer), length,
                                                  convert(r, int_type())}));
  return result;
}
