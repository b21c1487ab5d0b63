#include "subprogram_copies.h"

#include "copying.h"
#include "design_file_writer.h"  // body lists
#include "elab_scopes.h"
#include "payload_access.h"
#include "types.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

int32_t signature_key(const symbol_t* s) { return s->payload ? subprogram_signature_key(s) : -1; }

// The body of a subprogram: its own unit node, else the node that a call
// would find by name, owner and signature; in the body lists after phase 2.
unit_node* body_of(symbol_t* subprogram, CopiedBodyPlace place) {
    if (place == CopiedBodyPlace::kBodyLists) return body_list_node(subprogram);
    if (unit_node* own = find_unit_node(subprogram)) return own;
    return find_body(subprogram->name, subprogram->library, subprogram->unit, signature_key(subprogram));
}

// Whether the symbol holds a declaration list that may declare subprograms.
bool declares(const symbol_t* s) { return is_region_symbol(s) || s->kind == SK_BLOCK || s->kind == SK_GENERATE_LABEL; }

// Takes the node out of whichever body list holds it.
void unlist_body(unit_node* node) {
    for (unit_node** list : {&body_list_a, &body_list_b})
        for (unit_node** n = list; *n; n = &(*n)->next)
            if (*n == node) {
                *n = node->next;
                return;
            }
}

}  // namespace

void copy_subprogram_bodies(scope_t* decls, CopiedBodyPlace place) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        if (s->kind != SK_SUBPROGRAM) {
            if (declares(s)) copy_subprogram_bodies(region_decls(s), place);
            continue;
        }
        for (symbol_t* p = s; p; p = next_specialization(p)) {
            symbol_t* copy = copy_symbol(p);
            unit_node* body = copy == p ? nullptr : body_of(p, place);
            // A body inside a copied statement list has had its copy made
            // with that list.
            bool made = place == CopiedBodyPlace::kBodyLists ? body_list_node(copy) : find_unit_node(copy);
            if (!body || !body->statements || made) continue;
            auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
            node->symbol = copy;
            node->statements = copy_body(body->statements);
            if (place == CopiedBodyPlace::kBodyLists)
                add_body_node(node, p);
            else
                add_unit_node(node);
            if (p->payload) copy_subprogram_bodies(subprogram_scope(p), place);
        }
    }
}

void unlist_declared_bodies(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        if (s->kind != SK_SUBPROGRAM) {
            if (declares(s)) unlist_declared_bodies(region_decls(s));
            continue;
        }
        for (symbol_t* p = s; p; p = next_specialization(p)) {
            if (unit_node* body = body_list_node(p)) unlist_body(body);
            if (p->payload) unlist_declared_bodies(subprogram_scope(p));
        }
    }
}
