#include "shared_bodies.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "blocks.h"
#include "call_resolution.h"
#include "definitions.h"
#include "default_values.h"
#include "design_lowering.h"
#include "drivers.h"
#include "factory.h"
#include "folding.h"
#include "assignments.h"
#include "ident_table.h"
#include "implicit_signals.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "object_names.h"
#include "kernel_abi.h"
#include "expression_lowering.h"
#include "lower_context.h"
#include "objects.h"
#include "payload_access.h"
#include "predefined.h"
#include "runtime_decls.h"
#include "scopes.h"
#include "signal_descriptors.h"
#include "statements.h"
#include "subprograms.h"
#include "static_values.h"
#include "string_literals.h"
#include "symbol_words.h"
#include "types.h"
#include "usage_flags.h"

namespace {

// Object flags: reached through a pointer held in a variable, through a
// signal descriptor; block flag of an instance that runs a shared body.
constexpr uint32_t kIndirectObject = 0x10000;
constexpr uint32_t kDescriptorSignal = 0x800000;
constexpr uint32_t kContextInstance = 0x10;
// Block flag: the block's first statement binds it to a shared body (-D0).
constexpr uint32_t kBlockWithBinding = 0x20;
constexpr uint32_t kModeIn = 1, kModeOut = 2, kModeInout = 3, kModeBuffer = 4;
// Signal usage bit: driven (here by the assignment that follows its actual).
constexpr uint32_t kFollowsActual = 0x100000;
// Association flags: a conversion function applies to the actual or the formal.
constexpr uint32_t kConversions = 0x10 | 0x20;
// The record's first two pointers: the instance's instance-name and
// path-name prefixes.
constexpr int kNameFields = 2;

enum class FieldKind { kPort, kSignal, kDriver, kVariable, kGeneric, kName, kStorage, kImplicit };

struct Field {
  FieldKind kind;
  symbol_t* object;         // the body's object; kName: its STRING object, once asked for
  symbol_t* signal;         // kDriver: the body's signal it drives; kImplicit: its prefix's
  VariableSymbol* pointer;  // the global the body reaches it through
  std::string text;         // kName: the name relative to the instance
  PathForm form;
  int bytes = 0;            // kStorage: its size
  symbol_t* attribute = nullptr;  // kImplicit: the attribute name
};


}  // namespace

struct SharedBody {
  symbol_t* block = nullptr;
  symbol_t* architecture = nullptr;
  std::vector<Field> fields;
  ProcedureDefinition* reload = nullptr;
  // Objects of the body whose initial value reads the body's own objects:
  // given it with each instance's context.
  std::vector<std::pair<symbol_t*, expr_t*>> initial_values;
  // The type of its instances' records, made for the first instance: the
  // type builder's search of the global table grows with the design.
  ArrayType* context_type = nullptr;
  long context_words = 0;
  // Ports that several processes of the body drive: each instance's
  // drivers of them drive the port's actual.
  std::set<symbol_t*> driven_ports;
  // File objects of the body that its declarations open, with each
  // instance's record (their names may read its generics).
  std::vector<symbol_t*> opened_files;
};

namespace {

std::string hex(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%x", value);
  return text;
}

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

PointerType* void_pointer(LowerContext& cx) { return cx.runtime().void_pointer_type(); }

// The kernel's pointer to the running process's context record.
VariableSymbol* rcontext(LowerContext& cx) {
  VariableSymbol* variable = cx.definitions().table("_rcontext");
  if (!variable) {
    variable = create_variable_symbol(cx.env(), cx.qualified(void_pointer(cx)), IdString("_rcontext"), false);
    cx.env()->get_file_set_block()->get_external_symbol_table()->add_symbol(variable);
    set_import_sym(variable, kernel_abi::kImportRcontext);
    cx.definitions().add_table("_rcontext", variable);
  }
  return variable;
}

// The type string literals have: the address of a five-word array value.
PointerType* string_value_pointer(LowerContext& cx) {
  ArrayType* value = cx.types()->get_array_type_from_bounds(cx.qualified(cx.runtime().int_type()), IInteger(0L),
                                                            IInteger(4L));
  return cx.types()->get_pointer_type(cx.qualified(value));
}

// An initial value that reads nothing of the body: it can be the initial
// value of an instance's own copy.
bool context_free(expr_t* initial) {
  if (!initial) return true;
  if (initial->op != OP_LEAF) return context_free(initial->left) && context_free(initial->right);
  symbol_t* leaf = initial->leaf;
  if (!leaf) return false;
  // A generic the body's instances leave open has the same value in each.
  if (leaf->kind == SK_CONSTANT || leaf->kind == SK_ENUM_LITERAL || leaf->kind == SK_GENERIC) return true;
  // An aggregate of such values (a record's or array's initial value).
  if (leaf->kind != SK_AGGREGATE || !leaf->payload) return false;
  for (aggregate_element_t* element = aggregate_elements(leaf); element; element = element->next) {
    if (!context_free(element->expr)) return false;
    for (choice_t* choice = element->choices; choice; choice = choice->next)
      if (choice->kind == CHOICE_EXPR && !context_free(choice->expr)) return false;
  }
  return true;
}

Field& add_field(LowerContext& cx, SharedBody& body, FieldKind kind, symbol_t* object, const std::string& name) {
  PointerType* type = kind == FieldKind::kPort || kind == FieldKind::kSignal || kind == FieldKind::kDriver ||
                              kind == FieldKind::kImplicit
                          ? cx.types()->get_pointer_type(cx.qualified(rt.sd_t))
                          : void_pointer(cx);
  VariableSymbol* pointer = cx.new_global(name, cx.qualified(type));
  cx.define_global(pointer, nullptr);
  body.fields.push_back(Field{kind, object, nullptr, pointer, std::string(), kPathNameForm});
  return body.fields.back();
}

// The body's signals and variables (its ports, the signals and variables
// of its declarations and processes, the generics its instances set, the
// drivers of its signals) are reached through the record.
void add_object_field(LowerContext& cx, SharedBody& body, symbol_t* object) {
  bool interface = object->flags & kInterfaceObject;
  FieldKind kind;
  if (object->kind == SK_SIGNAL)
    kind = interface ? FieldKind::kPort : (object->flags & kDriverSignal) ? FieldKind::kDriver : FieldKind::kSignal;
  else if (object->kind == SK_VARIABLE || object->kind == SK_FILE_OBJECT)
    kind = interface ? FieldKind::kGeneric : FieldKind::kVariable;
  else
    return;
  Field& field = add_field(cx, body, kind, object, LowerContext::name_of(object) + "_" + hex(cx.object_id(object)));
  object->flags |= kThroughContext | (object->kind == SK_SIGNAL ? kDescriptorSignal : kIndirectObject);
  cx.objects().set_variable(object, field.pointer);
  if (object->kind == SK_FILE_OBJECT) {
    if (file_name_expr(object)) body.opened_files.push_back(object);
    return;
  }
  expr_t* initial = object_default(object);
  if (kind != FieldKind::kPort && kind != FieldKind::kGeneric && !context_free(initial))
    body.initial_values.push_back({object, initial});
}

CallStatement* reload_call(LowerContext& cx, const SharedBody& body) {
  return create_call_statement(cx.env(), nullptr, cx.builder().sym_addr(body.reload->get_procedure_symbol()));
}

// Each pointer of the body from the running process's record.
void fill_reload(LowerContext& cx, const SharedBody& body) {
  cx.begin_procedure(body.reload);
  PointerType* bytes = cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
  for (size_t i = 0; i < body.fields.size(); ++i) {
    const Field& field = body.fields[i];
    Expression* record = convert_if_needed(cx.load(rcontext(cx)), bytes);
    Expression* slot = create_binary_expression(cx.env(), bytes, IdString("add"), record,
                                                cx.int_const(static_cast<int>(4 * (i + kNameFields))));
    DataType* type = unqualified_data_type(field.pointer->get_type());
    Expression* value = cx.builder().load(convert_if_needed(slot, cx.types()->get_pointer_type(cx.qualified(type))));
    cx.append_stmt(cx.builder().store(cx.builder().sym_addr(field.pointer), value));
  }
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.end_procedure();
}

void append_declaration(scope_t* scope, symbol_t* declaration) {
  decl_link_t** tail = &scope->first;
  while (*tail) tail = &(*tail)->next;
  *tail = new decl_link_t{};
  (*tail)->symbol = declaration;
}

void prepend_declaration(scope_t* scope, symbol_t* declaration) {
  auto* link = new decl_link_t{};
  link->symbol = declaration;
  link->next = scope->first;
  scope->first = link;
}

// The initial values that read the body's objects, given with each
// instance's record. Declared last in the body, so that every instance
// runs it before the body's processes.
void make_body_initialisation(LowerContext& cx, SharedBody& body, scope_t* scope) {
  symbol_t* process = new_symbol(SK_PROCESS);
  ProcedureDefinition* procedure =
      cx.new_procedure(cx.object_name(process, 'P', LowerContext::name_of(body.block) + "_init"));
  cx.objects().set_procedure(process, procedure);
  cx.begin_procedure(procedure);
  cx.push_level();
  cx.append_stmt(reload_call(cx, body));
  for (const auto& initial : body.initial_values) {
    // A signal the body drives through drivers of its own starts from the
    // resolution of their initial values, which are given here too.
    bool resolved = std::any_of(body.fields.begin(), body.fields.end(), [&](const Field& field) {
      return field.kind == FieldKind::kDriver && field.signal == initial.first;
    });
    if (!resolved) cx.expressions().assign_variable(initial.first, initial.second);
  }
  for (symbol_t* file : body.opened_files) open_file_object(cx, file);
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.end_procedure();
  cx.pop_level();
  append_declaration(scope, process);
}

Field* name_field(LowerContext& cx, const std::string& relative, PathForm form) {
  if (!cx.shared().active() || !cx.shared().current()) return nullptr;
  for (Field& field : cx.shared().current()->fields)
    if (field.kind == FieldKind::kName && field.text == relative && field.form == form) return &field;
  std::string name = "_name" + std::to_string(cx.shared().current()->fields.size()) + "_" + hex(cx.object_id(cx.shared().current()->block));
  Field& field = add_field(cx, *cx.shared().current(), FieldKind::kName, nullptr, name);
  field.text = relative;
  field.form = form;
  return &field;
}

// ---------------------------------------------------------------- instances

// A symbol with the object's payload, name and the flags kept.
symbol_t* object_copy(symbol_t* object, uint32_t dropped_flags) {
  symbol_t* copy = new_symbol(object->kind);
  memcpy(copy->payload, object->payload, sizeof(word_t) * static_cast<size_t>(payload_words[object->kind]));
  copy->name = object->name;
  copy->unit = object->unit;
  copy->flags = object->flags & ~dropped_flags;
  return copy;
}

// The flags of a body's object that an instance's own copy does not have.
constexpr uint32_t kBodyFlags = kInterfaceObject | kThroughContext | kDescriptorSignal | kIndirectObject;

// A copy of a body's object that one instance owns, declared in the
// instance's block.
symbol_t* instance_copy(LowerContext& cx, symbol_t* object, symbol_t* type, expr_t* initial, scope_t* scope,
                        uint32_t usage = 0) {
  symbol_t* copy = object_copy(object, kBodyFlags);
  copy->flags |= usage;
  set_object_type(copy, type);
  set_object_default(copy, initial);
  prepend_declaration(scope, copy);
  declare_object(cx, copy);
  return copy;
}

// An instance's own file object: closed until the body's initialisation
// opens it with the instance's record.
symbol_t* file_copy(LowerContext& cx, symbol_t* file, scope_t* scope) {
  symbol_t* copy = object_copy(file, kInterfaceObject | kThroughContext | kIndirectObject);
  set_file_name_expr(copy, nullptr);
  prepend_declaration(scope, copy);
  declare_object(cx, copy);
  return copy;
}

Expression* own_descriptor(LowerContext& cx, symbol_t* signal) { return get_sd(cx, signal, signal); }

// The instance's copy of a driver of the body's signal drives the
// instance's copy of that signal: a transaction on it runs that signal's
// callback, which resolves the instance's drivers only. Drivers made
// later come first, as the body's own list has them.
void resolve_context_drivers(LowerContext& cx, symbol_t* body_driver, symbol_t* driver, symbol_t* signal) {
  VariableSymbol* depends = cx.objects().t_depends(signal);
  if (cx.objects().has_t_depends(signal)) cx.objects().set_t_depends(driver, depends);
  if (cx.drivers().of(signal).empty()) queue_dependent(cx, signal);
  cx.drivers().add(signal, driver);
  cx.drivers().copy_targets(body_driver, driver);
}

// The descriptor of a port's actual name: the whole signal's own, or a
// view of the part (element, slice, record element) it names, through
// the aliases a block's ports of parts are. Null for a signal the
// instance's place reaches only at run time, or a part whose position is
// not static. A name of the instance's own driver it drives through is
// given in `driven`.
Expression* actual_descriptor(LowerContext& cx, symbol_t* formal, symbol_t* name, bool drives,
                              symbol_t** driven = nullptr) {
  while (name && name->kind == SK_ALIAS && name->payload) name = alias_name(name);
  // An implicit signal ('DELAYED, 'STABLE, ...) is a signal of its own.
  if (name && is_implicit_signal_attribute(name)) {
    symbol_t* implicit = implicit_signal(cx, name);
    return implicit ? own_descriptor(cx, implicit) : nullptr;
  }
  // An out, inout or buffer port whose resolved actual has other drivers drives it
  // through a driver of the instance's own, resolved with the others; a
  // driver of the body always does, as its assignments are a driver's.
  uint32_t mode = formal->flags & SF_MODE;
  if (name && drives && (mode == kModeOut || mode == kModeInout || mode == kModeBuffer)) {
    symbol_t* target = driver_target(cx, name, formal->flags & kDriverSignal);
    if (driven && target != name) *driven = target;
    name = target;
  }
  symbol_t* signal = name ? object_of_name(name) : nullptr;
  if (!signal || signal->kind != SK_SIGNAL || (signal->flags & kDescriptorSignal) || !cx.objects().has_variable(signal))
    return nullptr;
  if (name == signal) return own_descriptor(cx, signal);
  return has_static_position(name) ? get_sd(cx, formal, name) : nullptr;
}

// One of several drivers the body has of a port whose actual is a part of
// a resolved signal: a driver of that signal of the instance's own, one
// per body driver, resolved with the signal's other drivers. It is active
// on the elements of the part that its body driver assigns (the body's
// targets, seen through the part), and the body reaches it as the part,
// which is given in `driven` (it starts from the port's default).
Expression* part_driver_descriptor(LowerContext& cx, symbol_t* body_driver, symbol_t* port, symbol_t* part,
                                   symbol_t** driven_part) {
  while (part && part->kind == SK_ALIAS && part->payload) part = alias_name(part);
  symbol_t* signal = part ? object_of_name(part) : nullptr;
  if (!signal || signal->kind != SK_SIGNAL || !has_static_position(part)) return nullptr;
  // A driver of each body driver's own: none is the last one made.
  cx.drivers().set_last_driver(cx.drivers().storage_owner(signal), nullptr, nullptr);
  symbol_t* driven = driver_target(cx, part);
  symbol_t* driver = object_of_name(driven);
  if (driver != signal) {
    *driven_part = driven;
    symbol_t* view = new_symbol(SK_ALIAS);
    set_alias_name(view, driven);
    set_alias_type(view, ident_type(port));
    std::vector<symbol_t*> targets;
    for (symbol_t* target : cx.drivers().targets_of(body_driver))
      targets.push_back(substitute_object(target, body_driver, view));
    cx.drivers().set_targets(driver, targets);
  }
  // Viewed as the body's driver: each has a descriptor of its own.
  return actual_descriptor(cx, body_driver, driven, false);
}

Expression* copy_address(LowerContext& cx, symbol_t* copy) {
  VariableSymbol* found = cx.objects().variable(copy);
  return found ? cx.builder().sym_addr(found) : nullptr;
}

// The descriptor a port reaches its actual through: the actual signal's
// own, or for an actual that is an expression or open a signal of the
// instance's own initialised with it or with the port's default (given in
// `own`). Null when the actual is of a form not bound here.
Expression* port_descriptor(LowerContext& cx, symbol_t* formal, symbol_t* association, scope_t* scope, bool drives,
                            symbol_t** own, symbol_t** driven) {
  int form = association && association->payload ? assoc_form(association) : FORM_OPEN;
  if (association && (association->flags & kConversions)) return nullptr;
  expr_t* expression = form == FORM_OPEN || form == FORM_NAME ? nullptr : assoc_expr(association);
  symbol_t* named = form == FORM_NAME ? assoc_name(association)
                    : expression && is_plain_leaf(expression) ? expression->leaf
                                                              : nullptr;
  if (form == FORM_NAME || (named && named->kind == SK_SIGNAL))
    return actual_descriptor(cx, formal, named, drives, driven);
  symbol_t* type = ident_type(formal);
  if (!is_constrained_type(type) && form != FORM_OPEN) type = assoc_type(association);
  if (!type || !is_constrained_type(type)) return nullptr;
  expr_t* initial = form == FORM_OPEN ? object_default(formal) : expression;
  *own = instance_copy(cx, formal, type, initial, scope);
  return own_descriptor(cx, *own);
}

// A port of mode in or out associated part by part (the elaborator makes
// an aggregate of the actuals), or of mode in whose actual is a slice or
// element of such an aggregate: a signal of the instance's own (in `own`)
// that follows its actual, or whose value the aggregate's signals take,
// by an assignment appended to `conversions`. Null for another association.
Expression* aggregate_port(LowerContext& cx, symbol_t* formal, symbol_t* association, scope_t* scope,
                           stmt_t* conversions, symbol_t** own) {
  if (association && association->payload && (association->flags & kConversions)) {
    // Converted: the instance's own signal between the conversions.
    symbol_t* copy = object_copy(formal, kBodyFlags);
    if (!bind_converted_port(cx, copy, association, scope, conversions)) return nullptr;
    declare_object(cx, copy);
    *own = copy;
    return own_descriptor(cx, copy);
  }
  if (!association || !association->payload || assoc_form(association) != FORM_NAME) return nullptr;
  symbol_t* actual = assoc_name(association);
  symbol_t* type = ident_type(formal);
  const bool in_part = part_of_aggregate(actual) && (formal->flags & SF_MODE) == kModeIn;
  uint32_t mode = actual && actual->kind == SK_AGGREGATE ? part_by_part_mode(formal, actual) : in_part ? kModeIn : 0;
  if ((mode != kModeIn && mode != kModeOut) || !is_constrained_type(type)) return nullptr;
  if (mode == kModeIn) {
    *own = instance_copy(cx, formal, type, leaf_expr(actual), scope, kFollowsActual);
    append_assignment(conversions, *own, leaf_expr(actual));
  } else {
    *own = instance_copy(cx, formal, type, object_default(formal), scope, kSignalRead);
    append_assignment(conversions, actual, leaf_expr(*own));
  }
  return own_descriptor(cx, *own);
}

// The part of a signal, or the whole signal, a port association names
// (not through a conversion).
symbol_t* named_part(symbol_t* association) {
  if (!association || !association->payload || assoc_form(association) != FORM_NAME ||
      (association->flags & kConversions))
    return nullptr;
  symbol_t* name = assoc_name(association);
  if (name && name->kind == SK_SIGNAL) return (name->flags & kDescriptorSignal) ? nullptr : name;
  if (!name || (name->kind != SK_INDEXED_NAME && name->kind != SK_SLICE_NAME && name->kind != SK_SELECTED_NAME))
    return nullptr;
  symbol_t* signal = object_of_name(name);
  return signal && signal->kind == SK_SIGNAL ? name : nullptr;
}

// The signal a port's drivers in the body drive for an instance: its
// actual when that is a whole signal of the port's size; null otherwise.
symbol_t* driven_actual(LowerContext& cx, symbol_t* formal, symbol_t* association) {
  if (!association || !association->payload || assoc_form(association) != FORM_NAME ||
      (association->flags & kConversions))
    return nullptr;
  symbol_t* name = assoc_name(association);
  while (name && name->kind == SK_ALIAS && name->payload) name = alias_name(name);
  symbol_t* signal = name ? object_of_name(name) : nullptr;
  if (!signal || signal != name || signal->kind != SK_SIGNAL || (signal->flags & kDescriptorSignal) ||
      base_type_of(ident_type(signal)) != base_type_of(ident_type(formal)) ||
      part_size(cx, signal) != part_size(cx, formal))
    return nullptr;
  return signal;
}

// The actual a port association names, seen as the port: the actual
// signal itself when it is whole and of the port's type, else a view of
// it with the port's type. Null for an actual of another form.
symbol_t* actual_as_port(symbol_t* formal, symbol_t* association) {
  if (!association || !association->payload || (association->flags & kConversions)) return nullptr;
  int form = assoc_form(association);
  expr_t* expression = form == FORM_NAME || form == FORM_OPEN ? nullptr : assoc_expr(association);
  symbol_t* name = form == FORM_NAME                                      ? assoc_name(association)
                   : expression && is_plain_leaf(expression)              ? expression->leaf
                                                                          : nullptr;
  symbol_t* signal = name ? object_of_name(name) : nullptr;
  if (!signal || signal->kind != SK_SIGNAL || (signal->flags & kDescriptorSignal)) return nullptr;
  if (name == signal && ident_type(signal) == ident_type(formal)) return signal;
  symbol_t* view = new_symbol(SK_ALIAS);
  set_alias_name(view, name);
  set_alias_type(view, ident_type(formal));
  return view;
}

// The array record (data address, then direction, bounds and length) that
// describes a copy of a one-dimensional array of static bounds; null for
// any other array.
Expression* static_array_record(LowerContext& cx, symbol_t* copy, Expression* data, symbol_t* type) {
  range_t* r = array_dimensions(type) == 1 ? index_range(type, 0) : nullptr;
  if (!data || !r || r->kind == RK_EXPR) {
    delete data;
    return nullptr;
  }
  VariableSymbol* record = cx.new_global("_" + LowerContext::name_of(copy) + "_" + hex(cx.object_id(copy)) + "_record",
                                         cx.qualified(rt.uvect_t));
  MultiValueBlock* block = create_multi_value_block(cx.env(), rt.uvect_t);
  auto word = [&](long offset, Expression* value) {
    block->add_sub_block(IInteger(offset), create_expression_value_block(cx.env(), value));
  };
  word(0, convert_if_needed(data, void_pointer(cx)));
  word(32, cx.typed_const(cx.runtime().char_type(), range_ascending(r) ? 1 : 0));
  word(64, cx.int_const(static_cast<int>(range_left(r))));
  word(96, cx.int_const(static_cast<int>(range_right(r))));
  word(128, cx.int_const(static_cast<int>(range_length(r))));
  cx.define_global(record, block);
  return cx.builder().sym_addr(record);
}

// The instance's own copy of a generic its map sets (also given in `own`),
// given the actual; a generic of an unconstrained array type is read
// through an array record of the actual's bounds.
Expression* generic_copy(LowerContext& cx, symbol_t* generic, symbol_t* association, scope_t* scope, symbol_t** own) {
  if (!association || !association->payload) return nullptr;
  int form = assoc_form(association);
  expr_t* actual = form == FORM_NAME ? leaf_expr(assoc_name(association)) : assoc_expr(association);
  symbol_t* declared = ident_type(generic);
  symbol_t* type = is_constrained_type(declared) ? declared : assoc_type(association);
  // A generic of the instantiating block named as the actual has the
  // bounds of the value the elaborator settled for it, which the
  // association's type (the generic's declared type) does not show.
  if (form == FORM_NAME && !is_constrained_type(type) && is_constrained_type(ident_type(assoc_name(association))))
    type = ident_type(assoc_name(association));
  if (!actual || !type || !is_constrained_type(type)) return nullptr;
  symbol_t* copy = instance_copy(cx, generic, type, actual, scope);
  *own = copy;
  if (is_constrained_type(declared)) return copy_address(cx, copy);
  return static_array_record(cx, copy, copy_address(cx, copy), type);
}

// The actual each generic of the body that the instance maps has, when it
// reads nothing of the body (a literal or a constant). The associations
// are taken as `bind_shared_instance` takes them.
std::map<symbol_t*, expr_t*> static_generic_actuals(const SharedBody& body, list_cell_t* ports, list_cell_t* generics,
                                                    bool generics_in_ports) {
  std::map<symbol_t*, expr_t*> actuals;
  auto next = [](list_cell_t*& list) {
    symbol_t* association = list ? list->elem : nullptr;
    if (list) list = list->next;
    return association;
  };
  for (const Field& field : body.fields) {
    symbol_t* association = nullptr;
    if (field.kind == FieldKind::kPort || (generics_in_ports && (field.kind == FieldKind::kSignal ||
                                                                 field.kind == FieldKind::kVariable)))
      next(ports);
    else if (field.kind == FieldKind::kGeneric)
      association = generics_in_ports ? next(ports) : next(generics);
    if (!association || !association->payload) continue;
    int form = assoc_form(association);
    expr_t* actual = form == FORM_NAME ? leaf_expr(assoc_name(association))
                     : form == FORM_OPEN ? nullptr
                                         : assoc_expr(association);
    if (actual && context_free(actual)) actuals[field.object] = actual;
  }
  return actuals;
}

// A name of the body's port or signal (or an attribute of one) as the
// name of what that object is for the instance; null for another name.
symbol_t* instance_name_of(symbol_t* name, const std::map<symbol_t*, symbol_t*>& names) {
  bool attribute = name && name->kind == SK_ATTRIBUTE_NAME;
  symbol_t* prefix = attribute ? name_prefix(name) : name;
  auto seen = names.find(object_of_name(prefix));
  if (!prefix || seen == names.end()) return nullptr;
  symbol_t* own = substitute_object(prefix, seen->first, seen->second);
  return attribute ? attribute_of_prefix(name, own) : own;
}

// An initial value of the body's object with the instance's generic
// actuals in place of the generics it reads, and (given `names`) the names
// of the instance's objects in place of the body's ports and signals; null
// when it reads anything else of the body. It gives the instance's copy its
// value before the resolution at initialisation.
expr_t* with_generic_actuals(expr_t* e, const std::map<symbol_t*, expr_t*>& actuals,
                             const std::map<symbol_t*, symbol_t*>* names = nullptr) {
  expr_t* replaced = e;
  if (e->op == OP_LEAF) {
    auto found = actuals.find(e->leaf);
    symbol_t* own = found == actuals.end() && names ? instance_name_of(e->leaf, *names) : nullptr;
    if (own) {
      replaced = new_expr_node();
      *replaced = *e;
      replaced->leaf = own;
      return replaced;
    }
    if (found == actuals.end()) return context_free(e) ? e : nullptr;
    replaced = found->second;
    if (!e->negated) return replaced;
  }
  expr_t* left = e->op != OP_LEAF && e->left ? with_generic_actuals(e->left, actuals, names) : nullptr;
  expr_t* right = e->op != OP_LEAF && e->right ? with_generic_actuals(e->right, actuals, names) : nullptr;
  if (e->op != OP_LEAF && ((e->left && !left) || (e->right && !right))) return nullptr;
  if (e->op != OP_LEAF && left == e->left && right == e->right) return e;
  expr_t* copy = new_expr_node();
  *copy = *replaced;
  if (e->op == OP_LEAF) {
    copy->negated ^= e->negated;
  } else {
    copy->left = left;
    copy->right = right;
  }
  return copy;
}

// A GUARD signal of a block of the body: the instance's copy takes the
// guard expression over the instance's own ports, signals and generics, and
// follows it in the callbacks of the signals it reads, as a GUARD signal of
// a block lowered in place does.
void follow_instance_guard(LowerContext& cx, symbol_t* guard, const std::map<symbol_t*, symbol_t*>& names,
                           const std::map<symbol_t*, expr_t*>& actuals) {
  auto copy = names.find(guard);
  expr_t* expression = object_default(guard);
  expr_t* own = copy != names.end() && expression ? with_generic_actuals(expression, actuals, &names) : nullptr;
  if (!own) return;
  set_object_default(copy->second, own);
  follow_guard_expression(cx, copy->second);
}

// An implicit signal's attribute name as an instance sees it: a time
// argument that reads the body's generics reads the instance's copies of
// them instead (the body's own are reached only while one of its
// processes runs, not in the callbacks and processes of the instance's
// implicit signals).
symbol_t* instance_attribute(symbol_t* attribute, const std::map<symbol_t*, expr_t*>& generic_copies) {
  expr_t* delay = attribute_name_parameter(attribute);
  expr_t* own = delay && !context_free(delay) ? with_generic_actuals(delay, generic_copies) : nullptr;
  if (!own) return attribute;
  symbol_t* copy = clone_symbol(attribute);
  set_attribute_name_parameter(copy, own);
  return copy;
}

// An instance's own signal for a port that starts from its actual's value
// (an expression, a converted actual): its last value starts from the
// port's own initial value, its default as the instance sees it (`port`).
void note_own_initial_value(LowerContext& cx, symbol_t* own, symbol_t* association, symbol_t* port) {
  int form = association && association->payload ? assoc_form(association) : FORM_OPEN;
  bool from_actual = form != FORM_OPEN && (form != FORM_NAME || (association->flags & kConversions));
  expr_t* initial = object_default(port);
  if (from_actual && (!initial || context_free(initial)))
    cx.port_own_initial_values[own] = initial;
  else
    cx.port_own_initial_values.erase(own);
}

// The prefix of an implicit signal of the body as the instance sees it:
// the instance's own object in place of the body's; an implicit signal
// prefix ('DELAYED(T) of 'DELAYED(T)'STABLE) is made anew of it, so that
// the instance gets an inner implicit signal of its own.
symbol_t* instance_attribute_prefix(symbol_t* prefix, symbol_t* object, symbol_t* own,
                                    const std::map<symbol_t*, expr_t*>& generic_copies) {
  if (!is_implicit_signal_attribute(prefix)) return substitute_object(prefix, object, own);
  return attribute_of_prefix(instance_attribute(prefix, generic_copies),
                             instance_attribute_prefix(name_prefix(prefix), object, own, generic_copies));
}

// The port as the instance sees it: of a default read from generics, a
// copy whose default reads the instance's actuals instead.
symbol_t* port_of_instance(symbol_t* formal, const std::map<symbol_t*, expr_t*>& actuals) {
  // Without a default, a scalar port whose range reads the body's generics
  // starts from its left bound, read with the instance's generics.
  expr_t* initial = object_default(formal);
  if (!initial) initial = run_time_left_bound(ident_type(formal));
  expr_t* own = initial && !context_free(initial) ? with_generic_actuals(initial, actuals) : nullptr;
  if (!own) return formal;
  symbol_t* copy = object_copy(formal, 0);
  set_object_default(copy, own);
  return copy;
}

// The instance-name form "...:u1@e(a)" or the path-name form "...:u1" of
// the instance at the current place; the names inside the body follow it.
std::string instance_prefix(LowerContext& cx, const SharedBody& body, symbol_t* instance, PathForm form) {
  std::string text = build_path(cx.path(), cx.path().size(), nullptr, form, false) + LowerContext::name_of(instance);
  if (form == kInstanceNameForm)
    text += "@" + LowerContext::name_of(body.block) + "(" + LowerContext::name_of(body.architecture) + ")";
  return lower_case(text);
}

void report_unbound(LowerContext& cx, symbol_t* instance, symbol_t* object, bool binding) {
  cx.error(std::string("C0034 : Internal error ") + (binding ? "lower_instance_binding: " : "lower_instance_reference: ") +
           LowerContext::name_of(object) + " of " + LowerContext::name_of(instance) +
           " cannot be reached by the shared body (elaborate without " + (binding ? "-D0" : "-D1") + ")");
}

}  // namespace

void lower_shared_body(LowerContext& cx, stmt_t* s) {
  symbol_t* block = block_symbol(s);
  if (cx.shared().active()) {
    cx.error("C0034 : Internal error lower_block: a shared body inside a shared body");
    return;
  }
  SharedBody* body = cx.shared().make_body(block);
  body->block = block;
  body->architecture = block_instance(s);
  body->reload = cx.new_procedure("_" + LowerContext::name_of(block) + "_" + hex(cx.object_id(block)) + "_reload");
  for (list_cell_t* cell = block_ports(block); cell; cell = cell->next)
    if (cell->elem) add_object_field(cx, *body, cell->elem);

  // The body's names are relative to the instance: the path starts empty.
  std::vector<symbol_t*> path = cx.path();
  while (!cx.path().empty()) cx.pop_path();
  bool saved_path_attribute = cx.path_attribute_used;
  cx.shared().enter(body);
  size_t first_process = cx.units().context_processes().size();
  size_t first_body = cx.units().pending_body_count();

  scope_t* scope = ident_scope(block);
  if (!scope) {
    scope = new_scope();
    set_block_scope(block, scope);
  }
  declare_list(cx, scope);
  symbol_t* saved_guard = cx.current_guard;
  cx.current_guard = guard_signal_of(scope);
  gen_statement_part(cx, block_statements(s));
  cx.current_guard = saved_guard;
  // The body's subprograms run with the record of the instance that calls
  // them: lowered now, their names are relative to it too.
  bool in_process = cx.in_process;
  symbol_t* process = cx.current_process;
  lower_pending_bodies(cx, first_body);
  cx.in_process = in_process;
  cx.current_process = process;
  // The processes of concurrent statements run with each instance's record
  // like the body's process statements.
  for (symbol_t* process : cx.units().take_context_processes(first_process)) prepend_declaration(scope, process);
  if (!body->initial_values.empty() || !body->opened_files.empty()) make_body_initialisation(cx, *body, scope);

  cx.shared().leave();
  cx.path_attribute_used = saved_path_attribute;
  for (symbol_t* entry : path) cx.push_path(entry);
  fill_reload(cx, *body);
}

std::vector<symbol_t*> shared_body_units(const LowerContext& cx) {
  if (!cx.shared().active() || !cx.shared().current()) return {};
  return {cx.shared().current()->block, cx.shared().current()->architecture};
}

namespace {

// The instance's context record of the shared body and its own copies of
// the body's objects. The port map gives the actuals of the body's ports;
// the generics their own map, or (`generics` null) the port map after the
// ports and one association per object of the body's declarations. The
// port checks name the line of the statement `s`.
void bind_shared_instance(LowerContext& cx, SharedBody& body, stmt_t* s, symbol_t* instance, list_cell_t* ports,
                          list_cell_t* generics, bool generics_in_ports) {
  scope_t* scope = ident_scope(instance);
  if (!scope) {
    scope = new_scope();
    set_block_scope(instance, scope);
  }
  auto next = [](list_cell_t*& list) {
    symbol_t* association = list ? list->elem : nullptr;
    if (list) list = list->next;
    return association;
  };
  std::string prefixes[2] = {instance_prefix(cx, body, instance, kPathNameForm),
                             instance_prefix(cx, body, instance, kInstanceNameForm)};
  bool names = false;
  std::vector<Expression*> values;
  // The signals the body's drivers drive for this instance: its copies
  // of the body's signals, the actuals of the ports the body drives.
  std::map<symbol_t*, symbol_t*> signal_copies;
  std::vector<PortCheck> port_checks;
  stmt_t* conversions = new_stmt_list();
  std::map<symbol_t*, symbol_t*> port_associations;
  // What each port and signal of the body is for this instance: the name
  // of its actual, or its own copy (the prefixes of its implicit signals).
  std::map<symbol_t*, symbol_t*> instance_names;
  const std::map<symbol_t*, expr_t*> generic_actuals = static_generic_actuals(body, ports, generics, generics_in_ports);
  // The instance's own copies of the generics its map sets.
  std::map<symbol_t*, expr_t*> generic_copies;
  for (const Field& field : body.fields) {
    Expression* value = nullptr;
    switch (field.kind) {
    case FieldKind::kPort: {
      symbol_t* association = next(ports);
      port_associations[field.object] = association;
      bool driven = body.driven_ports.count(field.object) != 0;
      // A resolved port that no process of the body drives is no source of
      // its actual: the instance reads the actual through it.
      bool undriven = type_is_resolved(ident_type(field.object)) && !(field.object->flags & kernel_abi::kUsageDriven);
      symbol_t* own = nullptr;
      // The instance's own driver of the actual, when the port drives
      // through one: it starts from the port's default.
      symbol_t* own_driver = nullptr;
      value = port_descriptor(cx, field.object, association, scope, !driven && !undriven, &own, &own_driver);
      if (!value) value = aggregate_port(cx, field.object, association, scope, conversions, &own);
      if (!value && drives_resolved_part_by_part(field.object, association)) {
        report_driven_part_by_part(cx, field.object, instance);
        return;
      }
      if (own) note_own_initial_value(cx, own, association, port_of_instance(field.object, generic_actuals));
      if (association) add_port_checks(cx, field.object, ident_type(field.object), association, &port_checks);
      // The body's drivers of the port drive its actual, or the instance's
      // own signal that stands for an open or expression actual.
      symbol_t* actual = own ? own : driven_actual(cx, field.object, association);
      if (symbol_t* seen = own ? own : actual_as_port(field.object, association)) instance_names[field.object] = seen;
      if (driven && actual) signal_copies[field.object] = actual;
      if (own_driver) {
        add_driving_port(cx, scope, port_of_instance(field.object, generic_actuals), own_driver);
        break;
      }
      if (actual && actual != own) add_driving_port(cx, scope, port_of_instance(field.object, generic_actuals), actual);
      // A part of a signal as the actual, or a whole signal whose size the
      // port's subtype (read from generics) does not show: the port's
      // default is its initial value.
      symbol_t* part = !actual && !own ? named_part(association) : nullptr;
      if (part) add_driving_port(cx, scope, port_of_instance(field.object, generic_actuals), part);
      break;
    }
    case FieldKind::kSignal: case FieldKind::kDriver: case FieldKind::kVariable: {
      // The instance's block declares copies of the body's objects of its
      // own; the record points at copies made here.
      if (generics_in_ports && field.kind != FieldKind::kDriver) next(ports);
      // A driver the body has of a port whose actual is a part of a
      // signal: the instance's driver of that signal, seen as the part.
      symbol_t* association = field.kind == FieldKind::kDriver && !signal_copies.count(field.signal)
                                  ? port_associations[field.signal]
                                  : nullptr;
      if (association && association->payload && assoc_form(association) == FORM_NAME &&
          !(association->flags & kConversions)) {
        if (has_several_drivers(field.signal)) {
          symbol_t* driven = nullptr;
          value = part_driver_descriptor(cx, field.object, field.signal, assoc_name(association), &driven);
          if (driven) add_driving_port(cx, scope, port_of_instance(field.signal, generic_actuals), driven);
          break;
        }
        // The instance's driver of the signal starts, on the part, from the
        // port's default.
        symbol_t* driven = nullptr;
        value = actual_descriptor(cx, field.object, assoc_name(association), true, &driven);
        if (driven) add_driving_port(cx, scope, port_of_instance(field.signal, generic_actuals), driven);
        break;
      }
      if (field.object->kind == SK_FILE_OBJECT) {
        value = copy_address(cx, file_copy(cx, field.object, scope));
        break;
      }
      expr_t* initial = object_default(field.object);
      if (initial && !context_free(initial)) initial = with_generic_actuals(initial, generic_actuals);
      symbol_t* copy = instance_copy(cx, field.object, ident_type(field.object), initial, scope);
      if (field.kind == FieldKind::kSignal) signal_copies[field.object] = instance_names[field.object] = copy;
      if (field.kind == FieldKind::kDriver) {
        auto signal = signal_copies.find(field.signal);
        if (signal == signal_copies.end()) break;
        resolve_context_drivers(cx, field.object, copy, signal->second);
      }
      value = field.kind == FieldKind::kVariable ? copy_address(cx, copy) : own_descriptor(cx, copy);
      break;
    }
    case FieldKind::kGeneric: {
      symbol_t* own = nullptr;
      value = generic_copy(cx, field.object, generics_in_ports ? next(ports) : next(generics), scope, &own);
      if (own) generic_copies[field.object] = leaf_expr(own);
      break;
    }
    case FieldKind::kImplicit: {
      // The same attribute of the instance's own signal, its time read
      // from the instance's own generics.
      auto seen = instance_names.find(field.signal);
      symbol_t* prefix = seen == instance_names.end() ? nullptr
                         : instance_attribute_prefix(name_prefix(field.attribute), field.signal, seen->second, generic_copies);
      symbol_t* implicit = prefix ? implicit_signal_of(cx, instance_attribute(field.attribute, generic_copies), prefix)
                                  : nullptr;
      if (implicit) value = own_descriptor(cx, implicit);
      break;
    }
    case FieldKind::kName:
      value = string_literal(cx, prefixes[field.form] + field.text);
      names = true;
      break;
    case FieldKind::kStorage: {
      ArrayType* type = cx.types()->get_array_type_from_bounds(cx.qualified(cx.runtime().char_type()), IInteger(0L),
                                                               IInteger(field.bytes - 1L));
      VariableSymbol* own = cx.new_global(
          "_store" + std::to_string(values.size()) + "_" + hex(cx.object_id(instance)), cx.qualified(type));
      cx.define_global(own, nullptr);
      value = cx.builder().sym_addr(own);
      break;
    }
    }
    if (!value) {
      report_unbound(cx, instance, field.object, generics_in_ports);
      return;
    }
    values.push_back(value);
  }
  for (const Field& field : body.fields)
    if (field.kind == FieldKind::kSignal && field.object->name == kGuardSignalName)
      follow_instance_guard(cx, field.object, instance_names, generic_actuals);
  lower_port_checks(cx, s, port_checks);
  gen_statement_part(cx, conversions);

  PointerType* pointer = void_pointer(cx);
  long count = static_cast<long>(values.size()) + kNameFields;
  if (!body.context_type || body.context_words != count) {
    body.context_type = cx.types()->get_array_type_from_bounds(cx.qualified(pointer), IInteger(0L), IInteger(count - 1));
    body.context_words = count;
  }
  ArrayType* type = body.context_type;
  std::string name = cx.readable_names() ? LowerContext::name_of(instance) : "_ctx_0x" + hex(cx.object_id(instance));
  VariableSymbol* context = cx.new_global(name, cx.qualified(type));
  MultiValueBlock* record = create_multi_value_block(cx.env(), type);
  for (int i = 0; i < kNameFields; ++i) {
    Expression* text = names ? string_literal(cx, prefixes[1 - i]) : cx.typed_const(pointer, 0);
    record->add_sub_block(IInteger(32L * i), create_expression_value_block(cx.env(), convert_if_needed(text, pointer)));
  }
  for (size_t i = 0; i < values.size(); ++i)
    record->add_sub_block(IInteger(32L * static_cast<long>(i + kNameFields)),
                          create_expression_value_block(cx.env(), convert_if_needed(values[i], pointer)));
  cx.define_global(context, record);

  // The image writer pairs the body's processes with this record; the
  // instance's copies are initialised before those processes first run.
  instance->flags |= kContextInstance;
  set_ir_slot(instance, context);
  set_block_operand(instance, body.block);
  // A binding's block is declared in its instance's block already.
  if (!generics_in_ports) prepend_declaration(ident_scope(cx.current_unit), instance);
  if (scope->first || cx.drivers().driving_ports(scope)) cx.shared().add_uninitialised_instance(scope);
}

// The shared body a reference or binding names; null after an error.
SharedBody* named_body(LowerContext& cx, symbol_t* block, symbol_t* instance, const char* routine) {
  // Without the instance flattening the elaborator names the architecture:
  // the design file then holds no copy of the body to run.
  if (instance && block && block->kind == SK_ARCHITECTURE) {
    cx.error("C0242 : Instance " + LowerContext::name_of(instance) +
             " runs a shared body that the design file does not hold (elaborate with -fn)");
    return nullptr;
  }
  SharedBody* found = cx.shared().body(block);
  if (!instance || !found || cx.shared().active()) {
    cx.error(std::string("C0034 : Internal error ") + routine);
    return nullptr;
  }
  return found;
}

}  // namespace

void lower_instance_reference(LowerContext& cx, stmt_t* s) {
  symbol_t* instance = instance_ref_instance(s);
  if (SharedBody* body = named_body(cx, instance_ref_architecture(s), instance, "lower_instance_reference"))
    bind_shared_instance(cx, *body, s, instance, block_port_map(instance), block_generic_map(instance), false);
}

void lower_instance_binding(LowerContext& cx, stmt_t* s) {
  symbol_t* binding = instance_binding_block(s);
  // An instance inside the block of another bound instance has actuals
  // that only that instance's shared body reaches.
  const std::vector<symbol_t*>& path = cx.path();
  for (size_t i = 0; i + 2 < path.size(); ++i)
    if (path[i] && path[i]->kind == SK_BLOCK && (path[i]->flags & kBlockWithBinding)) {
      cx.error("C0034 : Internal error lower_instance_binding: " + LowerContext::name_of(binding) + " of " +
               LowerContext::name_of(path[i]) + " cannot be reached by the shared body (elaborate without -D0)");
      return;
    }
  SharedBody* body = named_body(cx, instance_binding_architecture(s), binding, "lower_instance_binding");
  if (!body) return;
  // The binding stands inside the instance's block: the instance's names
  // are made from the place of that block.
  std::vector<symbol_t*> inner;
  for (int i = 0; i < 2 && !cx.path().empty(); ++i) inner.push_back(cx.pop_path());
  bind_shared_instance(cx, *body, s, binding, block_port_map(binding), nullptr, true);
  for (auto entry = inner.rbegin(); entry != inner.rend(); ++entry) cx.push_path(*entry);
}

void initialise_shared_instances(LowerContext& cx) {
  for (scope_t* scope : cx.shared().take_uninitialised_instances())
    make_init_procedure(cx, new_symbol(SK_PROCESS), scope);
}

void reload_shared_context(LowerContext& cx) {
  if (cx.shared().active() && cx.shared().current()) cx.append_stmt(reload_call(cx, *cx.shared().current()));
}

void add_shared_driver(LowerContext& cx, symbol_t* signal, symbol_t* driver) {
  if (!cx.shared().current()) return;
  // A port's driver is no port of the body.
  driver->flags &= ~kInterfaceObject;
  add_object_field(cx, *cx.shared().current(), driver);
  cx.shared().current()->fields.back().signal = signal;
  if (signal->flags & kInterfaceObject) cx.shared().current()->driven_ports.insert(signal);
}

Expression* shared_body_name(LowerContext& cx, const std::string& relative, PathForm form) {
  Field* field = name_field(cx, relative, form);
  return field ? convert_if_needed(cx.load(field->pointer), string_value_pointer(cx)) : nullptr;
}

symbol_t* shared_body_name_object(LowerContext& cx, const std::string& relative, PathForm form) {
  Field* field = name_field(cx, relative, form);
  if (!field) return nullptr;
  if (!field->object) {
    field->object = new_symbol(SK_VARIABLE);
    set_object_type(field->object, string_type);
    field->object->flags |= kThroughContext | kIndirectObject;
    cx.objects().set_variable(field->object, field->pointer);
  }
  return field->object;
}

bool add_shared_implicit_signal(LowerContext& cx, symbol_t* node, symbol_t* prefix, symbol_t* implicit) {
  if (!cx.shared().active() || !cx.shared().current() || !(prefix->flags & kThroughContext)) return false;
  Field& field = add_field(cx, *cx.shared().current(), FieldKind::kImplicit, implicit,
                           LowerContext::name_of(implicit) + "_" + hex(cx.object_id(implicit)));
  field.signal = prefix;
  field.attribute = node;
  implicit->flags |= kThroughContext | kDescriptorSignal;
  cx.objects().set_variable(implicit, field.pointer);
  return true;
}

bool is_shared_body_port(const LowerContext& cx, symbol_t* signal) {
  if (!cx.shared().active() || !cx.shared().current()) return false;
  return std::any_of(cx.shared().current()->fields.begin(), cx.shared().current()->fields.end(), [&](const Field& field) {
    return field.kind == FieldKind::kPort && field.object == signal;
  });
}

VariableSymbol* shared_body_storage(LowerContext& cx, int bytes) {
  if (!cx.shared().active() || !cx.shared().current()) return nullptr;
  std::string name = "_store" + std::to_string(cx.shared().current()->fields.size()) + "_" + hex(cx.object_id(cx.shared().current()->block));
  Field& field = add_field(cx, *cx.shared().current(), FieldKind::kStorage, nullptr, name);
  field.bytes = bytes;
  return field.pointer;
}

bool give_instance_storage(LowerContext& cx, symbol_t* variable, int bytes) {
  VariableSymbol* pointer = shared_body_storage(cx, bytes);
  if (!pointer) return false;
  variable->flags |= kThroughContext | kIndirectObject;
  cx.objects().set_variable(variable, pointer);
  return true;
}

SharedBodyState::SharedBodyState() = default;
SharedBodyState::~SharedBodyState() = default;

void SharedBodyState::enter(SharedBody* body) {
  active_ = true;
  current_ = body;
}

void SharedBodyState::leave() {
  active_ = false;
  current_ = nullptr;
}

SharedBody* SharedBodyState::make_body(symbol_t* block) {
  made_.push_back(std::make_unique<SharedBody>());
  bodies_[block] = made_.back().get();
  return made_.back().get();
}

SharedBody* SharedBodyState::body(symbol_t* block) const {
  auto found = bodies_.find(block);
  return found == bodies_.end() ? nullptr : found->second;
}

void SharedBodyState::add_uninitialised_instance(scope_t* scope) { uninitialised_instances_.push_back(scope); }

std::vector<scope_t*> SharedBodyState::take_uninitialised_instances() {
  std::vector<scope_t*> taken = std::move(uninitialised_instances_);
  uninitialised_instances_.clear();
  return taken;
}

VariableSymbol* running_context(LowerContext& cx) { return rcontext(cx); }
