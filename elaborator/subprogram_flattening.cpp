// Subprogram flattening (-fs): a subprogram nested in another one gets the
// outer objects it uses as extra parameters, and every call of it passes
// them, so that no subprogram reaches into another's frame.
#include "subprogram_flattening.h"

#include <set>
#include <vector>

#include "call_resolution.h"  // association forms
#include "design_file_writer.h"
#include "elab_scopes.h"
#include "operand_encoding.h"
#include "types.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

const uint32_t SF_PASSED_AS_PORT = 0x100;
const uint32_t SF_RESOLVED = 0x4;
const uint32_t MODE_INOUT = 3;

// The subprogram being flattened, the outer objects it uses and the
// parameters that now stand for them.
symbol_t* being_flattened = nullptr;
std::vector<symbol_t*> outer_objects;
std::vector<symbol_t*> new_parameters;
// Which extra actuals a call passes: the outer objects in the enclosing
// subprogram, the new parameters inside the flattened one.
const std::vector<symbol_t*>* extra_actuals = nullptr;
// Actual lists already given the extra actuals of the subprogram being
// flattened (a body is met both as a unit and inside its enclosing body).
std::set<word_t*> extended;

scope_t* decls_of(symbol_t* sub) { return sub && sub->payload ? subprogram_scope(sub) : nullptr; }

bool is_object(const symbol_t* s) {
    return s->kind == SK_VARIABLE || s->kind == SK_CONSTANT || s->kind == SK_SIGNAL || s->kind == SK_FILE_OBJECT;
}

stmt_t* body_of(symbol_t* sub) {
    if (unit_node* n = body_list_node(sub)) return n->statements;
    if (unit_node* n = find_unit_node(sub)) return n->statements;
    return nullptr;
}

void walk_subprogram(int32_t phase, symbol_t* sub) {
    elab_phase = phase;
    walk_declarations(decls_of(sub));
    scan(body_of(sub));
}

// Marks (or unmarks) the parameters and the objects of a subprogram as
// outer objects of the subprograms nested in it.
void mark_outer(symbol_t* sub, bool mark) {
    auto apply = [mark](symbol_t* s) {
        if (!s) return;
        if (mark)
            s->flags |= SF_MAPPED;
        else
            s->flags &= ~(SF_MAPPED | SF_COLLECTED);
    };
    for (list_cell_t* p = sub->payload ? subprogram_params(sub) : nullptr; p; p = p->next) apply(p->elem);
    for (decl_link_t* l = decls_of(sub) ? decls_of(sub)->first : nullptr; l; l = l->next)
        if (l->symbol && is_object(l->symbol)) apply(l->symbol);
}

// A parameter of the nested subprogram standing for the outer object.
symbol_t* parameter_for(symbol_t* object, symbol_t* nested) {
    symbol_t* p = clone_symbol(object);
    p->flags = (p->flags & ~(SF_MODE | SF_MAPPED | SF_COLLECTED | SF_RESOLVED | SF_SUBSTITUTE)) | SF_PASSED_AS_PORT |
               MODE_INOUT;
    set_symbol_substitute(p, nullptr);
    list_cell_t* cell = new_list_cell(p, nullptr);
    list_cell_t** tail = &subprogram_params_cell(nested);
    while (*tail) tail = &(*tail)->next;
    *tail = cell;
    if (decls_of(nested)) add_to_scope(decls_of(nested), p);
    return p;
}

void flatten_nested(symbol_t* enclosing, stmt_t* enclosing_body, symbol_t* nested) {
    push_scope(decls_of(nested) ? decls_of(nested) : new_scope(), nested);
    outer_objects.clear();
    new_parameters.clear();
    walk_subprogram(PHASE_COLLECT_OUTER, nested);
    std::vector<symbol_t*> objects = outer_objects;
    for (symbol_t* o : objects) {
        new_parameters.push_back(parameter_for(o, nested));
        o->flags |= SF_SUBSTITUTE;
        set_symbol_substitute(o, new_parameters.back());
    }
    walk_subprogram(PHASE_SUBSTITUTE, nested);
    for (symbol_t* o : objects) o->flags &= ~(SF_SUBSTITUTE | SF_COLLECTED);
    if (!objects.empty()) {
        being_flattened = nested;
        extended.clear();
        extra_actuals = &new_parameters;
        walk_subprogram(PHASE_EXTRA_ACTUALS, nested);
        outer_objects = objects;
        extra_actuals = &outer_objects;
        elab_phase = PHASE_EXTRA_ACTUALS;
        walk_declarations(decls_of(enclosing));
        scan(enclosing_body);
        being_flattened = nullptr;
        extra_actuals = nullptr;
    }
    pop_scope();
}

void flatten_in(symbol_t* sub, stmt_t* body) {
    std::vector<symbol_t*> nested;
    for (decl_link_t* l = decls_of(sub) ? decls_of(sub)->first : nullptr; l; l = l->next)
        if (l->symbol && l->symbol->kind == SK_SUBPROGRAM && l->symbol != sub) nested.push_back(l->symbol);
    if (nested.empty()) return;
    mark_outer(sub, true);
    for (symbol_t* n : nested) flatten_nested(sub, body, n);
    mark_outer(sub, false);
    for (symbol_t* n : nested) flatten_in(n, body_of(n));
}

}  // namespace

void flatten_subprogram(unit_node* body) {
    if (!body || !body->symbol) return;
    int32_t phase = elab_phase;
    flatten_in(body->symbol, body->statements);
    elab_phase = phase;
}

void collect_outer_object(symbol_t* object) {
    for (symbol_t* o : outer_objects)
        if (o == object) return;
    outer_objects.push_back(object);
}

void add_extra_actuals(symbol_t* subprogram, word_t* actuals) {
    if (!being_flattened || subprogram != being_flattened || !extra_actuals || extended.count(actuals)) return;
    extended.insert(actuals);
    list_cell_t** tail = reinterpret_cast<list_cell_t**>(actuals);
    while (*tail) tail = &(*tail)->next;
    for (symbol_t* object : *extra_actuals) {
        symbol_t* a = new_symbol(SK_ASSOCIATION);
        set_assoc_form(a, FORM_NAME);
        set_assoc_name(a, object);
        set_assoc_type(a, ident_type(object));
        auto* formal = static_cast<word_t*>(alloc_mem(DESIGNATOR_WORDS * sizeof(word_t)));
        formal[DESIGNATOR_NAME] = object->name;
        set_assoc_formal(a, formal);
        *tail = new_list_cell(a, nullptr);
        tail = &(*tail)->next;
    }
}

void reset_subprogram_flattening() {
    being_flattened = nullptr;
    outer_objects.clear();
    new_parameters.clear();
    extra_actuals = nullptr;
    extended.clear();
}
