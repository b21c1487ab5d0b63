#include "design_lowering.h"
#include "implicit_signals.h"

#include "expression_lowering.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>

#include "blocks.h"
#include "declared_runtime.h"
#include "default_values.h"
#include "driver.h"
#include "drivers.h"
#include "factory.h"
#include "folding.h"
#include "generic_bounds.h"
#include "hierarchy.h"
#include "process_code_sharing.h"
#include "messages.h"
#include "object_names.h"
#include "objects.h"
#include "payload_access.h"
#include "runtime_decls.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "lower_context.h"
#include "predefined.h"
#include "processes.h"
#include "scopes.h"
#include "shared_bodies.h"
#include "signal_parts.h"
#include "signal_descriptors.h"
#include "sinfo_layout.h"
#include "statements.h"
#include "static_values.h"
#include "subprograms.h"
#include "types.h"

namespace {

constexpr uint32_t kIndirectObject = 0x10000;  // the variable holds the object's address

const SubprogramLowering* subprogram_lowering = nullptr;

using PendingBody = UnitTable::PendingBody;

// Makes the path stack the given one; returns the one it replaced.
std::vector<symbol_t*> replace_path(LowerContext& cx, const std::vector<symbol_t*>& path) {
  std::vector<symbol_t*> replaced = cx.path();
  while (!cx.path().empty()) cx.pop_path();
  for (symbol_t* s : path) cx.push_path(s);
  return replaced;
}

ValueBlock* value_of(LowerContext& cx, DataType* type, long long value) {
  return create_expression_value_block(cx.env(), cx.typed_const(type, value));
}

void set_block_number(LowerContext& cx, symbol_t* object) {
  cx.units().set_block_number(object, cx.shared().active() ? 1 : cx.block_counter);
}

void add_pending_body(LowerContext& cx, symbol_t* subprogram) {
  cx.units().add_pending_body(PendingBody{subprogram, cx.in_process, cx.current_process, cx.current_unit, cx.path()});
  bool predefined = subprogram_signature_key(subprogram) < 0;
  if (predefined || cx.objects().has_procedure(subprogram) || !subprogram_lowering || !subprogram_lowering->make_procedure)
    return;
  subprogram_lowering->make_procedure(cx, subprogram);
}

}  // namespace

void lower_pending_bodies(LowerContext& cx, size_t first) {
  symbol_t* saved_unit = cx.current_unit;
  std::vector<bool> done(cx.units().pending_body_count(), false);
  for (int pass = 0;; ++pass) {
    bool waiting = false;
    for (size_t i = first; i < cx.units().pending_body_count(); ++i) {
      // A body declares its nested subprograms while it is lowered.
      done.resize(cx.units().pending_body_count(), false);
      if (done[i]) continue;
      PendingBody body = cx.units().pending_body(i);
      if (subprogram_level(body.subprogram) > pass) {
        waiting = true;
        continue;
      }
      done[i] = true;
      if (!cx.units().mark_lowered(body.subprogram)) continue;
      cx.in_process = body.in_process;
      cx.current_process = body.process;
      cx.current_unit = body.unit;
      std::vector<symbol_t*> path = replace_path(cx, body.path);
      if (subprogram_lowering && subprogram_lowering->lower_body) subprogram_lowering->lower_body(cx, body.subprogram);
      replace_path(cx, path);
    }
    if (!waiting) break;
  }
  cx.current_unit = saved_unit;
  cx.units().drop_pending_bodies(first);
}

namespace {

// Initialises one object's value: the static default or constant through
// its variable definition, anything else by an assignment at run time.
bool init_value(LowerContext& cx, symbol_t* object, expr_t* initial) {
  VariableSymbol* found = cx.objects().variable(object);
  if (!found) return false;
  VariableSymbol* variable = found;
  VariableDefinition* definition = variable->get_definition();
  // An array laid out at run time gets its bounds, storage and default first.
  bool run_time = init_run_time_default(cx, object);
  if (!initial && !run_time) {
    if (expr_t* left = run_time_left_bound(ident_type(object))) initial = left;
  }
  if (!initial) {
    if (!run_time && definition && !definition->get_initial_value())
      definition->set_initial_value(default_init_block(cx, ident_type(object)));
    return run_time;
  }
  if (definition && is_plain_leaf(initial) && initial->leaf &&
      (initial->leaf->kind == SK_CONSTANT || initial->leaf->kind == SK_ENUM_LITERAL)) {
    auto* v = reinterpret_cast<value_t*>(initial->leaf->payload);
    DataType* ir = unqualified_data_type(variable->get_type());
    // A value outside the object's subtype is assigned at run time, where
    // the range check stops the design.
    range_t* r = static_subtype_range(ident_type(object));
    bool in_range = !r || r->kind != RK_INTEGER || !static_direction(r) ||
                    (v->number >= std::min(range_left(r), range_right(r)) &&
                     v->number <= std::max(range_left(r), range_right(r)));
    if (v->kind == VK_DISCRETE && IntegerType::is_kind_of(ir->get_class_code()) && in_range) {
      definition->set_initial_value(value_of(cx, ir, v->number));
      return false;
    }
  }
  cx.expressions().assign_variable(object, initial);
  return true;
}

void lower_entity(LowerContext& cx, symbol_t* entity, stmt_t* statements) {
  cx.push_path(entity);
  symbol_t* name = new_symbol(SK_CONSTANT);
  auto* value = reinterpret_cast<value_t*>(name->payload);
  value->kind = VK_STRING;
  value->text = const_cast<char*>(ident_name(entity->name));
  value->type = string_type;
  cx.units().set_entity_name(entity, name);
  // The top entity's ports and generics are declared like plain objects.
  for (int word : {4, 5})
    for (auto* cell = reinterpret_cast<list_cell_t*>(entity->payload[word]); cell; cell = cell->next)
      if (cell->elem) cell->elem->flags &= ~kInterfaceObject;
  // One dependents list for the entity and its architecture: the
  // architecture makes the drivers of the entity's ports, so their
  // callbacks are made after its statements.
  open_dependents(cx);
  declare_list(cx, ident_scope(entity));
  gen_statement_part(cx, statements);
  cx.units().set_entity_block_counter(entity, cx.block_counter);
  cx.pop_path();
}

void lower_architecture(LowerContext& cx, symbol_t* entity, symbol_t* architecture, stmt_t* statements) {
  cx.push_path(architecture);
  cx.push_path(entity);
  cx.block_counter = cx.units().entity_block_counter(entity);
  declare_list(cx, ident_scope(architecture));
  cx.current_guard = guard_signal_of(ident_scope(architecture));
  gen_statement_part(cx, statements);
  cx.current_guard = nullptr;
  lower_pending_bodies(cx);
  code_dependents(cx);
  cx.units().mark_lowered(architecture);
  make_init_procedure(cx, new_symbol(SK_PROCESS), ident_scope(entity));
  make_init_procedure(cx, new_symbol(SK_PROCESS), ident_scope(architecture));
  initialise_shared_instances(cx);
  make_resolution_procedure(cx);
  code_implicit_signals(cx);
  cx.pop_path();
  cx.pop_path();
}

}  // namespace

std::vector<symbol_t*> declarations_of(scope_t* scope) {
  std::vector<symbol_t*> newest_first;
  for (decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next)
    if (link->symbol) newest_first.push_back(link->symbol);
  return std::vector<symbol_t*>(newest_first.rbegin(), newest_first.rend());
}

int lower_design(LowerContext& cx, const DesignUnits& units, const SubprogramLowering& subprograms) {
  subprogram_lowering = &subprograms;
  // The global package's declarations come before the entity's own.
  scope_t* entity_scope = ident_scope(units.entity);
  scope_t* global_scope = units.global ? ident_scope(units.global) : nullptr;
  if (global_scope && global_scope->first && entity_scope != global_scope) {
    // The global package gathers the declarations of the packages used.
    for (decl_link_t* l = global_scope->first; l; l = l->next)
      if (l->symbol) cx.package_items.insert(l->symbol);
    decl_link_t** tail = &entity_scope->first;
    while (*tail) tail = &(*tail)->next;
    *tail = global_scope->first;
  }
  cx.block_counter = 1;
  cx.current_unit = units.architecture;
  lower_entity(cx, units.entity, units.entity_statements);
  lower_architecture(cx, units.entity, units.architecture, units.architecture_statements);
  subprogram_lowering = nullptr;
  return 1;
}

namespace {

// Lays out the static parts of signals that the image's hierarchy shows
// as ports and aliases: where each lies in the name it is part of.
void note_shown_signal_parts(LowerContext& cx, symbol_t* unit) {
  visit_signal_parts(ident_scope(unit), [&cx](symbol_t* name) {
    symbol_t* signal = object_of_name(name);
    if (!signal || signal->kind != SK_SIGNAL || !has_static_position(name)) return;
    symbol_t* prefix = name_prefix(name);
    signal_part_t part;
    part.value_offset = calc_address(cx, name) - calc_address(cx, prefix);
    // A signal that keeps no block has no offsets in it.
    if (requirement_code(signal))
      part.sinfo_offset = sinfo_offset_of_name(cx, name) - sinfo_offset_of_name(cx, prefix);
    part.type = signal_name_type(name);
    if (name->kind == SK_SLICE_NAME && !(part.slice = slice_position(name, &part.position, &part.length))) return;
    note_signal_part(name, part);
  });
}

}  // namespace

lowered_design_t lower_elaborated_design(symbol_t* global, symbol_t* entity, symbol_t* architecture) {
  DeclaredRuntime runtime;
  LowerContext cx(rt.env, runtime, cg.readable_names);
  // Messages name the statement being lowered.
  cx.set_report([&cx](const std::string& message) {
    current_statement = cx.current_statement;
    report_error(message.c_str());
    current_statement = nullptr;
  });
  DesignUnits units;
  units.global = global;
  units.entity = entity;
  units.architecture = architecture;
  if (code_unit_t* unit = find_code_unit(entity)) units.entity_statements = unit->statements;
  if (code_unit_t* unit = find_code_unit(architecture)) units.architecture_statements = unit->statements;
  lower_design(cx, units, subprogram_hooks());
  note_shown_signal_parts(cx, entity);
  note_shown_signal_parts(cx, architecture);
  lowered_design_t lowered{cx.units().init_processes(), cx.units().context_processes(), {}};
  share_process_code(cx, &lowered.shared_code);
  return lowered;
}

void declare_list(LowerContext& cx, scope_t* scope) {
  for (symbol_t* declaration : declarations_of(scope)) {
    if (cx.in_subprogram && (declaration->flags & kInterfaceObject)) continue;
    declare_object(cx, declaration);
    cx.note_declared_path(declaration);
  }
}

VariableSymbol* declare_global_object(LowerContext& cx, symbol_t* object, symbol_t* type) {
  bool signal = object->kind == SK_SIGNAL;
  std::string name = cx.readable_names() ? LowerContext::name_of(object) : std::string();
  QualifiedType* ir = gen_suif_type(cx, type);
  if (!ir) return nullptr;
  VariableSymbol* variable = cx.builder().new_var(IdString(cx.object_name(object, signal ? 'S' : 'V', name).c_str()), ir,
                                                  true);
  cx.define_global(variable, nullptr);
  cx.objects().set_variable(object, variable);
  if (!signal) return variable;
  int code = requirement_code(object);
  if (code) {
    QualifiedType* block = get_requirement_type(cx, type, code);
    if (block) {
      VariableSymbol* sinfo = cx.builder().new_var(IdString(cx.sinfo_name(object, name).c_str()), block, true);
      cx.define_global(sinfo, sinfo_initial_block(cx, type, code));
      cx.objects().set_sinfo(object, sinfo);
    }
  }
  if (object->flags & kSignalRead) {
    std::string depends = "_" + LowerContext::name_of(object) + "_t_depends";
    cx.objects().set_t_depends(
        object, cx.builder().new_var(IdString(depends.c_str()), cx.qualified(cx.runtime().t_depends_type()), true));
    // Its callback procedure, made with the unit's dependents, defines it.
    queue_dependent(cx, object);
  }
  return variable;
}

ProcedureDefinition* make_callback_procedure(LowerContext& cx, symbol_t* subprogram, symbol_t* signal) {
  ProcedureDefinition* procedure = cx.new_procedure(cx.object_name(subprogram, 'U', LowerContext::name_of(signal)));
  cx.objects().set_procedure(subprogram, procedure);
  cx.begin_procedure(procedure);
  VariableSymbol* found = cx.objects().t_depends(signal);
  if (!cx.objects().has_t_depends(signal)) return procedure;
  VariableSymbol* depends = found;
  DataType* type = unqualified_data_type(depends->get_type());
  ProcedureSymbol* symbol = procedure->get_procedure_symbol();
  MultiValueBlock* block = create_multi_value_block(cx.env(), type);
  // The image holds the procedure's address, a relocated pointer (the data
  // layout writes converted initialisers only when they are pointers).
  Expression* address = convert_if_needed(cx.builder().sym_addr(symbol), cx.runtime().void_pointer_type());
  block->add_sub_block(IInteger(0L), create_expression_value_block(cx.env(), address));
  block->add_sub_block(IInteger(32L), value_of(cx, cx.runtime().int_type(), 0));
  cx.define_global(depends, block);
  return procedure;
}

VariableSymbol* declare_local_object(LowerContext& cx, symbol_t* object, symbol_t* type, bool numbered) {
  QualifiedType* ir = gen_suif_type(cx, type);
  if (!ir) return nullptr;
  // A subprogram's variable too large for the stack holds the address of
  // heap storage that the body allocates on entry.
  if (!numbered && object->kind == SK_VARIABLE && !cx.expressions().is_frame_object(type)) {
    object->flags |= kIndirectObject;
    ir = cx.qualified(cx.types()->get_pointer_type(ir));
  }
  std::string name = LowerContext::name_of(object);
  VariableSymbol* variable = cx.new_local(numbered ? cx.object_name(object, 'V', name) : name, ir);
  if (numbered) {
    VariableDefinition* definition =
        create_variable_definition(cx.env(), variable, unqualified_data_type(ir)->get_bit_alignment(), nullptr, true);
    variable->set_definition(definition);
    cx.current_definition_block()->append_variable_definition(definition);
  }
  cx.objects().set_variable(object, variable);
  return variable;
}

// The subtype of a signal whose type was left unbounded until now: bounds
// from the generics of its instance, or for an unconstrained port of the
// top entity those of its static default.
symbol_t* bound_signal_type(LowerContext& cx, symbol_t* signal, symbol_t* type) {
  if (symbol_t* folded = folded_array_type(type)) return folded;
  symbol_t* base = strip_subtypes(type);
  expr_t* initial = object_default(signal);
  auto* ex = &cx.expressions();
  if (!base || base->kind != SK_UNCONSTRAINED_ARRAY || !initial || !is_plain_leaf(initial) || !initial->leaf ||
      initial->leaf->kind != SK_CONSTANT)
    return nullptr;
  auto* v = reinterpret_cast<value_t*>(initial->leaf->payload);
  long long count = v->kind == VK_STRING ? (v->text ? static_cast<long long>(strlen(v->text)) : 0)
                    : v->kind == VK_DISCRETE_ARRAY || v->kind == VK_REAL_ARRAY || v->kind == VK_PHYSICAL_ARRAY ||
                            v->kind == VK_COMPOSITE_ARRAY
                        ? v->number
                        : -1;
  if (count < 0) return nullptr;
  symbol_t* bound = ex->counted_array_type(type, count);
  return is_constrained_type(bound) ? bound : nullptr;
}

void declare_object(LowerContext& cx, symbol_t* declaration) {
  switch (declaration->kind) {
  case SK_VARIABLE:
  case SK_FILE_OBJECT: {
    symbol_t* type = ident_type(declaration);
    if (!gen_suif_type(cx, type)) return;
    if (!(declaration->flags & kThroughContext)) {
      if (cx.in_subprogram)
        declare_local_object(cx, declaration, type, false);
      else if (cx.in_process)
        declare_local_object(cx, declaration, type, true);
      else
        declare_global_object(cx, declaration, type);
    }
    if (!(cx.shared().active() && (declaration->flags & kInterfaceObject))) set_block_number(cx, declaration);
    return;
  }
  case SK_SIGNAL: {
    symbol_t* type = ident_type(declaration);
    if (!is_constrained_type(type))
      if (symbol_t* bound = bound_signal_type(cx, declaration, type)) {
        set_object_type(declaration, bound);
        type = bound;
      }
    gen_suif_type(cx, type);
    if (!is_constrained_type(type)) {
      std::string name = LowerContext::name_of(declaration);
      cx.error(name.empty() ? "C0203 : Signal type not statically bound"
                            : "C0203 : Signal type not statically bound (" + name + ")");
      declare_global_object(cx, declaration, type);
      return;
    }
    if (declaration->flags & kThroughContext) return;
    declare_global_object(cx, declaration, type);
    set_block_number(cx, declaration);
    return;
  }
  case SK_SUBPROGRAM: add_pending_body(cx, declaration); return;
  default: return;  // constants and generics are folded into expressions
  }
}

bool init_declarations(LowerContext& cx, scope_t* scope) {
  bool generated = false;
  std::vector<symbol_t*> declarations = declarations_of(scope);
  for (symbol_t* d : declarations) {
    switch (d->kind) {
    case SK_VARIABLE: {
      bool out_mode = (d->flags & 0xF) == 2;
      symbol_t* type = base_type_of(ident_type(d));
      if ((!(d->flags & kInterfaceObject) || out_mode) && type && type->kind != SK_FILE_TYPE)
        generated |= init_value(cx, d, object_default(d));
      break;
    }
    case SK_FILE_OBJECT: generated |= open_file_object(cx, d); break;
    case SK_SIGNAL:
      if (!(d->flags & (0x400 | 0x2000))) {
        if (!cx.drivers().run_signal(d)) generated |= init_value(cx, d, object_default(d));
        init_signal_descriptors(cx, d);
        generated |= init_driver_sinfo(cx, d);
      }
      break;
    default: break;
    }
  }
  // A driver of a run of elements starts from its signal's elements, which
  // may be declared in this scope after it.
  for (symbol_t* d : declarations) {
    bool copied = false;
    if (d->kind == SK_SIGNAL && !(d->flags & (0x400 | 0x2000)) && init_run_driver(cx, d, &copied)) generated |= copied;
  }
  // After the drivers declared here start from their signals' defaults:
  // the parts of them that ports drive start from the ports' defaults.
  generated |= init_driving_ports(cx, scope);
  for (symbol_t* d : declarations) {
    stmt_t* saved = cx.current_statement;
    if (stmt_t* holder = cx.region_statement(d)) cx.current_statement = holder;
    switch (d->kind) {
    case SK_PROCESS: case SK_GENERATE_LABEL: case SK_REGION:
      if (scope_t* list = region_scope(d)) generated |= init_declarations(cx, list);
      break;
    case SK_BLOCK:
      if (d->flags & 4) break;      // a shared body: its instances initialise it
      if (d->flags & 0x10) break;   // an instance of a shared body
      // A block standing for another symbol's declarations is initialised
      // by the block lowering, which knows that symbol.
      if (d->flags & 2) break;
      generated |= init_declarations(cx, ident_scope(d));
      break;
    default: break;
    }
    cx.current_statement = saved;
  }
  return generated;
}

namespace {

// An initialisation procedure run before the processes, its body appended by `body`.
ProcedureDefinition* make_init_procedure(LowerContext& cx, symbol_t* process, const std::function<void()>& body) {
  ProcedureDefinition* procedure = cx.new_procedure(cx.object_name(process, 'P', LowerContext::name_of(process)));
  cx.objects().set_procedure(process, procedure);
  cx.units().add_init_process(process);
  cx.begin_procedure(procedure);
  cx.push_level();
  body();
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.end_procedure();
  cx.pop_level();
  return procedure;
}

}  // namespace

// After every declaration is initialised and before any process runs:
// each resolved signal takes the resolution of its drivers' initial values.
void make_resolution_procedure(LowerContext& cx) {
  if (!cx.drivers().resolved().empty()) make_init_procedure(cx, new_symbol(SK_PROCESS), [&] { resolve_initial_values(cx); });
}

ProcedureDefinition* make_init_procedure(LowerContext& cx, symbol_t* process, scope_t* scope) {
  return make_init_procedure(cx, process, [&] { init_declarations(cx, scope); });
}

// ---------------------------------------------------------------- the unit table

int UnitTable::entity_block_counter(symbol_t* entity) const {
  auto found = entity_block_counter_.find(entity);
  return found != entity_block_counter_.end() ? found->second : 0;
}

bool UnitTable::mark_lowered(symbol_t* unit) {
  bool& lowered = lowered_[unit];
  if (lowered) return false;
  lowered = true;
  return true;
}

std::vector<symbol_t*> UnitTable::take_context_processes(size_t first) {
  std::vector<symbol_t*> taken(context_processes_.begin() + static_cast<long>(first), context_processes_.end());
  context_processes_.resize(first);
  return taken;
}

void UnitTable::set_block_number(symbol_t* object, int block) { block_number_[object] = block; }

void UnitTable::set_entity_name(symbol_t* entity, symbol_t* name) { entity_name_[entity] = name; }

void UnitTable::set_entity_block_counter(symbol_t* entity, int counter) { entity_block_counter_[entity] = counter; }

void UnitTable::add_context_process(symbol_t* process) { context_processes_.push_back(process); }

void UnitTable::add_init_process(symbol_t* process) { init_processes_.push_back(process); }

void UnitTable::add_pending_body(const PendingBody& body) {
  if (body.in_process)
    for (PendingBody& earlier : pending_bodies_)
      if (earlier.unit == body.unit && !earlier.in_process) {
        earlier.in_process = true;
        earlier.process = body.process;
      }
  // The global package lists every subprogram first; the declaration in
  // its block or process, deeper on the path, is the one that names it.
  for (PendingBody& earlier : pending_bodies_)
    if (earlier.subprogram == body.subprogram && earlier.path.size() < body.path.size()) earlier.path = body.path;
  pending_bodies_.push_back(body);
}

void UnitTable::drop_pending_bodies(size_t first) { pending_bodies_.resize(first); }
