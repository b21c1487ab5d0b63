#include "port_aliases.h"

#include "call_resolution.h"  // association words
#include "generic_bounds.h"
#include "instance_generics.h"
#include "object_names.h"
#include "payload_access.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

namespace {

// Symbol flags of a port: an interface object, and the bits the code
// generator notes of how a signal is read and driven.
constexpr uint32_t kInterfaceObject = 0x100;
constexpr uint32_t kSignalUsage = 0x7E0000;
// Association flags: a conversion function applies to the actual or the formal.
constexpr uint32_t kConverted = 0x30;
constexpr uint32_t kModeIn = 1;

// Points the association at a new actual in place of its named one.
void rename_actual(symbol_t* association, symbol_t* actual) {
    if (assoc_form(association) == FORM_NAME)
        set_assoc_name(association, actual);
    else
        assoc_expr(association)->leaf = actual;
}

// A slice or element of an aggregate of actuals (of an outer port
// associated part by part).
bool part_of_aggregate(symbol_t* name) {
    symbol_t* prefix = name && (name->kind == SK_SLICE_NAME || name->kind == SK_INDEXED_NAME) ? name_prefix(name) : nullptr;
    return prefix && (prefix->kind == SK_AGGREGATE || part_of_aggregate(prefix));
}

// The subtype the port takes for this actual: its own when constrained
// (by the instance's generics too), else the actual's; null when neither
// is known.
symbol_t* constrained_type(symbol_t* formal, symbol_t* actual) {
    symbol_t* type = ident_type(formal);
    if (is_constrained_type(type)) return type;
    if (symbol_t* bound = folded_array_type(type)) return bound;
    symbol_t* actual_type = ident_type(actual);
    return actual_type && is_constrained_type(actual_type) ? actual_type : nullptr;
}

// The part of a signal that the port's association names, or null: a
// converted port, a whole signal, an aggregate of actuals and an in port
// on a part of one are bound otherwise.
symbol_t* signal_part(symbol_t* formal, symbol_t* association) {
    if (formal->kind != SK_SIGNAL || (association->flags & kConverted) || assoc_form(association) == FORM_OPEN)
        return nullptr;
    symbol_t* actual = named_actual(association);
    if (!actual || actual->kind == SK_SIGNAL || actual->kind == SK_AGGREGATE) return nullptr;
    if (assoc_form(association) == FORM_NAME && part_of_aggregate(actual) && (formal->flags & SF_MODE) == kModeIn)
        return nullptr;
    symbol_t* object = object_of_name(actual);
    return object && object->kind == SK_SIGNAL ? actual : nullptr;
}

// The block's declarations without the symbol.
void remove_declaration(scope_t* scope, const symbol_t* declaration) {
    for (decl_link_t** link = scope ? &scope->first : nullptr; link && *link;)
        if ((*link)->symbol == declaration)
            *link = (*link)->next;
        else
            link = &(*link)->next;
}

// The formal becomes the alias of the part, which has no storage of its
// own; a copy of it, still the port, takes its place in the port list.
void alias_port(symbol_t* block, list_cell_t* port, symbol_t* association) {
    symbol_t* formal = port->elem;
    symbol_t* part = signal_part(formal, association);
    symbol_t* type = part ? constrained_type(formal, part) : nullptr;
    if (!type) return;
    port->elem = clone_symbol(formal);
    formal->kind = SK_ALIAS;
    formal->flags &= ~(SF_MODE | kInterfaceObject | kSignalUsage);
    for (int w = 0; w < payload_words[SK_ALIAS]; ++w) formal->payload[w] = 0;
    set_alias_type(formal, type);
    set_alias_name(formal, part);
    rename_actual(association, formal);
    remove_declaration(block_scope(block), formal);
}

}  // namespace

void alias_part_ports(stmt_t* statements) {
    each_interface_block(statements, [](symbol_t* block) {
        for (list_cell_t *f = block_ports(block), *a = block_port_map(block); f && a; f = f->next, a = a->next)
            if (f->elem && a->elem && a->elem->payload) alias_port(block, f, a->elem);
    });
}
