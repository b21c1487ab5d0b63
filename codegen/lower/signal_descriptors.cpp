#include "signal_descriptors.h"

#include <cstdio>
#include <string>

#include "assignments.h"
#include "descriptor_attributes.h"
#include "expression_lowering.h"
#include "design_lowering.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "payload_access.h"
#include "processes.h"
#include "runtime_decls.h"
#include "signal_parts.h"
#include "type_builder.h"
#include "sinfo_layout.h"
#include "types.h"

namespace {

// The name an alias stands for, through aliases.
symbol_t* unaliased(symbol_t* name) {
  while (name && name->kind == SK_ALIAS) name = alias_name(name);
  return name;
}

int calc_error(LowerContext& cx, int offset) {
  cx.error("C0034 : Internal error: calc_address");
  return offset;
}

int ir_size(LowerContext& cx, symbol_t* type) {
  QualifiedType* q = gen_suif_type(cx, type);
  return q ? byte_size(q) : 0;
}

long long position_in(range_t* range, long long index) {
  return range_ascending(range) ? index - range_left(range) : range_left(range) - index;
}

index_cell_t* indexes_of(symbol_t* name) { return reinterpret_cast<index_cell_t*>(indexed_indexes(name)); }

}  // namespace

int32_t descriptor_requirements(symbol_t* signal) {
  return requirement_code(signal) | ((signal->flags & kDriverSignal) ? kDescriptorDriver : 0);
}

namespace {

// The index range positions in an array name count from: a slice's own
// range (a slice of a slice counts from the outer slice's first element),
// else the range of the name's array type.
range_t* prefix_positions(symbol_t* prefix, int dimension) {
  symbol_t* name = prefix;
  while (name && name->kind == SK_ALIAS && !alias_type(name)) name = alias_name(name);
  if (name && name->kind == SK_SLICE_NAME && dimension == 0) return folded_range(slice_range(name));
  return index_range(signal_name_type(prefix), dimension);
}

}  // namespace

bool has_static_position(symbol_t* name) {
  if (!name) return false;
  switch (name->kind) {
  case SK_ALIAS: return has_static_position(alias_name(name));
  case SK_SELECTED_NAME: return (name->flags & SF_NAME_SUFFIX) && has_static_position(name_prefix(name));
  case SK_INDEXED_NAME:
    for (index_cell_t* cell = indexes_of(name); cell; cell = cell->next) {
      int32_t index = 0;
      if (!folded_bound(cell->expr, &index)) return false;
    }
    return has_static_position(name_prefix(name));
  case SK_SLICE_NAME: return folded_range(slice_range(name)) && has_static_position(name_prefix(name));
  default: return is_static_part(name);
  }
}

symbol_t* static_position_prefix(symbol_t* name) {
  if (!name || has_static_position(name)) return name;
  switch (name->kind) {
  case SK_ALIAS: return static_position_prefix(alias_name(name));
  case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: return static_position_prefix(name_prefix(name));
  default: return name;
  }
}

bool slice_position(symbol_t* slice, int32_t* position, int32_t* length) {
  range_t* r = prefix_positions(name_prefix(slice), 0);
  range_t* s = folded_range(slice_range(slice));
  if (!r || !s) return false;
  const long long n = range_length(s);
  *position = static_cast<int32_t>(position_in(r, range_left(s)));
  *length = n < 0 ? 0 : static_cast<int32_t>(n);
  return true;
}

int calc_address(LowerContext& cx, symbol_t* name, int offset) {
  if (!name) return calc_error(cx, offset);
  switch (name->kind) {
  case SK_SIGNAL: case SK_VARIABLE: case SK_CONSTANT: return offset;
  case SK_ALIAS: return calc_address(cx, alias_name(name), offset);
  case SK_SELECTED_NAME: {
    symbol_t* record = base_type_of(signal_name_type(name_prefix(name)));
    if (!record || record->kind != SK_RECORD_TYPE || !(name->flags & SF_NAME_SUFFIX)) return calc_error(cx, offset);
    auto* group = static_cast<GroupType*>(unqualified_data_type(gen_suif_type(cx, record)));
    FieldSymbol* field = cx.builder().find_field(group, IdString(ident_name(selected_suffix(name))));
    if (!field) return calc_error(cx, offset);
    int field_offset = static_cast<int>(get_int_constant_value(field->get_bit_offset()).c_long_long() / 8);
    return calc_address(cx, name_prefix(name), offset) + field_offset;
  }
  case SK_INDEXED_NAME: case SK_SLICE_NAME: {
    symbol_t* array = signal_name_type(name_prefix(name));
    symbol_t* base = strip_subtypes(array);
    if (!base || (base->kind != SK_CONSTRAINED_ARRAY && base->kind != SK_UNCONSTRAINED_ARRAY))
      return calc_error(cx, offset);
    long long position = 0;
    if (name->kind == SK_INDEXED_NAME) {
      int d = 0;
      for (index_cell_t* cell = indexes_of(name); cell; cell = cell->next, ++d) {
        range_t* r = prefix_positions(name_prefix(name), d);
        int32_t index = 0;
        if (!r || !folded_bound(cell->expr, &index)) return calc_error(cx, offset);
        position = position * range_length(r) + position_in(r, index);
      }
    } else {
      range_t* r = prefix_positions(name_prefix(name), 0);
      range_t* s = folded_range(slice_range(name));
      if (!r || !s) return calc_error(cx, offset);
      position = position_in(r, range_left(s));
    }
    return calc_address(cx, name_prefix(name), offset) +
           static_cast<int>(position) * ir_size(cx, array_element(base));
  }
  default: return calc_error(cx, offset);
  }
}

int part_size(LowerContext& cx, symbol_t* name) {
  if (name && name->kind == SK_SLICE_NAME && !slice_type(name)) {
    range_t* s = folded_range(slice_range(name));
    symbol_t* base = strip_subtypes(signal_name_type(name_prefix(name)));
    if (s && base) return static_cast<int>(range_length(s)) * ir_size(cx, array_element(base));
  }
  return ir_size(cx, signal_name_type(name));
}

ValueBlock* sinfo_default_block(LowerContext& cx, symbol_t* type, int* size) {
  // A block of requirement code 1 is made of flags bytes alone (the
  // composite's own and every element's, all of alignment 1): every byte
  // of it starts active.
  QualifiedType* q = get_requirement_type(cx, type, 1);
  if (!q) return nullptr;
  DataType* block_type = unqualified_data_type(q);
  int bytes = byte_size(q);
  if (size) *size = bytes * 8;
  DataType* byte = cx.runtime().char_type();
  if (bytes == 1 && IntegerType::is_kind_of(block_type->get_class_code()))
    return create_expression_value_block(cx.env(), cx.typed_const(byte, kDriverActiveFlags));
  MultiValueBlock* block = create_multi_value_block(cx.env(), block_type);
  for (int k = 0; k < bytes; ++k)
    block->add_sub_block(IInteger(static_cast<long>(8 * k)),
                         create_expression_value_block(cx.env(), cx.typed_const(byte, kDriverActiveFlags)));
  return block;
}

namespace {

// The byte offsets of the time stamps (last activity, then last event) of
// every block within a block of the type laid out for the code.
void stamp_offsets(LowerContext& cx, symbol_t* type, int code, int at, std::vector<int>* offsets) {
  const SinfoTables& header = sinfo_tables();
  symbol_t* base = base_type_of(type);
  bool record = base && base->kind == SK_RECORD_TYPE;
  bool array = base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY);
  // A composite's own header has no last value.
  int own = record || array ? code & 3 : code;
  if (code & kernel_abi::kRequireTimestamps) {
    offsets->push_back(at + header.last_active[own]);
    offsets->push_back(at + header.last_event[own]);
  }
  if (record) {
    const SinfoLayout& layout = sinfo_layout(cx, base);
    int j = 0;
    for (auto* cell = record_elements(base); cell; cell = cell->next, ++j)
      stamp_offsets(cx, object_type(cell->elem), code, at + layout.offsets[j * 8 + code], offsets);
  } else if (array) {
    const SinfoLayout& layout = sinfo_layout(cx, type);
    long long count = 1;
    for (int d = 0; d < array_dimensions(type); ++d) {
      range_t* r = index_range(type, d);
      count *= r ? range_length(r) : 0;
    }
    for (long long k = 0; k < count; ++k)
      stamp_offsets(cx, array_element(base), code,
                    at + layout.offsets[8 + code] + static_cast<int>(k) * layout.offsets[code], offsets);
  }
}

}  // namespace

ValueBlock* sinfo_initial_block(LowerContext& cx, symbol_t* type, int code) {
  if (!(code & kernel_abi::kRequireTimestamps)) return nullptr;
  QualifiedType* q = get_requirement_type(cx, type, code);
  if (!q) return nullptr;
  std::vector<int> offsets;
  stamp_offsets(cx, type, code, 0, &offsets);
  MultiValueBlock* block = create_multi_value_block(cx.env(), unqualified_data_type(q));
  DataType* int_type = cx.runtime().int_type();
  for (int at : offsets)
    for (int word = 0; word < 2; ++word)
      block->add_sub_block(IInteger(static_cast<long>(8 * (at + 4 * word))),
                           create_expression_value_block(cx.env(), cx.typed_const(int_type, -1)));
  return block;
}

// ---------------------------------------------------------------- descriptors

namespace {

PointerType* void_pointer(LowerContext& cx) { return cx.runtime().void_pointer_type(); }

// A static address: the variable's, moved on by a byte offset.
Expression* static_address(LowerContext& cx, VariableSymbol* variable, int offset) {
  if (!offset) return cx.builder().sym_addr(variable);
  return create_binary_expression(cx.env(), void_pointer(cx), IdString("add"), cx.builder().sym_addr(variable),
                                  cx.int_const(offset));
}

Expression* static_minus_one(LowerContext& cx) { return convert_if_needed(cx.int_const(-1), void_pointer(cx)); }
Expression* static_null(LowerContext& cx) { return cx.typed_const(void_pointer(cx), 0); }

VariableSymbol* variable_of(LowerContext& cx, symbol_t* object) { return cx.objects().variable(object); }

VariableSymbol* sinfo_variable(LowerContext& cx, symbol_t* signal) {
  VariableSymbol* found = cx.objects().sinfo(signal);
  return requirement_code(signal) && cx.objects().has_sinfo(signal) ? found : nullptr;
}

Expression* t_depends_static(LowerContext& cx, symbol_t* signal) {
  VariableSymbol* found = cx.objects().t_depends(signal);
  return cx.builder().sym_addr(cx.objects().has_t_depends(signal) ? found : cx.runtime().zero());
}

// The fields of `_sd_t` in order, 32 bits each.
const char* const kDescriptorFields[] = {"address", "driver", "sinfo", "baseflag", "address2", "t_depends",
                                         "requirements"};

ValueBlock* descriptor_block(LowerContext& cx, Expression* const (&fields)[7]) {
  MultiValueBlock* block = create_multi_value_block(cx.env(), rt.sd_t);
  for (int f = 0; f < 7; ++f)
    block->add_sub_block(IInteger(static_cast<long>(32 * f)), create_expression_value_block(cx.env(), fields[f]));
  return block;
}

VariableSymbol* new_descriptor(LowerContext& cx, symbol_t* made_for) {
  char id[16];
  snprintf(id, sizeof id, "%x", cx.object_id(made_for));
  std::string name = cx.readable_names() ? "_" + LowerContext::name_of(made_for) + "_sd" : std::string("_") + id + "_sd";
  return cx.new_global(name, cx.qualified(rt.sd_t));
}

void store_descriptor_field(LowerContext& cx, Expression* descriptor, const char* field, Expression* value) {
  Expression* at = cx.builder().field_addr(descriptor, IdString(field));
  DataType* type = static_cast<DataType*>(TypeBuilder::unqualify(cx.builder().pointee_type(at->get_result_type())));
  cx.append_stmt(cx.builder().store(at, convert_if_needed(value, type)));
}

bool is_fat(LowerContext& cx, symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (!base) return false;
  if (base->kind == SK_UNCONSTRAINED_ARRAY) return true;
  // The static mark comes with the array's IR type, made on first use (a
  // port's subtype may be met here first).
  return base->kind == SK_CONSTRAINED_ARRAY && !cx.expressions().is_static_array(base);
}

}  // namespace

namespace {

// A signal's own descriptor: its value, block and dependents, no base.
void define_own_descriptor(LowerContext& cx, symbol_t* signal, VariableSymbol* descriptor) {
  VariableSymbol* value = variable_of(cx, signal);
  VariableSymbol* sinfo = sinfo_variable(cx, signal);
  Expression* const fields[7] = {static_address(cx, value, 0), static_address(cx, value, 0),
                                 sinfo ? static_address(cx, sinfo, 0) : static_null(cx), static_minus_one(cx),
                                 static_minus_one(cx), t_depends_static(cx, signal),
                                 cx.int_const(requirement_code(signal))};
  cx.define_global(descriptor, descriptor_block(cx, fields));
}

}  // namespace

void init_signal_descriptors(LowerContext& cx, symbol_t* signal) {
  VariableSymbol* own = cx.descriptors().own(signal);
  if (!own || !variable_of(cx, signal)) return;
  if (!own->get_definition()) define_own_descriptor(cx, signal, own);
}

namespace {

// A shared body reaches the elements of an array port past the array's
// own header block, as the blocks of a whole signal lie. A view of a slice
// (of an instance's driver, of a signal the body reads or drives through
// the port) therefore starts that many bytes before the block of the
// slice's first element.
int slice_view_header(LowerContext& cx, symbol_t* actual) {
  if (!actual || actual->kind != SK_SLICE_NAME) return 0;
  symbol_t* signal = object_of_name(actual);
  return sinfo_layout(cx, signal_name_type(name_prefix(actual))).offsets[8 + requirement_code(signal)];
}

}  // namespace

Expression* get_sd(LowerContext& cx, symbol_t* view, symbol_t* actual) {
  symbol_t* signal = object_of_name(actual);
  if (!signal || signal->kind != SK_SIGNAL) {
    cx.error("C0034 : Internal error: get_sd");
    return nullptr;
  }
  bool own = actual == signal && view == signal;
  if (own)
    if (VariableSymbol* made = cx.descriptors().own(signal)) return cx.builder().sym_addr(made);
  VariableSymbol* descriptor = new_descriptor(cx, view);
  if (own) {
    cx.descriptors().set_own(signal, descriptor);
    if (variable_of(cx, signal)) define_own_descriptor(cx, signal, descriptor);
    return cx.builder().sym_addr(descriptor);
  }
  // A view of a part: the part's value and block, the signal as its base.
  VariableSymbol* value = variable_of(cx, signal);
  VariableSymbol* sinfo = sinfo_variable(cx, signal);
  if (!value) {
    cx.error("C0034 : Internal error: get_sd");
    return nullptr;
  }
  bool whole = actual == signal;
  int offset = calc_address(cx, actual);
  VariableSymbol* view_value = variable_of(cx, view);
  // A view whose block starts a header's length before the slice's first
  // element block stands on the block of the element before it; being a
  // part, its assignments mark the base signal's block.
  int header = slice_view_header(cx, actual);
  Expression* const fields[7] = {
      view_value && view != signal ? static_address(cx, view_value, 0) : static_address(cx, value, offset),
      static_address(cx, value, offset),
      sinfo ? static_address(cx, sinfo, sinfo_offset_of_name(cx, actual) - header) : static_null(cx),
      whole ? static_minus_one(cx) : (sinfo ? static_address(cx, sinfo, 0) : static_null(cx)),
      whole ? static_minus_one(cx) : static_address(cx, value, 0),
      t_depends_static(cx, signal),
      cx.int_const(requirement_code(signal))};
  cx.define_global(descriptor, descriptor_block(cx, fields));
  return cx.builder().sym_addr(descriptor);
}

namespace {

// A descriptor of the call's own, in the caller's frame: a procedure that
// waits keeps it, and no other call or process overwrites it meanwhile.
VariableSymbol* call_descriptor(LowerContext& cx) { return cx.new_tmp(cx.qualified(rt.sd_t)); }

void set_field(LowerContext& cx, VariableSymbol* descriptor, const char* field, Expression* value) {
  store_descriptor_field(cx, cx.builder().sym_addr(descriptor), field, value);
}

// The value the formal sees of an actual at `value`: an array record over
// the actual's elements for a formal whose bounds come with its value, the
// elements of an actual that is such a record for a formal that has its
// own, else the actual's value itself.
Expression* formal_view(ExpressionLowerer& x, Expression* value, symbol_t* actual_type, symbol_t* formal_type) {
  bool formal_fat = is_fat(x.context(), formal_type), actual_fat = is_fat(x.context(), actual_type);
  if (formal_fat && !actual_fat) return x.to_uvect(value, actual_type, formal_type);
  if (!formal_fat && actual_fat) return x.array_data(value, actual_type);
  return value;
}

}  // namespace

Expression* get_param_sd(LowerContext& cx, symbol_t* actual, symbol_t* formal_type, symbol_t* actual_type) {
  symbol_t* signal = object_of_name(actual);
  ExpressionLowerer* x = &cx.expressions();
  SignalPart part;
  if (!signal || signal->kind != SK_SIGNAL || !signal_part(cx, *x, actual, &part)) {
    cx.error("C0034 : Internal error: get_param_sd");
    return nullptr;
  }
  bool whole = actual == signal;
  // A driver passed to a procedure gets a descriptor of the call's own,
  // which carries the driver bit.
  bool driver = signal->flags & kDriverSignal;
  if (whole && !driver && !is_fat(cx, formal_type) && !is_fat(cx, actual_type)) {
    delete part.address;
    delete part.sinfo;
    delete part.count;
    return get_sd(cx, signal, signal);
  }
  VariableSymbol* descriptor = call_descriptor(cx);
  Expression* value = x->pin(part.address);
  Expression* view = formal_view(*x, clone_expression(value), actual_type, formal_type);
  set_field(cx, descriptor, "address", clone_expression(view));
  set_field(cx, descriptor, "driver", view);
  delete value;
  Expression* sinfo = part.sinfo;
  if (sinfo && part.sinfo_at_first_element) {
    // The formal counts its elements' blocks from a header of its own,
    // which a slice of the actual does not have.
    const SinfoLayout& layout = sinfo_layout(cx, ident_type(signal));
    sinfo = create_binary_expression(cx.env(), sinfo->get_result_type(), IdString("subtract"), sinfo,
                                     cx.int_const(layout.offsets[8 + requirement_code(signal)]));
  }
  set_field(cx, descriptor, "sinfo", sinfo ? sinfo : static_null(cx));
  set_field(cx, descriptor, "baseflag", whole ? static_minus_one(cx) : baseflag_of(cx, signal));
  set_field(cx, descriptor, "address2", whole ? static_minus_one(cx) : address2_of(cx, signal));
  set_field(cx, descriptor, "t_depends", t_depends_static(cx, signal));
  int32_t requirements = descriptor_requirements(signal);
  set_field(cx, descriptor, "requirements", cx.int_const(requirements));
  delete part.count;
  return cx.builder().sym_addr(descriptor);
}

Expression* get_sub_sd(LowerContext& cx, symbol_t* actual, symbol_t* formal_type, symbol_t* actual_type) {
  symbol_t* parameter = object_of_name(actual);
  ExpressionLowerer* x = &cx.expressions();
  if (!parameter || !(parameter->flags & kDescriptorSignal) || !variable_of(cx, parameter)) {
    cx.error("C0034 : Internal error: get_sub_sd");
    return nullptr;
  }
  bool whole = actual == parameter;
  if (whole && is_fat(cx, formal_type) == is_fat(cx, actual_type)) return cx.load(variable_of(cx, parameter));
  VariableSymbol* local = cx.new_local("_sub_sd" + std::to_string(cx.descriptors().next_part_number()), cx.qualified(rt.sd_t));
  auto incoming = [&](const char* field) { return descriptor_field(cx, parameter, field); };
  Expression* value = cx.expressions().signal_value_address(actual);
  if (!value) return nullptr;
  value = x->pin(value);
  Expression* view = formal_view(*x, clone_expression(value), actual_type, formal_type);
  set_field(cx, local, "address", clone_expression(view));
  set_field(cx, local, "driver", view);
  delete value;
  Expression* sinfo = nullptr;
  if (whole) {
    sinfo = incoming("sinfo");
  } else if (unaliased(actual)->kind == SK_SLICE_NAME) {
    // A slice's block is its first element's; the formal counts its
    // elements' blocks from a header of its own before it.
    SignalPart part;
    if (!signal_part(cx, *x, actual, &part)) return nullptr;
    delete part.address;
    delete part.count;
    delete part.bounds;
    Expression* header = descriptor_array_element_offset(*x, parameter, part.type, x->int_value(0), true);
    if (part.sinfo && header)
      sinfo = create_binary_expression(cx.env(), part.sinfo->get_result_type(), IdString("subtract"), part.sinfo,
                                       convert_if_needed(header, cx.runtime().int_type()));
  } else {
    sinfo = descriptor_part_block(*x, parameter, actual);
  }
  set_field(cx, local, "sinfo", sinfo ? sinfo : static_null(cx));
  if (!whole) {
    // The incoming descriptor of a whole signal is the base itself.
    Expression* base = incoming("baseflag");
    cx.push_if(create_binary_expression(cx.env(), cx.runtime().int_type(), IdString("is_equal_to"),
                                        convert_if_needed(base, cx.runtime().int_type()), cx.int_const(-1)));
    set_field(cx, local, "baseflag", incoming("sinfo"));
    set_field(cx, local, "address2", incoming("driver"));
    cx.push_else();
    set_field(cx, local, "baseflag", incoming("baseflag"));
    set_field(cx, local, "address2", incoming("address2"));
    cx.pop_if();
  } else {
    set_field(cx, local, "baseflag", incoming("baseflag"));
    set_field(cx, local, "address2", incoming("address2"));
  }
  set_field(cx, local, "t_depends", incoming("t_depends"));
  set_field(cx, local, "requirements", incoming("requirements"));
  return cx.builder().sym_addr(local);
}

// ---------------------------------------------------------------- the descriptor table

VariableSymbol* DescriptorTable::own(symbol_t* signal) const {
  auto found = own_.find(signal);
  return found != own_.end() ? found->second : nullptr;
}

void DescriptorTable::set_own(symbol_t* signal, VariableSymbol* descriptor) { own_[signal] = descriptor; }

int DescriptorTable::next_part_number() { return part_count_++; }
