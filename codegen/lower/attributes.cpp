// Attribute names: the bounds, length and direction of types, ranges and
// array values; positions and neighbours of discrete values; the string
// conversions 'IMAGE and 'VALUE; the signal attributes read from a signal's
// information block; the implicit signals; and the values of user-defined
// attributes.
#include <cctype>
#include <cmath>
#include <string>

#include "driver.h"
#include "assignments.h"
#include "attributes.h"
#include "descriptor_attributes.h"
#include "default_values.h"
#include "design_lowering.h"
#include "drivers.h"
#include "expression_lowering.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "implicit_signals.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "part_attributes.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "shared_bodies.h"
#include "signal_aggregates.h"
#include "signal_descriptors.h"
#include "simtypes.h"
#include "sinfo_layout.h"
#include "string_literals.h"
#include "types.h"

using namespace kernel_abi;

namespace {

constexpr uint32_t kDescriptorObject = 0x800000;

// A selected name that names a type of a package stands for the type.
symbol_t* type_prefix(symbol_t* prefix) {
  if (prefix && prefix->kind == SK_SELECTED_NAME) {
    symbol_t* resolved = resolve_selected(prefix);
    if (is_type_symbol(resolved)) return resolved;
  }
  return is_type_symbol(prefix) ? prefix : nullptr;
}

// The range of a scalar type: the constraint of the nearest constrained
// subtype, the range of a physical type; null for enumerations and types
// without a range record.
range_t* scalar_range(symbol_t* type) {
  for (symbol_t* t = type; t; t = t->kind == SK_SUBTYPE ? subtype_base(t) : nullptr) {
    if (t->kind == SK_SUBTYPE && subtype_constraint(t)) return subtype_constraint(t);
    if (t->kind == SK_PHYSICAL_TYPE) return physical_range(t);
  }
  return nullptr;
}

bool is_dynamic_range(range_t* r) {
  if (!r) return false;
  if (r->kind == RK_EXPR) return true;
  if (r->kind == RK_REAL_EXPR && (r->left_expr || r->right_expr)) return true;
  return !static_direction(r);
}

bool is_record_type(symbol_t* type) {
  symbol_t* base = base_type_of(type);
  return base && base->kind == SK_RECORD_TYPE;
}

bool is_array_type(symbol_t* type) {
  symbol_t* base = base_type_of(type);
  return base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY);
}

int round_up(int n, int align) { return (n + align - 1) / align * align; }

// The prefix for the static bound queries: the designated type of an
// access value, else the prefix itself.
symbol_t* designated_type_of(symbol_t* prefix, symbol_t* type) {
  symbol_t* base = base_type_of(prefix ? ident_type(prefix) : nullptr);
  return base && base->kind == SK_ACCESS_TYPE ? type : prefix;
}

// The name whose driver 'DRIVING and 'DRIVING_VALUE read: a driver as it
// is; inside a subprogram a signal parameter (any other signal is an
// error); in a process (or the process of a concurrent assignment) the
// name with its signal replaced by the process's driver. Null after an
// error.
symbol_t* driving_prefix(LowerContext& cx, symbol_t* prefix, symbol_t* signal) {
  if (signal->flags & kDriverSignal) return prefix;
  if (cx.in_subprogram) {
    if (signal->flags & kInterfaceObject) return prefix;
    cx.error("C0169 : Prefix of DRIVING or DRIVING_VALUE in subprograms must be a formal parameter");
    return nullptr;
  }
  if (cx.in_process) return driver_target(cx, prefix);
  cx.error("C0034 : Internal error: reduce_attibute");
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- dispatch

// A scalar result goes into the target when there is one, as for every
// other leaf.
Expression* ExpressionLowerer::attribute(Expression* target, symbol_t* node, symbol_t** type_out) {
  symbol_t* type = nullptr;
  Expression* v = attribute_value_of(target, node, &type);
  if (type_out) *type_out = type;
  if (!v || !target || v == target || is_composite(type)) return v;
  cx_.append_stmt(cx_.builder().store(convert(clone_expression(target), pointer_to(v->get_result_type())), v));
  return target;
}

Expression* ExpressionLowerer::attribute_value_of(Expression* target, symbol_t* node, symbol_t** type_out) {
  symbol_t* attribute = attribute_name_attribute(node);
  if (!attribute) {
    cx_.error("C0034 : Internal error: suif_attrib_expr");
    return target;
  }
  // A user-defined attribute: the value of its attribute specification.
  if (!(attribute->flags & SF_LANGUAGE_ATTR)) {
    symbol_t* type = attribute_type(attribute);
    symbol_t* attribute_spec = attribute_specification(attribute, name_prefix(node));
    if (!attribute_spec) damaged_design_file();
    Expression* v = lower(target, attribute_value(attribute_spec), type_out);
    if (type_out && !*type_out) *type_out = type;
    return v;
  }
  symbol_t* type = ident_type(node);
  if (type_out) *type_out = type;
  int id = attribute->name;
  if (is_implicit_signal_attribute(node)) {
    symbol_t* signal = implicit_signal(cx_, node);
    if (!signal) return target;
    return ident(target, signal, type_out);
  }
  if (is_signal_attribute_id(id)) return signal_attribute(target, node, id, type_out);
  switch (id) {
  case ID_LEFT: case ID_RIGHT: case ID_HIGH: case ID_LOW: case ID_LENGTH: case ID_ASCENDING:
  case DIRECTION_ATTRIBUTE_ID:
    return bound_attribute(node, id, type_out);
  case ID_POS: case ID_VAL: case ID_SUCC: case ID_PRED: case ID_LEFTOF: case ID_RIGHTOF:
    return position_attribute(target, node, id, type_out);
  case ID_IMAGE: return image_attribute(node, type_out);
  case ID_VALUE: return value_attribute(target, node, type_out);
  case ID_SIMPLE_NAME: {
    std::string text = LowerContext::name_of(name_prefix(node));
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (type_out) *type_out = string_type;
    return string_literal(cx_, text);
  }
  case ID_INSTANCE_NAME: case ID_PATH_NAME: {
    if (type_out) *type_out = string_type;
    std::string text = message_instance_name(cx_) + LowerContext::name_of(name_prefix(node));
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return name_literal(cx_, text, kInstanceNameForm);
  }
  case ID_BEHAVIOR: return constant(target, const_from_unit(name_prefix(node)));
  case ID_STRUCTURE: return constant(target, const_from_unit2(name_prefix(node)));
  case QUALIFIED_EXPRESSION_ID: return qualified_value(target, node, type_out);
  default:
    cx_.error("C0034 : Internal error: suif_attrib_expr");
    return target;
  }
}

// A qualified expression or type conversion: the operand's value; one to
// an array subtype of static bounds has that subtype's bounds.
Expression* ExpressionLowerer::qualified_value(Expression* target, symbol_t* node, symbol_t** type_out) {
  symbol_t* operand_type = nullptr;
  Expression* v = lower(target, attribute_name_parameter(node), &operand_type);
  symbol_t* mark = name_prefix(node);
  if (type_out) *type_out = operand_type;
  // A scalar value must belong to the mark's subtype (a TIME is checked
  // where it is held).
  if (v && mark && !is_composite(mark) && !is_time(mark))
    return range_checked(v, mark, attribute_name_parameter(node));
  if (!v || !mark || !is_array(operand_type) || !is_array(mark) || !is_static_array(mark) ||
      array_dimensions(mark) != 1 || array_dimensions(operand_type) != 1)
    return v;
  long long length = ::range_length(index_range(mark, 0));
  if (is_static_array(operand_type)) {
    if (::range_length(index_range(operand_type, 0)) != length) return v;
  } else {
    v = element_pointer(array_data(pin(pin_array_pointer(pin_call_result(v), operand_type)), operand_type), mark);
  }
  if (type_out) *type_out = mark;
  return v;
}

// ---------------------------------------------------------------- user-defined attributes

namespace {

// True when the attribute specification names the prefix (the same symbol, or one of
// the same name and kind read from another unit's file).
bool names_prefix(symbol_t* attribute_spec, symbol_t* prefix) {
  symbol_t* object = object_of_name(prefix);
  for (list_cell_t* cell = attribute_names(attribute_spec); cell; cell = cell->next) {
    symbol_t* named = cell->elem;
    if (!named) continue;
    if (named == prefix || named == object) return true;
    if (named->name == object->name && named->kind == object->kind) return true;
  }
  return false;
}

// Forms of an attribute specification: `others` and `all` name every entity
// of their class (`others` those no other attribute specification names).
constexpr uint32_t kSpecificationForm = 0x3;
constexpr int32_t kConstantClass = 16;

// True when an `all` or `others` attribute specification covers the prefix: an
// object of its entity class (a generic is a constant).
bool covers_prefix(symbol_t* attribute_spec, symbol_t* prefix) {
  symbol_t* object = object_of_name(prefix);
  if (!(attribute_spec->flags & kSpecificationForm) || !object) return false;
  int32_t kind = object->kind == SK_GENERIC ? kConstantClass : object->kind;
  return attribute_class(attribute_spec) == kind;
}

// The attribute specification of the attribute for the prefix among the
// declarations of the scope and of the packages declared there: one that
// names it, or (`by_class`) one of `all` or `others` of its class.
symbol_t* specification_in(scope_t* scope, int32_t name, symbol_t* prefix, int depth, bool by_class) {
  for (decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next) {
    symbol_t* s = link->symbol;
    if (!s) continue;
    if (s->kind == SK_ATTRIBUTE && s->name == name && attribute_value(s) &&
        (by_class ? covers_prefix(s, prefix) : names_prefix(s, prefix)))
      return s;
    if (s->kind == SK_PACKAGE && depth == 0)
      if (symbol_t* found = specification_in(package_scope(s), name, prefix, 1, by_class)) return found;
  }
  return nullptr;
}

}  // namespace

// The attribute record that gives the attribute's value for the prefix:
// each attribute specification is a record of its own, and the one the analyzer
// found visible may be that of another entity. Searched in the current
// process, the current unit, its entity and their packages; failing that
// the record the analyzer found, when it has a value.
symbol_t* ExpressionLowerer::attribute_specification(symbol_t* attribute, symbol_t* prefix) {
  std::vector<scope_t*> scopes;
  // The subprogram being lowered declares the specifications of its
  // parameters and locals.
  if (cx_.in_subprogram && cx_.current_subprogram && cx_.current_subprogram->payload)
    scopes.push_back(subprogram_scope(cx_.current_subprogram));
  if (cx_.current_process && cx_.current_process->payload) scopes.push_back(region_scope(cx_.current_process));
  // The blocks and instances being lowered, innermost first: an instance's
  // entity holds the specifications of its generics and ports.
  // A shared body's path starts at its instance: its block and
  // architecture come next.
  std::vector<symbol_t*> units(cx_.path().rbegin(), cx_.path().rend());
  for (symbol_t* unit : shared_body_units(cx_)) units.push_back(unit);
  units.push_back(cx_.current_unit);
  for (symbol_t* unit : units) {
    if (!unit || !unit->payload) continue;
    if (unit->kind == SK_ARCHITECTURE || unit->kind == SK_ENTITY || unit->kind == SK_BLOCK) scopes.push_back(ident_scope(unit));
    if (unit->kind == SK_ARCHITECTURE && architecture_entity(unit)) scopes.push_back(ident_scope(architecture_entity(unit)));
  }
  for (bool by_class : {false, true})
    for (scope_t* scope : scopes)
      if (symbol_t* found = specification_in(scope, attribute->name, prefix, 0, by_class)) return found;
  return attribute_value(attribute) ? attribute : nullptr;
}

// ---------------------------------------------------------------- bounds

// 'LEFT, 'RIGHT, 'HIGH, 'LOW, 'LENGTH and 'ASCENDING: constants where the
// range is static, else read from the range's bound expressions or from
// the bounds of the array value.
Expression* ExpressionLowerer::bound_attribute(symbol_t* node, int id, symbol_t** type_out) {
  symbol_t* prefix = name_prefix(node);
  expr_t* dimension = attribute_name_parameter(node);
  int n = dimension && is_static_expr(dimension) ? static_cast<int>(static_value(dimension)) : 1;
  symbol_t* as_type = type_prefix(prefix);
  symbol_t* type = as_type ? as_type : name_type(prefix);
  if (!type) {
    cx_.error("C0034 : Internal error: suif_attrib_expr");
    return nullptr;
  }
  // The prefix of an access type stands for the object it designates.
  Expression* designated = nullptr;
  symbol_t* base = base_type_of(type);
  if (!as_type && base && base->kind == SK_ACCESS_TYPE) {
    Expression* pointer = name_address(prefix);
    if (!pointer) return nullptr;
    designated = cx_.builder().load(convert(pointer, pointer_to(ir_data_type(base))));
    type = access_designated(base);
  }
  bool array = is_array_type(type);
  // An array value whose bounds are known only at run time.
  if (array && !as_type && !is_static_array(type)) {
    Expression* v = pin(pin_array_pointer(designated ? designated : pin_call_result(name_address(prefix)), type));
    if (!v) return nullptr;
    switch (id) {
    case ID_LEFT: return array_left(v, type, n);
    case ID_RIGHT: return array_right(v, type, n);
    case ID_HIGH: return array_high(v, type, n);
    case ID_LOW: return array_low(v, type, n);
    case ID_LENGTH: return array_length(v, type, n);
    default: return convert(array_direction(v, type, n), ir_data_type(boolean_type));
    }
  }
  delete designated;
  symbol_t* scalar = array ? index_subtype(type, dimension) : type;
  range_t* r = scalar_range(scalar);
  if (is_dynamic_range(r)) {
    Expression* v = nullptr;
    switch (id) {
    case ID_LEFT: v = range_left(r); break;
    case ID_RIGHT: v = range_right(r); break;
    case ID_HIGH: v = range_high(r); break;
    case ID_LOW: v = range_low(r); break;
    case ID_LENGTH: v = range_length(r); break;
    default: return convert(range_direction(r), ir_data_type(boolean_type));
    }
    symbol_t* result = type_out && *type_out ? *type_out : scalar;
    return v && !is_composite(result) ? convert(v, ir_data_type(result)) : v;
  }
  // Static: the value the analyzer's folding gives for the same prefix.
  symbol_t* static_prefix = as_type ? as_type : designated_type_of(prefix, type);
  value_t* value = nullptr;
  switch (id) {
  case ID_LEFT: value = const_left(static_prefix, dimension); break;
  case ID_RIGHT: value = const_right(static_prefix, dimension); break;
  case ID_HIGH: value = const_high(static_prefix, dimension); break;
  case ID_LOW: value = const_low(static_prefix, dimension); break;
  case ID_LENGTH: value = const_length(static_prefix, dimension); break;
  default: value = const_direction(static_prefix, dimension); break;
  }
  if (!value) {
    cx_.error("C0034 : Internal error: suif_attrib_expr");
    return nullptr;
  }
  if (id == ID_ASCENDING || id == DIRECTION_ATTRIBUTE_ID) {
    if (type_out) *type_out = boolean_type;
    return cx_.typed_const(ir_data_type(boolean_type), value->number ? 1 : 0);
  }
  if (type_out && value->type) *type_out = value->type;
  return constant(nullptr, value);
}

// ---------------------------------------------------------------- positions

Expression* ExpressionLowerer::position_attribute(Expression* target, symbol_t* node, int id, symbol_t** type_out) {
  symbol_t* prefix = name_prefix(node);
  symbol_t* type = type_prefix(prefix);
  if (!type) type = name_type(prefix);
  symbol_t* parameter_type = nullptr;
  Expression* v = lower(nullptr, attribute_name_parameter(node), &parameter_type);
  if (!v || !type) return target;
  bool time = is_time(type);
  if (id == ID_POS) {
    if (type_out) *type_out = integer_type;
    // A TIME position is its count of femtoseconds; only the low word fits.
    return time ? time_word(v, 0) : convert(v, int_type());
  }
  if (type_out) *type_out = type;
  if (id == ID_VAL) {
    if (!time)
      return convert(range_checked(convert(v, int_type()), type, attribute_name_parameter(node), true),
                     ir_data_type(type));
    // The count sign-extended into the high word.
    v = pin(convert(v, int_type()));
    Expression* at = target ? target : cx_.builder().sym_addr(cx_.new_tmp(cx_.qualified(cx_.runtime().time_type())));
    at = pin(at);
    Expression* words = convert(clone_expression(at), pointer_to(int_type()));
    cx_.append_stmt(cx_.builder().store(clone_expression(words), clone_expression(v)));
    Expression* negative = binary("is_less_than", int_type(), v, int_value(0));
    cx_.append_stmt(cx_.builder().store(add(words, int_value(4)), unary("negate", int_type(), negative)));
    return at;
  }
  bool ascending = get_direction(type, nullptr) != 0;
  bool up = id == ID_SUCC || (id == ID_RIGHTOF && ascending) || (id == ID_LEFTOF && !ascending);
  if (time) {
    value_t one{};
    one.kind = VK_PHYSICAL;
    one.physical = 1;
    one.type = time_type;
    return time_call(target, up ? "_tadd" : "_tsub", v, constant(nullptr, &one));
  }
  DataType* t = v->get_result_type();
  if (type_class(type) == kRealClass) return binary(up ? "add" : "subtract", t, v, convert(real_value(1.0), t));
  // There is no value past the last one of the base type: an
  // enumeration's first or last literal, else the end of the integers.
  symbol_t* base = base_type_of(type);
  if (!base || base->kind != SK_ENUM_TYPE)
    return convert(checked_arithmetic(up ? "add" : "subtract", convert(v, int_type()), int_value(1)), t);
  int last = up ? enum_literal_count(base) - 1 : 0;
  bool known = false;
  long long position = 0;
  if (auto* c = ir_cast<IntConstant>(v)) {
    known = true;
    position = get_int_constant_value(c).c_long_long();
  }
  if (!known || position == last) {
    v = pin(v);
    cx_.push_if(binary("is_equal_to", int_type(), convert(clone_expression(v), int_type()), int_value(last)));
    halt_call(kHaltValueRange);
    cx_.pop_if();
  }
  return binary(up ? "add" : "subtract", t, v, convert(cx_.typed_const(t, 1), t));
}

// ---------------------------------------------------------------- string conversions

// The name under which the kernel finds the type's description: the
// prefix type's own identifier, or that of the nearest named type it is
// made from.
std::string ExpressionLowerer::type_name_text(symbol_t* type) {
  for (symbol_t* t = type; t; t = t->kind == SK_SUBTYPE ? subtype_base(t) : nullptr) {
    std::string name = LowerContext::name_of(t);
    if (!name.empty()) {
      register_simtype(t);
      return name;
    }
  }
  register_simtype(type);
  return LowerContext::name_of(type);
}

Expression* ExpressionLowerer::image_attribute(symbol_t* node, symbol_t** type_out) {
  symbol_t* prefix = name_prefix(node);
  symbol_t* type = type_prefix(prefix);
  if (!type) type = name_type(prefix);
  if (type_out) *type_out = string_type;
  std::string described = type_name_text(type);
  // A physical type other than TIME names its primary unit after a space:
  // the image is the value in that unit followed by the unit's name.
  symbol_t* base = strip_subtypes(type);
  if (base && base->kind == SK_PHYSICAL_TYPE && !is_time(base))
    if (symbol_t* unit = physical_primary_unit(base)) {
      described += ' ';
      for (const char* c = ident_name(unit->name); *c; ++c)
        described += static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    }
  Expression* name = string_literal(cx_, described);
  Expression* value = lower_address(attribute_name_parameter(node));
  if (!value) return nullptr;
  PointerType* vp = cx_.runtime().void_pointer_type();
  Expression* text = call_value("_image_i", vp, {convert(name, vp), convert(value, vp)});
  return convert(text, pointer_to(ir_data_type(string_type)));
}

Expression* ExpressionLowerer::value_attribute(Expression* target, symbol_t* node, symbol_t** type_out) {
  symbol_t* prefix = name_prefix(node);
  symbol_t* type = type_prefix(prefix);
  if (!type) type = name_type(prefix);
  if (type_out) *type_out = type;
  PointerType* vp = cx_.runtime().void_pointer_type();
  Expression* text = string_argument(attribute_name_parameter(node));
  if (is_time(type)) return time_value(target, pin(text));
  Expression* name = convert(string_literal(cx_, type_name_text(type) + physical_units_text(type)), vp);
  if (type_class(type) == kRealClass) return call_value("_value_f", real_type(), {name, text});
  Expression* value = call_value("_value_i", int_type(), {name, text});
  return convert(range_checked(value, type, nullptr, true), ir_data_type(type));
}

// A TIME read from text: the kernel gives the two words of its count one
// after the other, the text read once.
Expression* ExpressionLowerer::time_value(Expression* target, Expression* text) {
  PointerType* vp = cx_.runtime().void_pointer_type();
  std::string name = type_name_text(time_type);
  Expression* low = call_value("_value_i", int_type(), {convert(string_literal(cx_, name + " low"), vp), text});
  Expression* high = call_value("_value_i", int_type(),
                                {convert(string_literal(cx_, name + " high"), vp), clone_expression(text)});
  Expression* at = target ? target : cx_.builder().sym_addr(cx_.new_tmp(cx_.qualified(cx_.runtime().time_type())));
  at = pin(at);
  Expression* words = convert(clone_expression(at), pointer_to(int_type()));
  cx_.append_stmt(cx_.builder().store(clone_expression(words), low));
  cx_.append_stmt(cx_.builder().store(add(words, int_value(4)), high));
  return at;
}

// For a physical type other than TIME, the units its literals may name,
// each with its value in primary units, after the type's name: " um 1 mm
// 1000". The kernel has no other description of them.
std::string ExpressionLowerer::physical_units_text(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (!base || base->kind != SK_PHYSICAL_TYPE || is_time(base)) return "";
  std::string text;
  auto add_unit = [&](symbol_t* unit) {
    if (!unit || !unit->payload) return;
    text += ' ';
    text += ident_name(unit->name);
    text += ' ';
    text += std::to_string(std::llround(payload_double(unit, payload_word::unit_value)));
  };
  add_unit(physical_primary_unit(base));
  for (list_cell_t* cell = physical_secondary_units(base); cell; cell = cell->next) add_unit(cell->elem);
  return text;
}

// ---------------------------------------------------------------- signal attributes

// The least enclosing part of a name that has an information block of its
// own: a scalar element of an array or record signal, else the signal.
symbol_t* ExpressionLowerer::sinfo_owner(symbol_t* name) {
  switch (name ? name->kind : -1) {
  case SK_SIGNAL: return name;
  case SK_ALIAS: return sinfo_owner(alias_name(name));
  case SK_SLICE_NAME: return sinfo_owner(name_prefix(name));
  case SK_INDEXED_NAME:
  case SK_SELECTED_NAME:
    return is_record_type(name_type(name)) || is_array_type(name_type(name)) ? object_of_name(name) : name;
  default:
    cx_.error("C0034 : Internal error: sinfo_lub_obj");
    return nullptr;
  }
}

// The byte offset of the block of a part of a signal inside the signal's
// block: static where every index is, else computed.
Expression* ExpressionLowerer::sinfo_offset(symbol_t* signal, symbol_t* name) {
  if (name->kind == SK_SIGNAL) return int_value(0);
  if (name->kind == SK_ALIAS) return sinfo_offset(signal, alias_name(name));
  if (name->kind == SK_INDEXED_NAME) {
    bool all_static = true;
    for (auto* cell = reinterpret_cast<index_cell_t*>(indexed_indexes(name)); cell; cell = cell->next)
      if (!is_static_expr(cell->expr)) all_static = false;
    if (!all_static) {
      symbol_t* array = name_type(name_prefix(name));
      if (!is_static_array(array)) {
        cx_.error("C0034 : Internal error: inner_sinfo");
        return nullptr;
      }
      bool dynamic = false;
      Expression* position = element_position(array, name_prefix(name), nullptr,
                                              reinterpret_cast<index_cell_t*>(indexed_indexes(name)), &dynamic);
      Expression* outer = sinfo_offset(signal, name_prefix(name));
      if (!position || !outer) return nullptr;
      const SinfoLayout& layout = sinfo_layout(cx_, array);
      int code = requirement_code(signal);
      int header = sinfo_at_first_element(name_prefix(name)) ? 0 : layout.offsets[8 + code];
      Expression* inner = add(multiply(position, int_value(layout.offsets[code])), int_value(header));
      return add(outer, inner);
    }
  }
  return int_value(inner_sinfo_offset(cx_, signal, name));
}

// The address (a byte pointer) of the information block of the part of a
// signal; null after an error.
Expression* ExpressionLowerer::sinfo_block(symbol_t* signal, symbol_t* name) {
  if (signal->flags & kDescriptorObject) return descriptor_part_block(*this, signal, name);
  VariableSymbol* found = cx_.objects().sinfo(signal);
  if (!cx_.objects().has_sinfo(signal)) {
    cx_.error("C0034 : Internal error: inner_sinfo");
    return nullptr;
  }
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  Expression* block = convert(cx_.builder().sym_addr(found), byte_pointer);
  Expression* offset = sinfo_offset(signal, name);
  if (!offset) return nullptr;
  return binary("add", byte_pointer, block, offset);
}

Expression* ExpressionLowerer::signal_attribute(Expression* target, symbol_t* node, int id, symbol_t** type_out) {
  symbol_t* prefix = name_prefix(node);
  // An implicit signal ('DELAYED, 'STABLE, 'QUIET, 'TRANSACTION) has a
  // block of its own, apart from its prefix's.
  if (symbol_t* implicit = implicit_signal_named(prefix)) prefix = implicit_signal(cx_, implicit);
  // A port associated element by element: its last event (activity) is
  // the latest of its actuals'; its last value, its value before then.
  symbol_t* aggregate = id == ID_LAST_EVENT || id == ID_LAST_ACTIVE || id == ID_LAST_VALUE ? aggregate_of_signals(prefix)
                                                                                        : nullptr;
  if (aggregate && id == ID_LAST_VALUE) return parts_last_value(target, node, aggregate, type_out);
  if (aggregate)
    return time_elapsed_since(target, cx_.builder().sym_addr(latest_of_parts(aggregate, id)), type_out);
  symbol_t* signal = object_of_name(prefix);
  if (!signal || signal->kind != SK_SIGNAL) {
    cx_.error("C0003 : Invalid attribute for a non-signal object");
    if (id == ID_LAST_EVENT || id == ID_LAST_ACTIVE || id == ID_LAST_VALUE)
      return cx_.builder().sym_addr(cx_.runtime().tzero());
    return int_value(0);
  }
  if (id == ID_DRIVING || id == ID_DRIVING_VALUE) {
    DataType* boolean = ir_data_type(boolean_type);
    symbol_t* driven = driving_prefix(cx_, prefix, signal);
    if (!driven) return id == ID_DRIVING ? cx_.typed_const(boolean, 1) : ident(target, prefix, type_out);
    if (id == ID_DRIVING_VALUE) return ident(target, driven, type_out);
    // Only a driver of a multiply driven signal is ever disconnected; the
    // kernel keeps its state in bit 8 of the driver's flags.
    symbol_t* driver = object_of_name(driven);
    symbol_t* owner = driver->flags & kDriverSignal ? sinfo_owner(driven) : nullptr;
    Expression* block = owner ? sinfo_block(driver, owner) : nullptr;
    if (!block) return cx_.typed_const(boolean, 1);
    DataType* byte = cx_.runtime().char_type();
    Expression* bit = binary("bitwise_and", byte, cx_.builder().load(convert(block, pointer_to(byte))),
                             cx_.typed_const(byte, kDriverActiveFlags));
    return convert(binary("is_not_equal_to", int_type(), bit, cx_.typed_const(byte, 0)), boolean);
  }
  if (id == ID_LAST_VALUE) return last_value(prefix, signal, type_out);
  Expression* flag_or_time = flag_or_stamp(prefix, signal, id);
  if (!flag_or_time) return int_value(0);
  if (id == ID_EVENT || id == ID_ACTIVE) return flag_or_time;
  return time_elapsed_since(target, flag_or_time, type_out);
}

// The latest last-event (last-activity) time among the actuals of a port
// associated element by element: a temporary, -1 when none had one.
VariableSymbol* ExpressionLowerer::latest_of_parts(symbol_t* aggregate, int id) {
  VariableSymbol* latest = no_stamp_yet(*this);
  for (symbol_t* part : aggregate_parts(aggregate))
    if (Expression* stamp = flag_or_stamp(part, object_of_name(part), id)) keep_later_stamp(*this, latest, stamp);
  return latest;
}

// The value of a port associated element by element before its last event
// (the latest of its actuals'): the aggregate of its actuals, each giving
// its value before that event.
Expression* ExpressionLowerer::parts_last_value(Expression* target, symbol_t* node, symbol_t* aggregate,
                                                symbol_t** type_out) {
  VariableSymbol* latest = latest_of_parts(aggregate, ID_LAST_EVENT);
  symbol_t* values = clone_symbol(aggregate);
  aggregate_element_t* first = nullptr;
  aggregate_element_t** tail = &first;
  for (auto* e = aggregate_elements(aggregate); e; e = e->next) {
    auto* copy = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
    *copy = *e;
    copy->next = nullptr;
    copy->expr = leaf_expr(attribute_of_prefix(node, e->expr->leaf));
    *tail = copy;
    tail = &copy->next;
  }
  set_aggregate_elements(values, first);
  VariableSymbol* outer = parts_last_event_;
  parts_last_event_ = latest;
  Expression* v = aggregate_value(target, values, type_out);
  parts_last_event_ = outer;
  return v;
}

// An actual's value before the last event of the port it is part of: its
// last value when its own last event was then, else its present value.
Expression* ExpressionLowerer::scalar_value_before(symbol_t* prefix, symbol_t* signal, symbol_t* type) {
  bool time = is_time(type);
  VariableSymbol* result = tmp_of(type);
  auto keep = [&](Expression* v) {
    if (time) memcpy_stmt(cx_.builder().sym_addr(result), v, int_value(8));
    else cx_.append_stmt(cx_.builder().store_var(result, v));
  };
  keep(ident(nullptr, prefix, nullptr));
  Expression* stamp = flag_or_stamp(prefix, signal, ID_LAST_EVENT);
  if (!stamp) return nullptr;
  cx_.push_if(same_time(*this, stamp, cx_.builder().sym_addr(parts_last_event_)));
  VariableSymbol* latest = parts_last_event_;
  parts_last_event_ = nullptr;
  Expression* last = last_value(prefix, signal, nullptr);
  parts_last_event_ = latest;
  if (last) keep(last);
  cx_.pop_if();
  return time ? cx_.builder().sym_addr(result) : cx_.load(result);
}

// 'EVENT and 'ACTIVE: the BOOLEAN; 'LAST_EVENT and 'LAST_ACTIVE: the
// address of the time of the last event (activity), -1 when there was
// none; null after an error.
Expression* ExpressionLowerer::flag_or_stamp(symbol_t* prefix, symbol_t* signal, int id) {
  bool last_event = id == ID_LAST_EVENT;
  Expression* stamp = nullptr;
  CompositePart part;
  if (composite_part(*this, prefix, &part)) {
    if (!part.block) return nullptr;
    if (id == ID_EVENT || id == ID_ACTIVE)
      return convert(scalars_any_flag(*this, signal, part.block, part.type, part.count, id == ID_EVENT ? 2 : 1),
                     ir_data_type(boolean_type));
    stamp = scalars_latest_stamp(*this, signal, part.block, part.type, part.count, last_event);
  } else {
    symbol_t* owner = sinfo_owner(prefix);
    if (!owner) return nullptr;
    bool through_descriptor = signal->flags & kDescriptorObject;
    Expression* block = through_descriptor ? descriptor_part_block(*this, signal, owner) : sinfo_block(signal, owner);
    if (!block) return nullptr;
    int code = requirement_code(signal);
    symbol_t* owner_type = name_type(owner);
    // A composite keeps its flags and times in the header at its start.
    int header = is_record_type(owner_type) || is_array_type(owner_type) ? code & 3 : code;
    const SinfoTables& tables = sinfo_tables();
    // A whole composite behind a descriptor may be a slice, which has no
    // header of its own: its scalars tell.
    bool scalars_tell = through_descriptor && owner == signal && is_composite(owner_type) && !is_time(owner_type);
    if ((id == ID_EVENT || id == ID_ACTIVE) && scalars_tell)
      return convert(descriptor_any_flag(*this, signal, block, id == ID_EVENT ? 2 : 1), ir_data_type(boolean_type));
    if (id == ID_EVENT || id == ID_ACTIVE) {
      DataType* byte = cx_.runtime().char_type();
      // The flags byte leads the block whatever the code (a descriptor's
      // block included).
      Expression* flags =
          cx_.builder().load(convert(add(block, int_value(tables.flags_off[header])), pointer_to(byte)));
      Expression* bit = binary("bitwise_and", byte, flags, cx_.typed_const(byte, id == ID_EVENT ? 2 : 1));
      // TRUE is 1: the bit is made a BOOLEAN so that comparisons with TRUE hold.
      return convert(binary("is_not_equal_to", int_type(), bit, cx_.typed_const(byte, 0)),
                     ir_data_type(boolean_type));
    }
    // 'LAST_EVENT and 'LAST_ACTIVE: the time elapsed since then.
    stamp = scalars_tell         ? descriptor_latest_stamp(*this, signal, block, last_event)
            : through_descriptor ? descriptor_stamp_address(*this, signal, block, last_event)
                                 : add(block, int_value(last_event ? tables.last_event[header] : tables.last_active[header]));
  }
  return stamp;
}

// The time elapsed since the stamp (the address of a time, -1 for none):
// TIME'HIGH when there was none.
Expression* ExpressionLowerer::time_elapsed_since(Expression* target, Expression* stamp, symbol_t** type_out) {
  if (type_out) *type_out = time_type;
  stamp = pin(stamp);
  Expression* elapsed = pin(target ? target : cx_.builder().sym_addr(cx_.new_tmp(cx_.qualified(cx_.runtime().time_type()))));
  // A block starts with its times at -1 (see sinfo_initial_block): before
  // the first event (activity) the time elapsed since is TIME'HIGH.
  cx_.push_if(binary("is_less_than", int_type(), time_word(clone_expression(stamp), 1), int_value(0)));
  Expression* words = convert(clone_expression(elapsed), pointer_to(int_type()));
  cx_.append_stmt(cx_.builder().store(clone_expression(words), int_value(-1)));
  cx_.append_stmt(cx_.builder().store(add(words, int_value(4)), int_value(0x7fffffff)));
  cx_.push_else();
  Expression* now = cx_.runtime().kernel_value("_time_now");
  Expression* now_address = now;
  if (auto* load = ir_cast<LoadVariableExpression>(now)) {
    now_address = cx_.builder().sym_addr(load->get_source());
    delete now;
  }
  cx_.append_stmt(cx_.call_entry("_tsub", {clone_expression(elapsed), now_address, stamp}));
  cx_.pop_if();
  return elapsed;
}

// The byte offset of the last value in the block of a scalar type.
int ExpressionLowerer::last_value_offset(symbol_t* type, int code) {
  QualifiedType* value = gen_suif_type(cx_, type);
  int align = value ? byte_alignment(value) : 1;
  return round_up(sinfo_tables().size[code & 3], align);
}

Expression* ExpressionLowerer::last_value(symbol_t* prefix, symbol_t* signal, symbol_t** type_out) {
  symbol_t* type = name_type(prefix);
  if (type_out) *type_out = type;
  if (parts_last_event_ && (!is_composite(type) || is_time(type))) return scalar_value_before(prefix, signal, type);
  // A slice, or an element that is itself composite, has no block of its
  // own: its scalars are read where its part of the signal's block lays
  // them out.
  CompositePart part;
  if (composite_part(*this, prefix, &part)) {
    delete part.count;
    return part.block ? composite_last_value(*this, signal, prefix, type, part.block) : nullptr;
  }
  // Behind a descriptor the last value's place depends on a code known
  // only at run time.
  if (signal->flags & kDescriptorObject) return descriptor_last_value(*this, signal, prefix, type);
  int code = requirement_code(signal);
  if (!(code & kRequireLastValue)) {
    cx_.error("C0034 : Internal error: sinfo_last_value_expr");
    return nullptr;
  }
  Expression* block = sinfo_block(signal, prefix);
  if (!block) return nullptr;
  if (!is_composite(type) || type_class(type) == kTimeClass) {
    Expression* at = add(block, int_value(last_value_offset(type, code)));
    if (type_class(type) == kTimeClass) return at;
    return cx_.builder().load(convert(at, pointer_to(ir_data_type(type))));
  }
  VariableSymbol* tmp = setup_tmp(type);
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  Expression* latest = nullptr;
  if (code & kRequireTimestamps) {
    block = pin(block);
    latest = last_value_base(*this, signal, prefix, type, clone_expression(block), cx_.builder().sym_addr(tmp));
  }
  copy_last_value(convert(cx_.builder().sym_addr(tmp), byte_pointer), block, type, code, false, latest);
  delete latest;
  return cx_.builder().sym_addr(tmp);
}

// Before its first transaction a signal's last value is its initial value.
void ExpressionLowerer::init_last_value(symbol_t* signal) {
  int code = requirement_code(signal);
  VariableSymbol* variable = cx_.objects().variable(signal);
  if (!(code & kRequireLastValue) || !cx_.objects().has_variable(signal)) return;
  Expression* block = sinfo_block(signal, signal);
  if (!block) return;
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  symbol_t* type = name_type(signal);
  Expression* initial = cx_.builder().sym_addr(variable);
  // A scalar port that starts from its actual's value had its own value
  // before: the value before its first event.
  auto own = cx_.port_own_initial_values.find(signal);
  if (own != cx_.port_own_initial_values.end() && (!is_composite(type) || is_time(type))) {
    VariableSymbol* before = tmp_of(type);
    delete initial;
    initial = cx_.builder().sym_addr(before);
    Expression* value = own->second ? lower(nullptr, own->second, nullptr) : nullptr;
    if (!value)
      initialize_var_def(*this, clone_expression(initial), type);
    else if (is_time(type))
      memcpy_stmt(clone_expression(initial), value, int_value(8));
    else
      cx_.append_stmt(cx_.builder().store_var(before, convert(value, ir_data_type(type))));
  }
  copy_last_value(convert(initial, byte_pointer), block, type, code, true);
}

// Copies the last values of every scalar of a block to the destination
// laid out as a value of the type, or (into_block) the value at the
// destination into the block's last values. With `latest` (the address of
// a time, left to the caller) only the scalars whose last event was then.
void ExpressionLowerer::copy_last_value(Expression* destination, Expression* block, symbol_t* type, int code,
                                        bool into_block, Expression* latest) {
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  symbol_t* base = base_type_of(type);
  if (is_record_type(base)) {
    destination = pin(destination);
    block = pin(block);
    auto* record = static_cast<StructType*>(ir_data_type(base));
    int index = 0;
    for (auto* cell = record_elements(base); cell; cell = cell->next, ++index) {
      FieldSymbol* field = cx_.builder().find_field(record, IdString(ident_name(cell->elem->name)));
      int field_offset = field ? static_cast<int>(get_int_constant_value(field->get_bit_offset()).c_long_long() / 8) : 0;
      int block_offset = sinfo_layout(cx_, base).offsets[index * 8 + code];
      copy_last_value(binary("add", byte_pointer, clone_expression(destination), int_value(field_offset)),
                      binary("add", byte_pointer, clone_expression(block), int_value(block_offset)),
                      object_type(cell->elem), code, into_block, latest);
    }
    delete destination;
    delete block;
    return;
  }
  if (is_array_type(base)) {
    if (!is_static_array(type)) {
      cx_.error("C0034 : Internal error: last_value_copy");
      return;
    }
    const SinfoLayout& layout = sinfo_layout(cx_, type);
    VariableSymbol* i = cx_.new_tmp(cx_.qualified(int_type()));
    cx_.append_stmt(cx_.builder().store_var(i, int_value(0)));
    CodeLabelSymbol* next = cx_.new_label();
    CodeLabelSymbol* done = cx_.new_label();
    cx_.push_while(binary("is_less_than", int_type(), cx_.load(i), array_element_count(nullptr, type)), next, done);
    symbol_t* element = array_element(type);
    Expression* into = binary("add", byte_pointer, destination, multiply(cx_.load(i), int_value(element_bytes(type))));
    Expression* from = binary("add", byte_pointer, block,
                              add(multiply(cx_.load(i), int_value(layout.offsets[code])), int_value(layout.offsets[8 + code])));
    copy_last_value(into, from, element, code, into_block, latest);
    cx_.append_stmt(cx_.builder().store_var(i, add(cx_.load(i), int_value(1))));
    cx_.pop_statement_list();
    return;
  }
  QualifiedType* value = gen_suif_type(cx_, type);
  int bytes = value ? byte_size(value) : 0;
  if (latest) block = pin(block);
  Expression* slot = binary("add", byte_pointer, latest ? clone_expression(block) : block,
                            int_value(last_value_offset(type, code)));
  if (latest) {
    Expression* stamp = add(block, int_value(sinfo_tables().last_event[code & 3]));
    cx_.push_if(same_time(*this, stamp, clone_expression(latest)));
  }
  if (into_block)
    memcpy_stmt(slot, destination, int_value(bytes));
  else
    memcpy_stmt(destination, slot, int_value(bytes));
  if (latest) cx_.pop_if();
}
