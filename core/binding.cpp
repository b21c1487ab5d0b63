#include "binding.h"

#include <iterator>
#include <unordered_map>
#include <vector>

#include "analyzer_queries.h"
#include "binary_records.h"
#include "call_resolution.h"
#include "ident_table.h"
#include "lookup.h"
#include "map_checks.h"
#include "messages.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "statement_records.h"
#include "static_values.h"
#include "types.h"

int32_t current_instance_name = 0;
int32_t verbose_binding = 0;
symbol_t* binding_architecture = nullptr;

namespace {

// The table of configuration specifications. An instance is offered the
// specifications of its component newest first, but only those that can
// concern it: the `others` and `all` ones of the component, and the ones
// whose label list names the instance. Each entry keeps its place in the
// order of entry, so that both kinds are offered in the order of one list;
// looking up the labelled ones by label keeps the binding of an
// architecture's instances linear in their number.
struct spec_entry_t {
    symbol_t* config_spec;
    uint32_t order;  // entries made later come first
};

uint32_t entries_made = 0;
// `others` and `all` specifications by component name, in order of entry.
std::unordered_map<int32_t, std::vector<spec_entry_t>> specs_for_every_label;
// Labelled specifications by component name and label, in order of entry.
std::unordered_map<uint64_t, std::vector<spec_entry_t>> specs_by_label;

uint64_t label_key(int32_t component_name, int32_t label) {
    return (uint64_t)(uint32_t)component_name << 32 | (uint32_t)label;
}

word_t* binding_of(const symbol_t* config_spec) { return spec_binding(config_spec); }

bool binds_an_entity(const symbol_t* config_spec) {
    const word_t* b = binding_of(config_spec);
    return b && b[BINDING_UNIT];
}

bool label_listed(const symbol_t* config_spec, int32_t label) {
    for (word_t* cell = spec_labels(config_spec); cell; cell = reinterpret_cast<word_t*>(cell[LABEL_NEXT]))
        if ((int32_t)cell[LABEL_NAME] == label) return true;
    return false;
}

bool is_anonymous_spec(const symbol_t* s) { return s && s->kind == SK_CONFIG_SPEC && s->name == ID_ANONYMOUS; }

}  // namespace

// ---- the table of configuration specifications ----------------------------------------------

void add_config_spec(symbol_t* config_spec) {
    if (!is_anonymous_spec(config_spec)) return;
    symbol_t* component = spec_component(config_spec);
    // A configuration specification without a component is never chosen.
    if (!component) return;
    spec_entry_t entry{config_spec, entries_made++};
    switch (config_spec->flags & SF_SPEC_FORM) {
    case 1: case 2: specs_for_every_label[component->name].push_back(entry); break;
    default:
        for (word_t* cell = spec_labels(config_spec); cell; cell = reinterpret_cast<word_t*>(cell[LABEL_NEXT]))
            specs_by_label[label_key(component->name, (int32_t)cell[LABEL_NAME])].push_back(entry);
        break;
    }
}

void free_config_table() {
    specs_for_every_label.clear();
    specs_by_label.clear();
    entries_made = 0;
}

void collect_config_specs() {
    free_config_table();
    for (scope_frame_t* frame = declarative_frames; frame; frame = frame->outer)
        for (bucket_cell_t* b = frame->buckets[bucket_of(ID_ANONYMOUS)]; b; b = b->next)
            if (b->link) add_config_spec(b->link->symbol);
}

void config_spec_choice_t::offer(symbol_t* config_spec) {
    if (!is_anonymous_spec(config_spec)) return;
    symbol_t* component = spec_component(config_spec);
    if (!component || component->name != component_name || !binds_an_entity(config_spec)) return;
    switch (config_spec->flags & SF_SPEC_FORM) {
    case 0:
        if (label_listed(config_spec, label)) {
            match = label_match = config_spec;
            named = true;
        }
        break;
    case 3:
        if (label_listed(config_spec, label)) match = label_match = config_spec;
        break;
    case 1:
        if (!others) others = config_spec;
        else if (others != config_spec) report_error("C0040 : Multiple occurrences of an others specification");
        break;
    case 2:
        if (!all) {
            all = config_spec;
            match = config_spec;
        } else if (all != config_spec) {
            report_error("C0041 : Multiple occurrences of an all specification");
        }
        break;
    }
}

void config_spec_choice_t::report_conflicts() const {
    if (named && all) report_error("C0042 : Named and all specifications can not be used together");
    if (all && others) report_error("C0043 : Others and all specifications can not be used together");
}

symbol_t* match_config_spec(int32_t label, int32_t component_name) {
    config_spec_choice_t choice(label, component_name);
    static const std::vector<spec_entry_t> none;
    auto every = specs_for_every_label.find(component_name);
    auto labelled = specs_by_label.find(label_key(component_name, label));
    const std::vector<spec_entry_t>& a = every != specs_for_every_label.end() ? every->second : none;
    const std::vector<spec_entry_t>& b = labelled != specs_by_label.end() ? labelled->second : none;
    // Newest first across both lists.
    size_t i = a.size(), j = b.size();
    while (i > 0 || j > 0) {
        if (j == 0 || (i > 0 && a[i - 1].order > b[j - 1].order)) choice.offer(a[--i].config_spec);
        else choice.offer(b[--j].config_spec);
    }
    choice.report_conflicts();
    if (choice.match) return choice.match;
    if (choice.all) return choice.all;
    return choice.others;
}

namespace {

// The implicit configuration specification of a direct instantiation of an entity: its
// component is anonymous like every other implicit one, so the label alone
// would confuse instances of one label in different blocks or generates.
symbol_t* implicit_spec(int32_t label, const symbol_t* component) {
    auto labelled = specs_by_label.find(label_key(component->name, label));
    if (labelled == specs_by_label.end()) return nullptr;
    for (const spec_entry_t& e : labelled->second)
        if (spec_component(e.config_spec) == component) return e.config_spec;
    return nullptr;
}

}  // namespace

symbol_t* find_config_spec(int32_t label, int32_t component_name) {
    symbol_t* named = nullptr;
    symbol_t* all = nullptr;
    symbol_t* others = nullptr;
    for (scope_frame_t* frame = declarative_frames; frame; frame = frame->outer) {
        if (!frame->scope) continue;
        for (decl_link_t* d = frame->scope->first; d; d = d->next) {
            symbol_t* config_spec = d->symbol;
            if (!is_anonymous_spec(config_spec)) continue;
            symbol_t* component = spec_component(config_spec);
            if (!component || component->name != component_name || !binds_an_entity(config_spec)) continue;
            switch (config_spec->flags & SF_SPEC_FORM) {
            case 1: others = config_spec; break;
            case 2: all = config_spec; break;
            default:
                if (label == -1 || label_listed(config_spec, label)) named = config_spec;
                break;
            }
        }
    }
    if (named) return named;
    if (all) return all;
    return others;
}

// ---- default bindings -------------------------------------------------------------------

list_cell_t* make_assoc_list(list_cell_t* formals) {
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    for (list_cell_t* f = formals; f; f = f->next) {
        symbol_t* a = new_symbol(SK_ASSOCIATION);
        a->payload[ASSOC_FORM] = FORM_NAME;
        set_word(a, ASSOC_NAME, f->elem);
        set_word(a, ASSOC_TYPE, f->elem ? ident_type(f->elem) : nullptr);
        *tail = new_list_cell(a, nullptr);
        tail = &(*tail)->next;
    }
    return first;
}

static bool entity_has_formal(list_cell_t* formals, int32_t name) {
    for (list_cell_t* f = formals; f; f = f->next)
        if (f->elem && f->elem->name == name) return true;
    return false;
}

void match_default_binding(list_cell_t* defaults, list_cell_t* entity_formals) {
    int32_t unmatched = 0;
    list_cell_t* e = entity_formals;
    for (list_cell_t* d = defaults; d && e; d = d->next, e = e->next) {
        symbol_t* a = d->elem;
        symbol_t* formal = word(a, ASSOC_NAME);
        if (!formal || !e->elem || e->elem->name == formal->name) continue;
        set_word(a, ASSOC_FORMAL, new_list_cell(reinterpret_cast<symbol_t*>((word_t)formal->name), nullptr));
        if (!entity_has_formal(entity_formals, formal->name)) unmatched = formal->name;
    }
    if (!unmatched) return;
    if (current_instance_name)
        report_error(format_message(
            "C0120 : Couldn't create default generic/port map binding for instance %s: unmatched entity formal %s",
            ident_name(current_instance_name), ident_name(unmatched)));
    else
        report_error(format_message("C0120 : Couldn't create default generic/port map binding: unmatched entity formal %s",
                                    ident_name(unmatched)));
}

list_cell_t* default_binding_map(list_cell_t* component_formals, list_cell_t* entity_formals) {
    list_cell_t* map = make_assoc_list(component_formals);
    if (entity_formals) match_default_binding(map, entity_formals);
    return map;
}

int all_generics_have_defaults(list_cell_t* formals) {
    for (list_cell_t* f = formals; f; f = f->next)
        if (!f->elem || f->elem->kind != SK_GENERIC || !value_payload(f->elem)->default_expr) return 0;
    return 1;
}

symbol_t* default_architecture(symbol_t* entity) {
    symbol_t* architecture = entity_latest_architecture(entity);
    return architecture && architecture->library != 0 ? nullptr : architecture;
}

symbol_t* make_default_spec(symbol_t* component) {
    symbol_t* entity = lookup_kind(component->name, SK_ENTITY);
    if (!entity) {
        // The analyzer loads the entity from the working library.
        if (const AnalyzerQueries* queries = analyzer_queries()) entity = queries->load_work_entity(component->name);
    }
    if (!entity || entity->kind != SK_ENTITY) return nullptr;
    symbol_t* config_spec = define_symbol_nocheck(ID_ANONYMOUS, SK_CONFIG_SPEC);
    config_spec->flags = (config_spec->flags & ~(uint32_t)SF_SPEC_FORM) | 1;
    set_spec_labels(config_spec, nullptr);
    set_spec_component(config_spec, component);
    auto* b = static_cast<word_t*>(alloc_mem(BINDING_WORDS * sizeof(word_t)));
    b[0] = 1;
    symbol_t* architecture = default_architecture(entity);
    b[BINDING_ARCHITECTURE] = reinterpret_cast<word_t>(architecture);
    b[BINDING_UNIT] = reinterpret_cast<word_t>(architecture && architecture_entity(architecture) ? architecture_entity(architecture) : entity);
    b[BINDING_GENERIC_MAP] =
        reinterpret_cast<word_t>(default_binding_map(component_generics(component), entity_generics(entity)));
    b[BINDING_PORT_MAP] =
        reinterpret_cast<word_t>(default_binding_map(component_ports(component), entity_ports(entity)));
    set_spec_binding(config_spec, b);
    add_config_spec(config_spec);
    return config_spec;
}

void complete_binding(symbol_t* config_spec, symbol_t* component, bool default_binding) {
    word_t* b = binding_of(config_spec);
    if (!b) return;
    // A default binding to the architecture itself (a component named like
    // its entity) may be replaced by a configuration declaration, or end
    // under a generate: the elaborator decides.
    if (!default_binding && binding_architecture && word_at(b, BINDING_ARCHITECTURE) == binding_architecture)
        report_error("C0201 : Architecture contains an instatiation of itself");
    symbol_t* entity = word_at(b, BINDING_UNIT);
    if (entity && entity->kind != SK_ENTITY) entity = nullptr;
    if (!b[BINDING_GENERIC_MAP])
        b[BINDING_GENERIC_MAP] = reinterpret_cast<word_t>(
            default_binding_map(component_generics(component), entity ? entity_generics(entity) : nullptr));
    if (!b[BINDING_PORT_MAP])
        b[BINDING_PORT_MAP] = reinterpret_cast<word_t>(
            default_binding_map(component_ports(component), entity ? entity_ports(entity) : nullptr));
}

namespace {

// The routed port map followed, for each component port the binding does
// not name, by a marker naming that port and the instance's association.
list_cell_t* with_unrouted_ports(symbol_t* instance) {
    auto unrouted = unrouted_ports.find(instance);
    if (unrouted == unrouted_ports.end()) return instance_port_map(instance);
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    auto append = [&](symbol_t* s) {
        *tail = new_list_cell(s, nullptr);
        tail = &(*tail)->next;
    };
    for (list_cell_t* c = instance_port_map(instance); c; c = c->next) append(c->elem);
    for (const unrouted_port_t& u : unrouted->second) {
        symbol_t* marker = new_symbol(SK_ASSOCIATION);
        marker->payload[ASSOC_FORM] = FORM_UNROUTED_PORT;
        auto* designator = static_cast<word_t*>(alloc_node(DESIGNATOR_WORDS * sizeof(word_t)));
        designator[DESIGNATOR_NAME] = static_cast<word_t>(u.port_name);
        set_word(marker, ASSOC_FORMAL, designator);
        append(marker);
        append(u.association);
    }
    unrouted_ports.erase(unrouted);
    return first;
}

}  // namespace


// ---- the pass ---------------------------------------------------------------------------

static void bind_instance(symbol_t* instance, int* ok) {
    current_instance_name = instance->name;
    symbol_t* component = instance_unit(instance);
    symbol_t* config_spec = nullptr;
    bool default_binding = false;
    if (component && component->kind == SK_COMPONENT) {
        if (component->name == ID_ANONYMOUS) config_spec = implicit_spec(instance->name, component);
        if (!config_spec) config_spec = match_config_spec(instance->name, component->name);
        if (!config_spec) {
            config_spec = make_default_spec(component);
            default_binding = config_spec != nullptr;
        }
    }
    set_instance_spec(instance, config_spec);
    if (config_spec && (config_spec->flags & 0x1)) complete_binding(config_spec, component, default_binding);
    if (!config_spec) {
        if (verbose_binding)
            report_warning(format_message("C0007 : Unbound instance %s", ident_name(instance->name)));
        else if (*ok)
            report_warning(format_message("C0007 : Architecture has unbound instances (ex. %s)", ident_name(instance->name)));
    }
    // An instance left unbound here (a configuration declaration may bind
    // it later) does not keep the instances after it from being routed.
    *ok = *ok && config_spec != nullptr;
    if (config_spec) {
        // A configuration declaration may still supply a generic that a
        // default binding leaves open; the elaborator reports those that
        // stay open.
        map_binding_texts_t saved = map_binding_texts;
        if (default_binding) map_binding_texts.generics_left_open = nullptr;
        map_generic_binding(instance);
        map_binding_texts = saved;
        map_port_binding(instance);
    }
    if (code_file) {
        write_stmt_head(code_file, STMT_INSTANTIATION, 0);
        dump_expr(instance);
        dump_expr_list(instance_generic_map(instance));
        dump_expr_list(with_unrouted_ports(instance));
    }
    // The maps are dropped but not freed: the operand writer may still hold
    // their symbols, and a binding shared by several instances must stay
    // intact for the object file.
    set_instance_generic_map(instance, nullptr);
    set_instance_port_map(instance, nullptr);
}

namespace {

// A configuration specification binds the instances of its own declarative
// region only: those of a block or generate inside it are bound by the
// specifications of that block or generate, or by default. Entering such a
// region the table keeps only the implicit specifications of direct
// instantiations (found by their own anonymous component, wherever the
// instance lies) and takes the region's own specifications.
void enter_region_config_specs(scope_t* scope) {
    std::vector<symbol_t*> specs;
    for (decl_link_t* d = scope ? scope->first : nullptr; d; d = d->next)
        if (is_anonymous_spec(d->symbol) && spec_component(d->symbol)) specs.push_back(d->symbol);
    for (auto e = specs_for_every_label.begin(); e != specs_for_every_label.end();)
        e = e->first != ID_ANONYMOUS ? specs_for_every_label.erase(e) : std::next(e);
    for (auto e = specs_by_label.begin(); e != specs_by_label.end();)
        e = (int32_t)(e->first >> 32) != ID_ANONYMOUS ? specs_by_label.erase(e) : std::next(e);
    // Declarations are kept newest first; entered in source order.
    for (auto s = specs.rbegin(); s != specs.rend(); ++s)
        if (spec_component(*s)->name != ID_ANONYMOUS) add_config_spec(*s);
}

}  // namespace

int check_instances(scope_t* scope, bool nested) {
    int ok = 1;
    push_scope(scope, nullptr);
    decltype(specs_for_every_label) every_label;
    decltype(specs_by_label) by_label;
    if (nested) {
        every_label = specs_for_every_label;
        by_label = specs_by_label;
        enter_region_config_specs(scope);
    }
    // Declarations are kept newest first; bind them in source order.
    int count = 0;
    for (decl_link_t* d = scope ? scope->first : nullptr; d; d = d->next) ++count;
    symbol_t** in_order = static_cast<symbol_t**>(alloc_mem((count + 1) * (int32_t)sizeof(symbol_t*)));
    int i = count;
    for (decl_link_t* d = scope ? scope->first : nullptr; d; d = d->next) in_order[--i] = d->symbol;
    for (i = 0; i < count; ++i) {
        symbol_t* s = in_order[i];
        if (!s) continue;
        switch (s->kind) {
        case SK_BLOCK: ok &= check_instances(block_scope(s), true); break;
        // An instance inside a generate exists only when the generate makes
        // a block: whether it needs a binding is the elaborator's to decide.
        case SK_GENERATE_LABEL: check_instances(region_scope(s), true); break;
        case SK_REGION: ok &= check_instances(region_scope(s), true); break;
        case SK_INSTANCE: bind_instance(s, &ok); break;
        default: break;
        }
    }
    if (nested) {
        specs_for_every_label = every_label;
        specs_by_label = by_label;
    }
    pop_scope();
    return ok;
}

int check_unbound_instances(scope_t* scope) {
    collect_config_specs();
    int ok = check_instances(scope);
    current_instance_name = 0;
    free_config_table();
    return ok;
}
