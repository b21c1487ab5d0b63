#include "uplevel.h"

#include <vector>

#include "design_lowering.h"
#include "driver.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "payload_access.h"
#include "scopes.h"

namespace {

PointerType* address_pointer(LowerContext& cx, ExpressionLowerer& x) { return x.pointer_to(cx.runtime().void_pointer_type()); }

// Entry n of the frame at `frame`.
Expression* frame_entry(LowerContext& cx, ExpressionLowerer& x, Expression* frame, int n) {
  Expression* at = x.convert(frame, address_pointer(cx, x));
  if (n) at = x.binary("add", address_pointer(cx, x), at, x.int_value(4 * n));
  return cx.builder().load(at);
}

// Whether the subprogram's declarations hold a subprogram nested in it.
bool declares_subprograms(const LowerContext& cx, symbol_t* subprogram) {
  for (const auto& [nested, parent] : cx.enclosing)
    if (parent == subprogram) return true;
  return false;
}

// The objects a frame keeps: parameters and local objects with storage,
// signals and files aside.
bool kept_in_frame(const LowerContext& cx, symbol_t* object) {
  if (!object || (object->kind != SK_VARIABLE && object->kind != SK_CONSTANT)) return false;
  auto found = cx.variable_of.find(object);
  return found != cx.variable_of.end() && found->second;
}

}  // namespace

symbol_t* enclosing_subprogram(const LowerContext& cx, symbol_t* subprogram) {
  auto found = cx.enclosing.find(subprogram);
  return found != cx.enclosing.end() ? found->second : nullptr;
}

void find_nesting(LowerContext& cx) {
  if (cx.nesting_known) return;
  cx.nesting_known = true;
  for (code_unit_t* u = cg.code_units; u; u = u->next) {
    symbol_t* outer = u->unit;
    if (!outer || outer->kind != SK_SUBPROGRAM || !outer->payload) continue;
    for (symbol_t* d : declarations_of(subprogram_scope(outer)))
      if (d->kind == SK_SUBPROGRAM && d != outer) cx.enclosing[d] = outer;
  }
}

bool is_nested(const LowerContext& cx, symbol_t* subprogram) { return enclosing_subprogram(cx, subprogram) != nullptr; }

void set_link_parameter(LowerContext& cx, symbol_t* subprogram, VariableSymbol* link) { cx.link_parameter[subprogram] = link; }

void open_frame(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram, scope_t* scope) {
  if (!declares_subprograms(cx, subprogram)) return;
  std::vector<symbol_t*> objects;
  for (list_cell_t* cell = subprogram_params(subprogram); cell; cell = cell->next)
    if (cell->elem && (cell->elem->flags & kInterfaceObject) && kept_in_frame(cx, cell->elem)) objects.push_back(cell->elem);
  for (symbol_t* d : declarations_of(scope))
    if (!(d->flags & kInterfaceObject) && kept_in_frame(cx, d)) objects.push_back(d);
  PointerType* vp = cx.runtime().void_pointer_type();
  ArrayType* type = cx.types()->get_array_type_from_bounds(cx.qualified(vp), IInteger(0L),
                                                           IInteger(static_cast<long>(objects.size())));
  VariableSymbol* frame = cx.new_local("_frame", cx.qualified(type));
  cx.frame[subprogram] = frame;
  auto store = [&](int n, Expression* value) {
    Expression* at = x.convert(cx.builder().sym_addr(frame), address_pointer(cx, x));
    if (n) at = x.binary("add", address_pointer(cx, x), at, x.int_value(4 * n));
    cx.append_stmt(cx.builder().store(at, x.convert(value, vp)));
  };
  auto link = cx.link_parameter.find(subprogram);
  store(0, link != cx.link_parameter.end() ? static_cast<Expression*>(cx.load(link->second)) : cx.typed_const(vp, 0));
  for (size_t i = 0; i < objects.size(); ++i) {
    Expression* address = x.name_address(objects[i]);
    if (!address) continue;
    store(static_cast<int>(i + 1), address);
    cx.frame_slot[objects[i]] = {subprogram, static_cast<int>(i + 1)};
  }
}

bool is_uplevel(const LowerContext& cx, symbol_t* object) {
  auto found = cx.frame_slot.find(object);
  return found != cx.frame_slot.end() && cx.in_subprogram && found->second.first != cx.current_subprogram;
}

namespace {

// The frame of `owner`, an enclosing subprogram of the one being lowered
// (or that subprogram itself), followed link by link; null when it is none.
Expression* frame_of(LowerContext& cx, ExpressionLowerer& x, symbol_t* owner) {
  symbol_t* current = cx.current_subprogram;
  if (current == owner) {
    auto own = cx.frame.find(owner);
    return own != cx.frame.end() ? x.convert(cx.builder().sym_addr(own->second), cx.runtime().void_pointer_type())
                                 : nullptr;
  }
  auto link = cx.link_parameter.find(current);
  if (link == cx.link_parameter.end()) return nullptr;
  Expression* frame = cx.load(link->second);
  for (symbol_t* s = enclosing_subprogram(cx, current); s != owner; s = enclosing_subprogram(cx, s)) {
    if (!s) {
      delete frame;
      return nullptr;
    }
    frame = frame_entry(cx, x, frame, 0);
  }
  return frame;
}

}  // namespace

Expression* uplevel_address(LowerContext& cx, ExpressionLowerer& x, symbol_t* object, DataType* type) {
  if (!is_uplevel(cx, object)) return nullptr;
  const auto& [owner, slot] = cx.frame_slot[object];
  Expression* frame = frame_of(cx, x, owner);
  return frame ? x.convert(frame_entry(cx, x, frame, slot), x.pointer_to(type)) : nullptr;
}

Expression* link_argument(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram) {
  symbol_t* owner = enclosing_subprogram(cx, subprogram);
  if (!owner) return nullptr;
  Expression* frame = frame_of(cx, x, owner);
  if (!frame) {
    cx.error("C0034 : Internal error: up-level reference to " + LowerContext::name_of(subprogram));
    return cx.typed_const(cx.runtime().void_pointer_type(), 0);
  }
  return frame;
}
