#include "loop_temporaries.h"

#include "factory.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"

namespace {

// A call of _halt, the failed run-time check: it makes no temporary.
bool is_halt_call(AnnotableObject* node) {
  auto* call = ir_cast<CallStatement>(node);
  auto* load = call ? ir_cast<LoadVariableExpression>(call->get_callee_address()) : nullptr;
  return load && load->get_source() && load->get_source()->get_name() == IdString("_halt");
}

// Whether the tree holds a call: every temporary comes from one (the arena
// routine itself, a kernel routine or a subprogram that makes its result).
bool holds_call(AnnotableObject* node) {
  if (is_halt_call(node)) return false;
  if (ir_cast<CallStatement>(node) || ir_cast<CallExpression>(node)) return true;
  bool found = false;
  for_each_owned_child(node, [&](AnnotableObject* child) { found = found || holds_call(child); });
  return found;
}

// `if position /= mark then _tmprelease(mark)`: most iterations of an inner
// loop (one per bit of a vector operator) make no temporary, and the test
// costs far less than the call.
Statement* release_if_moved(LowerContext& cx, const LoopValue& mark) {
  IntegerType* word = cx.runtime().int_type();
  Expression* moved = cx.builder().binary("is_not_equal_to", word, cx.builder().convert(cx.runtime().arena_position(), word),
                                          cx.builder().convert(load_loop_value(cx, mark), word));
  StatementList* release = create_statement_list(cx.env());
  release->append_statement(cx.call_entry("_tmprelease", {load_loop_value(cx, mark)}));
  return create_if_statement(cx.env(), moved, release, create_statement_list(cx.env()));
}

}  // namespace

void release_temporaries_each_iteration(LowerContext& cx, StatementList* outer, int outer_at, StatementList* body,
                                        int body_at, bool lasting) {
  bool calls = false;
  int index = 0;
  for (Statement* statement : body->get_statement_iterator()) calls = calls || (index++ >= body_at && holds_call(statement));
  if (!calls) return;
  DataType* pointer = cx.runtime().void_pointer_type();
  LoopValue mark = loop_value(cx, "_tmpmark", pointer, lasting);
  CallExpression* take = create_call_expression(cx.env(), pointer, cx.runtime().callee("_tmpmark"));
  outer->insert_statement(outer_at, store_loop_value(cx, mark, take));
  body->insert_statement(body_at, release_if_moved(cx, mark));
}

LoopValue loop_value(LowerContext& cx, const char* name, DataType* type, bool lasting) {
  LoopValue value;
  value.type = type;
  if (lasting)
    value.lasting = lasting_storage(cx, cx.qualified(type), static_cast<int>(byte_size(cx.qualified(type))));
  else
    value.local = cx.new_local(name, cx.qualified(type));
  return value;
}

Expression* load_loop_value(LowerContext& cx, const LoopValue& value) {
  if (value.local) return cx.load(value.local);
  return cx.builder().load(lasting_address(cx, value.lasting, value.type));
}

Statement* store_loop_value(LowerContext& cx, const LoopValue& value, Expression* stored) {
  if (value.local) return cx.builder().store_var(value.local, stored);
  return cx.builder().store(lasting_address(cx, value.lasting, value.type), stored);
}
