/*
 * Screens an attribute prefix by name kind and type, then has signal_part locate the piece and
 * turns the result into the block its scalars are laid out from. The count expression passes to
 * the caller, while the address and bounds are deleted here.
 */
#include "part_attributes.h"

#include "descriptor_attributes.h"
#include "expression_lowering.h"
#include "lower_context.h"
#include "object_names.h"
#include "payload_access.h"
#include "signal_parts.h"

namespace {

// The name an alias stands for, through aliases.
symbol_t* unaliased(symbol_t* name) {
  while (name && name->kind == SK_ALIAS) name = alias_name(name);
  return name;
}

}  // namespace

bool composite_part(ExpressionLowerer& x, symbol_t* prefix, CompositePart* part) {
  symbol_t* named = unaliased(prefix);
  if (!named || (named->kind != SK_SLICE_NAME && named->kind != SK_INDEXED_NAME && named->kind != SK_SELECTED_NAME))
    return false;
  symbol_t* type = signal_name_type(prefix);
  if (!ExpressionLowerer::is_composite(type) || ExpressionLowerer::is_time(type)) return false;
  LowerContext& cx = x.context();
  SignalPart found;
  if (!signal_part(cx, x, prefix, &found)) return true;
  delete found.address;
  delete found.bounds;
  part->type = found.type;
  part->count = found.count;
  if (!found.sinfo) {
    cx.error("C0034 : Internal error: inner_sinfo");
    // The count was already handed over, so it is cleared too, or the caller would keep a dangling
    // pointer.
    delete part->count;
    part->count = nullptr;
    return true;
  }
  part->block = found.sinfo;
  // A slice's block is its first element's; the element offsets count
  // from an array header before it.
  if (found.sinfo_at_first_element) {
    // If element 0 lay 16 bytes past the header, the block would become sinfo - 16, and adding
    // that offset again lands on sinfo.
    Expression* header = descriptor_array_element_offset(x, found.signal, found.type, x.int_value(0), true);
    part->block = x.binary("subtract", x.pointer_to(cx.runtime().char_type()), part->block, x.convert(header, x.int_type()));
  }
  return true;
}
