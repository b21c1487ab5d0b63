#include "configurations.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "binding.h"
#include "binding_ranges.h"
#include "call_resolution.h"
#include "copying.h"
#include "elab_messages.h"
#include "elab_scopes.h"
#include "folding.h"  // OP_LEAF
#include "generic_values.h"
#include "ident_table.h"
#include "instances.h"
#include "map_checks.h"
#include "messages.h"
#include "object_writer.h"  // binding_word, config_item_word, label_cell_word
#include "operand_encoding.h"  // designator cells
#include "payload_access.h"
#include "reductions.h"
#include "subprogram_copies.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

// Instance list forms of a configuration specification (flag bits 0-1).
enum { FORM_LABELS = 0, FORM_OTHERS = 1, FORM_ALL = 2 };
int32_t list_form(const symbol_t* config_spec) { return (int32_t)(config_spec->flags & SF_SPEC_FORM); }

// The name of the configuration whose copy is being built.
std::string configuration_name;

// The configuration specifications applied by the configuration being built. They are
// kept here, not in a flag bit of the symbol: the bit the configuration
// flag would use is the object writer's "being written" mark, and a copy of
// a flagged symbol would carry it into the design file.
std::set<const symbol_t*> applied_specs;
void flag_applied(symbol_t* config_spec) { applied_specs.insert(config_spec); }
bool is_applied(const symbol_t* config_spec) { return applied_specs.count(config_spec) != 0; }

// The instances whose maps a configuration declaration routed again.
std::set<const symbol_t*> routed_instances;

// A block configuration of some iterations of a generate binds copies of
// the generate's instances: each copy is placed for the iterations the
// configuration names, the instance itself for the others. Block
// configurations of generates nested in such a one name iterations of each
// generate on the way: a copy is placed where all of them hold.
// An index given by generics is kept as written and taken when the generate
// is unrolled, where the values of the generics around it are known.
struct generate_iterations {
    int32_t generate = 0;                             // the generate's label
    std::vector<std::pair<int64_t, int64_t>> ranges;  // lowest and highest value
    std::vector<range_t*> by_generics;                // index specifications not yet evaluated
};
// The iterations of the generates around an instance, outermost first.
using iteration_path = std::vector<generate_iterations>;
struct iteration_choice {
    std::vector<iteration_path> paths;  // a copy's one path, or those of every copy
    bool excluded = false;              // placed where none of the paths holds
};
std::map<const symbol_t*, iteration_choice> instance_iterations;
// The configuration specification that binds such a copy.
std::map<const symbol_t*, symbol_t*> iteration_specs;
// What the statements placed for instances bound per iteration still say
// about the generates around them that are not yet unrolled.
std::map<const stmt_t*, iteration_choice> iteration_statements;

// The elaborator names the instance in its context text, so its routing
// messages do not.
// A generic actual that the binding does not route is dropped silently.
const map_binding_texts_t configuration_texts = {
    nullptr,
    nullptr,
    "C0055 : Formal generics without default expressions were left open",
    "C0135 : Actual %d could not be associated in component declaration",
    "C0135 : Actual %d could not be associated in configuration specification",
    "C0052 : Open ports of mode IN must have default expressions"};

// Runs one of the core's routings of an instance's map with the
// elaborator's messages.
void route_with_configuration_texts(void (*route)(symbol_t*), symbol_t* instance) {
    map_binding_texts_t saved = map_binding_texts;
    map_binding_texts = configuration_texts;
    current_instance_name = instance->name;
    route(instance);
    map_binding_texts = saved;
}

void set_context(const std::string& file, int32_t line) {
    context_text = format_message("%s(%d): Configuration %s", file.c_str(), line, configuration_name.c_str());
}

std::string file_of(int32_t library) { return library ? ident_name(library) : current_file_name; }

symbol_t* component_of(const symbol_t* config_spec) { return spec_component(config_spec); }
int32_t component_name(const symbol_t* config_spec) { return component_of(config_spec) ? component_of(config_spec)->name : 0; }
word_t* binding_of(const symbol_t* config_spec) { return spec_binding(config_spec); }

bool is_config_spec(const symbol_t* s) { return s && s->kind == SK_CONFIG_SPEC && s->name == ID_ANONYMOUS && s->payload; }

// The labels of an explicit instance list: cells {0, label id, next}.
int32_t count_labels(const symbol_t* config_spec, const symbol_t* named_in) {
    int32_t n = 0;
    for (word_t* c = spec_labels(config_spec); c; c = word_at<word_t>(c, LABEL_NEXT))
        for (word_t* d = spec_labels(named_in); d; d = word_at<word_t>(d, LABEL_NEXT))
            if (c[LABEL_NAME] && c[LABEL_NAME] == d[LABEL_NAME]) {
                ++n;
                break;
            }
    return n;
}
int32_t label_count(const symbol_t* config_spec) {
    int32_t n = 0;
    for (word_t* c = spec_labels(config_spec); c; c = word_at<word_t>(c, LABEL_NEXT))
        if (c[LABEL_NAME]) ++n;
    return n;
}

list_cell_t* copy_cells(list_cell_t* first) {
    list_cell_t* out = nullptr;
    list_cell_t** tail = &out;
    for (list_cell_t* c = first; c; c = c->next) {
        *tail = new_list_cell(c->elem, nullptr);
        tail = &(*tail)->next;
    }
    return out;
}

// Replaces the configuration specification in the link by a copy that the configured
// architecture owns: its label list, binding record and maps are its own,
// so blanking labels or merging maps leaves the architecture unchanged.
symbol_t* own_spec(decl_link_t* link) {
    symbol_t* link_original = link->symbol;
    symbol_t* copy = clone_symbol(link->symbol);
    word_t* labels = nullptr;
    word_t** tail = &labels;
    for (word_t* c = spec_labels(link->symbol); c; c = word_at<word_t>(c, LABEL_NEXT)) {
        auto* cell = static_cast<word_t*>(alloc_node(LABEL_CELL_WORDS * sizeof(word_t)));
        cell[LABEL_NAME] = c[LABEL_NAME];
        *tail = cell;
        tail = reinterpret_cast<word_t**>(&cell[LABEL_NEXT]);
    }
    set_spec_labels(copy, labels);
    if (word_t* binding = binding_of(link->symbol)) {
        auto* own = static_cast<word_t*>(alloc_node(BINDING_WORDS * sizeof(word_t)));
        for (int i = 0; i < BINDING_WORDS; ++i) own[i] = binding[i];
        own[BINDING_GENERIC_MAP] = reinterpret_cast<word_t>(copy_cells(word_at<list_cell_t>(binding, BINDING_GENERIC_MAP)));
        own[BINDING_PORT_MAP] = reinterpret_cast<word_t>(copy_cells(word_at<list_cell_t>(binding, BINDING_PORT_MAP)));
        set_spec_binding(copy, own);
    }
    link->symbol = copy;
    if (is_applied(link_original)) flag_applied(copy);
    return copy;
}

// ---- component configurations over configuration specifications ----

// A component configuration with an entity aspect replaces what the
// architecture's configuration specifications of the same component said.
void apply_over_specs(scope_t* decls, symbol_t* configured) {
    int32_t form = list_form(configured);
    for (decl_link_t** l = &decls->first; *l;) {
        symbol_t* config_spec = (*l)->symbol;
        if (!is_config_spec(config_spec) || config_spec == configured || component_name(config_spec) != component_name(configured)) {
            l = &(*l)->next;
            continue;
        }
        bool has_entity = binding_of(config_spec) && binding_of(config_spec)[BINDING_UNIT];
        bool remove = false;
        switch (list_form(config_spec)) {
        case FORM_LABELS:
            if (form == FORM_ALL) {
                remove = true;
            } else {
                config_spec = own_spec(*l);
                for (word_t* c = spec_labels(config_spec); c; c = word_at<word_t>(c, LABEL_NEXT))
                    for (word_t* d = spec_labels(configured); d; d = word_at<word_t>(d, LABEL_NEXT))
                        if (c[LABEL_NAME] == d[LABEL_NAME]) c[LABEL_NAME] = 0;
            }
            break;
        case FORM_OTHERS:
            remove = form == FORM_ALL || form == FORM_OTHERS || !has_entity;
            break;
        case FORM_ALL:
            remove = form == FORM_ALL || !has_entity;
            break;
        default:
            break;
        }
        if (remove)
            *l = (*l)->next;
        else
            l = &(*l)->next;
    }
}

// The position of the formal in the component's list, or -1.
int32_t formal_position(list_cell_t* formals, int32_t name) {
    int32_t i = 0;
    for (list_cell_t* f = formals; f; f = f->next, ++i)
        if (f->elem && f->elem->name == name) return i;
    return -1;
}

int32_t designator(const symbol_t* association) {
    const word_t* part = assoc_formal(association);
    return part ? (int32_t)part[DESIGNATOR_NAME] : 0;
}

// Merges the associations of an incremental binding into one map of the
// primary binding. Ports that are not open cannot be rebound.
void merge_map(list_cell_t** primary, list_cell_t* incremental, list_cell_t* formals, const symbol_t* component,
               bool ports) {
    const char* component_text = ident_name(component->name);
    int32_t i = 0;
    for (list_cell_t* c = incremental; c; c = c->next, ++i) {
        symbol_t* a = c->elem;
        if (!a) continue;
        int32_t name = designator(a);
        int32_t position = name ? formal_position(formals, name) : i;
        if (name && position < 0) {
            print_error(format_message("C0218 : %s is not a formal of component %s", ident_name(name), component_text));
            continue;
        }
        list_cell_t* formal = formals;
        for (int32_t k = 0; formal && k < position; ++k) formal = formal->next;
        if (!formal || !formal->elem) {
            print_error(format_message("C0219 : binding indication contains more actuals then formals in component %s",
                                       component_text));
            continue;
        }
        symbol_t* target = formal->elem;
        list_cell_t* existing = nullptr;
        int32_t k = 0;
        for (list_cell_t* p = *primary; p && !existing; p = p->next, ++k) {
            if (!p->elem) continue;
            int32_t named = designator(p->elem);
            if (named ? named == target->name : k == position) existing = p;
        }
        if (!existing) {
            // After the primary associations, which may be positional.
            list_cell_t** tail = primary;
            while (*tail) tail = &(*tail)->next;
            *tail = new_list_cell(a, nullptr);
            continue;
        }
        if (ports && assoc_form(existing->elem) != FORM_OPEN) {
            print_error(format_message("C0220 : Formal port %s cannot be rebound in incremental binding of %s",
                                       ident_name(target->name), component_text));
            continue;
        }
        // The primary association keeps its formal; it takes the new actual.
        symbol_t* merged = clone_symbol(existing->elem);
        for (int w : {ASSOC_FORM, ASSOC_EXPR, ASSOC_NAME, ASSOC_TYPE}) merged->payload[w] = a->payload[w];
        existing->elem = merged;
    }
}

// A configuration specification merged with incremental bindings (its
// configured copy): the configuration specification the analyzer routed instances
// through, and the incremental bindings.
struct incremental_merge {
    const symbol_t* primary = nullptr;
    std::vector<const symbol_t*> incrementals;
};
std::map<const symbol_t*, incremental_merge> incremental_merges;

void merge_into(decl_link_t* link, symbol_t* incremental) {
    incremental_merge merge;
    auto earlier = incremental_merges.find(link->symbol);
    if (earlier != incremental_merges.end()) merge = earlier->second;
    else merge.primary = link->symbol;
    merge.incrementals.push_back(incremental);
    symbol_t* config_spec = own_spec(link);
    incremental_merges[config_spec] = merge;
    word_t* primary = binding_of(config_spec);
    word_t* extra = binding_of(incremental);
    symbol_t* component = component_of(config_spec);
    if (!primary || !extra || !component) return;
    // The formals of a binding's maps are the bound entity's, of which the
    // component may declare fewer.
    symbol_t* entity = word_at(primary, BINDING_UNIT);
    bool of_entity = entity && entity->kind == SK_ENTITY && entity->payload;
    merge_map(reinterpret_cast<list_cell_t**>(&primary[BINDING_GENERIC_MAP]), word_at<list_cell_t>(extra, BINDING_GENERIC_MAP),
              of_entity ? entity_generics(entity) : component_generics(component), component, false);
    merge_map(reinterpret_cast<list_cell_t**>(&primary[BINDING_PORT_MAP]), word_at<list_cell_t>(extra, BINDING_PORT_MAP),
              of_entity ? entity_ports(entity) : component_ports(component), component, true);
    flag_applied(config_spec);
}

// A component configuration without an entity aspect adds to the primary
// binding that a configuration specification made.
void apply_incremental(scope_t* decls, symbol_t* incremental) {
    int32_t form = list_form(incremental);
    if (form == FORM_OTHERS) {
        print_error("C0217 : Cannot apply incremental binding to others");
        return;
    }
    for (decl_link_t* l = decls->first; l; l = l->next) {
        symbol_t* config_spec = l->symbol;
        if (!is_config_spec(config_spec) || config_spec == incremental || component_name(config_spec) != component_name(incremental))
            continue;
        if (form == FORM_ALL) {
            merge_into(l, incremental);
            continue;
        }
        int32_t spec_form = list_form(config_spec);
        if (spec_form == FORM_OTHERS || spec_form == FORM_ALL) {
            print_error("C0216 : Cannot apply incremental binding to a partial primary binding");
            return;
        }
        if (spec_form != FORM_LABELS) continue;
        int32_t named = count_labels(config_spec, incremental);
        if (named == 0) continue;
        if (named != label_count(config_spec)) {
            print_error("C0216 : Cannot apply incremental binding to a partial primary binding");
            continue;
        }
        merge_into(l, incremental);
    }
}

// ---- the configured copy ----

// The items of a block configuration in source order (the chain holds them
// last first).
std::vector<word_t*> items_in_order(word_t* node) {
    std::vector<word_t*> items;
    for (word_t* item = word_at<word_t>(node, CONFIG_NESTED); item; item = word_at<word_t>(item, CONFIG_NEXT))
        items.insert(items.begin(), item);
    return items;
}

// The architecture a nested block configuration configures becomes a
// configured copy, stored as the binding's architecture.
void configure_bound_unit(symbol_t* config_spec, word_t* item) {
    word_t* nested = word_at<word_t>(item, CONFIG_NESTED);
    if (!nested) return;
    std::string saved = configuration_name;
    symbol_t* copy = make_extern_block_config(ID_ANONYMOUS, reinterpret_cast<word_t>(nested));
    configuration_name = saved;
    word_t* binding = binding_of(config_spec);
    if (binding && copy) binding[BINDING_ARCHITECTURE] = reinterpret_cast<word_t>(copy);
}

// The component configurations of a nested block configuration go into the
// declarations of the block it names. One with an entity aspect replaces
// the block's own configuration specifications of its component as at the top level: the
// default binding the block got (`others`) would clash with it.
// The block (or generate) of the enclosing declarations that a nested block
// configuration names: a configuration analysed from another file than the
// architecture names it by a symbol of its own file.
symbol_t* enclosing_region(scope_t* enclosing, symbol_t* block) {
    for (decl_link_t* l = enclosing && block ? enclosing->first : nullptr; l; l = l->next)
        if (l->symbol && l->symbol->name == block->name && l->symbol->kind == block->kind) return l->symbol;
    return block;
}

bool names_instance(const symbol_t* config_spec, const symbol_t* instance) {
    symbol_t* component = instance_unit(instance);
    if (!component || component->name != component_name(config_spec)) return false;
    if (list_form(config_spec) != FORM_LABELS) return true;
    for (word_t* c = spec_labels(config_spec); c; c = word_at<word_t>(c, LABEL_NEXT))
        if (c[LABEL_NAME] == instance->name) return true;
    return false;
}

// The iterations of a generate that the index specification of a block
// configuration names.
generate_iterations iterations_of(const symbol_t* generate, range_t* range) {
    generate_iterations named;
    named.generate = generate->name;
    static_bounds bounds;
    if (!static_range_bounds(copy_range(range), &bounds))
        named.by_generics.push_back(range);
    else if (bounds.count() > 0)
        named.ranges.push_back({std::min(bounds.left, bounds.right), std::max(bounds.left, bounds.right)});
    return named;
}

// The component configurations of a block configuration of some iterations
// of a generate: every instance of the generate they name gets a copy bound
// by them for those iterations.
void apply_iteration_configuration(word_t* node, scope_t* decls, const iteration_path& named) {
    std::vector<symbol_t*> instances;
    for (decl_link_t* l = decls->first; l; l = l->next)
        if (l->symbol && l->symbol->kind == SK_INSTANCE && l->symbol->payload && !iteration_specs.count(l->symbol))
            instances.push_back(l->symbol);
    // `others` takes the instances no component configuration of this
    // block configuration names by label.
    std::set<const symbol_t*> labelled;
    for (word_t* item : items_in_order(node)) {
        symbol_t* config_spec = word_at(item, CONFIG_SYMBOL);
        if (config_spec && config_spec->kind == SK_CONFIG_SPEC && list_form(config_spec) == FORM_LABELS)
            for (symbol_t* instance : instances)
                if (names_instance(config_spec, instance)) labelled.insert(instance);
    }
    for (word_t* item : items_in_order(node)) {
        symbol_t* config_spec = word_at(item, CONFIG_SYMBOL);
        if (config_spec && config_spec->kind != SK_CONFIG_SPEC) {
            // A block configuration of a block statement or a generate
            // inside: its component configurations bind the instances there
            // for the same iterations, and of an inner generate for the
            // iterations it names as well.
            symbol_t* region = enclosing_region(decls, config_spec);
            scope_t* inner = region && (region->kind == SK_BLOCK || region->kind == SK_GENERATE_LABEL)
                                 ? ident_scope(region)
                                 : nullptr;
            range_t* range = word_at<range_t>(item, CONFIG_RANGE);
            if (!inner || (range && region->kind != SK_GENERATE_LABEL)) continue;
            iteration_path path = named;
            if (range) path.push_back(iterations_of(region, range));
            apply_iteration_configuration(item, inner, path);
            continue;
        }
        if (!config_spec) continue;
        flag_applied(config_spec);
        configure_bound_unit(config_spec, item);
        for (symbol_t* instance : instances) {
            if (!names_instance(config_spec, instance)) continue;
            if (list_form(config_spec) == FORM_OTHERS && labelled.count(instance)) continue;
            symbol_t* copy = clone_symbol(instance);
            add_to_scope(decls, copy);
            iteration_specs[copy] = config_spec;
            instance_iterations[copy].paths.push_back(named);
            iteration_choice& others = instance_iterations[instance];
            others.paths.push_back(named);
            others.excluded = true;
        }
    }
}

void apply_block_configuration(word_t* node, scope_t* enclosing) {
    symbol_t* block = enclosing_region(enclosing, word_at(node, CONFIG_SYMBOL));
    scope_t* decls = block ? ident_scope(block) : nullptr;
    range_t* range = word_at<range_t>(node, CONFIG_RANGE);
    if (range && decls && block->kind == SK_GENERATE_LABEL) {
        apply_iteration_configuration(node, decls, {iterations_of(block, range)});
        return;
    }
    for (word_t* item : items_in_order(node)) {
        symbol_t* config_spec = word_at(item, CONFIG_SYMBOL);
        if (config_spec && config_spec->kind == SK_CONFIG_SPEC) {
            flag_applied(config_spec);
            word_t* binding = binding_of(config_spec);
            if (decls && binding && binding[BINDING_UNIT]) apply_over_specs(decls, config_spec);
            if (decls) add_to_scope(decls, config_spec);
            configure_bound_unit(config_spec, item);
        } else {
            apply_block_configuration(item, decls);
        }
    }
}

// Where the config_spec that binds a component configuration without binding of
// its own lies: when the component configuration configures the bound
// architecture, the copy's configuration specification of that component is made the
// copy's own, so that its architecture can be set to the configured one.
symbol_t* spec_for_unbound(scope_t* decls, symbol_t* configured, word_t* item) {
    if (!word_at<word_t>(item, CONFIG_NESTED)) return configured;
    for (decl_link_t* l = decls->first; l; l = l->next)
        if (is_config_spec(l->symbol) && component_name(l->symbol) == component_name(configured) &&
            binding_of(l->symbol))
            return own_spec(l);
    return configured;
}


// The configuration specification of an instance of a configured copy: one
// of the instance's own declarative region (the innermost frame), as a
// binding clause binds the instances of its region only, not those of the
// blocks and generates inside it. A direct instantiation of an entity has an
// anonymous component of its own and an implicit binding clause naming it,
// declared in the architecture: that one binds it, found by the component
// itself, since the label and the anonymous name would also take the
// implicit binding clause of an instance of the same label elsewhere.
symbol_t* configuring_spec(int32_t label, const symbol_t* component) {
    if (component->name == ID_ANONYMOUS) {
        for (scope_frame_t* f = declarative_frames; f; f = f->outer)
            for (decl_link_t* d = f->scope ? f->scope->first : nullptr; d; d = d->next)
                if (is_config_spec(d->symbol) && component_of(d->symbol) == component) return d->symbol;
        return nullptr;
    }
    scope_frame_t* own = declarative_frames;
    config_spec_choice_t choice(label, component->name);
    for (decl_link_t* d = own && own->scope ? own->scope->first : nullptr; d; d = d->next) choice.offer(d->symbol);
    choice.report_conflicts();
    if (choice.label_match) return choice.label_match;
    return choice.all ? choice.all : choice.others;
}

// The line a component configuration's messages carry: the analyzer keeps
// no line for the item itself, so it is the first line of an instance the
// item configures (the instances its labels name, or for `others` and `all`
// every instance of its component); 0 when it configures none.
int32_t item_line(scope_t* decls, const symbol_t* config_spec) {
    int32_t line = 0;
    for (decl_link_t* l = decls->first; l; l = l->next) {
        symbol_t* instance = l->symbol;
        if (!instance || instance->kind != SK_INSTANCE || !instance->payload) continue;
        symbol_t* component = instance_unit(instance);
        if (!component || component->name != component_name(config_spec)) continue;
        bool named = list_form(config_spec) != FORM_LABELS;
        for (word_t* c = spec_labels(config_spec); c && !named; c = word_at<word_t>(c, LABEL_NEXT))
            named = c[LABEL_NAME] == instance->name;
        int32_t at_line = instance_line(instance);
        if (named && at_line > 0 && (line == 0 || at_line < line)) line = at_line;
    }
    return line;
}

list_cell_t* default_map(list_cell_t* formals) { return formals ? make_assoc_list(formals) : nullptr; }

// The analyzer routed the instance's maps through the binding it found
// (a configuration specification, or the default binding): each map lists the
// associations of that entity's formals in order, without formal
// designators. A configuration declaration binding another way routes the
// maps of the component's formals again: each component formal takes the
// association of the entity formal the earlier binding gave it to; one that
// binding left out, the instance's actual kept apart for it (a port), else
// `unrouted` (null: left as it is). Null when the routed map cannot be read
// back so (a binding reading parts of component formals).
list_cell_t* unrouted_map(list_cell_t* routed, list_cell_t* component_formals, list_cell_t* binding_map,
                          list_cell_t* entity_formals, const std::vector<unrouted_port_t>* kept_apart,
                          list_cell_t* (*unrouted)(symbol_t* formal)) {
    std::vector<symbol_t*> by_entity_formal;
    list_cell_t* e = entity_formals;
    for (list_cell_t* c = routed; c; c = c->next, e = e->next) {
        if (!e || !c->elem || !c->elem->payload || assoc_formal(c->elem)) return nullptr;
        by_entity_formal.push_back(c->elem);
    }
    if (e || by_entity_formal.empty()) return nullptr;
    for (list_cell_t* c = binding_map; c; c = c->next)
        if (c->elem && c->elem->payload && assoc_form(c->elem) == FORM_NAME && assoc_name(c->elem) &&
            assoc_name(c->elem)->kind == SK_AGGREGATE)
            return nullptr;
    list_cell_t* out = nullptr;
    list_cell_t** tail = &out;
    for (list_cell_t* f = component_formals; f; f = f->next) {
        if (!f->elem) return nullptr;
        symbol_t* association = nullptr;
        int32_t position = 0;
        if (symbol_t* through = binding_association_of(binding_map, f->elem, &position)) {
            symbol_t* formal = find_assoc(entity_formals, through, position);
            int32_t index = 0;
            for (list_cell_t* g = entity_formals; g && g->elem != formal; g = g->next) ++index;
            if (formal && index < (int32_t)by_entity_formal.size()) association = by_entity_formal[index];
        }
        for (const unrouted_port_t& u : kept_apart ? *kept_apart : std::vector<unrouted_port_t>{})
            if (!association && u.port_name == f->elem->name) association = u.association;
        list_cell_t* cell = association ? new_list_cell(association, nullptr) : unrouted(f->elem);
        *tail = cell;
        tail = &cell->next;
    }
    return out;
}

// A component generic the earlier binding did not route names itself: its
// value is the component's default. A port is open.
list_cell_t* unrouted_generic(symbol_t* generic) { return default_map(new_list_cell(generic, nullptr)); }
list_cell_t* unrouted_port(symbol_t*) { return new_association(FORM_OPEN, nullptr, nullptr, nullptr); }

void unroute_maps(symbol_t* instance, const symbol_t* original, symbol_t* component, const symbol_t* previous) {
    word_t* binding = previous ? binding_of(previous) : nullptr;
    symbol_t* entity = binding ? word_at(binding, BINDING_UNIT) : nullptr;
    if (!entity || entity->kind != SK_ENTITY || !component) return;
    if (list_cell_t* generics = unrouted_map(instance_generic_map(instance), component_generics(component),
                                             word_at<list_cell_t>(binding, BINDING_GENERIC_MAP),
                                             entity_generics(entity), nullptr, unrouted_generic))
        set_instance_generic_map(instance, generics);
    auto kept = unrouted_ports.find(original);
    if (list_cell_t* ports = unrouted_map(instance_port_map(instance), component_ports(component),
                                          word_at<list_cell_t>(binding, BINDING_PORT_MAP), entity_ports(entity),
                                          kept == unrouted_ports.end() ? nullptr : &kept->second, unrouted_port))
        set_instance_port_map(instance, ports);
}

// The cell of a map in the formals' order that an association of an
// incremental binding addresses (by its formal's name, else by its
// position); null when there is none.
list_cell_t* addressed_cell(list_cell_t* map, list_cell_t* formals, const symbol_t* association, int32_t position) {
    int32_t name = designator(association);
    if (name) position = formal_position(formals, name);
    list_cell_t* cell = position < 0 ? nullptr : map;
    for (int32_t k = 0; cell && k < position; ++k) cell = cell->next;
    return cell;
}

// The routed port map of an instance with the associations an incremental
// binding adds: each entity port it names, left open by the primary
// binding, takes the instance's actual of the component port given as its
// actual (kept apart when the instance was routed), or the binding's own
// actual when that is no component port. Null when a component port the
// binding names was routed to another entity port as well.
list_cell_t* incremental_port_map(symbol_t* instance, const symbol_t* original, list_cell_t* routed,
                                  list_cell_t* added, symbol_t* entity) {
    list_cell_t* map = copy_cells(routed);
    const std::vector<unrouted_port_t>* unrouted = nullptr;
    auto found = unrouted_ports.find(original);
    if (found != unrouted_ports.end()) unrouted = &found->second;
    symbol_t* component = instance_unit(instance);
    int32_t i = 0;
    for (list_cell_t* c = added; c; c = c->next, ++i) {
        symbol_t* a = c->elem;
        if (!a || !a->payload) continue;
        list_cell_t* cell = addressed_cell(map, entity_ports(entity), a, i);
        // Reported where the maps were merged.
        if (!cell || (cell->elem && cell->elem->payload && assoc_form(cell->elem) != FORM_OPEN)) continue;
        symbol_t* local = assoc_form(a) == FORM_NAME ? assoc_name(a) : nullptr;
        bool component_port = false;
        for (list_cell_t* p = component ? component_ports(component) : nullptr; p && local; p = p->next)
            component_port = component_port || (p->elem && p->elem->name == local->name);
        symbol_t* actual = nullptr;
        if (component_port) {
            bool kept = false;
            for (const unrouted_port_t& u : unrouted ? *unrouted : std::vector<unrouted_port_t>{})
                if (u.port_name == local->name) {
                    actual = clone_symbol(u.association);
                    kept = true;
                }
            // Routed to another entity port too, or left open by the instance.
            if (!kept) {
                int32_t position = 0;
                for (list_cell_t* p = component_ports(component); p; p = p->next)
                    if (p->elem && p->elem->name == local->name &&
                        binding_association_of(word_at<list_cell_t>(binding_of(instance_spec(original)), BINDING_PORT_MAP),
                                               p->elem, &position))
                        return nullptr;
                continue;
            }
        } else {
            actual = clone_symbol(a);
        }
        set_word(actual->payload, payload_word::assoc_formal, nullptr);
        cell->elem = actual;
    }
    return map;
}

// An instance the analyzer routed through a configuration specification
// that a configuration declaration adds to (incremental binding): the
// routed generic map takes the added associations at their entity
// generics, the routed port map those of added ports. False when the
// routed maps cannot take them so.
bool add_incremental_bindings(symbol_t* instance, const symbol_t* original, symbol_t* config_spec,
                              const symbol_t* previous) {
    auto merged = incremental_merges.find(config_spec);
    if (merged == incremental_merges.end() || merged->second.primary != previous) return false;
    for (const symbol_t* incremental : merged->second.incrementals)
        if (!binding_of(incremental)) return false;
    symbol_t* entity = bound_entity(binding_of(config_spec));
    if (!entity) return false;
    list_cell_t* ports = instance_port_map(instance);
    for (const symbol_t* incremental : merged->second.incrementals) {
        list_cell_t* added = word_at<list_cell_t>(binding_of(incremental), BINDING_PORT_MAP);
        if (added && !(ports = incremental_port_map(instance, original, ports, added, entity))) return false;
    }
    list_cell_t* map = copy_cells(instance_generic_map(instance));
    set_instance_spec(instance, config_spec);
    for (const symbol_t* incremental : merged->second.incrementals) {
        int32_t i = 0;
        for (list_cell_t* c = word_at<list_cell_t>(binding_of(incremental), BINDING_GENERIC_MAP); c; c = c->next, ++i) {
            symbol_t* a = c->elem;
            if (!a || !a->payload) continue;
            list_cell_t* cell = addressed_cell(map, entity_generics(entity), a, i);
            if (!cell) continue;  // reported where the maps were merged
            symbol_t* added = clone_symbol(a);
            set_word(added->payload, payload_word::assoc_formal, nullptr);
            if (assoc_form(added) != FORM_NAME)
                set_word(added->payload, payload_word::assoc_expr, subst_instance_generics(assoc_expr(added), instance));
            cell->elem = added;
        }
    }
    set_instance_generic_map(instance, map);
    set_instance_port_map(instance, ports);
    return true;
}

// The declaration that an external reference names in a package of its
// object file (a library file already loaded), or null.
symbol_t* package_declaration(const symbol_t* ref) {
    scope_t* units = load_unit_aside(ref->library, false);
    for (decl_link_t* u = units ? units->first : nullptr; u; u = u->next) {
        symbol_t* package = u->symbol;
        if (!package || package->kind != SK_PACKAGE || package->name != ref->unit) continue;
        scope_t* decls = ident_scope(package);
        for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next)
            if (l->symbol && l->symbol->name == ref->name && l->symbol->kind != SK_EXTERNAL_REF) return l->symbol;
    }
    return nullptr;
}

// A configuration analysed from a file of its own reads the component's
// generics in its binding's expressions (G => G + 100) through references
// of its own file: they become the generics of the component the instance
// is declared with, as in a configuration of the architecture's own file.
void read_component_generic(symbol_t** name, symbol_t* component) {
    if (!*name || ((*name)->kind != SK_EXTERNAL_REF && (*name)->kind != SK_GENERIC)) return;
    for (list_cell_t* g = component_generics(component); g; g = g->next)
        if (g->elem && g->elem != *name && g->elem->name == (*name)->name) *name = g->elem;
}
void read_component_generics(expr_t* e, symbol_t* component) {
    if (!e) return;
    if (e->op == OP_LEAF && e->leaf && e->leaf->kind == SK_CALL) {
        // mix(G, K): the actuals of a call read them too
        for (list_cell_t* c = call_args(e->leaf); c; c = c->next) {
            symbol_t* a = c->elem;
            if (!a || !a->payload) continue;
            if (assoc_form(a) == FORM_EXPR) {
                read_component_generics(assoc_expr(a), component);
            } else if (assoc_form(a) == FORM_NAME) {
                symbol_t* name = assoc_name(a);
                read_component_generic(&name, component);
                set_word(a->payload, payload_word::assoc_name, name);
            }
        }
    }
    if (e->op == OP_LEAF) read_component_generic(&e->leaf, component);
    read_component_generics(e->left, component);
    read_component_generics(e->right, component);
}

// The declaration an external reference names: in the design, else in a
// package of its object file not yet loaded into the design.
symbol_t* referenced_declaration(symbol_t* ref) {
    symbol_t* target = counterpart_in_design(ref);
    return target ? target : package_declaration(ref);
}

// A file that uses a package holds its own copy of a deferred constant of
// the package, without the value the package's body gives it.
bool is_deferred_constant_copy(const symbol_t* s) { return s->library != 0 && is_uncompleted_deferred_constant(s); }

// The declaration of another file an actual names: through a reference, or
// through the copy of a deferred constant, whose package declaration the
// body completed when it was loaded.
symbol_t* actual_declaration(symbol_t* actual) {
    if (actual->kind == SK_EXTERNAL_REF) return referenced_declaration(actual);
    if (is_deferred_constant_copy(actual)) {
        symbol_t* declared = package_declaration(actual);
        if (declared && declared != actual && !is_deferred_constant_copy(declared)) return declared;
    }
    return nullptr;
}

// The actuals of an instance's map read declarations of other files (a
// constant of a package analysed before) through references of the
// instance's file: routed again here, before the design's references are
// resolved, they read the loaded declarations.
void resolve_actual_references(list_cell_t* map);
void resolve_actual_references(expr_t* e) {
    if (!e) return;
    if (e->op == OP_LEAF && e->leaf && e->leaf->kind == SK_CALL) {
        // a call of a package's function: the function is read from the
        // loaded package too, so that its purity and body are known
        symbol_t* call = e->leaf;
        if (symbol_t* f = call_subprogram(call); f && f->kind == SK_EXTERNAL_REF)
            if (symbol_t* target = referenced_declaration(f)) set_call_subprogram(call, target);
        resolve_actual_references(call_args(call));
    } else if (e->op == OP_LEAF && e->leaf) {
        if (symbol_t* target = actual_declaration(e->leaf)) e->leaf = target;
    }
    resolve_actual_references(e->left);
    resolve_actual_references(e->right);
}
void resolve_actual_references(list_cell_t* map) {
    for (list_cell_t* c = map; c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a || !a->payload) continue;
        if (assoc_form(a) == FORM_NAME) {
            symbol_t* actual = assoc_name(a);
            symbol_t* target = actual ? actual_declaration(actual) : nullptr;
            if (target) set_word(a->payload, payload_word::assoc_name, target);
        } else if (assoc_form(a) != FORM_OPEN) {
            resolve_actual_references(assoc_expr(a));
        }
    }
}

void configure_instance(decl_link_t* link) {
    symbol_t* original = link->symbol;
    symbol_t* instance = clone_symbol(original);
    link->symbol = instance;
    set_context(file_of(instance->library), instance_line(instance));
    symbol_t* component = instance_unit(instance);
    symbol_t* config_spec = nullptr;
    auto chosen = instance_iterations.find(original);
    if (chosen != instance_iterations.end()) instance_iterations[instance] = chosen->second;
    auto by_iteration = iteration_specs.find(original);
    if (by_iteration != iteration_specs.end()) config_spec = by_iteration->second;
    else if (component) config_spec = configuring_spec(instance->name, component);
    if (config_spec) {
        // A binding without a map associates each formal of the bound
        // entity with the component's formal of the same name.
        word_t* binding = binding_of(config_spec);
        symbol_t* bound = binding ? bound_entity(binding) : nullptr;
        current_instance_name = instance->name;
        if (binding && !binding[BINDING_GENERIC_MAP] && component_generics(component))
            binding[BINDING_GENERIC_MAP] = reinterpret_cast<word_t>(
                default_binding_map(component_generics(component), bound ? entity_generics(bound) : nullptr));
        if (binding && !binding[BINDING_PORT_MAP] && component_ports(component))
            binding[BINDING_PORT_MAP] = reinterpret_cast<word_t>(
                default_binding_map(component_ports(component), bound ? entity_ports(bound) : nullptr));
        // A configuration analysed from a file of its own names a copy of
        // the component that its file holds, whose port types read the
        // component's generics through references no loaded unit declares:
        // the configuration specification takes the component the instance is declared with.
        if (component && component->kind == SK_COMPONENT && component_of(config_spec) != component)
            set_word(config_spec->payload, payload_word::spec_component, component);
        if (binding && component) {
            for (list_cell_t* c = word_at<list_cell_t>(binding, BINDING_GENERIC_MAP); c; c = c->next)
                if (c->elem && c->elem->payload && assoc_form(c->elem) == FORM_EXPR)
                    read_component_generics(assoc_expr(c->elem), component);
            resolve_actual_references(word_at<list_cell_t>(binding, BINDING_GENERIC_MAP));
        }
        symbol_t* previous = instance_spec(instance);
        if (is_applied(config_spec) && !routed_instances.count(original) &&
            add_incremental_bindings(instance, original, config_spec, previous)) {
            routed_instances.insert(instance);
            context_text.clear();
            return;
        }
        if (is_applied(config_spec) && previous && previous != config_spec && !routed_instances.count(original))
            unroute_maps(instance, original, component, previous);
        set_instance_spec(instance, config_spec);
        if (is_applied(config_spec)) {
            resolve_actual_references(instance_generic_map(instance));
            if (symbol_t* entity = bound_entity(binding_of(config_spec))) {
                resolve_association_types(instance_port_map(instance), entity_ports(entity));
                resolve_association_types(instance_generic_map(instance), entity_generics(entity));
            }
            // The generics first: the subtypes of the ports read them, and
            // a port associated part by part takes its bounds from its subtype.
            associate_instance_generics(instance);
            associate_instance_ports(instance);
            routed_instances.insert(instance);
        }
    }
    context_text.clear();
}

}  // namespace

// The type of an association that the analyzer made (the default of a
// component port or generic left open) names a type of a package by a
// reference of the instance's file, which may not be resolved yet: the type
// of the entity's formals that it refers to takes its place, so that routing
// the association again compares like with like.
void resolve_association_types(list_cell_t* map, list_cell_t* formals) {
    for (list_cell_t* c = map; c; c = c->next) {
        if (!c->elem || !c->elem->payload) continue;
        symbol_t* type = word_at(c->elem->payload, payload_word::assoc_type);
        if (!type || type->kind != SK_EXTERNAL_REF) continue;
        symbol_t* target = counterpart_in_design(type);
        // The type an actual is converted to (std_logic_vector(s)): the
        // loaded package's declaration of it.
        if (!target) target = package_declaration(type);
        for (list_cell_t* f = formals; f && !target; f = f->next) {
            symbol_t* formal_type = f->elem ? ident_type(f->elem) : nullptr;
            if (formal_type && formal_type->kind != SK_EXTERNAL_REF && formal_type->name == type->name &&
                formal_type->library == type->library)
                target = formal_type;
        }
        if (target) set_word(c->elem->payload, payload_word::assoc_type, target);
    }
}

bool routed_by_configuration(const symbol_t* instance) { return routed_instances.count(instance) != 0; }

void note_placed_instance(const stmt_t* placed, const symbol_t* instance) {
    auto found = instance_iterations.find(instance);
    if (found != instance_iterations.end()) iteration_statements[placed] = found->second;
}

namespace {

// A configuration analysed from another file than the entity names the
// entity's generics by references of its own file: they become the
// declarations of the design (the top's generics, now constants).
// A generic of the instance whose architecture is configured is the
// generic of that name of the innermost instance block around the generate.
symbol_t* enclosing_generic(int32_t name) {
    for (auto b = blocks_walked.rbegin(); b != blocks_walked.rend(); ++b)
        for (list_cell_t* g = block_generics(*b); g; g = g->next)
            if (g->elem && g->elem->kind == SK_GENERIC && g->elem->name == name) return g->elem;
    return nullptr;
}

void resolve_external_leaves(expr_t* e) {
    if (!e) return;
    if (e->leaf && e->leaf->kind == SK_EXTERNAL_REF)
        if (symbol_t* target = counterpart_in_design(e->leaf)) e->leaf = target;
    if (e->leaf && (e->leaf->kind == SK_EXTERNAL_REF || e->leaf->kind == SK_GENERIC))
        if (symbol_t* generic = enclosing_generic(e->leaf->name)) e->leaf = generic;
    resolve_external_leaves(e->left);
    resolve_external_leaves(e->right);
}

// "file(line): Error message" at the instance, once: an index of a block
// configuration that the generics around the generate do not make static
// names no iteration.
std::set<std::pair<int32_t, int32_t>> reported_indexes;  // file and line
void report_index_not_static(const stmt_t* placed) {
    if (!reported_indexes.insert({placed->file, placed->line}).second) return;
    print_line(format_message("%s(%d): Error C0062 : An index specification must have a constant bounded range",
                              ident_name(placed->file), placed->line));
    ++error_count;
}

}  // namespace

namespace {

bool names_value(const generate_iterations& named, int64_t value, const stmt_t* placed) {
    for (const auto& r : named.ranges)
        if (value >= r.first && value <= r.second) return true;
    for (range_t* range : named.by_generics) {
        static_bounds bounds;
        range_t* copy = copy_range(range);
        for (expr_t* e : {copy->left_expr, copy->right_expr, copy->direction}) resolve_external_leaves(e);
        if (!generate_bounds(copy, &bounds, blocks_walked)) {
            report_index_not_static(placed);
            continue;
        }
        if (bounds.count() > 0 && value >= std::min(bounds.left, bounds.right) &&
            value <= std::max(bounds.left, bounds.right))
            return true;
    }
    return false;
}

// What a choice still says once the generate `generate` takes `value`: the
// paths that name other iterations of it drop out, the others lose their
// step for it. Whether the statement is placed for that value.
bool take_iteration(iteration_choice* choice, int32_t generate, int64_t value, const stmt_t* placed) {
    std::vector<iteration_path> kept;
    bool held = false;  // a path holds whatever the generates inside do
    for (iteration_path& path : choice->paths) {
        if (!path.empty() && path.front().generate == generate) {
            if (!names_value(path.front(), value, placed)) continue;
            path.erase(path.begin());
        }
        held = held || path.empty();
        kept.push_back(path);
    }
    choice->paths = kept;
    return choice->excluded ? !held : !kept.empty();
}

}  // namespace

bool placed_for_iteration(const stmt_t* placed, int32_t generate, int64_t value) {
    auto found = iteration_statements.find(placed);
    if (found == iteration_statements.end()) return true;
    iteration_choice choice = found->second;
    return take_iteration(&choice, generate, value, placed);
}

void carry_iteration_choice(const stmt_t* placed, const stmt_t* copy, int32_t generate, int64_t value) {
    auto found = iteration_statements.find(placed);
    if (found == iteration_statements.end()) return;
    iteration_choice choice = found->second;
    if (take_iteration(&choice, generate, value, placed)) iteration_statements[copy] = choice;
}

bool bound_in_every_iteration(const symbol_t* instance, stmt_t* generate, const std::vector<symbol_t*>& blocks) {
    auto found = instance_iterations.find(instance);
    symbol_t* label = generate ? loop_label(generate) : nullptr;
    range_t* range = generate ? loop_parameter_range(generate) : nullptr;
    if (found == instance_iterations.end() || !found->second.excluded || !label || !range) return false;
    static_bounds bounds;
    if (!generate_bounds(range, &bounds, blocks)) return false;
    for (int64_t n = 0; n < bounds.count(); ++n) {
        bool named = false;
        for (const iteration_path& path : found->second.paths)
            named = named || (path.size() == 1 && path.front().generate == label->name &&
                              names_value(path.front(), bounds.at(n), generate));
        if (!named) return false;
    }
    return true;
}

void carry_instance_configuration(const symbol_t* instance, const symbol_t* copy) {
    auto chosen = instance_iterations.find(instance);
    if (chosen != instance_iterations.end()) instance_iterations[copy] = chosen->second;
    if (routed_instances.count(instance)) routed_instances.insert(copy);
}

void reset_iteration_configurations() {
    instance_iterations.clear();
    iteration_specs.clear();
    iteration_statements.clear();
    reported_indexes.clear();
}

void associate_instance_generics(symbol_t* instance) { route_with_configuration_texts(map_generic_binding, instance); }
void associate_instance_ports(symbol_t* instance) { route_with_configuration_texts(map_port_binding, instance); }

void configure_instances(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload) continue;
        if (s->kind == SK_INSTANCE) {
            configure_instance(l);
            continue;
        }
        scope_t* inner = s->kind == SK_BLOCK ? block_scope(s)
                         : s->kind == SK_GENERATE_LABEL || s->kind == SK_REGION ? region_scope(s)
                                                                                 : nullptr;
        if (!inner) continue;
        push_scope(inner, s);
        configure_instances(inner);
        pop_scope();
    }
}

namespace {

// Whether a block configuration configures blocks or generates of the
// architecture (not only its own instances).
bool configures_inner_blocks(word_t* node) {
    for (word_t* item : items_in_order(node)) {
        symbol_t* configured = word_at(item, CONFIG_SYMBOL);
        if (configured && configured->kind != SK_CONFIG_SPEC) return true;
    }
    return false;
}

// Copies of an architecture's declarations and statements, as an instance
// placed after the first gets them: every region and instance they declare
// is a copy of its own. Instances already placed in the architecture are
// left out; the copy binds its instances again.
void copy_architecture_body(symbol_t* architecture, unit_node* original, scope_t** decls, stmt_t** statements) {
    scope_t* declared = ident_scope(architecture);
    mark_decls(declared, 1);
    int32_t saved = copying_for_instance;
    copying_for_instance = 1;
    *decls = copy_decls(declared, 1);
    copy_subtypes(declared);
    redirect_decls(*decls);
    stmt_t* body = original->statements ? copy_body(original->statements) : nullptr;
    *statements = body ? body : new_stmt_list();
    copy_subprogram_bodies(declared, CopiedBodyPlace::kUnitList);
    copying_for_instance = saved;
    unmark_decls(declared, 1);
}

}  // namespace

symbol_t* make_extern_block_config(int32_t name, word_t block_config) {
    if (name != ID_ANONYMOUS) configuration_name = ident_name(name);
    auto* node = reinterpret_cast<word_t*>(block_config);
    symbol_t* configured = word_at(node, CONFIG_SYMBOL);
    if (!configured) fatal_error("C0034 : Internal error in make_extern_block_config");
    symbol_t* architecture = find_unit_symbol(configured);
    unit_node* original = find_unit_node(architecture);
    if (!original) {
        if (configured->library) note_file_ref(configured->library);
        current_library = loading_file_id = configured->library;
        load_unit(configured->library);
        architecture = find_unit_symbol(configured);
        original = find_unit_node(architecture);
        if (!original) fatal_error("C0034 : Internal error in make_extern_block_config");
    }
    // An architecture analysed apart from its entity refers to the entity's
    // declarations by name until they are resolved: the configuration's
    // maps reach into it before any instance of it is placed.
    if (symbol_t* entity = load_architecture_entity(architecture))
        resolve_entity_references(entity, ident_scope(architecture), original->statements);

    // The copy shares the architecture's declarations through a list of
    // its own, and its statements; one that configures the blocks and
    // generates inside has copies of them all, so that what it binds there
    // belongs to it alone and not to every copy of the architecture.
    symbol_t* copy = clone_symbol(architecture);
    scope_t* decls = nullptr;
    stmt_t* statements = original->statements;
    if (configures_inner_blocks(node)) {
        copy_architecture_body(architecture, original, &decls, &statements);
    } else {
        decls = own_links(ident_scope(architecture));
    }
    set_architecture_scope(copy, decls);
    auto* copy_node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
    copy_node->file_tag = original->file_tag;
    copy_node->flags = original->flags;
    copy_node->statements = statements;
    copy_node->symbol = copy;
    // Appended, so that the global unit stays first and lookups by name
    // still find the architecture itself first.
    append_units(copy_node);
    hash_new_units();

    for (word_t* item : items_in_order(node)) {
        symbol_t* config_spec = word_at(item, CONFIG_SYMBOL);
        if (!config_spec || config_spec->kind != SK_CONFIG_SPEC) {
            apply_block_configuration(item, decls);
            continue;
        }
        // Set for each item: configuring a nested unit clears it.
        set_context(file_of(architecture->library), item_line(decls, config_spec));
        word_t* binding = binding_of(config_spec);
        if (binding && binding[BINDING_UNIT]) {
            apply_over_specs(decls, config_spec);
            flag_applied(config_spec);
            add_to_scope(decls, config_spec);
            configure_bound_unit(config_spec, item);
        } else if (binding && (binding[BINDING_GENERIC_MAP] || binding[BINDING_PORT_MAP])) {
            apply_incremental(decls, config_spec);
            configure_bound_unit(spec_for_unbound(decls, config_spec, item), item);
        } else {
            configure_bound_unit(spec_for_unbound(decls, config_spec, item), item);
        }
    }

    context_text.clear();
    push_scope(decls, copy);
    configure_instances(decls);
    pop_scope();
    if (name != ID_ANONYMOUS) applied_specs.clear();
    return copy;
}
