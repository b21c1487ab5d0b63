#include "blocks.h"

#include "assignments.h"
#include "design_lowering.h"
#include "drivers.h"
#include "factory.h"
#include "folding.h"
#include "implicit_signals.h"
#include "expression_lowering.h"
#include "lower_context.h"
#include "object_names.h"
#include "payload_access.h"
#include "processes.h"
#include "scopes.h"
#include "shared_bodies.h"
#include "statement_records.h"
#include "statements.h"
#include "types.h"

symbol_t* guard_signal_of(scope_t* scope) {
  for (decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next)
    if (link->symbol && link->symbol->kind == SK_SIGNAL && link->symbol->name == kGuardSignalName) return link->symbol;
  return nullptr;
}

namespace {

// Whether the signal is a guarded signal: declared bus or register.
bool guarded_signal(const symbol_t* signal) { return signal && (signal->flags & kSignalKindMask) != 0; }

}  // namespace

// A guarded assignment reads its block's GUARD signal, implicit or declared
// by the block itself, and wakes on it rather than on what its expression
// reads. A guarded signal is disconnected while the guard is false; any
// other target keeps its value.
bool begin_guard(LowerContext& cx, int32_t options, symbol_t* target) {
  symbol_t* guard = cx.current_guard;
  if (!(options & ASSIGN_GUARDED) || !guard) return false;
  Expression* condition = cx.expressions().condition(leaf_expr(guard));
  if (!condition) condition = cx.int_const(0);
  symbol_t* object = object_of_name(target);
  if (guarded_signal(object)) {
    cx.push_if(create_unary_expression(cx.env(), condition->get_result_type(), IdString("logical_not"), condition));
    // The process's own driver is disconnected, not the resolved signal;
    // after the signal's disconnection time when a disconnect statement
    // gives it one.
    if (expr_t* time = signal_disconnect(object))
      gen_assign(cx, driver_target(cx, target), kAssignNullEvent, 0, nullptr, time);
    else
      gen_assign(cx, driver_target(cx, target), kAssignNullDelta, 0, nullptr, nullptr);
    cx.push_else();
  } else {
    cx.push_if(condition);
  }
  return true;
}

void end_guard(LowerContext& cx, std::vector<symbol_t*>* sensitivity) {
  sensitivity->push_back(cx.current_guard);
  cx.pop_if();
}

void lower_block(LowerContext& cx, stmt_t* s) {
  symbol_t* block = block_symbol(s);
  symbol_t* instance = block_instance(s);
  if (!block || (block->flags & kBlockNotLowered)) return;
  cx.note_region_statement(block, s);
  // A shared body stands in its architecture's place; its instances run it
  // with their own contexts.
  if ((block->flags & kSharedBody) && instance && instance->kind == SK_ARCHITECTURE) {
    lower_shared_body(cx, s);
    return;
  }
  // The elaborator marks a block whose interface it substituted with the
  // bit that means a shared body here; a block lowered in place never is one.
  block->flags &= ~kSharedBody;
  // Formal generics and ports still in place: the elaborator left the
  // instance's maps for the code generator.
  stmt_t* conversions = new_stmt_list();
  std::vector<PortCheck> port_checks;
  if ((block_generics(block) || block_ports(block)) &&
      !bind_instance_interface(cx, block, conversions, &port_checks))
    return;
  // In the instantiating block, whose line the checks report, and before
  // the instance's processes: a cycle runs the checks first, so a value
  // that fails stops the design before the instance reads it.
  lower_port_checks(cx, s, port_checks);
  symbol_t* saved_guard = cx.current_guard;
  bool saved_path_attribute = cx.path_attribute_used;
  cx.path_attribute_used = false;
  scope_t* scope = ident_scope(block);
  if (symbol_t* guard = guard_signal_of(scope)) {
    cx.current_guard = guard;
    follow_guard_expression(cx, guard);
  }

  cx.push_path(block);
  cx.push_path(instance);
  declare_list(cx, scope);
  gen_statement_part(cx, conversions);
  gen_statement_part(cx, block_statements(s));
  cx.pop_path();
  cx.pop_path();

  if (cx.path_attribute_used) block->flags |= kPathAttributeUsed;
  cx.path_attribute_used = saved_path_attribute;
  cx.current_guard = saved_guard;
}

bool lower_structural_statement(LowerContext& cx, stmt_t* s) {
  switch (s->kind) {
  case STMT_BLOCK: lower_block(cx, s); return true;
  case STMT_INSTANCE_REF: lower_instance_reference(cx, s); return true;
  case STMT_INSTANCE_BINDING: lower_instance_binding(cx, s); return true;
  default: return false;
  }
}
