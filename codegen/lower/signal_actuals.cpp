// The signal descriptor a call passes for a signal actual of a signal
// formal: a descriptor of the call's own, filled before the call, that
// tells the callee where the actual's value, signal information and
// dependents are; a whole signal parameter passes its own descriptor on.
#include "subprograms.h"

#include "expression_lowering.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "processes.h"
#include "runtime_decls.h"
#include "sinfo_layout.h"

namespace {

Expression* untyped(LowerContext& cx, Expression* e) { return convert_if_needed(e, cx.runtime().void_pointer_type()); }

Expression* field_of(LowerContext& cx, Expression* descriptor, const char* field) {
  return cx.builder().load_field(descriptor, IdString(field));
}

}  // namespace

Expression* signal_descriptor_actual(LowerContext& cx, symbol_t* name) {
  auto* x = dynamic_cast<ExpressionLowerer*>(&cx.expressions());
  symbol_t* signal = object_of_name(name);
  auto slot = cx.variable_of.find(signal);
  if (!x || !signal || slot == cx.variable_of.end() || !slot->second) {
    cx.error("C0034 : Internal error: get_param_sd");
    return nullptr;
  }
  bool through_descriptor = signal->flags & kDescriptorSignal;
  if (through_descriptor && name == signal) return cx.load(slot->second);

  PointerType* vp = cx.runtime().void_pointer_type();
  VariableSymbol* sd = cx.new_tmp(cx.qualified(rt.sd_t));
  auto set = [&](const char* field, Expression* value) {
    cx.append_stmt(cx.builder().store_field(cx.builder().sym_addr(sd), IdString(field), value));
  };
  Expression* value = x->name_address(name);
  set("address", untyped(cx, clone_expression(value)));
  set("driver", untyped(cx, value));
  if (through_descriptor) {
    // A part of a signal parameter: the whole is what the incoming
    // descriptor describes.
    Expression* incoming = cx.load(slot->second);
    set("sinfo", cx.typed_const(vp, 0));
    set("baseflag", field_of(cx, clone_expression(incoming), "baseflag"));
    set("address2", field_of(cx, clone_expression(incoming), "address2"));
    set("t_depends", field_of(cx, clone_expression(incoming), "t_depends"));
    set("requirements", field_of(cx, incoming, "requirements"));
    return cx.builder().sym_addr(sd);
  }
  auto sinfo = cx.sinfo_of.find(signal);
  Expression* sinfo_address = sinfo != cx.sinfo_of.end() && sinfo->second
                                  ? untyped(cx, cx.builder().sym_addr(sinfo->second))
                                  : cx.typed_const(vp, 0);
  bool whole = name == signal;
  set("sinfo", whole ? clone_expression(sinfo_address) : cx.typed_const(vp, 0));
  set("baseflag", whole ? cx.typed_const(vp, -1) : clone_expression(sinfo_address));
  set("address2", whole ? cx.typed_const(vp, -1) : untyped(cx, x->name_address(signal)));
  delete sinfo_address;
  auto depends = cx.t_depends_of.find(signal);
  VariableSymbol* t_depends = depends != cx.t_depends_of.end() && depends->second ? depends->second : cx.runtime().zero();
  PointerType* int_pointer = cx.types()->get_pointer_type(cx.qualified(cx.runtime().int_type()));
  set("t_depends", convert_if_needed(cx.builder().sym_addr(t_depends), int_pointer));
  set("requirements", cx.int_const(requirement_code(signal)));
  return cx.builder().sym_addr(sd);
}
