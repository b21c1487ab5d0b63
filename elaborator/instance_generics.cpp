#include "instance_generics.h"

#include "call_resolution.h"  // association words
#include "elab_evaluation.h"
#include "elab_messages.h"
#include "folding.h"
#include "generic_bounds.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "payload_access.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

namespace {

// Block flags: the block stands for declarations lowered elsewhere; the
// block is a shared body (its generics are fields of each instance's
// context, not settled here).
constexpr uint32_t kBlockNotLowered = 0x2;
constexpr uint32_t kSharedBody = 0x4;
constexpr uint32_t kInterfaceObject = 0x100;

// The actual as an expression.
expr_t* actual_expression(symbol_t* association) {
    if (assoc_form(association) == FORM_NAME) {
        symbol_t* name = assoc_name(association);
        return name ? leaf_expr(name) : nullptr;
    }
    return assoc_expr(association);
}

// The static value of a generic's actual, or null.
value_t* static_actual(symbol_t* association) {
    symbol_t* actual = named_actual(association);
    if (actual && (actual->kind == SK_CONSTANT || actual->kind == SK_GENERIC)) return value_payload(actual);
    // Other names (an attribute of a constant) may fold like expressions.
    expr_t* e = actual_expression(association);
    if (!e || !is_static_expr(e)) return nullptr;
    value_t* value = nullptr;
    int is_static = 0;
    compactor(e, &value, &is_static);
    if (is_static && value) return value;
    // A literal with a unit folds to a constant leaf.
    expr_t* folded = fold_expr(e);
    bool constant = folded && folded->op == OP_LEAF && !folded->negated && folded->leaf &&
                    folded->leaf->kind == SK_CONSTANT;
    return constant ? value_payload(folded->leaf) : nullptr;
}

// The subtype the generic takes for this actual: its own when constrained
// (by the generics settled before it too), else the actual's.
symbol_t* constrained_type(symbol_t* formal, symbol_t* association) {
    symbol_t* type = ident_type(formal);
    if (is_constrained_type(type)) return type;
    if (symbol_t* bound = folded_array_type(type)) return bound;
    symbol_t* actual_type = nullptr;
    if (assoc_form(association) != FORM_OPEN) actual_type = assoc_type(association);
    if (symbol_t* actual = named_actual(association)) actual_type = ident_type(actual);
    return actual_type && is_constrained_type(actual_type) ? actual_type : nullptr;
}

// A range whose bounds and direction are known now.
bool is_static_range(const range_t* r) {
    if (!r || r->kind == RK_EXPR) return false;
    expr_t* d = r->direction;
    if (!d) return true;
    symbol_t* s = d->op == OP_LEAF ? d->leaf : nullptr;
    return s && (s->kind == SK_CONSTANT || s->kind == SK_GENERIC || s->kind == SK_ENUM_LITERAL) && is_static_expr(d);
}

// The element count of a one-dimensional array type of static bounds, -1
// for any other type.
long long static_length(symbol_t* type) {
    symbol_t* base = strip_subtypes(type);
    if (!base || !base->payload || base->kind != SK_CONSTRAINED_ARRAY || array_dimensions(base) != 1) return -1;
    list_cell_t* cell = array_indexes(base);
    if (!cell || !cell->elem) return -1;
    // An index of an enumeration type without a range runs over all its
    // literals.
    symbol_t* index = cell->elem;
    while (index && index->kind == SK_SUBTYPE && !subtype_constraint(index)) index = subtype_base(index);
    if (index && index->kind == SK_ENUM_TYPE) {
        long long n = 0;
        for (list_cell_t* l = enum_literals(index); l; l = l->next) ++n;
        return n;
    }
    if (cell->elem->kind != SK_SUBTYPE) return -1;
    range_t* r = subtype_constraint(cell->elem);
    return is_static_range(r) ? range_length(r) : -1;
}

bool unconstrained_array(symbol_t* type) {
    symbol_t* base = type ? strip_subtypes(type) : nullptr;
    return base && base->kind == SK_UNCONSTRAINED_ARRAY;
}

// The generic takes the value over: it stays a generic, its payload the
// value.
void take_value(symbol_t* formal, const value_t* value, expr_t* written, symbol_t* type) {
    value_t* held = value_payload(formal);
    *held = *value;
    held->object_number = 0;
    held->default_expr = written;
    if (type) held->type = type;
}

// A static actual: the generic takes its value, of the subtype the actual
// gives it. False when the actual is not static.
bool settle_static(symbol_t* formal, symbol_t* association) {
    value_t* value = static_actual(association);
    if (!value) return false;
    symbol_t* type = constrained_type(formal, association);
    // A generic of an unconstrained array type has its default's bounds; a
    // value of another length brings its own.
    symbol_t* actual_type = assoc_type(association);
    if (type && actual_type && is_constrained_type(actual_type) && static_length(type) != static_length(actual_type))
        type = actual_type;
    if (!type && value->kind != VK_STRING) return false;
    take_value(formal, value, assoc_expr(association), type);
    return true;
}

// Declared before the block's own declarations, which may read it.
void declare_first(symbol_t* block, symbol_t* declaration) {
    scope_t* scope = block_scope(block);
    if (!scope) {
        scope = new_scope();
        set_block_scope(block, scope);
    }
    decl_link_t** tail = &scope->first;
    for (; *tail; tail = &(*tail)->next)
        if ((*tail)->symbol == declaration) return;
    *tail = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
    (*tail)->symbol = declaration;
}

// Any other actual: the generic becomes a read-only object of the block
// given the actual when the block is initialised.
bool settle_run_time(symbol_t* block, symbol_t* formal, symbol_t* association) {
    symbol_t* type = constrained_type(formal, association);
    expr_t* actual = actual_expression(association);
    // A value of an unconstrained array type computed when the block starts
    // (a call) gives the object its bounds, as it does a constant declared
    // with such a value; the object is read-only, as the generic is.
    bool takes_bounds = !type && actual && unconstrained_array(ident_type(formal));
    if (takes_bounds) type = ident_type(formal);
    if (!type || !actual) return false;
    formal->kind = SK_VARIABLE;
    formal->flags &= ~(SF_MODE | kInterfaceObject);
    if (takes_bounds) formal->flags |= SF_READ_ONLY;
    for (int w = 0; w < payload_words[SK_VARIABLE]; ++w) formal->payload[w] = 0;
    set_object_type(formal, type);
    set_object_default(formal, actual);
    declare_first(block, formal);
    return true;
}

// Whether a static value can stand for an object of the type: a composite
// needs a composite value (a default that did not fold, such as a record
// aggregate, leaves a bare number).
bool fits_type(const value_t* value, symbol_t* type) {
    symbol_t* base = strip_subtypes(type);
    if (!base) return true;
    if (base->kind == SK_RECORD_TYPE) return value->kind == VK_RECORD;
    if (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY)
        return value->kind == VK_STRING || value->kind == VK_REAL_ARRAY || value->kind == VK_DISCRETE_ARRAY ||
               value->kind == VK_PHYSICAL_ARRAY || value->kind == VK_COMPOSITE_ARRAY;
    return true;
}

// A generic left open keeps its default: its value when that is static
// and fits its type, else the default expression is treated as an actual.
bool settle_default(symbol_t* block, symbol_t* formal) {
    value_t* value = value_payload(formal);
    symbol_t* type = ident_type(formal);
    // A generic of an unconstrained array type takes its default's bounds.
    bool unconstrained = unconstrained_array(type);
    if (!value->default_expr || (fits_type(value, type) && !unconstrained)) return true;
    symbol_t* as_actual = new_symbol(SK_ASSOCIATION);
    as_actual->payload[payload_word::assoc_form] = FORM_EXPR;
    set_word(as_actual->payload, payload_word::assoc_expr, value->default_expr);
    set_word(as_actual->payload, payload_word::assoc_type, type);
    value_t* folded = static_actual(as_actual);
    if (folded && fits_type(folded, type)) {
        symbol_t* own = unconstrained && folded->type && folded->type->kind == SK_CONSTRAINED_ARRAY ? folded->type : type;
        take_value(formal, folded, value->default_expr, own);
        return true;
    }
    return settle_run_time(block, formal, as_actual);
}

bool settle_generic(symbol_t* block, symbol_t* formal, symbol_t* association) {
    if (assoc_form(association) == FORM_OPEN) return !formal->payload || settle_default(block, formal);
    if (!formal->payload) return false;
    return settle_static(formal, association) || settle_run_time(block, formal, association);
}

}  // namespace

bool settle_block_generics(symbol_t* block) {
    bool settled = true;
    list_cell_t* a = block_generic_map(block);
    for (list_cell_t* f = block_generics(block); f && a; f = f->next, a = a->next) {
        if (!f->elem || !a->elem || !a->elem->payload) continue;
        if (f->elem->kind != SK_GENERIC) continue;  // settled already
        if (settle_generic(block, f->elem, a->elem)) continue;
        print_error(format_message("C0232 : Unable to statically determine value of generic %s of %s",
                                   ident_name(f->elem->name), ident_name(block->name)));
        settled = false;
    }
    return settled;
}

void each_interface_block(stmt_t* statements, void (*visit)(symbol_t* block)) {
    for (stmt_t* s = statements ? statements->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_GENERATE) {
            each_interface_block(loop_statements(s), visit);
            continue;
        }
        if (s->kind != STMT_BLOCK) continue;
        symbol_t* block = block_symbol(s);
        if (!block || (block->flags & kBlockNotLowered)) continue;
        symbol_t* instance = block_instance(s);
        bool shared_body = (block->flags & kSharedBody) && instance && instance->kind == SK_ARCHITECTURE;
        if (!shared_body && block->payload) visit(block);
        each_interface_block(block_statements(s), visit);
    }
}

void settle_instance_generics(stmt_t* statements) {
    each_interface_block(statements, [](symbol_t* block) { settle_block_generics(block); });
}
