// elaborate_design: reads the top object file, finds the top entity and
// architecture (directly or through a configuration), loads every unit the
// design needs, and runs the phases of the walk over the design in their
// order. What it leaves behind (the top nodes, the global unit and the two
// body lists) is what the design file writer writes.
#include "phases.h"
#include "printable_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "binding.h"  // all_generics_have_defaults

#include "design_file_writer.h"
#include "elab_evaluation.h"
#include "elab_messages.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "ident_table.h"
#include "instance_flattening.h"
#include "instance_generics.h"
#include "port_aliases.h"
#include "instances.h"
#include "lib_search.h"
#include "library_lookup.h"
#include "messages.h"
#include "object_reader.h"
#include "operand_encoding.h"
#include "output_file.h"
#include "packages.h"
#include "payload_access.h"
#include "phase_seams.h"
#include "reductions.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

// Architecture flag: the architecture is always elaborated as a block.
const uint32_t ARCHITECTURE_ALWAYS_BLOCK = 0x40;

symbol_t* entity_of(symbol_t* architecture) { return architecture_entity(architecture); }

void walk_unit(int32_t phase, scope_t* decls, stmt_t* statements) {
    elab_phase = phase;
    walk_declarations(decls);
    scan(statements);
}

// The global unit: an anonymous entity whose declaration list collects the
// types, foreign subprograms and objects of the packages the design uses.
unit_node* make_global_unit() {
    symbol_t* global = new_symbol(SK_ENTITY);
    global->name = ID_ANONYMOUS;
    set_entity_scope(global, new_scope());
    auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
    node->flags = UNIT_KEPT;
    node->symbol = global;
    global_unit = global;
    start_unit_list(node);
    return node;
}

// Pending subprograms (and external references to them) of the file just
// loaded: each body found is walked in phase 1; an entry without a body is
// dropped.
int handle_pending_subprograms() {
    pending_entry* previous = nullptr;
    for (pending_entry* e = pending_head; e;) {
        symbol_t* s = e->symbol;
        bool subprogram = s->kind == SK_SUBPROGRAM || s->kind == SK_EXTERNAL_REF;
        if (!subprogram || s->library != loading_file_id) {
            previous = e;
            e = e->next;
            continue;
        }
        int32_t key = s->kind == SK_EXTERNAL_REF ? s->id : (s->payload ? subprogram_signature_key(s) : -1);
        unit_node* body = find_body(s->name, s->library, s->unit, key);
        e = remove_pending(previous, e);
        if (body && body->scan_mark != 1) {
            body->scan_mark = 1;
            walk_phase1(ident_scope(body->symbol), body->statements);
        }
    }
    return 1;
}

// Pending architectures of the file just loaded: the architecture and its
// entity join the design and the instance waiting for them is placed.
int handle_pending_architectures() {
    int ok = 1;
    pending_entry* previous = nullptr;
    for (pending_entry* e = pending_head; e && ok;) {
        symbol_t* s = e->symbol;
        // The top file (library 0) is loaded from the start: its
        // architectures are placed whichever file was loaded last.
        if (s->kind != SK_ARCHITECTURE || (s->library != loading_file_id && s->library != 0)) {
            previous = e;
            e = e->next;
            continue;
        }
        void* context = e->context;
        void* instance = e->instance;
        remove_pending(previous, e);
        symbol_t* architecture = find_unit_symbol(s);
        if (unit_node* n = find_unit_node(architecture)) n->flags |= UNIT_KEPT;
        if (unit_node* n = find_unit_node(entity_of(architecture))) n->flags |= UNIT_KEPT;
        ok = elaboration_stages.copy_local_insts(context, architecture, instance);
        // Placing an instance may queue the architectures of the instances
        // inside it, of this file too: the queue is looked through again.
        previous = nullptr;
        e = pending_head;
    }
    return ok;
}

// Reads an object file that the elaboration opens itself, printing its name
// with the extension; its units take `library` as their library. Messages
// about its contents name the path where it was found.
scope_t* read_named_file(FILE* f, const std::string& name, const std::string& source, int32_t library) {
    current_library = library;
    loading_file_id = 0;
    print_line(format_message("loading %s", name.c_str()));
    fflush(stdout);
    char* found = find_lib_file(name.c_str());
    std::string path = found ? found : name;
    free(found);
    return read_object_file(f, path, source);
}

// Loads the object file of a top entity analysed into another file than its
// architecture and makes the architecture refer to the entity found there.
bool load_entity_file(symbol_t* architecture, symbol_t* entity) {
    std::string library = ident_name(entity->library);
    std::string name = has_extension(library) ? library : library + ".an";
    std::string source;
    FILE* f = open_object_file(name.c_str(), &source);
    if (!f) {
        print_line(format_message("Error C0142 : Can not open file %s.",
                                  printable(without_extension(library).c_str()).c_str()));
        return false;
    }
    scope_t* decls = read_named_file(f, name, source, entity->library);
    note_loaded_file(entity->library, decls);
    push_scope(decls, nullptr);
    if (symbol_t* found = elab_lookup_kind(entity->name, SK_ENTITY))
        set_architecture_entity(architecture, found);
    pop_scope();
    return true;
}

// Drops the packages, entities and architectures that were loaded but are
// not part of the design.
void drop_unkept_units() {
    unit_node* kept_tail = nullptr;
    unit_node* kept_head = nullptr;
    for (unit_node* n = unit_list; n;) {
        unit_node* next = n->next;
        int32_t kind = n->symbol ? n->symbol->kind : 0;
        bool unit = kind == SK_PACKAGE || kind == SK_ENTITY || kind == SK_ARCHITECTURE;
        if (!unit || (n->flags & UNIT_KEPT)) {
            n->next = nullptr;
            if (kept_tail)
                kept_tail->next = n;
            else
                kept_head = n;
            kept_tail = n;
        }
        n = next;
    }
    unit_list = kept_head;
    unit_list_tail = kept_tail;
}

bool is_design_unit(const unit_node* n) {
    int32_t kind = n->symbol ? n->symbol->kind : 0;
    return kind == SK_SUBPROGRAM || kind == SK_ENTITY || kind == SK_ARCHITECTURE;
}

// Marks a body walked in this phase; false when a call has walked it
// already (calls walk each body once per phase by the same mark).
bool first_walk_in_phase(unit_node* n, int32_t phase) {
    unit_node* unit = n->symbol ? find_unit_node(n->symbol) : nullptr;
    if (n->scan_mark == phase || (unit && unit->scan_mark == phase)) return false;
    n->scan_mark = phase;
    if (unit) unit->scan_mark = phase;
    return true;
}

void run_phase4() {
    elab_phase = 4;
    for (unit_node* n = unit_list; n; n = n->next) {
        if (!is_design_unit(n)) {
            scan(n->statements);
            continue;
        }
        if (n->symbol->kind == SK_SUBPROGRAM && !first_walk_in_phase(n, 4)) continue;
        walk_declarations(ident_scope(n->symbol));
        scan(n->statements);
    }
}

void run_phase2() {
    if (unit_detail == 0) {
        for (unit_node* n = unit_list; n; n = n->next) {
            int32_t kind = n->symbol ? n->symbol->kind : 0;
            if (kind == SK_ENTITY || kind == SK_ARCHITECTURE) walk_phase2(ident_scope(n->symbol), n->statements);
        }
        return;
    }
    if (unit_detail == 1) {
        for (unit_node* n = unit_list; n; n = n->next)
            if (n->symbol && n->symbol->kind == SK_ARCHITECTURE && !(n->symbol->flags & ARCHITECTURE_ALWAYS_BLOCK))
                walk_phase2(ident_scope(n->symbol), n->statements);
    }
    unit_node* global = unit_list;  // the global unit stays the first node
    walk_phase2(ident_scope(global_unit), global && global->symbol == global_unit ? global->statements : nullptr);
    walk_phase2(ident_scope(top_entity_node->symbol), top_entity_node->statements);
    walk_phase2(ident_scope(top_architecture_node->symbol), top_architecture_node->statements);
}

// One of the later phases over the top units and, unless inlining has run
// or runs now, over the bodies the design calls.
void run_late_phase(int32_t phase, bool inlined) {
    elab_phase = phase;
    for (unit_node* unit : {top_entity_node, top_architecture_node}) {
        scope_t* decls = ident_scope(unit->symbol);
        walk_declarations(decls);
        push_scope(decls, unit->symbol);
        scan(unit->statements);
        pop_scope();
    }
    if (inlined) return;
    for (unit_node* list : {body_list_a, body_list_b})
        for (unit_node* n = list; n; n = n->next)
            if (n->symbol && first_walk_in_phase(n, phase)) walk_unit(phase, ident_scope(n->symbol), n->statements);
}

// Generics of the top entity become constants holding their defaults.
void generics_to_constants(symbol_t* entity) {
    for (list_cell_t* c = entity_generics(entity); c; c = c->next) {
        symbol_t* g = c->elem;
        if (g && g->kind == SK_GENERIC) generic_to_constant(g);
    }
}

bool top_unit_found(symbol_t* top, symbol_t** entity, symbol_t** architecture, int32_t entity_name) {
    if (top->kind == SK_CONFIGURATION) {
        *architecture = elaboration_stages.make_extern_block_config(entity_name, reinterpret_cast<word_t>(configuration_items(top)));
        *entity = entity_of(*architecture);
        return *architecture && *entity;
    }
    set_top_is_architecture(true);
    // The analyzer marks a top with unbound instances as not elaborable; an
    // instance whose entity was analysed after it is bound by default here,
    // and one still unbound is reported when instances are bound. So only
    // generics without defaults refuse the top now.
    symbol_t* top_entity = entity_of(top);
    bool only_instances = top_entity && top_entity->payload && all_generics_have_defaults(entity_generics(top_entity));
    if (architecture_top_ok(top) == 0 && !only_instances) {
        print_line("Error C0188 : The architecture has unbound generics or instantiations.");
        return false;
    }
    *architecture = top;
    *entity = entity_of(top);
    if (*entity && (*entity)->library != 0) {
        if (!load_entity_file(top, *entity)) return false;
        *entity = entity_of(top);
    }
    return *entity != nullptr;
}

// The top's architecture is found through the library index of the object
// file given, like any other unit: the one named, else the most recently
// analysed architecture of the entity. When the index places it in another
// object file, that file becomes the top file.
void open_indexed_top_file(const char* entity_name_text, const char* architecture_name_text) {
    std::vector<lib_entry_t> library = library_of_object(object_file_name);
    std::string entity = ident_name(get_name_id(entity_name_text));
    std::string architecture = architecture_name_text ? ident_name(get_name_id(architecture_name_text)) : "";
    std::string found = indexed_architecture(library, entity, architecture).object_path;
    if (found.empty() || same_file(found.c_str(), object_file_path.c_str())) return;
    std::string source;
    FILE* f = open_object_file(found.c_str(), &source);
    if (!f) return;
    fclose(object_file_stream);
    object_file_stream = f;
    object_file_argument = object_file_name = object_file_path = found;
    source_file_name = source;
}

}  // namespace

void walk_phase1(scope_t* decls, stmt_t* statements) { walk_unit(1, decls, statements); }
void walk_phase2(scope_t* decls, stmt_t* statements) { walk_unit(2, decls, statements); }

stmt_t* find_sdf_instance(stmt_t* list) {
    const std::string& path = sdf_instance_path;
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) dot = path.size();
        std::string segment = path.substr(start, dot - start);
        start = dot + 1;
        if (segment.empty()) continue;
        int32_t name = get_name_id(segment.c_str());
        stmt_t* found = nullptr;
        for (stmt_t* s = list ? list->next : nullptr; s && !found; s = s->next) {
            symbol_t* block = s->kind == STMT_BLOCK && s->payload ? block_symbol(s) : nullptr;
            if (block && block->name == name) found = block_statements(s);
        }
        if (!found) fatal_error(format_message("C0195 : SDF instance path %s not found", path.c_str()));
        list = found;
    }
    return list;
}

bool elaborate_design(const char* entity_name_text, const char* architecture_name_text) {
    clear_unit_list();
    reset_inlining();
    print_line("Design elaboration:");
    unit_node* global_node = make_global_unit();
    body_list_a = body_list_b = nullptr;
    top_entity_node = top_architecture_node = nullptr;
    while (pending_head) remove_pending(nullptr, pending_head);
    clear_package_list();
    pending_handlers = {handle_pending_subprograms, process_pending_packages, handle_pending_architectures};

    int32_t entity_name = get_name_id(entity_name_text);
    int32_t architecture_name = architecture_name_text ? get_name_id(architecture_name_text) : -1;

    // The top object file, opened by the driver after its header.
    open_indexed_top_file(entity_name_text, architecture_name_text);
    intern_name_id(object_file_name.c_str());
    current_file_name = object_file_argument;
    get_file_time(&current_file_time, object_file_name.c_str());
    FILE* top_file = object_file_stream;
    object_file_stream = nullptr;
    scope_t* top_decls = read_named_file(top_file, object_file_name, source_file_name, 0);
    current_library = 0;
    push_scope(top_decls, nullptr);

    symbol_t* top = lookup_architecture(entity_name, architecture_name);
    if (!top && architecture_name == -1) top = latest_architecture_in(top_decls, entity_name);
    if (!top) {
        print_line("Error C0187 : The architecture was not found.");
        return false;
    }
    symbol_t* entity = nullptr;
    symbol_t* architecture = nullptr;
    if (!top_unit_found(top, &entity, &architecture, entity_name)) return false;
    pop_scope();
    if (opt_oa) elaboration_stages.outline_architectures(unit_list, current_library);

    generics_to_constants(entity);
    while (pending_head) remove_pending(nullptr, pending_head);
    scope_t* entity_decls = ident_scope(entity);
    push_scope(entity_decls, entity);

    process_use_list(reinterpret_cast<word_t*>(entity_context(entity)));
    process_use_list(reinterpret_cast<word_t*>(architecture_context(architecture)));

    top_entity_node = find_unit_node(entity);
    top_architecture_node = find_unit_node(architecture);
    if (!top_entity_node || !top_architecture_node) fatal_error("C0034 : Internal error: elaborate_design");
    top_entity_node->flags |= UNIT_KEPT;
    top_architecture_node->flags |= UNIT_KEPT;
    walk_phase1(entity_decls, top_entity_node->statements);
    walk_phase1(ident_scope(architecture), top_architecture_node->statements);

    elaboration_stages.add_components(entity_decls, top_entity_node->statements);
    elaboration_stages.add_components(ident_scope(architecture), top_architecture_node->statements);

    loading_file_id = 0;
    int result = resolve_pending(top_decls);

    collect_package_objects();
    drop_unkept_units();
    if (unit_list != global_node) fatal_error("C0034 : Internal error: elaborate_design");

    run_phase4();
    run_phase2();

    if (opt_sdf)
        elaboration_stages.annotate_sdf(find_sdf_instance(top_architecture_node->statements), sdf_file_name.c_str(),
                                        delay_select);

    struct late_phase {
        int32_t phase;
        bool enabled;
    };
    // Instance references and bindings name an architecture whose statements
    // the design file does not hold: phase 9 gives them their shared copies
    // also when instances are not flattened (-D1 or -D0 alone, or the
    // automatic switch).
    const late_phase late_phases[] = {{9, opt_fb || opt_fn || unit_detail <= 1 || element_port_maps}, {3, true}, {7, opt_sr != 0}, {6, opt_si != 0},
                                      {5, opt_ul != 0}};
    bool inlined = false;
    for (const late_phase& p : late_phases) {
        if (!p.enabled) continue;
        if (p.phase == 6) inlined = true;
        run_late_phase(p.phase, inlined);
        if (p.phase == 9) drop_shared_originals();
    }

    if (!inlined && opt_fs)
        for (unit_node* list : {body_list_a, body_list_b})
            for (unit_node* n = list; n; n = n->next)
                if (n->symbol && n->symbol->payload && subprogram_level(n->symbol) == 1)
                    elaboration_stages.flatten_subprogram(n);

    // Every generic of the instance blocks that keep their interfaces gets
    // its value (or becomes a run-time object) for the design file. What
    // folding declares meanwhile is not part of the design.
    push_scope(new_scope(), nullptr);
    for (unit_node* unit : {top_entity_node, top_architecture_node}) settle_instance_generics(unit->statements);
    pop_scope();
    // Ports on parts of signals become aliases of those parts, with the
    // subtypes the settled generics give them.
    for (unit_node* unit : {top_entity_node, top_architecture_node}) alias_part_ports(unit->statements);

    pop_scope();
    // Bodies whose calls were all inlined are not written; a call that
    // stayed a call still needs its body.
    if (opt_si && !inlining_kept_calls()) body_list_a = body_list_b = nullptr;
    return result != 0;
}
