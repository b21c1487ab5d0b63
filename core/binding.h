// Binding of component instances at the end of an architecture: the table
// of configuration specifications, default bindings, the unbound-instance
// warnings, the rewriting of instance maps onto the bound entity's formals,
// and the component-instantiation records.
#pragma once
#include <cstdint>

#include "records.h"
#include "scopes.h"

// The instance being bound (its name id), 0 outside the pass.
extern int32_t current_instance_name;
// Set by -v: report every unbound instance.
extern int32_t verbose_binding;
// The architecture being analysed; an instance bound to it instantiates
// itself.
extern symbol_t* binding_architecture;

int check_unbound_instances(scope_t* scope);
// `nested`: the declarations of a block or generate statement, whose own
// configuration specifications bind its instances (not those around it).
int check_instances(scope_t* scope, bool nested = false);
void collect_config_specs();
void add_config_spec(symbol_t* config_spec);
symbol_t* match_config_spec(int32_t label, int32_t component_name);
// The choice among the `for ... use` binding clauses offered for one
// instance label and component name: the label matches, the `all` one and
// the `others` one, with the conflicts C0040 and C0041 reported as they are
// offered and C0042 and C0043 by report_conflicts. Symbols that are not an
// anonymous binding clause of the component naming an entity are ignored.
struct config_spec_choice_t {
    int32_t label;
    int32_t component_name;
    symbol_t* match = nullptr;        // the last label match, or the first `all` one
    symbol_t* label_match = nullptr;  // the last label match
    symbol_t* all = nullptr;
    symbol_t* others = nullptr;
    bool named = false;               // a label list of form 0 matched

    config_spec_choice_t(int32_t label, int32_t component_name) : label(label), component_name(component_name) {}
    void offer(symbol_t* config_spec);
    void report_conflicts() const;
};
void free_config_table();
symbol_t* find_config_spec(int32_t label, int32_t component_name);
// The architecture that a binding naming none takes when it is analysed:
// the entity's most recently analysed one when this analysis made it; none
// when the entity's architectures come from other files, since a file
// analysed after them may hold a newer one (the elaborator takes the most
// recently analysed one through the library index).
symbol_t* default_architecture(symbol_t* entity);
symbol_t* make_default_spec(symbol_t* component);
void complete_binding(symbol_t* config_spec, symbol_t* component, bool default_binding);
list_cell_t* make_assoc_list(list_cell_t* formals);
void match_default_binding(list_cell_t* defaults, list_cell_t* entity_formals);
list_cell_t* default_binding_map(list_cell_t* component_formals, list_cell_t* entity_formals);
int all_generics_have_defaults(list_cell_t* formals);
