// Aggregates built element by element: record aggregates by element name,
// position or `others`; array aggregates of any number of dimensions with
// an `others` loop first, then the positional, index and range choices in
// order. Also the stores of one value into memory that the aggregates and
// variable assignments share, with the length check of array copies.
#include "aggregates.h"  // core's static_array_aggregate
#include "driver.h"
#include "expression_lowering.h"

#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "objects.h"
#include "payload_access.h"
#include "types.h"

namespace {


aggregate_element_t* associations_of(symbol_t* aggregate) {
  return reinterpret_cast<aggregate_element_t*>(aggregate->payload[payload_word::aggregate_elements]);
}

bool has_others(const aggregate_element_t* a) {
  for (const choice_t* c = a->choices; c; c = c->next)
    if (c->kind == CHOICE_OTHERS) return true;
  return false;
}

// Whether the constants the expression reads have their values here: a
// parameter, or a constant computed at run time, has storage instead.
bool values_known(LowerContext& cx, expr_t* e) {
  if (!e) return true;
  if (e->op != OP_LEAF) return values_known(cx, e->left) && values_known(cx, e->right);
  symbol_t* s = e->leaf;
  if (s && s->kind == SK_ATTRIBUTE_NAME) s = name_prefix(s);
  if (!s) return true;
  if (s->kind == SK_CONSTANT || s->kind == SK_GENERIC)
    return !(cx.objects().has_variable(s) && cx.objects().variable(s));
  if (s->kind == SK_AGGREGATE)
    for (aggregate_element_t* a = associations_of(s); a; a = a->next)
      if (!values_known(cx, a->expr)) return false;
  return true;
}

// An aggregate whose elements and choices are all static, which the static
// evaluator can fold (it takes no choice given by an expression).
bool foldable(LowerContext& cx, symbol_t* aggregate) {
  if (!is_static_aggregate(aggregate)) return false;
  for (aggregate_element_t* a = associations_of(aggregate); a; a = a->next) {
    if (!values_known(cx, a->expr)) return false;
    for (choice_t* c = a->choices; c; c = c->next)
      if (c->kind == CHOICE_EXPR) return false;
  }
  return true;
}

symbol_t* aggregate_leaf(expr_t* e) {
  return e && e->op == OP_LEAF && !e->negated && e->leaf && e->leaf->kind == SK_AGGREGATE ? e->leaf : nullptr;
}

// A range choice whose value is an array of the aggregate's elements (a
// port associated slice by slice, its actual perhaps of a closely related
// type): the value fills the range, not each element of it.
bool is_slice_value(expr_t* e, symbol_t* type) {
  symbol_t* value_type = e && e->op == OP_LEAF && !e->negated && e->leaf ? ident_type(e->leaf) : nullptr;
  if (!value_type || array_dimensions(type) != 1 || !ExpressionLowerer::is_array(strip_subtypes(value_type))) return false;
  symbol_t* element = array_element(type);
  return !type_compatible(value_type, element) && array_dimensions(value_type) == 1 &&
         type_compatible(array_element(value_type), element);
}

// A function call or an allocator somewhere in the expression (inside
// operators and sub-aggregates): evaluating it once more than VHDL does
// could be seen.
bool may_act(expr_t* e) {
  if (!e) return false;
  if (e->op != OP_LEAF) return may_act(e->left) || may_act(e->right);
  symbol_t* s = e->leaf;
  if (!s) return false;
  if (s->kind == SK_CALL || s->kind == SK_ALLOCATOR) return true;
  if (s->kind == SK_AGGREGATE)
    for (aggregate_element_t* a = associations_of(s); a; a = a->next)
      if (may_act(a->expr)) return true;
  return false;
}

}  // namespace

Expression* ExpressionLowerer::aggregate_value(Expression* target, symbol_t* aggregate, symbol_t** type_out) {
  symbol_t* type = ident_type(aggregate);
  symbol_t* base = strip_subtypes(type);
  if (base && base->kind == SK_CONSTRAINED_ARRAY && is_static_array(type) && foldable(cx_, aggregate)) {
    value_t* v = static_array_aggregate(aggregate);
    if (v) {
      if (type_out) *type_out = type;
      return constant(target, v, aggregate);
    }
  }
  // A positional aggregate of an unconstrained type has as many elements
  // as it lists; any other takes its bounds from the target.
  long long positions = 0;
  for (aggregate_element_t* a = associations_of(aggregate); a; a = a->next)
    positions = a->choices || positions < 0 ? -1 : positions + 1;
  if (base && base->kind == SK_UNCONSTRAINED_ARRAY && positions > 0) {
    type = counted_array_type(type, positions);
    base = strip_subtypes(type);
  }
  if (base && base->kind == SK_UNCONSTRAINED_ARRAY) {
    symbol_t* context = current_target_type_;
    if (!context || strip_subtypes(context)->kind != SK_CONSTRAINED_ARRAY) {
      cx_.error("C0155 : Ambiguous aggregate type");
      return target;
    }
    type = context;
    base = strip_subtypes(type);
  }
  if (type_out) *type_out = type;
  if (!base || (base->kind != SK_RECORD_TYPE && base->kind != SK_CONSTRAINED_ARRAY)) damaged_design_file();
  // Storage of its own, so that elements that read the target see the
  // value from before the assignment.
  if (is_frame_object(type)) {
    VariableSymbol* storage = setup_tmp(type);
    Expression* value = cx_.builder().sym_addr(storage);
    if (is_static_array(type)) value = element_pointer(value, type);
    assign_from_aggregate(clone_expression(value), type, aggregate);
    if (target && (base->kind == SK_RECORD_TYPE || is_static_array(type))) {
      memcpy_stmt(clone_expression(target), value, int_value(byte_size(storage->get_type())));
      return target;
    }
    return value;
  }
  // Too large for the stack: a heap block given back once the value is in
  // its target, or the arena's when the value itself is the result.
  PointerType* vp = cx_.runtime().void_pointer_type();
  Expression* bytes = int_value(byte_size(gen_suif_type(cx_, type)));
  Expression* block = pin(target ? heap_block(bytes) : call_value("_tmpmem", vp, {bytes}));
  Expression* value = base->kind == SK_RECORD_TYPE ? convert(clone_expression(block), pointer_to(ir_data_type(type)))
                                                   : element_pointer(clone_expression(block), type);
  assign_from_aggregate(clone_expression(value), type, aggregate);
  if (!target) {
    delete block;
    return value;
  }
  memcpy_stmt(clone_expression(target), value, int_value(byte_size(gen_suif_type(cx_, type))));
  cx_.append_stmt(cx_.call_entry("_freemem", {block}));
  return target;
}

bool ExpressionLowerer::is_others_aggregate(expr_t* e) {
  if (!is_plain_leaf(e) || !e->leaf || e->leaf->kind != SK_AGGREGATE) return false;
  aggregate_element_t* a = associations_of(e->leaf);
  return a && !a->next && has_others(a);
}

void ExpressionLowerer::assign_from_aggregate(Expression* address, symbol_t* type, symbol_t* aggregate) {
  symbol_t* base = strip_subtypes(type);
  if (base && base->kind == SK_RECORD_TYPE) {
    assign_from_record_aggregate(address, base, aggregate);
    return;
  }
  symbol_t* own = strip_subtypes(ident_type(aggregate));
  if ((!base || base->kind != SK_CONSTRAINED_ARRAY) && (!own || own->kind != SK_CONSTRAINED_ARRAY)) {
    cx_.error("C0155 : Ambiguous aggregate type");
    delete address;
    return;
  }
  Expression* whole = pin(address);
  Expression* data = pin(convert(array_data(clone_expression(whole), type), pointer_to(cx_.runtime().char_type())));
  fill_dimension(data, whole, type, 1, aggregate);
  delete whole;
  delete data;
}

void ExpressionLowerer::assign_from_record_aggregate(Expression* address, symbol_t* record, symbol_t* aggregate) {
  address = pin(convert(address, pointer_to(ir_data_type(record))));
  int position = 0;
  for (auto* cell = record_elements(record); cell; cell = cell->next, ++position) {
    symbol_t* element = cell->elem;
    aggregate_element_t* found = nullptr;
    aggregate_element_t* others = nullptr;
    int at = 0;
    for (aggregate_element_t* a = associations_of(aggregate); a && !found; a = a->next, ++at) {
      if (!a->choices) {
        if (at == position) found = a;
        continue;
      }
      for (choice_t* c = a->choices; c; c = c->next) {
        if (c->kind == CHOICE_OTHERS) others = a;
        if (c->kind == CHOICE_SIMPLE && c->symbol && c->symbol->name == element->name) found = a;
      }
    }
    if (!found) found = others;
    if (!found) {
      cx_.error("C0036 : Unassociated record element");
      continue;
    }
    Expression* field = cx_.builder().field_addr(clone_expression(address), IdString(ident_name(element->name)));
    store_value(field, ident_type(element), found->expr);
  }
  delete address;
}

// The zero-based position of an index in dimension n of the array: from
// the left bound in the direction of the index range, taken at run time
// when the array's bounds are.
Expression* ExpressionLowerer::choice_position(Expression* index, Expression* whole, symbol_t* type, int n) {
  index = convert(index, int_type());
  if (is_static_array(type)) {
    range_t* r = index_range(type, n - 1);
    return range_ascending(r) ? binary("subtract", int_type(), index, int_value(::range_left(r)))
                              : binary("subtract", int_type(), int_value(::range_left(r)), index);
  }
  index = pin(index);
  Expression* left = pin(array_left(clone_expression(whole), type, n));
  Expression* up = binary("subtract", int_type(), clone_expression(index), clone_expression(left));
  Expression* down = binary("subtract", int_type(), left, index);
  return call_value("_select_int", int_type(),
                    {convert(array_direction(clone_expression(whole), type, n), int_type()), up, down});
}

// Stores one part of dimension n at the data address: an element of the
// last dimension, else a whole sub-array of the remaining dimensions.
void ExpressionLowerer::store_part(Expression* data, Expression* whole, symbol_t* type, int n, expr_t* e) {
  int dims = array_dimensions(type);
  if (n == dims) {
    store_value(element_pointer(data, array_element(type)), array_element(type), e);
    return;
  }
  if (symbol_t* inner = aggregate_leaf(e)) {
    fill_dimension(pin(data), whole, type, n + 1, inner);
    return;
  }
  // A sub-array given by another value (a string literal or an array
  // name): its elements are copied as they are laid out.
  copy_parts(data, whole, type, n, e, int_value(1));
}

// Copies `count` parts of dimension n from an array value, its elements as
// they are laid out, to the data address.
void ExpressionLowerer::copy_parts(Expression* data, Expression* whole, symbol_t* type, int n, expr_t* e,
                                   Expression* count) {
  symbol_t* value_type = nullptr;
  Expression* v = lower(nullptr, e, &value_type);
  if (!v) {
    delete data;
    delete count;
    return;
  }
  v = pin_array_pointer(pin_call_result(v), value_type);
  Expression* bytes = multiply(count, int_value(element_bytes(type)));
  for (int d = n + 1; d <= array_dimensions(type); ++d)
    bytes = multiply(bytes, array_length(clone_expression(whole), type, d));
  memcpy_stmt(data, array_data(v, value_type), bytes);
}

void ExpressionLowerer::fill_dimension(Expression* data, Expression* whole, symbol_t* type, int n,
                                       symbol_t* aggregate) {
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  int dims = array_dimensions(type);
  // The stride of one part: an element, or a sub-array of the remaining dimensions.
  Expression* stride = int_value(element_bytes(type));
  for (int d = n + 1; d <= dims; ++d) stride = multiply(stride, array_length(clone_expression(whole), type, d));
  stride = pin(stride);
  auto part_at = [&](Expression* position) {
    return binary("add", byte_pointer, clone_expression(data),
                  binary("multiply", int_type(), position, clone_expression(stride)));
  };
  // Every position of a run of `count` parts from `first`, in a counted loop.
  auto store_run = [&](Expression* first, Expression* count, expr_t* e) {
    first = pin(first);
    count = pin(count);
    VariableSymbol* i = cx_.new_tmp(cx_.qualified(int_type()));
    cx_.append_stmt(cx_.builder().store_var(i, int_value(0)));
    cx_.push_while(binary("is_less_than", int_type(), cx_.load(i), count), cx_.new_label(), cx_.new_label());
    cx_.push_level();
    store_part(part_at(binary("add", int_type(), clone_expression(first), cx_.load(i))), whole, type, n, e);
    cx_.pop_level();
    cx_.append_stmt(cx_.builder().store_var(i, binary("add", int_type(), cx_.load(i), int_value(1))));
    cx_.pop_statement_list();
    delete first;
  };

  aggregate_element_t* associations = associations_of(aggregate);
  // A lone range choice gives the aggregate its bounds: it covers the
  // target from the first position on, with its value in each position or
  // (a slice of the parts of a formal, `p(1)(1 to 2) => r`) one value's
  // elements.
  if (associations && !associations->next && associations->choices && !associations->choices->next &&
      associations->choices->kind == CHOICE_RANGE && associations->choices->range) {
    Expression* count = pin(range_length(associations->choices->range));
    bool checked = begin_length_check(clone_expression(count), array_length(clone_expression(whole), type, n));
    if (is_slice_value(associations->expr, type))
      copy_parts(part_at(int_value(0)), whole, type, n, associations->expr, count);
    else
      store_run(int_value(0), count, associations->expr);
    if (checked) cx_.pop_if();
    delete stride;
    return;
  }
  // So does a lone choice of one element: its index need not be the target's.
  if (associations && !associations->next && associations->choices && !associations->choices->next &&
      (associations->choices->kind == CHOICE_EXPR || associations->choices->kind == CHOICE_SIMPLE)) {
    bool checked = begin_length_check(int_value(1), array_length(clone_expression(whole), type, n));
    store_part(part_at(int_value(0)), whole, type, n, associations->expr);
    if (checked) cx_.pop_if();
    delete stride;
    return;
  }
  bool positional = associations != nullptr;
  int positions = 0;
  aggregate_element_t* others = nullptr;
  bool acts = false, slice_values = false;
  for (aggregate_element_t* a = associations; a; a = a->next, ++positions) {
    if (has_others(a)) others = a;
    if (a->choices) positional = false;
    acts = acts || may_act(a->expr);
    for (choice_t* c = a->choices; c; c = c->next)
      slice_values = slice_values || (c->kind == CHOICE_RANGE && is_slice_value(a->expr, type));
  }
  if (others && others != associations && acts) {
    // A call in an expression is made once per element it gives, in the
    // order of the elements: one loop over the positions stores at each
    // the expression of the association that names it, else the others
    // expression. A range given by a slice is copied whole afterwards, the
    // loop leaving its positions alone.
    struct Run {
      Expression* first;
      Expression* count;  // null: the one position `first`
    };
    std::vector<std::pair<aggregate_element_t*, std::vector<Run>>> named;
    int counter = 0;
    for (aggregate_element_t* a = associations; a; a = a->next, ++counter) {
      if (a == others) continue;
      std::vector<Run> runs;
      if (!a->choices) runs.push_back({int_value(counter), nullptr});
      for (choice_t* c = a->choices; c; c = c->next) {
        if (c->kind == CHOICE_SIMPLE || c->kind == CHOICE_EXPR) {
          Expression* index = c->kind == CHOICE_EXPR ? lower_value(c->expr) : lower_value(leaf_expr(c->symbol));
          if (index)
            runs.push_back({pin(checked_position(choice_position(index, whole, type, n),
                                                 array_length(clone_expression(whole), type, n), kHaltIndex)),
                            nullptr});
        } else if (c->kind == CHOICE_RANGE && c->range &&
                   (c->range->kind == RK_INTEGER || c->range->kind == RK_EXPR)) {
          Expression* left = pin(choice_position(range_left(c->range), whole, type, n));
          Expression* right = pin(choice_position(range_right(c->range), whole, type, n));
          Expression* first = call_value("_select_int", int_type(),
                                         {binary("is_less_than", int_type(), clone_expression(left),
                                                 clone_expression(right)), left, right});
          runs.push_back({pin(first), pin(range_length(c->range))});
          check_slice(clone_expression(runs.back().first), clone_expression(runs.back().count),
                      array_length(clone_expression(whole), type, n));
        }
      }
      named.emplace_back(a, std::move(runs));
    }
    VariableSymbol* i = cx_.new_tmp(cx_.qualified(int_type()));
    auto covers = [&](const std::vector<Run>& runs) {
      Expression* any = nullptr;
      for (const Run& r : runs) {
        Expression* in = nullptr;
        if (!r.count) {
          in = binary("is_equal_to", int_type(), cx_.load(i), clone_expression(r.first));
        } else {
          Expression* end = binary("add", int_type(), clone_expression(r.first), clone_expression(r.count));
          in = binary("logical_and", int_type(),
                      binary("is_greater_than_or_equal_to", int_type(), cx_.load(i), clone_expression(r.first)),
                      binary("is_less_than", int_type(), cx_.load(i), end));
        }
        any = any ? binary("logical_or", int_type(), any, in) : in;
      }
      return any ? any : int_value(0);
    };
    cx_.append_stmt(cx_.builder().store_var(i, int_value(0)));
    cx_.push_while(binary("is_less_than", int_type(), cx_.load(i), array_length(clone_expression(whole), type, n)),
                   cx_.new_label(), cx_.new_label());
    cx_.push_level();
    int open = 0;
    for (auto& [a, runs] : named) {
      cx_.push_if(covers(runs));
      ++open;
      if (!slice_values) store_part(part_at(cx_.load(i)), whole, type, n, a->expr);
      cx_.push_else();
    }
    store_part(part_at(cx_.load(i)), whole, type, n, others->expr);
    for (; open; --open) cx_.pop_if();
    cx_.pop_level();
    cx_.append_stmt(cx_.builder().store_var(i, binary("add", int_type(), cx_.load(i), int_value(1))));
    cx_.pop_statement_list();
    for (auto& entry : named)
      for (Run& r : entry.second) {
        delete r.first;
        delete r.count;
      }
    if (!slice_values) {
      delete stride;
      return;
    }
  } else if (others) {
    store_run(int_value(0), array_length(clone_expression(whole), type, n), others->expr);
  }
  // Positional elements fill the target: as many as it has.
  bool checked = positional && begin_length_check(int_value(positions), array_length(clone_expression(whole), type, n));

  int counter = 0;
  for (aggregate_element_t* a = associations; a; a = a->next, ++counter) {
    if (!a->choices) {
      store_part(part_at(int_value(counter)), whole, type, n, a->expr);
      continue;
    }
    for (choice_t* c = a->choices; c; c = c->next) {
      switch (c->kind) {
      case CHOICE_SIMPLE: case CHOICE_EXPR: {
        Expression* index = c->kind == CHOICE_EXPR ? lower_value(c->expr) : lower_value(leaf_expr(c->symbol));
        if (!index) break;
        Expression* position = checked_position(choice_position(index, whole, type, n),
                                                array_length(clone_expression(whole), type, n), kHaltIndex);
        store_part(part_at(position), whole, type, n, a->expr);
        break;
      }
      case CHOICE_RANGE: {
        range_t* r = c->range;
        if (!r || (r->kind != RK_INTEGER && r->kind != RK_EXPR)) {
          cx_.error("C0034 : Internal error: assign_from_array_aggregate");
          break;
        }
        // The first position the range covers is the nearer of its bounds.
        Expression* left = pin(choice_position(range_left(r), whole, type, n));
        Expression* right = pin(choice_position(range_right(r), whole, type, n));
        Expression* first = pin(
            call_value("_select_int", int_type(),
                       {binary("is_less_than", int_type(), clone_expression(left), clone_expression(right)), left,
                        right}));
        Expression* count = pin(range_length(r));
        check_slice(clone_expression(first), clone_expression(count), array_length(clone_expression(whole), type, n));
        if (is_slice_value(a->expr, type))
          copy_parts(part_at(first), whole, type, n, a->expr, count);
        else
          store_run(first, count, a->expr);
        break;
      }
      default: break;  // others: stored first
      }
    }
  }
  if (checked) cx_.pop_if();
  delete stride;
}

void ExpressionLowerer::store_value(Expression* address, symbol_t* type, expr_t* e) {
  symbol_t* base = strip_subtypes(type);
  if (!base || !e) {
    delete address;
    return;
  }
  symbol_t* saved = current_target_type_;
  current_target_type_ = type;
  if (symbol_t* inner = aggregate_leaf(e); inner && (base->kind == SK_RECORD_TYPE || is_array(base))) {
    assign_from_aggregate(address, type, inner);
  } else if (is_array(base)) {
    symbol_t* value_type = nullptr;
    Expression* v = lower(nullptr, e, &value_type);
    if (v) copy_array(address, type, v, value_type);
  } else if (is_composite(base)) {
    Expression* v = lower(nullptr, e);
    if (v) memcpy_stmt(address, v, int_value(byte_size(gen_suif_type(cx_, type))));
  } else {
    Expression* v = range_checked(lower(nullptr, e), type, e);
    if (v) {
      DataType* t = ir_data_type(type);
      cx_.append_stmt(cx_.builder().store(convert(address, pointer_to(t)), convert(v, t)));
    }
  }
  current_target_type_ = saved;
}

void ExpressionLowerer::copy_array(Expression* target, symbol_t* target_type, Expression* source,
                                   symbol_t* source_type) {
  source = pin_array_pointer(pin_call_result(source), source_type);
  // An aggregate of arrays is typed with a dimension for each level of its
  // nesting: copied to an array of arrays, its leading dimensions are the
  // target's and are the ones compared.
  const int dims = array_dimensions(target_type);
  bool checked = begin_length_check(array_element_count(clone_expression(source), source_type, dims),
                                    array_element_count(clone_expression(target), target_type));
  Expression* bytes = array_byte_size(clone_expression(source), source_type);
  memcpy_stmt(array_data(target, target_type), array_data(source, source_type), bytes);
  if (checked) cx_.pop_if();
}
