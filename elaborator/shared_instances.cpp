// The instance cache: for each architecture, the copies of it that
// instances share, one per pattern of open generics.
#include <map>
#include <set>
#include <vector>

#include "call_resolution.h"  // association words
#include "copying.h"
#include "design_file_writer.h"
#include "elab_evaluation.h"
#include "folding.h"
#include "generic_values.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "instance_flattening.h"
#include "instances.h"
#include "subprogram_copies.h"
#include "types.h"
#include "unit_loader.h"
#include "walk.h"
#include "walk_seams.h"

namespace {

const uint32_t SF_PASSED_AS_PORT = 0x100;

// The static value of a generic that bounds a type: discrete, TIME or real.
struct fixed_value {
    int32_t kind;
    int32_t number;
    int64_t physical;
    double real;
    bool operator==(const fixed_value& o) const {
        return kind == o.kind && number == o.number && physical == o.physical && real == o.real;
    }
};

struct shared_copy {
    list_cell_t* pattern;  // a copy of the generic map of the instance that caused it
    symbol_t* block;
    // The values of the generics that bound the body's signal types, by
    // position: the copy holds them as its own, the instances do not map them.
    std::map<int, fixed_value> fixed;
    // The subtypes of the actuals of its ports of unconstrained types, by
    // position: the copy's ports have them.
    std::map<int, symbol_t*> port_subtypes;
    // The subtypes of the actuals of its bounding generics of unconstrained
    // array types, by position: the copy's generics have them.
    std::map<int, symbol_t*> generic_subtypes;
};
std::map<symbol_t*, std::vector<shared_copy>> instance_cache;

bool is_open(const list_cell_t* c) { return !c->elem || !c->elem->payload || assoc_form(c->elem) == FORM_OPEN; }

void generics_in_expr(expr_t* e, std::set<symbol_t*>& found) {
    if (!e) return;
    if (e->op == OP_LEAF) {
        symbol_t* leaf = e->leaf;
        // 'LENGTH, 'LEFT, 'HIGH... of an array generic read its bounds;
        // 'VAL(g), 'SUCC(g)... read their parameter.
        while (leaf && leaf->kind == SK_ATTRIBUTE_NAME && leaf->payload) {
            generics_in_expr(attribute_name_parameter(leaf), found);
            leaf = name_prefix(leaf);
        }
        if (leaf && leaf->kind == SK_GENERIC) found.insert(leaf);
        return;
    }
    generics_in_expr(e->left, found);
    generics_in_expr(e->right, found);
}

// The generics the index bounds of an array type read.
void generics_in_type(symbol_t* type, std::set<symbol_t*>& found, int depth = 0) {
    for (; type && type->payload && depth < 32; ++depth) {
        if (type->kind == SK_SUBTYPE) {
            range_t* r = subtype_constraint(type);
            if (r && r->kind == RK_EXPR) {
                generics_in_expr(r->left_expr, found);
                generics_in_expr(r->right_expr, found);
            }
            type = subtype_base(type);
        } else if (type->kind == SK_CONSTRAINED_ARRAY) {
            for (list_cell_t* c = array_indexes(type); c; c = c->next) generics_in_type(c->elem, found, depth + 1);
            type = array_element(type);
        } else {
            return;
        }
    }
}

void generics_in_objects(scope_t* decls, std::set<symbol_t*>& found) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload) continue;
        if (s->kind == SK_BLOCK || s->kind == SK_PROCESS) generics_in_objects(region_decls(s), found);
        if (s->kind == SK_SUBPROGRAM) generics_in_objects(subprogram_scope(s), found);
        if (s->kind == SK_SIGNAL || s->kind == SK_VARIABLE || s->kind == SK_CONSTANT) generics_in_type(ident_type(s), found);
    }
}

// The positions of the entity's generics that bound the types of its
// ports or of the architecture's objects (its processes' and its
// subprograms' locals too): a body
// shared by instances that map them differently would need objects of
// each instance's size.
std::set<int> bounding_generics(symbol_t* entity, symbol_t* architecture) {
    std::set<symbol_t*> found;
    for (list_cell_t* c = entity_ports(entity); c; c = c->next)
        if (c->elem && c->elem->payload) generics_in_type(ident_type(c->elem), found);
    generics_in_objects(ident_scope(architecture), found);
    std::set<int> positions;
    int i = 0;
    for (list_cell_t* g = entity_generics(entity); g; g = g->next, ++i)
        if (found.count(g->elem)) positions.insert(i);
    return positions;
}


// The static scalar values that the map gives the bounding generics.
std::map<int, fixed_value> fixed_values(symbol_t* entity, symbol_t* architecture, list_cell_t* generic_map) {
    std::map<int, fixed_value> fixed;
    std::set<int> bounding = bounding_generics(entity, architecture);
    int i = 0;
    for (list_cell_t* m = generic_map; m; m = m->next, ++i) {
        if (!bounding.count(i) || is_open(m)) continue;
        int form = assoc_form(m->elem);
        expr_t* actual = form == FORM_NAME ? leaf_expr(assoc_name(m->elem)) : assoc_expr(m->elem);
        value_t* v = value_with_block_generics(actual, blocks_walked);
        if (!v) continue;
        if (v->kind == VK_DISCRETE) fixed[i] = {VK_DISCRETE, v->number, 0, 0.0};
        else if (v->kind == VK_PHYSICAL) fixed[i] = {VK_PHYSICAL, v->number, v->physical, 0.0};
        else if (v->kind == VK_REAL) fixed[i] = {VK_REAL, 0, 0, v->real};
    }
    return fixed;
}

// The subtypes of the static actuals that the map gives the bounding
// generics of unconstrained array types.
std::map<int, symbol_t*> generic_actual_subtypes(symbol_t* entity, symbol_t* architecture, list_cell_t* generic_map) {
    std::map<int, symbol_t*> subtypes;
    std::set<int> bounding = bounding_generics(entity, architecture);
    list_cell_t* g = entity_generics(entity);
    int i = 0;
    for (list_cell_t* m = generic_map; m && g; m = m->next, g = g->next, ++i) {
        symbol_t* declared = g->elem && g->elem->payload ? strip_subtypes(ident_type(g->elem)) : nullptr;
        bool unconstrained = declared && (declared->kind == SK_UNCONSTRAINED_ARRAY ||
                                          (declared->kind == SK_CONSTRAINED_ARRAY && array_unconstrained(declared)));
        if (!bounding.count(i) || !unconstrained || is_open(m)) continue;
        int form = assoc_form(m->elem);
        expr_t* actual = form == FORM_NAME ? leaf_expr(assoc_name(m->elem)) : assoc_expr(m->elem);
        value_t* v = value_with_block_generics(actual, blocks_walked);
        if (v && v->type && v->type->kind == SK_CONSTRAINED_ARRAY) subtypes[i] = v->type;
    }
    return subtypes;
}

// The subtypes of the actuals of the ports of unconstrained array types.
std::map<int, symbol_t*> actual_subtypes(symbol_t* entity, list_cell_t* port_map) {
    std::map<int, symbol_t*> subtypes;
    list_cell_t* m = port_map;
    int i = 0;
    for (list_cell_t* p = entity_ports(entity); p; p = p->next, m = m ? m->next : nullptr, ++i) {
        symbol_t* declared = p->elem && p->elem->payload ? strip_subtypes(ident_type(p->elem)) : nullptr;
        if (!declared || declared->kind != SK_UNCONSTRAINED_ARRAY || !m || is_open(m)) continue;
        symbol_t* a = m->elem;
        symbol_t* type = assoc_form(a) == FORM_NAME && assoc_name(a) ? ident_type(assoc_name(a)) : assoc_type(a);
        if (type && is_constrained_type(type)) subtypes[i] = type;
    }
    return subtypes;
}

int32_t static_number(expr_t* e, int32_t otherwise) {
    value_t* v = e ? try_eval_expr(e) : nullptr;
    return v && v->kind == VK_DISCRETE ? v->number : otherwise;
}

// Two array subtypes of the same base and static index bounds.
bool same_bounds(symbol_t* a, symbol_t* b) {
    if (a == b) return true;
    a = strip_subtypes(a);
    b = strip_subtypes(b);
    if (!a || !b || a->kind != SK_CONSTRAINED_ARRAY || b->kind != SK_CONSTRAINED_ARRAY ||
        array_element(a) != array_element(b))
        return false;
    list_cell_t *x = array_indexes(a), *y = array_indexes(b);
    for (; x && y; x = x->next, y = y->next) {
        range_t* r = x->elem && x->elem->kind == SK_SUBTYPE ? subtype_constraint(x->elem) : nullptr;
        range_t* s = y->elem && y->elem->kind == SK_SUBTYPE ? subtype_constraint(y->elem) : nullptr;
        if (!r || !s || r->kind != RK_INTEGER || s->kind != RK_INTEGER || r->left != s->left || r->right != s->right ||
            static_number(r->direction, -1) != static_number(s->direction, -2))
            return false;
    }
    return !x && !y;
}

bool same_subtypes(const std::map<int, symbol_t*>& a, const std::map<int, symbol_t*>& b) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
        if (x->first != y->first || !same_bounds(x->second, y->second)) return false;
    return true;
}

// The copy's generic holds the instance's value, as an open one its default.
void fix_generic(symbol_t* g, const fixed_value& fixed) {
    auto* value = static_cast<value_t*>(alloc_mem(payload_words[SK_GENERIC] * (int32_t)sizeof(word_t)));
    *value = *value_payload(g);
    value->kind = fixed.kind;
    value->number = fixed.number;
    if (fixed.kind == VK_PHYSICAL) value->physical = fixed.physical;
    if (fixed.kind == VK_REAL) value->real = fixed.real;
    value->default_expr = nullptr;
    g->payload = reinterpret_cast<word_t*>(value);
}

// Same length, and open at the same positions.
bool same_pattern(const list_cell_t* a, const list_cell_t* b) {
    for (; a && b; a = a->next, b = b->next)
        if (is_open(a) != is_open(b)) return false;
    return !a && !b;
}

void append(list_cell_t** list, symbol_t* s) {
    while (*list) list = &(*list)->next;
    *list = new_list_cell(s, nullptr);
}

// The signals, variables and file objects of the copy's declarations, its
// blocks' and its processes', become ports of the copy: each instance
// passes its own.
void add_storage_ports(scope_t* decls, list_cell_t** ports) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        if (s->kind == SK_BLOCK || s->kind == SK_PROCESS) add_storage_ports(region_decls(s), ports);
        if ((s->kind == SK_SIGNAL || s->kind == SK_VARIABLE || s->kind == SK_FILE_OBJECT) && !(s->flags & SF_PASSED_AS_PORT))
            append(ports, s);
    }
}

// A generic that the instances set is passed like a port: a variable of
// its declared type.
void generic_to_variable(symbol_t* g) {
    symbol_t* type = ident_type(g);
    // A generic of an unconstrained type whose default gave it its bounds:
    // the variable takes each instance's actual, of its own length, and is
    // not a read-only variable that the elaboration would fold to the default.
    if (g->flags & SF_READ_ONLY) {
        if (type && type->kind == SK_CONSTRAINED_ARRAY && array_unconstrained(type)) type = array_unconstrained(type);
        g->flags &= ~SF_READ_ONLY;
    }
    expr_t* value = value_payload(g)->default_expr;
    g->kind = SK_VARIABLE;
    alloc_payload(g);
    set_object_type(g, type);
    set_object_default(g, value);
    g->flags |= SF_PASSED_AS_PORT;
}

// Leaves out the mapped formals and the instances of a copied list.
void drop_formals_and_instances(scope_t* decls) {
    for (decl_link_t** l = &decls->first; *l;) {
        symbol_t* s = (*l)->symbol;
        if (s && (s->kind == SK_INSTANCE || (s->flags & SF_MAPPED)))
            *l = (*l)->next;
        else
            l = &(*l)->next;
    }
}

symbol_t* make_shared_copy(symbol_t* entity, symbol_t* architecture, list_cell_t* generic_map,
                           const std::map<int, fixed_value>& fixed, const std::map<int, symbol_t*>& port_subtypes,
                           const std::map<int, symbol_t*>& generic_subtypes) {
    symbol_t* block = new_symbol(SK_BLOCK);
    block->name = entity->name;
    block->flags |= SF_INTERFACE_DONE | ((entity->flags | architecture->flags) & (SF_VITAL_LEVEL1 | SF_VITAL_LEVEL0));

    scope_t* original = ident_scope(architecture);
    mark_decls(original, 1);
    list_cell_t* formal_lists[2] = {entity_generics(entity), entity_ports(entity)};
    for (list_cell_t* list : formal_lists)
        for (list_cell_t* c = list; c; c = c->next)
            if (c->elem) mark_for_copy(c->elem);
    scope_t* decls = copy_decls(original, 1);
    copy_subtypes(original);
    for (list_cell_t* list : formal_lists)
        for (list_cell_t* c = list; c; c = c->next) copy_subtypes_id(c->elem);
    redirect_decls(decls);
    drop_formals_and_instances(decls);
    set_block_scope(block, decls);
    auto copy_formals = [](list_cell_t* formals) {
        list_cell_t* copies = copy_symbol_list(formals);
        for (list_cell_t* c = copies; c; c = c->next)
            if (c->elem) c->elem->flags &= ~(SF_SUBSTITUTE | SF_MAPPED);
        return copies;
    };
    set_block_generics(block, copy_formals(formal_lists[0]));
    set_block_ports(block, copy_formals(formal_lists[1]));
    int port = 0;
    for (list_cell_t* p = block_ports(block); p; p = p->next, ++port) {
        auto subtype = port_subtypes.find(port);
        if (subtype != port_subtypes.end() && p->elem) set_object_type(p->elem, subtype->second);
    }
    stmt_t* statement = new_stmt(STMT_BLOCK, 0, 0);
    set_block_symbol(statement, block);
    set_block_instance(statement, architecture);
    stmt_t* body = copy_body(unit_statements(architecture));
    copy_subprogram_bodies(original, CopiedBodyPlace::kBodyLists);
    set_block_statements(statement, body);
    if (body && body->next) {
        statement->file = body->next->file;
        statement->line = body->next->line;
    }
    for (list_cell_t* list : formal_lists)
        for (list_cell_t* c = list; c; c = c->next)
            if (c->elem) c->elem->flags &= ~SF_SUBSTITUTE;
    unmark_decls(original, 1);

    // The generics the instance maps become variables before the VITAL
    // handling: as generics their value records hold the defaults, which
    // the handling would take for the delays.
    std::vector<symbol_t*> mapped;
    list_cell_t* m = generic_map;
    int position = 0;
    for (list_cell_t* g = block_generics(block); g; g = g->next, m = m ? m->next : nullptr, ++position) {
        if (!g->elem) continue;
        if (!m || is_open(m)) {
            give_default_bounds(g->elem);
            continue;
        }
        auto value = fixed.find(position);
        if (value != fixed.end()) {
            fix_generic(g->elem, value->second);
            continue;
        }
        generic_to_variable(g->elem);
        auto subtype = generic_subtypes.find(position);
        if (subtype != generic_subtypes.end()) set_object_type(g->elem, subtype->second);
        mapped.push_back(g->elem);
    }
    if (optimize == 1 && (block->flags & (SF_VITAL_LEVEL1 | SF_VITAL_LEVEL0))) walk_seams.vital_level1(decls, body);

    list_cell_t* ports = block_ports(block);
    add_storage_ports(decls, &ports);
    for (symbol_t* g : mapped) append(&ports, g);
    set_block_ports(block, ports);
    set_block_generics(block, nullptr);

    scope_t* top_decls = ident_scope(top_architecture_node->symbol);
    add_to_scope(top_decls, block);
    insert_after(top_architecture_node->statements, statement);
    // The copy is placed before the statement being walked: its own
    // references are resolved now.
    scan(body);
    return block;
}

}  // namespace

symbol_t* shared_instance(symbol_t* entity, symbol_t* architecture, list_cell_t* generic_map, list_cell_t* port_map,
                          std::set<int>* fixed) {
    std::map<int, fixed_value> values = fixed_values(entity, architecture, generic_map);
    std::map<int, symbol_t*> subtypes = actual_subtypes(entity, port_map);
    std::map<int, symbol_t*> generic_subtypes = generic_actual_subtypes(entity, architecture, generic_map);
    if (fixed)
        for (const auto& v : values) fixed->insert(v.first);
    std::vector<shared_copy>& copies = instance_cache[architecture];
    for (const shared_copy& c : copies)
        if (same_pattern(c.pattern, generic_map) && c.fixed == values && same_subtypes(c.port_subtypes, subtypes) &&
            same_subtypes(c.generic_subtypes, generic_subtypes))
            return c.block;
    list_cell_t* pattern = copy_name_list(generic_map);
    symbol_t* block = make_shared_copy(entity, architecture, generic_map, values, subtypes, generic_subtypes);
    instance_cache[architecture].push_back({pattern, block, values, subtypes, generic_subtypes});
    return block;
}

void resolve_cached_instance(stmt_t* reference) {
    symbol_t* architecture = instance_ref_architecture(reference);
    symbol_t* instance = instance_ref_instance(reference);
    // Walked a second time when its copy was placed in front of it.
    if (!architecture || architecture->kind != SK_ARCHITECTURE || !instance || !instance->payload) return;
    symbol_t* entity = find_unit_symbol(architecture_entity(architecture));
    std::set<int> fixed;
    set_instance_ref_architecture(reference,
                                  shared_instance(entity, architecture, instance_generic_map(instance),
                                                  instance_port_map(instance), &fixed));
    int position = 0;
    for (list_cell_t** c = &instance_generic_map_cell(instance); *c; ++position) {
        if (is_open(*c) || fixed.count(position))
            *c = (*c)->next;
        else
            c = &(*c)->next;
    }
}

void drop_shared_originals() {
    for (const auto& architecture : instance_cache)
        if (!architecture.second.empty()) unlist_declared_bodies(ident_scope(architecture.first));
}

void reset_instance_cache() { instance_cache.clear(); }
