/*
 * Lets a nested subprogram reach the objects of the subprograms around it, by storing their
 * addresses in frame arrays and following links from frame to frame in the generated code. The
 * nesting must be found first, because opening a frame, passing a link and walking the links all
 * consult it. Opening a frame also records which entry holds each object, so an outer body has to
 * open its frame before a nested body that uses its objects is lowered. Object access and link
 * passing then share one walk that starts at the current subprogram. The tables behind this live
 * in the context's FrameTable, keyed by symbol.
 */
#include "uplevel.h"

#include <vector>

#include "design_lowering.h"
#include "driver.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "objects.h"
#include "payload_access.h"
#include "scopes.h"

namespace {

PointerType* address_pointer(LowerContext& cx, ExpressionLowerer& x) { return x.pointer_to(cx.runtime().void_pointer_type()); }

// Entry n of the frame at `frame`.
Expression* frame_entry(LowerContext& cx, ExpressionLowerer& x, Expression* frame, int n) {
  // Entries are 4 bytes wide, so entry 3 is read at byte 12; entry 0 needs no addition.
  Expression* at = x.convert(frame, address_pointer(cx, x));
  if (n) at = x.binary("add", address_pointer(cx, x), at, x.int_value(4 * n));
  return cx.builder().load(at);
}

// The objects a frame keeps: parameters and local objects with storage,
// signals and files aside.
bool kept_in_frame(const LowerContext& cx, symbol_t* object) {
  if (!object || (object->kind != SK_VARIABLE && object->kind != SK_CONSTANT)) return false;
  // An object counts only once a variable is registered for it, so the locals must be declared
  // before this is asked.
  VariableSymbol* found = cx.objects().variable(object);
  return found;
}

}  // namespace

// ---------------------------------------------------------------- the frame table

void FrameTable::find_nesting() {
  // The flag is set before the scan and never cleared, so code units added after the first call
  // are not picked up.
  if (nesting_known_) return;
  nesting_known_ = true;
  for (code_unit_t* u = cg.code_units; u; u = u->next) {
    symbol_t* outer = u->unit;
    if (!outer || outer->kind != SK_SUBPROGRAM || !outer->payload) continue;
    // A subprogram must not become its own parent, or the link walk in frame_of() would never end.
    for (symbol_t* d : declarations_of(subprogram_scope(outer)))
      if (d->kind == SK_SUBPROGRAM && d != outer) enclosing_[d] = outer;
  }
}

symbol_t* FrameTable::enclosing(symbol_t* subprogram) const {
  auto found = enclosing_.find(subprogram);
  return found != enclosing_.end() ? found->second : nullptr;
}

bool FrameTable::declares_subprograms(symbol_t* subprogram) const {
  for (const auto& [nested, parent] : enclosing_)
    if (parent == subprogram) return true;
  return false;
}

VariableSymbol* FrameTable::link_parameter(symbol_t* subprogram) const {
  auto found = link_parameter_.find(subprogram);
  return found != link_parameter_.end() ? found->second : nullptr;
}

void FrameTable::set_link_parameter(symbol_t* subprogram, VariableSymbol* link) { link_parameter_[subprogram] = link; }

VariableSymbol* FrameTable::frame(symbol_t* subprogram) const {
  auto found = frame_.find(subprogram);
  return found != frame_.end() ? found->second : nullptr;
}

void FrameTable::set_frame(symbol_t* subprogram, VariableSymbol* frame) { frame_[subprogram] = frame; }

// Entry 0 of a frame is the link and never holds an object, so a null subprogram is what marks a
// missing slot.
std::pair<symbol_t*, int> FrameTable::slot(symbol_t* object) const {
  auto found = slot_.find(object);
  return found != slot_.end() ? found->second : std::pair<symbol_t*, int>(nullptr, 0);
}

void FrameTable::set_slot(symbol_t* object, symbol_t* subprogram, int entry) { slot_[object] = {subprogram, entry}; }

// ---------------------------------------------------------------- frames in generated code

symbol_t* enclosing_subprogram(const LowerContext& cx, symbol_t* subprogram) {
  return cx.frames().enclosing(subprogram);
}

void find_nesting(LowerContext& cx) { cx.frames().find_nesting(); }

bool is_nested(const LowerContext& cx, symbol_t* subprogram) { return enclosing_subprogram(cx, subprogram) != nullptr; }

void set_link_parameter(LowerContext& cx, symbol_t* subprogram, VariableSymbol* link) {
  cx.frames().set_link_parameter(subprogram, link);
}

void open_frame(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram, scope_t* scope) {
  // Without nested subprograms nobody could read the frame, so none is built.
  if (!cx.frames().declares_subprograms(subprogram)) return;
  std::vector<symbol_t*> objects;
  for (list_cell_t* cell = subprogram_params(subprogram); cell; cell = cell->next)
    if (cell->elem && (cell->elem->flags & kInterfaceObject) && kept_in_frame(cx, cell->elem)) objects.push_back(cell->elem);
  // Parameters were gathered above; skipping interface objects here keeps them from taking a
  // second entry.
  for (symbol_t* d : declarations_of(scope))
    if (!(d->flags & kInterfaceObject) && kept_in_frame(cx, d)) objects.push_back(d);
  PointerType* vp = cx.runtime().void_pointer_type();
  // The upper bound is inclusive: three objects give bounds 0 to 3, four entries with the link
  // first.
  ArrayType* type = cx.types()->get_array_type_from_bounds(cx.qualified(vp), IInteger(0L),
                                                           IInteger(static_cast<long>(objects.size())));
  VariableSymbol* frame = cx.new_local("_frame", cx.qualified(type));
  cx.frames().set_frame(subprogram, frame);
  auto store = [&](int n, Expression* value) {
    Expression* at = x.convert(cx.builder().sym_addr(frame), address_pointer(cx, x));
    if (n) at = x.binary("add", address_pointer(cx, x), at, x.int_value(4 * n));
    cx.append_stmt(cx.builder().store(at, x.convert(value, vp)));
  };
  VariableSymbol* link = cx.frames().link_parameter(subprogram);
  // An outermost subprogram has no link parameter and stores null, which keeps the object entries
  // starting at 1 in every frame.
  store(0, link ? static_cast<Expression*>(cx.load(link)) : cx.typed_const(vp, 0));
  for (size_t i = 0; i < objects.size(); ++i) {
    Expression* address = x.name_address(objects[i]);
    // An object without an address gets no slot, so is_uplevel() answers false for it. Its entry
    // stays unfilled and the others keep their numbers.
    if (!address) continue;
    store(static_cast<int>(i + 1), address);
    cx.frames().set_slot(objects[i], subprogram, static_cast<int>(i + 1));
  }
}

// Slots outlive the lowering of their owner's body, so the owner is compared with the current
// subprogram each time.
bool is_uplevel(const LowerContext& cx, symbol_t* object) {
  symbol_t* owner = cx.frames().slot(object).first;
  return owner && cx.in_subprogram && owner != cx.current_subprogram;
}

namespace {

// The frame of `owner`, an enclosing subprogram of the one being lowered
// (or that subprogram itself), followed link by link; null when it is none.
Expression* frame_of(LowerContext& cx, ExpressionLowerer& x, symbol_t* owner) {
  symbol_t* current = cx.current_subprogram;
  // A subprogram calling one it declares itself passes its own frame, with no link to follow.
  if (current == owner) {
    VariableSymbol* own = cx.frames().frame(owner);
    return own ? x.convert(cx.builder().sym_addr(own), cx.runtime().void_pointer_type()) : nullptr;
  }
  VariableSymbol* link = cx.frames().link_parameter(current);
  if (!link) return nullptr;
  Expression* frame = cx.load(link);
  // The link parameter is already the frame of the directly enclosing subprogram, so each further
  // level costs one load of entry 0. With C inside B inside A, reaching A from C starts at B's
  // frame and loads once.
  for (symbol_t* s = enclosing_subprogram(cx, current); s != owner; s = enclosing_subprogram(cx, s)) {
    // The walk ran past the outermost subprogram, so `owner` does not enclose the current one; the
    // loads built so far are dropped.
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
  const auto [owner, slot] = cx.frames().slot(object);
  Expression* frame = frame_of(cx, x, owner);
  // The entry holds the object's address, not its value, so writes through the result change the
  // outer object itself.
  return frame ? x.convert(frame_entry(cx, x, frame, slot), x.pointer_to(type)) : nullptr;
}

// The link is the frame of the subprogram that declares the callee, not that of the caller. A
// nested subprogram that calls itself or a sibling therefore passes on the link it received.
Expression* link_argument(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram) {
  symbol_t* owner = enclosing_subprogram(cx, subprogram);
  if (!owner) return nullptr;
  Expression* frame = frame_of(cx, x, owner);
  if (!frame) {
    cx.error("C0034 : Internal error: up-level reference to " + LowerContext::name_of(subprogram));
    // The null stands in for the link, so the call still has an argument for that parameter after
    // the error.
    return cx.typed_const(cx.runtime().void_pointer_type(), 0);
  }
  return frame;
}
