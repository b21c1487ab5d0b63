// Subprograms specialized per call (phase 2, -ss): a subprogram whose
// formals are unconstrained gets a copy per set of actual subtypes, and a
// variable formal that receives a constant may get a copy per value.
#include "specialization.h"

#include <cstring>
#include <set>

#include "call_resolution.h"  // association words
#include "copying.h"
#include "design_file_writer.h"
#include "elaborator.h"
#include "messages.h"
#include "operand_encoding.h"
#include "types.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

const uint32_t SF_CONSTANT_ACTUAL = 0x10;  // formal of a specialization: the actual is this constant

// Subprograms whose formals are all constrained: never specialized.
std::set<const symbol_t*> never_specialized;

list_cell_t* parameters(const symbol_t* s) { return subprogram_params(s); }

// Gives 0 for a positional association, which actual_for relies on to tell positional actuals from
// named ones.
int32_t designator_name_of(symbol_t* a) {
    word_t* d = a && a->kind == SK_ASSOCIATION ? assoc_formal(a) : nullptr;
    return d ? (int32_t)d[DESIGNATOR_NAME] : 0;
}

// The symbol an actual stands for directly: the name of a name association, or the leaf of an
// expression that has no operator. A compound expression gives null.
symbol_t* named_actual(symbol_t* a) {
    if (!a || a->kind != SK_ASSOCIATION || !a->payload) return nullptr;
    if (assoc_form(a) == FORM_NAME) return assoc_name(a);
    expr_t* e = assoc_expr(a);
    return e && e->op == 0 ? e->leaf : nullptr;
}

// The type recorded in the association wins over the type of the named symbol; should_specialize
// records one before a copy is made. Null when there is neither.
symbol_t* actual_type(symbol_t* a) {
    if (!a || a->kind != SK_ASSOCIATION || !a->payload) return nullptr;
    if (symbol_t* t = assoc_type(a)) return t;
    symbol_t* named = named_actual(a);
    return named ? ident_type(named) : nullptr;
}

// Writes *value only when it returns true, so callers start from a value of their own.
bool static_direction_of(const range_t* r, double* value) {
    if (!r || !r->direction || !is_static_expr(r->direction)) return false;
    *value = static_value(r->direction);
    return true;
}

symbol_t* index_range_holder(symbol_t* index) { return index && index->kind == SK_SUBTYPE ? index : nullptr; }

range_t* index_range(symbol_t* index) {
    symbol_t* holder = index_range_holder(index);
    return subtype_constraint(holder);
}

// Compares by content. The number must agree for every kind, then the physical field for
// VK_PHYSICAL and the real field otherwise. A null text equals only another null text.
bool same_value(const value_t* a, const value_t* b) {
    if (!a || !b || a->kind != b->kind) return false;
    if (a->number != b->number) return false;
    if (a->kind == VK_PHYSICAL ? a->physical != b->physical : a->real != b->real) return false;
    if (!a->text || !b->text) return a->text == b->text;
    return strcmp(a->text, b->text) == 0;
}

// A constant actual of the same value as the one the specialization was
// made for.
bool same_constant(symbol_t* formal, symbol_t* actual) {
    // specialize_subprogram stores the constant here, as the substitute of the copied formal.
    symbol_t* made_for = symbol_substitute(formal);
    if (!actual || actual->kind != SK_CONSTANT || !made_for || !made_for->payload || !actual->payload) return false;
    return actual == made_for ||
           same_value(value_payload(actual), value_payload(made_for));
}

// Tells whether an existing specialization fits a call: each formal that has an actual must agree
// in type, and a formal bound to a constant must get an equal constant again.
bool matches(symbol_t* specialization, list_cell_t* actuals) {
    int position = 0;
    for (list_cell_t* f = parameters(specialization); f; f = f->next, ++position) {
        symbol_t* formal = f->elem;
        if (!formal) continue;
        symbol_t* a = actual_for(actuals, formal, position);
        // A formal without an actual takes its default, so it rules out only a copy whose body was
        // reduced for one given constant.
        if (!a) {
            if (formal->flags & SF_CONSTANT_ACTUAL) return false;
            continue;
        }
        if (!types_equal_for_specialization(ident_type(formal), actual_type(a))) return false;
        symbol_t* named = named_actual(a);
        if ((formal->flags & SF_CONSTANT_ACTUAL) && !same_constant(formal, named)) return false;
        // A copy made for a non-constant actual is refused for a named constant, which leaves room
        // for a copy reduced with that value.
        if (formal->kind == SK_VARIABLE && !(formal->flags & SF_CONSTANT_ACTUAL) && named && named->kind == SK_CONSTANT)
            return false;
    }
    return true;
}

}  // namespace

// A match by name anywhere in the list comes first, then the cell at the formal's position,
// provided it is positional. For (a, b, x => c), position 1 gives b, while position 2 gives null
// unless the formal is x.
symbol_t* actual_for(list_cell_t* actuals, const symbol_t* formal, int position) {
    for (list_cell_t* c = actuals; c; c = c->next)
        if (c->elem && designator_name_of(c->elem) == formal->name) return c->elem;
    for (list_cell_t* c = actuals; c; c = c->next, --position)
        if (position == 0) return c->elem && !designator_name_of(c->elem) ? c->elem : nullptr;
    return nullptr;
}

// Compares only what a specialized body depends on, the array bounds and, within records, those of
// the elements; other pairs count as equal. 7 downto 0 differs from 0 to 7, and also from 7 to 0
// because of the direction. An unconstrained array equals nothing, not even itself.
bool types_equal_for_specialization(symbol_t* a, symbol_t* b) {
    a = a ? strip_subtypes(a) : nullptr;
    b = b ? strip_subtypes(b) : nullptr;
    if (!a || !b) return a == b;
    if (a->kind == SK_UNCONSTRAINED_ARRAY || b->kind == SK_UNCONSTRAINED_ARRAY) return false;
    if (a->kind == SK_CONSTRAINED_ARRAY && b->kind == SK_CONSTRAINED_ARRAY) {
        list_cell_t* i = array_indexes(a);
        list_cell_t* j = array_indexes(b);
        for (; i && j; i = i->next, j = j->next) {
            range_t* r = index_range(i->elem);
            range_t* s = index_range(j->elem);
            double dr = 0, ds = 0;
            // Bounds still held as expressions never match, even when both expressions are alike.
            if (!r || !s || r->kind != RK_INTEGER || s->kind != RK_INTEGER) return false;
            if (r->left != s->left || r->right != s->right) return false;
            if (!static_direction_of(r, &dr) || !static_direction_of(s, &ds) || dr != ds) return false;
        }
        // Both lists must end together, so arrays with different numbers of dimensions differ.
        return !i && !j;
    }
    if (a->kind == SK_RECORD_TYPE && b->kind == SK_RECORD_TYPE) {
        list_cell_t* i = record_elements(a);
        list_cell_t* j = record_elements(b);
        for (; i && j; i = i->next, j = j->next)
            if (!types_equal_for_specialization(ident_type(i->elem), ident_type(j->elem))) return false;
        return !i && !j;
    }
    return true;
}

// Returns 1 also for a constrained array whose direction or bounds are not static, and looks into
// record and array elements. A null type is fatal, so callers test for it first.
int unconstrained(symbol_t* type) {
    if (!type) fatal_error("C0034 : Internal error in unconstrained");
    type = strip_subtypes(type);
    switch (type->kind) {
    case SK_UNCONSTRAINED_ARRAY:
        return 1;
    case SK_RECORD_TYPE:
        for (list_cell_t* e = record_elements(type); e; e = e->next)
            if (e->elem && ident_type(e->elem) && unconstrained(ident_type(e->elem))) return 1;
        return 0;
    case SK_CONSTRAINED_ARRAY: {
        for (list_cell_t* i = array_indexes(type); i; i = i->next) {
            range_t* r = index_range(i->elem);
            if (!r) continue;
            double d = 0;
            if (!static_direction_of(r, &d)) return 1;
            if (r->kind == RK_EXPR && (!is_static_expr(r->left_expr) || !is_static_expr(r->right_expr))) return 1;
        }
        symbol_t* element = array_element(type);
        return element ? unconstrained(element) : 0;
    }
    default:
        return 0;
    }
}

symbol_t* find_specialization(list_cell_t* actuals, symbol_t* subprogram) {
    for (symbol_t* p = next_specialization(subprogram); p; p = next_specialization(p)) {
        // With no formals there is nothing to compare, so such a copy fits any call.
        if (!parameters(p)) return p;
        if (matches(p, actuals)) return p;
    }
    return nullptr;
}

// Besides deciding, it records the type of each named actual in its association. Types recorded
// before a return of 0 stay there.
int should_specialize(list_cell_t* actuals, symbol_t* subprogram) {
    if (!opt_ss || never_specialized.count(subprogram)) return 0;
    bool all_constrained = true;
    for (list_cell_t* f = parameters(subprogram); f; f = f->next) {
        symbol_t* type = f->elem ? ident_type(f->elem) : nullptr;
        if (type && unconstrained(type)) all_constrained = false;
    }
    if (all_constrained) {
        // The answer depends on the formals alone, so it is kept for later calls.
        never_specialized.insert(subprogram);
        return 0;
    }
    for (list_cell_t* c = actuals; c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a || a->kind != SK_ASSOCIATION || !a->payload) continue;
        int32_t form = assoc_form(a);
        symbol_t* named = named_actual(a);
        if ((form != FORM_NAME && form != FORM_EXPR) || !named) continue;
        symbol_t* type = ident_type(named);
        if (!type) continue;
        set_assoc_type(a, type);
        // An actual without static bounds would leave the copy as unconstrained as the original.
        if (unconstrained(type)) return 0;
    }
    return 1;
}

// Works in a fixed order: mark the originals, copy them, redirect references to the copies, clear
// the marks, then reduce the copy. The original must end up unmarked, since other calls still use
// it.
unit_node* specialize_subprogram(list_cell_t* actuals, symbol_t* subprogram, unit_node* body) {
    int32_t saved_specializing = specializing;
    specializing = 1;
    scope_t* decls = subprogram_scope(subprogram);
    mark_decls(decls, 1);
    for (list_cell_t* f = parameters(subprogram); f; f = f->next)
        if (f->elem) mark_for_copy(f->elem);
    mark_for_copy(subprogram);
    symbol_t* copy = copy_symbol(subprogram);
    set_subprogram_scope(copy, copy_decls(decls, 1));

    // Each variable or signal formal of the copy takes the type of its
    // actual (set on the copy itself, so that two formals of one type may
    // take different subtypes); a variable formal given a constant gets
    // the constant as its value.
    int position = 0;
    for (list_cell_t* f = parameters(subprogram); f; f = f->next, ++position) {
        symbol_t* formal = f->elem;
        symbol_t* a = formal ? actual_for(actuals, formal, position) : nullptr;
        symbol_t* named = named_actual(a);
        if (!formal || !a || assoc_form(a) != FORM_NAME || !named) continue;
        if (formal->kind != SK_VARIABLE && formal->kind != SK_SIGNAL) continue;
        symbol_t* c = copy_symbol(formal);
        if (symbol_t* wanted = ident_type(named)) set_object_type(c, wanted);
        if (formal->kind == SK_VARIABLE && named->kind == SK_CONSTANT) {
            c->flags |= SF_CONSTANT_ACTUAL;
            set_symbol_substitute(c, named);
            expr_t* init = new_expr_node();
            init->leaf = named;
            set_object_default(c, init);
        }
    }
    // Built after the loop, so that the list takes up formals whose type and default are already
    // set.
    set_subprogram_params(copy, copy_symbol_list(parameters(subprogram)));
    copy_subtypes(decls);
    for (list_cell_t* f = parameters(subprogram); f; f = f->next) copy_subtypes_id(f->elem);
    auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
    node->symbol = copy;
    node->statements = copy_body(body ? body->statements : nullptr);
    redirect_decls(subprogram_scope(copy));
    unmark_decls(decls, 1);
    for (list_cell_t* f = parameters(subprogram); f; f = f->next)
        if (f->elem) f->elem->flags &= ~SF_SUBSTITUTE;
    // A mark left here would let later references to the original be replaced by this copy.
    subprogram->flags &= ~SF_SUBSTITUTE;
    specializing = saved_specializing;

    // The copy is reduced once with its own constraints.
    int32_t saved_phase = elab_phase;
    int32_t saved_allowed = body_walk_allowed;
    elab_phase = 3;
    body_walk_allowed = 0;
    // Cleared before the walk so that a return type left from another body cannot narrow this
    // result, and again afterwards so that this one does not leak out.
    last_return_type = nullptr;
    // Declarations go first, because the statements use the objects and bounds reduced there.
    walk_declarations(subprogram_scope(copy));
    scan(node->statements);
    narrow_result_to_return(copy, node->statements);
    last_return_type = nullptr;
    elab_phase = saved_phase;
    body_walk_allowed = saved_allowed;
    return node;
}

// The set is keyed by symbol address, so it must not outlive the symbols it was filled from.
void reset_specialization() { never_specialized.clear(); }
