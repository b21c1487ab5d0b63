#include "instances.h"

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "binding.h"  // default_binding_map
#include "call_resolution.h"  // association words
#include "configurations.h"
#include "copying.h"
#include "design_file_writer.h"  // top_architecture_node
#include "elab_messages.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "generic_values.h"
#include "ident_table.h"
#include "library_lookup.h"
#include "map_checks.h"
#include "messages.h"
#include "object_writer.h"  // binding_word
#include "operand_encoding.h"  // unresolved_reference
#include "packages.h"
#include "phase_seams.h"
#include "phases.h"
#include "subprogram_copies.h"
#include "types.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

// For each statement list that holds instance blocks, the architectures of
// the blocks it lies in, outermost first: an instance whose architecture is
// already on that path would be copied without end.
std::map<stmt_t*, std::vector<symbol_t*>> instance_paths;
// For the same statement lists, the instance blocks they lie in, outermost
// first (their generics give the generates inside them their values); and
// the generate statement of each generate body.
std::map<stmt_t*, std::vector<symbol_t*>> instance_blocks;
std::map<stmt_t*, stmt_t*> generate_of_body;
// The generate statement around a generate statement, within one body.
std::map<stmt_t*, stmt_t*> enclosing_generate;
// Unbound instances inside generates that binding could not decide on
// (file and line): reported when a block copy of their generate is made,
// so an instance in a generate that makes no block needs no binding.
std::map<std::pair<int32_t, int32_t>, bool> unbound_in_generates;  // in the top architecture
// The top is an architecture, not a configuration: an unbound instance of
// its own is reported as the analyzer reports the others.
bool top_is_architecture = false;
// The instances placed so far: two queue entries of one architecture (one
// instance names it, another binds it by default) place each instance once.
std::set<symbol_t*> placed_instances;

// Instances nested deeper than this are taken for a recursion without end.
const size_t MAX_INSTANCE_DEPTH = 64;

bool is_top_architecture(const symbol_t* architecture) {
    return top_architecture_node && top_architecture_node->symbol == architecture;
}

word_t* binding_of_instance(const symbol_t* instance) {
    symbol_t* configuration = instance_spec(instance);
    return spec_binding(configuration);
}

void report_at(const symbol_t* instance, const std::string& message) {
    context_text = instance_place(instance);
    print_error(message.c_str());
    context_text.clear();
}

scope_t* unit_decls(symbol_t* unit) { return unit ? ident_scope(unit) : nullptr; }

// A generic of the bound entity that the instance's generic map (in the
// entity's order) leaves open without a default. The analyzer leaves this
// check of a default binding to here, after the configuration declarations
// that may supply such a generic have been applied (and have checked the
// maps they routed).
void check_open_generics(symbol_t* instance, symbol_t* entity) {
    if (routed_by_configuration(instance)) return;
    list_cell_t* map = instance_generic_map(instance);
    list_cell_t* generics = entity_generics(entity);
    for (list_cell_t* f = generics; f && map; f = f->next, map = map->next) {
        symbol_t* generic = f->elem;
        symbol_t* a = map->elem;
        if (!generic || generic->kind != SK_GENERIC || !a || !a->payload || assoc_form(a) != FORM_OPEN)
            continue;
        if (value_payload(generic)->default_expr) continue;
        report_at(instance, format_message(analyzer_map_binding_texts.generics_left_open, ident_name(instance->name)));
        return;
    }
}

// The entity's declarations are put in front of the architecture's and its
// statements after the architecture's.
void join_entity(symbol_t* entity, symbol_t* architecture) {
    scope_t* decls = unit_decls(architecture);
    scope_t* joined = own_links(unit_decls(entity));
    decl_link_t** tail = &joined->first;
    while (*tail) tail = &(*tail)->next;
    *tail = decls->first;
    decls->first = joined->first;
    append_statements(unit_statements(architecture), unit_statements(entity));
    architecture->flags |= UF_BOUND_ONCE;
    resolve_entity_references(entity, decls, unit_statements(architecture));
}

// Walks a unit joined for the first time in phase 1, so that the bodies its
// statements call are queued, and binds the instances it holds itself.
void first_binding_of(symbol_t* architecture, bool bind_nested) {
    scope_t* decls = unit_decls(architecture);
    stmt_t* statements = unit_statements(architecture);
    walk_phase1(decls, statements);
    if (bind_nested) add_components(decls, statements);
}

// Every aggregate element of a port actual that has no value gets a signal
// "open_actual" of its own.
void fill_open_actuals(symbol_t* instance, symbol_t* entity, scope_t* decls) {
    list_cell_t* formal = entity_ports(entity);
    for (list_cell_t* c = instance_port_map(instance); c; c = c->next, formal = formal ? formal->next : nullptr) {
        symbol_t* a = c->elem;
        if (!a || !a->payload || assoc_form(a) != 0) continue;
        symbol_t* actual = assoc_name(a);
        if (!actual || actual->kind != SK_AGGREGATE || !actual->payload) continue;
        for (auto* e = aggregate_elements(actual); e; e = e->next) {
            if (e->expr) continue;
            symbol_t* signal = new_symbol(SK_SIGNAL);
            signal->name = get_name_id("open_actual");
            set_object_type(signal, e->type ? e->type : (formal ? ident_type(formal->elem) : nullptr));
            add_to_scope(decls, signal);
            e->expr = new_expr_node();
            e->expr->leaf = signal;
        }
    }
}

stmt_t* new_statement(int32_t kind, const symbol_t* instance) {
    int32_t line = instance_line(instance);
    return new_stmt(kind, source_file_of(instance->library), line);
}

// Marks the entity's formals, which its copies get through the block's
// formal lists even when the entity does not declare them in its list.
void mark_formals(symbol_t* entity, bool mark) {
    for (list_cell_t* formals : {entity_generics(entity), entity_ports(entity)})
        for (list_cell_t* c = formals; c; c = c->next)
            if (c->elem) {
                if (mark)
                    mark_for_copy(c->elem);
                else
                    c->elem->flags &= ~SF_SUBSTITUTE;
            }
}

// An architecture that instantiates components (in its blocks and generate
// statements too) is placed as a block also when units are shared: one
// record per instance cannot name the signals of every instance of an
// enclosing shared body, so only the innermost level is shared.
bool declares_instances(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (s && (s->kind == SK_INSTANCE || declares_instances(region_decls(s)))) return true;
    }
    return false;
}

// A generate whose range or condition is not static by itself (it reads
// the instance's generics) is expanded per instance: its architecture is
// placed as a block also when units are shared.
bool has_instance_generate(stmt_t* statements) {
    for (stmt_t* s = statements ? statements->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_BLOCK && has_instance_generate(block_statements(s))) return true;
        if (s->kind != STMT_GENERATE) continue;
        bool holds = false;
        if (!generate_holds(s, {}, &holds)) return true;
        if (has_instance_generate(loop_statements(s))) return true;
    }
    return false;
}

// The instance placed as a block: the first instance of an architecture
// uses its declarations and statements, every later one copies them.
stmt_t* place_as_block(symbol_t* instance, symbol_t* entity, symbol_t* architecture, scope_t* decls,
                       stmt_t* insertion) {
    symbol_t* block = new_symbol(SK_BLOCK);
    block->name = instance->name;
    block->flags |= BF_ELABORATED | (architecture->flags & SF_VITAL_LEVEL1);
    add_to_scope(decls, block);
    // The block's maps are lists of its own (the associations are the
    // instance's): flattening appends to them and empties them.
    set_block_generic_map(block, copy_symbol_list(instance_generic_map(instance)));
    set_block_port_map(block, copy_symbol_list(instance_port_map(instance)));
    stmt_t* statement = new_statement(STMT_BLOCK, instance);
    set_block_symbol(statement, block);
    set_block_instance(statement, instance);
    stmt_t* statements = new_stmt_list();
    set_block_statements(statement, statements);

    // The top architecture's own declarations and statements are the top's:
    // an instance of it (a recursion) always gets copies.
    bool top = is_top_architecture(architecture);
    // Constants computed from generics take each instance's values in
    // declarations and statements of the instance's own; so do generates
    // over its generics when bodies are otherwise shared (-D0), and the
    // instances placed in the unit (only the innermost level is shared).
    // So does an instance whose generic actuals are computed (a call
    // returning an array gives a constant of the block's own under -D0).
    bool valued = bounds_from_unvalued_constants(unit_decls(architecture), unit_statements(architecture)) ||
                  (unit_detail == 0 && (has_instance_generate(unit_statements(architecture)) ||
                                        declares_instances(unit_decls(architecture)) ||
                                        maps_elaboration_values(entity_generics(entity), instance_generic_map(instance)) ||
                                        maps_element_by_element(instance_port_map(instance))));
    // Under -D0 every instance gets copies: the body its instances share is
    // copied from the architecture and its entity's formals when the
    // instances are flattened, and flattening a block that used them
    // itself would have given them its own generic values first.
    // Under -D1 the architecture's own declarations and statements are the
    // body that the instances placed as references share, so an instance
    // placed as a block only because it associates a port part by part
    // gets copies.
    bool part_by_part = unit_detail == 1 && maps_element_by_element(instance_port_map(instance));
    bool first = unit_detail != 0 && !top && !valued && !part_by_part && !(architecture->flags & UF_BOUND_ONCE) &&
                 !(entity->flags & UF_BOUND_ONCE);
    if (first) {
        join_entity(entity, architecture);
        entity->flags |= UF_BOUND_ONCE;
        set_block_scope(block, own_links(unit_decls(architecture)));
        set_block_generics(block, copy_symbol_list(entity_generics(entity)));
        set_block_ports(block, copy_symbol_list(entity_ports(entity)));
        statements->next = unit_statements(architecture)->next;
    } else {
        if (!top && !(architecture->flags & UF_BOUND_ONCE)) {
            join_entity(entity, architecture);
            if (unit_detail == 0 && !valued) first_binding_of(architecture, false);
        }
        scope_t* original = unit_decls(architecture);
        // With statements of its own the block also gets its own copies of
        // the architecture's subprograms and their bodies: they read this
        // instance's generics and signals and name this instance's path.
        // An instance of the top architecture (a recursion) is a block with
        // statements of its own even when other instances share bodies: a
        // shared copy of the top would hold the instances that copy it.
        const bool own_statements = unit_detail != 0 || top || valued;
        int deep = own_statements ? 1 : 0;
        mark_decls(original, deep);
        mark_formals(entity, true);
        copying_for_instance = 1;
        scope_t* copy = copy_decls(original, deep);
        copy_subtypes(original);
        redirect_decls(copy);
        set_block_scope(block, copy);
        set_block_generics(block, copy_symbol_list(entity_generics(entity)));
        set_block_ports(block, copy_symbol_list(entity_ports(entity)));
        // The top entity's generics were made constants: the instance's
        // copies are generics again, which its generic map gives values.
        if (top)
            for (list_cell_t* c = block_generics(block); c; c = c->next)
                if (c->elem && c->elem->kind == SK_CONSTANT) {
                    c->elem->kind = SK_GENERIC;
                    c->elem->flags |= 1;  // mode in
                }
        if (own_statements) {
            stmt_t* body = copy_body(unit_statements(architecture));
            statements->next = body ? body->next : nullptr;
            copy_subprogram_bodies(original, CopiedBodyPlace::kUnitList);
        }
        copying_for_instance = 0;
        mark_formals(entity, false);
        unmark_decls(original, deep);
    }

    stmt_t* nested_insertion = statements;
    if (unit_detail == 0 && !top && !valued) {
        // The block names the architecture it shares through a binding
        // statement at its head.
        block->flags |= BF_HAS_BINDING;
        symbol_t* binding_block = new_symbol(SK_BLOCK);
        binding_block->name = instance->name;
        binding_block->flags |= 3;
        set_block_port_map(binding_block, copy_symbol_list(block_port_map(block)));
        add_to_scope(decls, binding_block);
        stmt_t* binding = new_statement(STMT_INSTANCE_BINDING, instance);
        set_instance_binding_block(binding, binding_block);
        set_instance_binding_architecture(binding, architecture);
        set_instance_binding_entity(binding, entity);
        binding->next = statements->next;
        statements->next = binding;
        nested_insertion = binding;
    }
    std::vector<symbol_t*> path = instance_paths[insertion];
    path.push_back(architecture);
    instance_paths[statements] = path;
    if (nested_insertion != statements) instance_paths[nested_insertion] = path;
    std::vector<symbol_t*> blocks = instance_blocks[insertion];
    give_static_generic_actuals(block, blocks);
    blocks.push_back(block);
    instance_blocks[statements] = blocks;
    if (nested_insertion != statements) instance_blocks[nested_insertion] = blocks;

    scope_t* block_decls = block_scope(block);
    if (valued && block_decls != unit_decls(architecture))
        value_block_constants(block_decls, unit_decls(architecture), blocks);
    add_components(block_decls, nested_insertion);
    walk_phase1(block_decls, statements);
    return statement;
}

stmt_t* place_as_reference(symbol_t* instance, symbol_t* entity, symbol_t* architecture, stmt_t* insertion) {
    if (!(architecture->flags & UF_BOUND_ONCE)) {
        join_entity(entity, architecture);
        entity->flags |= UF_BOUND_ONCE;
        std::vector<symbol_t*> path = instance_paths[insertion];
        path.push_back(architecture);
        instance_paths[unit_statements(architecture)] = path;
        first_binding_of(architecture, true);
    }
    stmt_t* statement = new_statement(STMT_INSTANCE_REF, instance);
    set_instance_ref_architecture(statement, architecture);
    set_instance_ref_instance(statement, instance);
    return statement;
}

bool on_instance_path(stmt_t* insertion, const symbol_t* architecture) {
    auto found = instance_paths.find(insertion);
    if (found == instance_paths.end()) return false;
    for (const symbol_t* a : found->second)
        if (a == architecture) return true;
    return false;
}

// Whether two names of object files, with or without the default
// extension and relative or absolute, name the same file.
static bool same_object_file(std::string a, std::string b) {
    if (!has_extension(a)) a += ".an";
    if (!has_extension(b)) b += ".an";
    char* ra = realpath(a.c_str(), nullptr);
    char* rb = realpath(b.c_str(), nullptr);
    bool same = ra && rb ? std::string(ra) == rb : a == b;
    free(ra);
    free(rb);
    return same;
}

// The most recently analysed architecture of an entity when neither the
// entity's file nor the instance's knows one: the library index of the
// entity's object file names the newest file that holds one, which is
// loaded; of that file's architectures of the entity the last one is taken
// (the index does not keep the order of one file's units).
symbol_t* indexed_default_architecture(symbol_t* entity) {
    std::string object = entity->library ? ident_name(entity->library) : object_file_path;
    lib_entry_t entry = indexed_architecture(library_of_object(object), ident_name(entity->name));
    if (!entry.kind) return nullptr;
    // When the newest file is the entity's own, its architectures are
    // already loaded with it: loading the file again would make a second
    // copy of every unit in it.
    if (same_object_file(entry.object_path, object)) return nullptr;
    return latest_architecture_in(load_unit_aside(intern_name_id(entry.object_path.c_str()), false), entity->name);
}

// An instance that exists after elaboration and has no binding; one of
// the top architecture's own regions is reported as the analyzer reports
// the top's other unbound instances.
void report_unbound(const symbol_t* instance, bool in_top) {
    if (in_top && top_is_architecture) {
        print_line("Error C0188 : The architecture has unbound generics or instantiations.");
        ++error_count;
        return;
    }
    report_at(instance, std::string(format_message("C0183 : Instance %s", ident_name(instance->name))) +
                            " is not fully bound");
}

// Whether the generate and those around it in its body all make a block
// for the generics of the instances around them (a for generate of a
// range that holds inside an if generate that ends a recursion); false
// when that is not known.
bool generates_hold(stmt_t* generate, const std::vector<symbol_t*>& blocks, bool* holds) {
    for (stmt_t* g = generate; g;) {
        if (!generate_holds(g, blocks, holds)) return false;
        if (!*holds) return true;
        auto outer = enclosing_generate.find(g);
        g = outer != enclosing_generate.end() ? outer->second : nullptr;
    }
    return true;
}

// The entity of the component's name that the instance's own object file
// holds, or its library's index names: one analysed after the unit that
// instantiates the component, which the analyzer could not bind to it.
symbol_t* entity_analysed_later(const symbol_t* instance) {
    symbol_t* component = instance_unit(instance);
    if (!component || component->kind != SK_COMPONENT || component->name == ID_ANONYMOUS) return nullptr;
    if (unit_node* loaded = find_unit(SK_ENTITY, component->name, instance->library)) return loaded->symbol;
    std::string object = instance->library ? ident_name(instance->library) : object_file_path;
    std::string file = indexed_object(library_of_object(object), 'E', ident_name(component->name));
    if (file.empty() || same_object_file(file, object)) return nullptr;
    scope_t* units = load_unit_aside(intern_name_id(file.c_str()), false);
    for (decl_link_t* u = units ? units->first : nullptr; u; u = u->next)
        if (u->symbol && u->symbol->kind == SK_ENTITY && u->symbol->name == component->name) return u->symbol;
    return nullptr;
}

// An instance left unbound because the entity of its component's name was
// analysed after it is bound by default to that entity now: a binding by
// name of the component's generics and ports, through which its maps are
// routed onto the entity's formals.
word_t* bind_by_default_late(symbol_t* instance) {
    symbol_t* entity = entity_analysed_later(instance);
    if (!entity || !entity->payload) return nullptr;
    symbol_t* component = instance_unit(instance);
    symbol_t* config_spec = new_symbol(SK_CONFIG_SPEC);
    config_spec->flags = (config_spec->flags & ~(uint32_t)SF_SPEC_FORM) | 1;  // others
    set_spec_component(config_spec, component);
    auto* b = static_cast<word_t*>(alloc_node(BINDING_WORDS * sizeof(word_t)));
    b[BINDING_UNIT] = reinterpret_cast<word_t>(entity);
    b[BINDING_GENERIC_MAP] =
        reinterpret_cast<word_t>(default_binding_map(component_generics(component), entity_generics(entity)));
    b[BINDING_PORT_MAP] = reinterpret_cast<word_t>(default_binding_map(component_ports(component), entity_ports(entity)));
    set_spec_binding(config_spec, b);
    set_instance_spec(instance, config_spec);
    context_text = instance_place(instance);
    resolve_association_types(instance_port_map(instance), entity_ports(entity));
    resolve_association_types(instance_generic_map(instance), entity_generics(entity));
    associate_instance_generics(instance);
    associate_instance_ports(instance);
    context_text.clear();
    return b;
}

// Binds one instance declared in `decls`: its architecture is queued to be
// placed after `insertion` once its object file is loaded.
void bind_instance(symbol_t* instance, scope_t* decls, stmt_t* insertion) {
    word_t* binding = binding_of_instance(instance);
    symbol_t* unit = binding ? word_at(binding, BINDING_UNIT) : nullptr;
    // An entity analysed after the instance's file: that file need not be
    // newer than the entity's.
    bool late = false;
    if (!unit && (binding = bind_by_default_late(instance))) {
        unit = word_at(binding, BINDING_UNIT);
        late = true;
    }
    if (!unit) {
        // An instance exists only where the generates around it make a
        // block: one in a generate whose condition is false (or whose range
        // is null) for the generics around it, or in a generate inside
        // such a one, needs no binding.
        auto generate = generate_of_body.find(insertion);
        if (generate != generate_of_body.end()) {
            bool holds = false;
            if (!generates_hold(generate->second, instance_blocks[insertion], &holds)) {
                unbound_in_generates[{instance->library, instance_line(instance)}] = !instance_paths.count(insertion);
                return;
            }
            if (!holds) return;
            // Copies of it bound by block configurations of iterations
            // stand in its place in every iteration.
            if (bound_in_every_iteration(instance, generate->second, instance_blocks[insertion])) return;
        }
        report_unbound(instance, !instance_paths.count(insertion));
        return;
    }
    // The binding is a reference of the file that wrote it: the instance's,
    // or that of a configuration declaration, which may be newer.
    symbol_t* configuration = instance_spec(instance);
    auto note_reference = [configuration](int32_t file) {
        if (configuration)
            note_file_ref_from(configuration->library, file);
        else
            note_file_ref(file);
    };
    if (unit->library && !late) note_reference(unit->library);
    symbol_t* entity = nullptr;
    symbol_t* architecture = nullptr;
    bool indexed = false;
    if (unit->kind == SK_ENTITY) {
        entity = unit;
        architecture = word_at(binding, BINDING_ARCHITECTURE);
        // A binding that names no architecture takes the most recently
        // analysed one: the library index knows the files analysed after
        // the entity's own. Placing the instance takes its architecture from
        // the binding.
        if (!architecture && (architecture = indexed_default_architecture(entity))) {
            set_word(binding, BINDING_ARCHITECTURE, architecture);
            indexed = true;
        }
        if (!architecture && entity->payload) architecture = entity_latest_architecture(entity);
    } else if (unit->kind == SK_CONFIGURATION) {
        word_t items = reinterpret_cast<word_t>(configuration_items(unit));
        // The configuration's file refers to the architecture it configures;
        // the instance's file stays current for the instances after it.
        current_file_state saved = save_current_file();
        make_file_current(unit->library);
        architecture = elaboration_stages.make_extern_block_config(unit->name, items);
        restore_current_file(saved);
        entity = architecture_entity(architecture);
        if (!entity) return;
        set_word(binding, BINDING_UNIT, entity);
        set_word(binding, BINDING_ARCHITECTURE, architecture);
    } else {
        fatal_error("C0034 : Internal error in add_components");
    }
    if (!architecture) {
        report_at(instance, format_message("C0237 : Architecture of %s not found", ident_name(entity->name)));
        return;
    }
    check_open_generics(instance, entity);
    // An architecture found through the index is one the instance's file
    // was analysed without: that file need not be newer.
    if (!indexed && !late && architecture->library && architecture->library != unit->library)
        note_reference(architecture->library);
    if (is_pending_with(architecture, decls, insertion)) return;
    pending_entry* e = add_pending(architecture);
    e->context = decls;
    e->instance = insertion;
}

void add_nested_components(stmt_t* statements) {
    for (stmt_t* s = statements ? statements->next : nullptr; s; s = s->next) {
        if (s->kind != STMT_BLOCK && s->kind != STMT_GENERATE) continue;
        symbol_t* region = s->kind == STMT_BLOCK ? block_symbol(s) : loop_label(s);
        if (!region || !region->payload) continue;
        stmt_t* body = s->kind == STMT_BLOCK ? block_statements(s) : loop_statements(s);
        if (instance_paths.count(statements) && !instance_paths.count(body))
            instance_paths[body] = instance_paths[statements];
        if (instance_blocks.count(statements) && !instance_blocks.count(body))
            instance_blocks[body] = instance_blocks[statements];
        if (s->kind == STMT_GENERATE && generate_of_body.count(statements))
            enclosing_generate[s] = generate_of_body[statements];
        if (s->kind == STMT_GENERATE)
            generate_of_body[body] = s;
        else if (generate_of_body.count(statements))
            generate_of_body[body] = generate_of_body[statements];
        add_components(region_decls(region), body);
    }
}

}  // namespace

bool element_port_maps = false;

bool maps_element_by_element(list_cell_t* port_map) {
    for (list_cell_t* c = port_map; c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a || !a->payload || assoc_form(a) != 0) continue;
        symbol_t* actual = assoc_name(a);
        if (actual && actual->kind == SK_AGGREGATE && actual->payload) return true;
    }
    return false;
}

scope_t* own_links(scope_t* decls) {
    scope_t* out = new_scope();
    decl_link_t** tail = &out->first;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        link->symbol = l->symbol;
        *tail = link;
        tail = &link->next;
    }
    return out;
}

std::string instance_place(const symbol_t* instance) {
    std::string file = instance->library ? ident_name(instance->library) : current_file_name;
    int32_t line = instance_line(instance);
    return format_message("%s(%d)", file.c_str(), line);
}

stmt_t* unit_statements(symbol_t* unit) {
    unit_node* node = find_unit_node(unit);
    if (!node) return nullptr;
    if (!node->statements) node->statements = new_stmt_list();
    return node->statements;
}

void add_components(scope_t* decls, stmt_t* statements) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next)
        if (l->symbol && l->symbol->kind == SK_INSTANCE && l->symbol->payload) bind_instance(l->symbol, decls, statements);
    add_nested_components(statements);
}

int copy_local_insts(scope_t* decls, symbol_t* architecture, stmt_t* insertion) {
    symbol_t* loaded = find_unit_symbol(architecture);
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* instance = l->symbol;
        if (!instance || instance->kind != SK_INSTANCE || !instance->payload) continue;
        word_t* binding = binding_of_instance(instance);
        symbol_t* entity = binding ? word_at(binding, BINDING_UNIT) : nullptr;
        if (!entity) continue;  // reported when it was bound
        if (entity->kind != SK_ENTITY) fatal_error("C0034 : Internal error in copy_local_insts");
        symbol_t* bound = word_at(binding, BINDING_ARCHITECTURE);
        if (!bound && entity->payload) bound = entity_latest_architecture(entity);
        if (!bound || find_unit_symbol(bound) != loaded || placed_instances.count(instance)) continue;
        symbol_t* named = architecture_entity(loaded) ? architecture_entity(loaded) : entity;
        entity = load_architecture_entity(loaded, entity);
        set_word(binding, BINDING_ARCHITECTURE, loaded);
        // The entity the architecture's file names is in no file of the
        // library: that reference of the file is damaged (or the library
        // was changed under it).
        if (!find_unit_node(entity)) unresolved_reference(named);
        if (!find_unit_node(loaded)) fatal_error("C0034 : Internal error in copy_local_insts");
        // An architecture of another file than its entity reads the entity's
        // generics through references: they become the generics before the
        // placing below asks whether the architecture's types read them.
        if (!(loaded->flags & UF_BOUND_ONCE))
            resolve_entity_references(entity, unit_decls(loaded), unit_statements(loaded));

        context_text = instance_place(instance);
        if (on_instance_path(insertion, loaded) || is_top_architecture(loaded)) {
            // A recursion ends where the generate around the instance makes
            // no block, as the generics of the instances around it decide.
            bool holds = false;
            auto generate = generate_of_body.find(insertion);
            const std::vector<symbol_t*>& blocks = instance_blocks[insertion];
            bool known = generate != generate_of_body.end() && blocks.size() < MAX_INSTANCE_DEPTH &&
                         generates_hold(generate->second, blocks, &holds);
            if (!known) print_error("C0201 : Architecture contains an instatiation of itself");
            if (!known || !holds) {
                context_text.clear();
                continue;
            }
        }
        placed_instances.insert(instance);
        fill_open_actuals(instance, entity, decls);
        bool shared = unit_detail == 1 && !(loaded->flags & UF_ALWAYS_BLOCK) && !declares_instances(unit_decls(loaded)) &&
                      !has_instance_generate(unit_statements(loaded)) &&
                      !bounds_from_unvalued_constants(unit_decls(loaded), unit_statements(loaded)) &&
                      !maps_elaboration_values(entity_generics(entity), instance_generic_map(instance)) &&
                      !maps_element_by_element(instance_port_map(instance));
        stmt_t* statement = shared
                                ? place_as_reference(instance, entity, loaded, insertion)
                                : place_as_block(instance, entity, loaded, decls, insertion);
        insert_after(insertion, statement);
        note_placed_instance(statement, instance);
        context_text = instance_place(instance);
        process_use_list(reinterpret_cast<word_t*>(entity_context(entity)));
        process_use_list(reinterpret_cast<word_t*>(architecture_context(loaded)));
        context_text.clear();
    }
    return 1;
}

void report_unbound_in_block(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload) continue;
        if (s->kind == SK_BLOCK) {
            report_unbound_in_block(block_scope(s));
            continue;
        }
        if (s->kind != SK_INSTANCE) continue;
        word_t* binding = binding_of_instance(s);
        auto deferred = unbound_in_generates.find({s->library, instance_line(s)});
        if ((binding && word_at(binding, BINDING_UNIT)) || deferred == unbound_in_generates.end()) continue;
        bool in_top = deferred->second;
        unbound_in_generates.erase(deferred);
        report_unbound(s, in_top);
    }
}

void set_top_is_architecture(bool architecture) { top_is_architecture = architecture; }

void reset_instances() {
    unbound_in_generates.clear();
    top_is_architecture = false;
    instance_paths.clear();
    instance_blocks.clear();
    generate_of_body.clear();
    enclosing_generate.clear();
    placed_instances.clear();
    reset_iteration_configurations();
}
