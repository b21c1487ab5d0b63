// Generic and port maps of instances and blocks: following each actual
// through the component formal and the binding to the bound entity's
// formal, checking it, and rewriting the map as one association per entity
// formal, in the entity's order.
#pragma once
#include <unordered_map>
#include <vector>

#include "records.h"

// The new map: for each formal in order the association cell pending on it
// (which is then cleared), or a new open association.
void copy_assoc_list(list_cell_t** map, list_cell_t* formals);
// A new association of the form (expression, name, type given) in a cell.
list_cell_t* new_association(int32_t form, expr_t* e, symbol_t* name, symbol_t* type);
// The messages of map_generic_binding and map_port_binding. Each text gets
// the actual's 1-based position (where it has a %d) and the instance's name
// as arguments; a text may leave either out. The analyzer's texts name the
// instance; the elaborator, which names it in its context text, puts in
// its own. A null text among the four "not in" ones, or for generics left
// open, reports nothing.
struct map_binding_texts_t {
    const char* generic_not_in_component;
    const char* generic_not_in_binding;
    const char* generics_left_open;
    const char* port_not_in_component;
    const char* port_not_in_binding;
    const char* in_ports_left_open;
};
const map_binding_texts_t analyzer_map_binding_texts = {
    "C0135 : Generic actual %d could not be associated with component declaration of %s",
    // A component generic the binding does not name is not passed on: the
    // entity's generic takes its own default.
    nullptr,
    "C0055 : Formal generics without default expressions were left open (instance %s)",
    "C0135 : Port actual %d could not be associated with component declaration of %s",
    nullptr,
    "C0052 : Open ports of mode IN must have default expressions (instance %s)"};
extern map_binding_texts_t map_binding_texts;
void map_generic_binding(symbol_t* instance);
// Reports each association whose array actual differs in length from its
// formal (formals and map in step).
void check_formal_lengths(list_cell_t* formals, list_cell_t* map);
void map_port_binding(symbol_t* instance);
// The instance's actuals of component ports that its binding does not name
// (the analyzer drops them from the routed map): a configuration's
// incremental binding may still associate such a port with an entity port
// the primary binding left open. Kept per instance as {component port's
// name, association}; the analyzer writes them after the routed port map.
struct unrouted_port_t {
    int32_t port_name;
    symbol_t* association;
};
extern std::unordered_map<const symbol_t*, std::vector<unrouted_port_t>> unrouted_ports;
// The association form that, in an instantiation's port map, stands before
// each such actual and names the component port as its formal.
enum { FORM_UNROUTED_PORT = 4 };
// The entity of a binding record; a configuration leads to it through the
// architecture of its top block configuration. Null when there is none.
symbol_t* bound_entity(const word_t* binding);
// The binding association whose actual (a name) names the component formal,
// and its position in the binding's map; null when there is none.
symbol_t* binding_association_of(list_cell_t* binding_map, const symbol_t* component_formal, int32_t* position);
// The next such association after `*position`, whose position it then
// gives; null when there is none.
symbol_t* next_binding_association(list_cell_t* binding_map, const symbol_t* component_formal, int32_t* position);
// The formal that an association addresses: positionally the formal at
// `position` (from 0), else the last formal of the designator's name.
symbol_t* find_assoc(list_cell_t* formals, symbol_t* association, int32_t position);
