#include "generic_values.h"

#include "call_resolution.h"  // association words
#include "copying.h"
#include "folding.h"
#include "ident_table.h"
#include "payload_access.h"
#include "types.h"
#include "walk.h"

namespace {

// The value an instance block's generic takes from its association (its
// default when the association is open or missing), as a static literal or
// constant; null when it is not static. Generics of the blocks around it
// that are marked stand for their values.
symbol_t* static_generic_value(symbol_t* generic, symbol_t* association) {
    expr_t* actual = nullptr;
    int32_t form = association && association->payload ? assoc_form(association) : FORM_OPEN;
    if (form == FORM_NAME) {
        actual = new_expr_node();
        actual->leaf = assoc_name(association);
    } else if (form == FORM_EXPR || form == FORM_NAME_OR_EXPR) {
        actual = assoc_expr(association);
    } else {
        actual = value_payload(generic)->default_expr;
    }
    if (!actual) return nullptr;
    expr_t* copy = copy_expr(actual);
    int64_t number = 0;
    if (static_integer(copy, &number)) {
        symbol_t* c = new_symbol(SK_CONSTANT);
        c->name = ID_ANONYMOUS;
        value_t* v = value_payload(c);
        v->kind = VK_DISCRETE;
        v->number = (int32_t)number;
        v->type = value_payload(generic)->type;
        return c;
    }
    expr_t* folded = fold_expr(copy);
    if (folded && folded->op == OP_LEAF && !folded->negated && is_static_expr(folded)) return folded->leaf;
    return nullptr;
}

// The actual name a port of an unconstrained array type is associated
// with (not through a conversion): the port has its bounds. Null for
// another port or association.
symbol_t* bounds_giving_actual(symbol_t* port, symbol_t* association) {
    if (!port || port->kind != SK_SIGNAL || !port->payload || (port->flags & SF_SUBSTITUTE)) return nullptr;
    symbol_t* type = ident_type(port);
    if (!type || strip_subtypes(type)->kind != SK_UNCONSTRAINED_ARRAY) return nullptr;
    if (!association || !association->payload || assoc_form(association) != FORM_NAME || (association->flags & 0x30))
        return nullptr;
    symbol_t* actual = assoc_name(association);
    // The actual is itself such a port of a block around: what it stands for.
    while (actual && (actual->flags & SF_SUBSTITUTE) && symbol_substitute(actual)) actual = symbol_substitute(actual);
    return actual;
}

}  // namespace

enclosing_generic_values::enclosing_generic_values(const std::vector<symbol_t*>& blocks) {
    for (symbol_t* block : blocks) {
        // A port of an unconstrained array type stands for its actual, whose
        // bounds are the port's ('RANGE, 'LEFT... of the port).
        list_cell_t* port_map = block_port_map(block);
        for (list_cell_t* p = block_ports(block); p; p = p->next, port_map = port_map ? port_map->next : nullptr) {
            symbol_t* actual = bounds_giving_actual(p->elem, port_map ? port_map->elem : nullptr);
            if (!actual) continue;
            p->elem->flags |= SF_SUBSTITUTE;
            set_symbol_substitute(p->elem, actual);
            marked_.push_back(p->elem);
        }
        list_cell_t* map = block_generic_map(block);
        for (list_cell_t* g = block_generics(block); g; g = g->next, map = map ? map->next : nullptr) {
            symbol_t* generic = g->elem;
            if (!generic || generic->kind != SK_GENERIC || !generic->payload || (generic->flags & SF_SUBSTITUTE))
                continue;
            symbol_t* value = static_generic_value(generic, map ? map->elem : nullptr);
            if (!value) continue;
            generic->flags |= SF_SUBSTITUTE;
            set_symbol_substitute(generic, value);
            marked_.push_back(generic);
        }
    }
}

enclosing_generic_values::~enclosing_generic_values() {
    for (symbol_t* generic : marked_) {  // and ports
        generic->flags &= ~SF_SUBSTITUTE;
        set_symbol_substitute(generic, nullptr);
    }
}

bool generate_bounds(range_t* range, static_bounds* bounds, const std::vector<symbol_t*>& blocks) {
    if (static_range_bounds(range, bounds)) return true;
    enclosing_generic_values values(blocks);
    return static_range_bounds(copy_range(range), bounds);
}

bool generate_condition(expr_t* condition, int64_t* value, const std::vector<symbol_t*>& blocks) {
    if (static_integer(condition, value)) return true;
    enclosing_generic_values values(blocks);
    return static_integer(copy_expr(condition), value);
}

bool generate_holds(stmt_t* generate, const std::vector<symbol_t*>& blocks, bool* holds) {
    // Evaluated in copies: folding changes an expression in place, and the
    // generate is copied for each instance before it is expanded.
    if (range_t* range = loop_parameter_range(generate)) {
        static_bounds bounds;
        if (!generate_bounds(copy_range(range), &bounds, blocks)) return false;
        *holds = bounds.count() > 0;
        return true;
    }
    int64_t value = 0;
    if (!loop_condition(generate) || !generate_condition(copy_expr(loop_condition(generate)), &value, blocks))
        return false;
    *holds = value != 0;
    return true;
}
