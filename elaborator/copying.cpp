#include "copying.h"

#include "elab_scopes.h"
#include "elab_messages.h"
#include "folding.h"
#include "messages.h"
#include "object_names.h"  // index_cell_t
#include "operand_encoding.h"
#include "unit_loader.h"
#include "walk.h"

int32_t specializing = 0;

namespace {

template <typename T = symbol_t>
T*& word(word_t* payload, int n) {
    return reinterpret_cast<T*&>(payload[n]);
}

bool is_array_needing_copy(const symbol_t* type) {
    if (!type) return false;
    if (type->kind == SK_UNCONSTRAINED_ARRAY) return true;
    return type->kind == SK_CONSTRAINED_ARRAY && type->payload && type->payload[3];
}

bool is_region(const symbol_t* s) {
    switch (s->kind) {
    case SK_BLOCK: case SK_GENERATE_LABEL: case SK_LOOP_LABEL: case SK_PROCESS: case SK_REGION:
        return true;
    default:
        return false;
    }
}

// The parts of a name (selected, indexed, slice and attribute names,
// associations, aggregates, calls, allocators and conversions) that refer
// to other names, replaced in `c` by their copies.
void copy_name_parts(symbol_t* c) {
    word_t* p = c->payload;
    if (!p) return;
    switch (c->kind) {
    case SK_SELECTED_NAME:
        word(p, 0) = copy_name(word(p, 0));
        break;
    case SK_INDEXED_NAME: {
        word(p, 0) = copy_name(word(p, 0));
        index_cell_t* first = nullptr;
        index_cell_t** tail = &first;
        for (index_cell_t* i = word<index_cell_t>(p, 1); i; i = i->next) {
            auto* n = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
            n->expr = copy_expr(i->expr);
            *tail = n;
            tail = &n->next;
        }
        word<index_cell_t>(p, 1) = first;
        break;
    }
    case SK_SLICE_NAME:
        word(p, 0) = copy_name(word(p, 0));
        word<range_t>(p, 1) = copy_range(word<range_t>(p, 1));
        word(p, 2) = copy_symbol(word(p, 2));
        break;
    case SK_ATTRIBUTE_NAME:
        word(p, 0) = copy_name(word(p, 0));
        word<expr_t>(p, 3) = copy_expr(word<expr_t>(p, 3));
        break;
    case SK_ASSOCIATION:
        word<expr_t>(p, 2) = copy_expr(word<expr_t>(p, 2));
        word(p, 3) = copy_name(word(p, 3));
        word(p, 5) = copy_symbol(word(p, 5));
        if (word_t* designator = word<word_t>(p, 6)) {
            auto* d = static_cast<word_t*>(alloc_mem(DESIGNATOR_WORDS * sizeof(word_t)));
            for (int i = 0; i < DESIGNATOR_WORDS; ++i) d[i] = designator[i];
            word(d, DESIGNATOR_OPERAND) = copy_name(word(d, DESIGNATOR_OPERAND));
            word<word_t>(p, 6) = d;
        }
        break;
    case SK_AGGREGATE: {
        word(p, 0) = copy_symbol(word(p, 0));
        aggregate_element_t* first = nullptr;
        aggregate_element_t** tail = &first;
        for (auto* e = word<aggregate_element_t>(p, 1); e; e = e->next) {
            auto* n = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
            n->choices = copy_choices(e->choices);
            n->expr = copy_expr(e->expr);
            n->type = copy_symbol(e->type);
            *tail = n;
            tail = &n->next;
        }
        word<aggregate_element_t>(p, 1) = first;
        break;
    }
    case SK_CALL:
        word(p, 0) = copy_symbol(word(p, 0));
        word<list_cell_t>(p, 1) = copy_name_list(word<list_cell_t>(p, 1));
        break;
    case SK_ALLOCATOR:
        word(p, 1) = copy_symbol(word(p, 1));
        word<expr_t>(p, 2) = copy_expr(word<expr_t>(p, 2));
        break;
    default:
        break;
    }
}

bool is_name_node(const symbol_t* s) {
    switch (s->kind) {
    case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: case SK_ATTRIBUTE_NAME:
    case SK_ASSOCIATION: case SK_AGGREGATE: case SK_CALL: case SK_ALLOCATOR:
        return true;
    default:
        return false;
    }
}

// An index subtype whose range is still an expression gets a copy with
// its bounds copied and folded.
symbol_t* copy_index_subtype(symbol_t* index) {
    if (!index || index->kind != SK_SUBTYPE || !index->payload) return copy_symbol(index);
    range_t* r = word<range_t>(index->payload, 2);
    if (!r || r->kind != RK_EXPR) return copy_symbol(index);
    symbol_t* c = (index->flags & SF_SUBSTITUTE) ? copy_symbol(index) : clone_symbol(index);
    range_t* copy = copy_range(r);
    copy->left_expr = fold_expr(copy->left_expr);
    copy->right_expr = fold_expr(copy->right_expr);
    copy->direction = fold_expr(copy->direction);
    word<range_t>(c->payload, 2) = copy;
    return c;
}

stmt_chain_t* copy_chain(stmt_chain_t* first, void* (*copy_first)(void*), void* (*copy_second)(void*)) {
    stmt_chain_t* out = nullptr;
    stmt_chain_t** tail = &out;
    for (stmt_chain_t* c = first; c; c = c->next) {
        auto* n = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
        n->first = copy_first(c->first);
        n->second = copy_second(c->second);
        *tail = n;
        tail = &n->next;
    }
    return out;
}

void* expr_part(void* e) { return copy_expr(static_cast<expr_t*>(e)); }
void* stmts_part(void* s) { return copy_body(static_cast<stmt_t*>(s)); }
void* choices_part(void* c) { return copy_choices(static_cast<choice_t*>(c)); }
void* waveform_part(void* w) { return copy_chain(static_cast<stmt_chain_t*>(w), expr_part, expr_part); }

void copy_field(const stmt_field& f, word_t* from, word_t* to) {
    void* v = word<void>(from, f.word);
    void*& out = word<void>(to, f.word);
    switch (f.how) {
    case STMT_FIELD_INT: to[f.word] = from[f.word]; break;
    case STMT_FIELD_OPERAND: out = copy_name(static_cast<symbol_t*>(v)); break;
    case STMT_FIELD_TREE: out = copy_expr(static_cast<expr_t*>(v)); break;
    case STMT_FIELD_LIST: out = copy_name_list(static_cast<list_cell_t*>(v)); break;
    case STMT_FIELD_STMTS: out = copy_body(static_cast<stmt_t*>(v)); break;
    case STMT_FIELD_WAVEFORM: out = waveform_part(v); break;
    case STMT_FIELD_COND_WAVEFORMS: out = copy_chain(static_cast<stmt_chain_t*>(v), waveform_part, expr_part); break;
    case STMT_FIELD_SELECT_WAVEFORMS:
        out = copy_chain(static_cast<stmt_chain_t*>(v), waveform_part, choices_part);
        break;
    case STMT_FIELD_IF_ARMS: out = copy_chain(static_cast<stmt_chain_t*>(v), expr_part, stmts_part); break;
    case STMT_FIELD_CASE_ALTS: out = copy_chain(static_cast<stmt_chain_t*>(v), choices_part, stmts_part); break;
    }
}

bool targets_open(symbol_t* target) {
    while (target && open_placeholder) {
        if (target == open_placeholder) return true;
        int k = target->kind;
        if ((k != SK_SELECTED_NAME && k != SK_INDEXED_NAME && k != SK_SLICE_NAME) || !target->payload) return false;
        target = word(target->payload, 0);
    }
    return false;
}

int target_word(int32_t kind) {
    switch (kind) {
    case STMT_SIGNAL_ASSIGN: case STMT_COND_ASSIGN: return 2;
    case STMT_SELECTED_ASSIGN: return 3;
    default: return -1;
    }
}

// A subprogram body met in a copied list: its copy gets a unit node of its
// own, as do the specializations that have bodies.
void copy_subprogram_body(stmt_t* from, stmt_t* to) {
    symbol_t* sub = word(from->payload, 0);
    symbol_t* copy = copy_symbol(sub);
    word(to->payload, 0) = copy;
    word<stmt_t>(to->payload, 1) = copy_body(word<stmt_t>(from->payload, 1));
    if (!sub || copy == sub) return;
    auto add = [](symbol_t* symbol, stmt_t* statements) {
        auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
        node->symbol = symbol;
        node->statements = statements;
        add_unit_node(node);
    };
    add(copy, word<stmt_t>(to->payload, 1));
    for (symbol_t* p = next_specialization(sub); p; p = next_specialization(p))
        if (unit_node* body = body_list_node(p)) add(copy_symbol(p), copy_body(body->statements));
}

void copy_statement_payload(stmt_t* from, stmt_t* to) {
    word_t* p = from->payload;
    word_t* q = to->payload;
    switch (from->kind) {
    case STMT_SUBPROGRAM_BODY:
        copy_subprogram_body(from, to);
        return;
    case STMT_BLOCK: {
        symbol_t* block = word(p, 0);
        symbol_t* copy = copy_symbol(block);
        if (copy && copy != block && copy->payload) {
            word<list_cell_t>(copy->payload, 1) = copy_symbol_list(word<list_cell_t>(block->payload, 1));
            word<list_cell_t>(copy->payload, 2) = copy_symbol_list(word<list_cell_t>(block->payload, 2));
            word<list_cell_t>(copy->payload, 3) = copy_name_list(word<list_cell_t>(block->payload, 3));
            word<list_cell_t>(copy->payload, 4) = copy_name_list(word<list_cell_t>(block->payload, 4));
        }
        word(q, 0) = copy;
        word(q, 1) = copy_symbol(word(p, 1));
        word<stmt_t>(q, 2) = copy_body(word<stmt_t>(p, 2));
        return;
    }
    case STMT_LOOP: case STMT_GENERATE: {
        word(q, 0) = copy_symbol(word(p, 0));
        word<expr_t>(q, 1) = copy_expr(word<expr_t>(p, 1));
        symbol_t* parameter = copy_symbol(word(p, 2));
        word(q, 2) = parameter;
        word(q, 4) = copy_symbol(word(p, 4));
        range_t* r = copy_range(word<range_t>(p, 3));
        if (r && parameter && parameter->payload && parameter->kind == SK_VARIABLE && word(parameter->payload, 1))
            r->base = word(parameter->payload, 1);
        word<range_t>(q, 3) = r;
        word<stmt_t>(q, 5) = copy_body(word<stmt_t>(p, 5));
        return;
    }
    case STMT_INSTANCE_BINDING: {
        symbol_t* block = word(p, 0);
        if (block && block->payload) {
            block = clone_symbol(block);
            word<list_cell_t>(block->payload, 4) = copy_name_list(word<list_cell_t>(block->payload, 4));
        }
        word(q, 0) = block;
        word(q, 1) = copy_symbol(word(p, 1));
        word(q, 2) = copy_symbol(word(p, 2));
        return;
    }
    case STMT_INSTANCE_REF: {
        symbol_t* instance = word(p, 1);
        symbol_t* copy = copy_symbol(instance);
        if (copy == instance && instance && instance->payload) copy = clone_symbol(instance);
        if (copy && copy->payload) {
            word<list_cell_t>(copy->payload, 1) = copy_name_list(word<list_cell_t>(instance->payload, 1));
            word<list_cell_t>(copy->payload, 2) = copy_name_list(word<list_cell_t>(instance->payload, 2));
        }
        word(q, 0) = copy_symbol(word(p, 0));
        word(q, 1) = copy;
        return;
    }
    default:
        break;
    }
    stmt_record_layout layout = stmt_fields(from->kind);
    if (layout.count < 0 || layout.own) fatal_error("C0034 : Internal error in copy_body");
    for (int i = 0; i < layout.count; ++i) copy_field(layout.fields[i], p, q);
}

// The copy of one marked declaration, completed so that its type, range,
// value and lists refer to copies.
void complete_copy(symbol_t* s) {
    symbol_t* c = copy_symbol(s);
    if (c == s || !c->payload) return;
    word_t* p = c->payload;
    switch (c->kind) {
    case SK_CONSTRAINED_ARRAY: {
        list_cell_t* first = nullptr;
        list_cell_t** tail = &first;
        for (list_cell_t* i = word<list_cell_t>(p, 4); i; i = i->next) {
            *tail = new_list_cell(copy_index_subtype(i->elem), nullptr);
            tail = &(*tail)->next;
        }
        word<list_cell_t>(p, 4) = first;
        word(p, 2) = copy_symbol(word(p, 2));
        break;
    }
    case SK_UNCONSTRAINED_ARRAY:
        word(p, 2) = copy_symbol(word(p, 2));
        break;
    case SK_SUBTYPE:
        word(p, 1) = copy_symbol(word(p, 1));
        word<range_t>(p, 2) = copy_range(word<range_t>(p, 2));
        break;
    case SK_VARIABLE: case SK_SIGNAL:
        word(p, 1) = copy_symbol(word(p, 1));
        word<expr_t>(p, 2) = copy_expr(word<expr_t>(p, 2));
        break;
    case SK_CONSTANT: case SK_GENERIC: {
        auto* v = reinterpret_cast<value_t*>(p);
        v->type = copy_symbol(v->type);
        v->default_expr = copy_expr(v->default_expr);
        break;
    }
    case SK_FILE_OBJECT:
        word(p, 2) = copy_symbol(word(p, 2));
        word<expr_t>(p, 1) = copy_expr(word<expr_t>(p, 1));
        break;
    case SK_ALIAS:
        word(p, 2) = copy_name(word(p, 2));
        word(p, 1) = copy_symbol(word(p, 1));
        break;
    case SK_SUBPROGRAM:
        word(p, 4) = copy_symbol(word(p, 4));
        break;
    case SK_ATTRIBUTE:
        word(p, 2) = copy_symbol(word(p, 2));
        word<list_cell_t>(p, 3) = copy_symbol_list(word<list_cell_t>(p, 3));
        word<expr_t>(p, 4) = copy_expr(word<expr_t>(p, 4));
        break;
    case SK_INSTANCE:
        // A nested instance gets association lists of its own.
        word<list_cell_t>(p, 1) = copy_name_list(word<list_cell_t>(p, 1));
        word<list_cell_t>(p, 2) = copy_name_list(word<list_cell_t>(p, 2));
        break;
    default:
        if (is_name_node(c)) copy_name_parts(c);
        break;
    }
    if (c->kind == SK_VARIABLE && s->kind != SK_VARIABLE && s->kind != SK_SIGNAL) {
        // A constant or generic whose copy became a variable keeps its value
        // as the variable's initial value.
        word<expr_t>(p, 2) = copy_expr(word<expr_t>(p, 2));
    }
}

// Visits the subprogram and each of its specializations.
template <typename F>
void each_specialization(symbol_t* sub, F f) {
    for (symbol_t* p = sub; p; p = next_specialization(p)) f(p);
}

void mark_subprogram(symbol_t* sub, bool mark) {
    each_specialization(sub, [mark](symbol_t* p) {
        if (mark)
            mark_for_copy(p);
        else
            p->flags &= ~SF_SUBSTITUTE;
        for (list_cell_t* c = p->payload ? word<list_cell_t>(p->payload, 3) : nullptr; c; c = c->next)
            if (c->elem) {
                if (mark)
                    mark_for_copy(c->elem);
                else
                    c->elem->flags &= ~SF_SUBSTITUTE;
            }
        if (mark)
            mark_decls(p->payload ? word<scope_t>(p->payload, 2) : nullptr, 1);
        else
            unmark_decls(p->payload ? word<scope_t>(p->payload, 2) : nullptr, 1);
    });
}

void copy_subprogram_chain(symbol_t* sub) {
    symbol_t* previous = nullptr;
    each_specialization(sub, [&previous](symbol_t* p) {
        if (!(p->flags & SF_SUBSTITUTE)) mark_for_copy(p);
        symbol_t* c = copy_symbol(p);
        if (c->payload) {
            list_cell_t* params = nullptr;
            list_cell_t** tail = &params;
            for (list_cell_t* l = word<list_cell_t>(p->payload, 3); l; l = l->next) {
                *tail = new_list_cell(l->elem, nullptr);
                tail = &(*tail)->next;
            }
            word<list_cell_t>(c->payload, 3) = params;
            word<scope_t>(c->payload, 2) = copy_decls(word<scope_t>(p->payload, 2), 1);
        }
        set_next_specialization(c, nullptr);
        if (previous) set_next_specialization(previous, c);
        previous = c;
    });
}

}  // namespace

symbol_t* copy_symbol(symbol_t* s) {
    if (!s || !(s->flags & SF_SUBSTITUTE)) return s;
    if (symbol_t* made = symbol_substitute(s)) return made;
    symbol_t* c = clone_symbol(s);
    c->flags &= ~SF_SUBSTITUTE;
    set_symbol_substitute(c, nullptr);
    set_symbol_substitute(s, c);
    if (specializing && (c->kind == SK_VARIABLE || c->kind == SK_SIGNAL) && c->payload &&
        is_array_needing_copy(word(c->payload, 1)))
        word(c->payload, 1) = copy_symbol(word(c->payload, 1));
    return c;
}

void mark_for_copy(symbol_t* s) {
    s->flags |= SF_SUBSTITUTE;
    set_symbol_substitute(s, nullptr);
}

scope_t* region_decls(symbol_t* s) {
    if (!s || !s->payload) return nullptr;
    if (s->kind == SK_BLOCK) return word<scope_t>(s->payload, 5);
    return is_region(s) ? word<scope_t>(s->payload, 1) : nullptr;
}

void set_region_decls(symbol_t* s, scope_t* decls) {
    if (!s || !s->payload) return;
    if (s->kind == SK_BLOCK)
        word<scope_t>(s->payload, 5) = decls;
    else if (is_region(s))
        word<scope_t>(s->payload, 1) = decls;
}

void mark_decls(scope_t* decls, int deep) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        if (s->kind == SK_SUBPROGRAM) {
            if (deep) mark_subprogram(s, true);
            continue;
        }
        mark_for_copy(s);
        if (is_region(s)) mark_decls(region_decls(s), deep);
    }
}

void unmark_decls(scope_t* decls, int deep) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        if (s->kind == SK_SUBPROGRAM) {
            if (deep) mark_subprogram(s, false);
            continue;
        }
        s->flags &= ~SF_SUBSTITUTE;
        if (is_region(s)) unmark_decls(region_decls(s), deep);
    }
}

scope_t* copy_decls(scope_t* decls, int deep) {
    scope_t* out = new_scope();
    decl_link_t** tail = &out->first;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (s && is_region(s)) {
            if (!(s->flags & SF_SUBSTITUTE)) mark_for_copy(s);
            set_region_decls(copy_symbol(s), copy_decls(region_decls(s), deep));
        } else if (s && deep && s->kind == SK_SUBPROGRAM) {
            copy_subprogram_chain(s);
        }
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        link->symbol = s;
        *tail = link;
        tail = &link->next;
    }
    return out;
}

void redirect_decls(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || (s->flags & SF_MAPPED)) continue;
        bool marked_subprogram = s->kind == SK_SUBPROGRAM && (s->flags & SF_SUBSTITUTE);
        l->symbol = copy_symbol(s);
        if (is_region(l->symbol) && l->symbol != s) redirect_decls(region_decls(l->symbol));
        if (!marked_subprogram) continue;
        each_specialization(l->symbol, [](symbol_t* p) {
            for (list_cell_t* c = p->payload ? word<list_cell_t>(p->payload, 3) : nullptr; c; c = c->next)
                c->elem = copy_symbol(c->elem);
            redirect_decls(p->payload ? word<scope_t>(p->payload, 2) : nullptr);
        });
    }
}

void copy_subtypes_id(symbol_t* s) {
    if (!s) return;
    if (s->flags & SF_SUBSTITUTE) complete_copy(s);
    if (s->kind == SK_SUBPROGRAM)
        each_specialization(s, [](symbol_t* p) {
            copy_subtypes(p->payload ? word<scope_t>(p->payload, 2) : nullptr);
            if (p->flags & SF_SUBSTITUTE) complete_copy(p);
        });
    else if (is_region(s))
        copy_subtypes(region_decls(s));
}

void copy_subtypes(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) copy_subtypes_id(l->symbol);
}

symbol_t* copy_name(symbol_t* name) {
    if (!name) return nullptr;
    if (name->flags & SF_SUBSTITUTE) return copy_symbol(name);
    if (!is_name_node(name) || !name->payload) return name;
    symbol_t* c = clone_symbol(name);
    copy_name_parts(c);
    return c;
}

expr_t* copy_expr(expr_t* e) {
    if (!e) return nullptr;
    expr_t* c = new_expr_node();
    *c = *e;
    c->left = copy_expr(e->left);
    c->right = copy_expr(e->right);
    c->leaf = copy_name(e->leaf);
    return c;
}

range_t* copy_range(range_t* r) {
    if (!r) return nullptr;
    auto* c = static_cast<range_t*>(alloc_node(sizeof(range_t)));
    *c = *r;
    c->object_number = 0;
    c->left_expr = copy_expr(r->left_expr);
    c->right_expr = copy_expr(r->right_expr);
    c->direction = copy_expr(r->direction);
    c->base = copy_symbol(r->base);
    return c;
}

// New list cells holding what `copy` makes of each element.
static list_cell_t* copy_list(list_cell_t* list, symbol_t* (*copy)(symbol_t*)) {
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    for (list_cell_t* c = list; c; c = c->next) {
        *tail = new_list_cell(copy(c->elem), nullptr);
        (*tail)->small = c->small;
        tail = &(*tail)->next;
    }
    return first;
}

list_cell_t* copy_name_list(list_cell_t* list) { return copy_list(list, copy_name); }

list_cell_t* copy_symbol_list(list_cell_t* list) { return copy_list(list, copy_symbol); }

choice_t* copy_choices(choice_t* list) {
    choice_t* first = nullptr;
    choice_t** tail = &first;
    for (choice_t* c = list; c; c = c->next) {
        auto* n = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
        n->kind = c->kind;
        n->symbol = copy_name(c->symbol);
        n->range = copy_range(c->range);
        n->expr = copy_expr(c->expr);
        *tail = n;
        tail = &n->next;
    }
    return first;
}

stmt_t* copy_body(stmt_t* list) {
    if (!list) return nullptr;
    stmt_t* head = new_stmt_list();
    stmt_t* tail = head;
    for (stmt_t* s = list->next; s; s = s->next) {
        stmt_t* c = new_stmt(s->kind, s->file, s->line);
        int target = target_word(s->kind);
        if (target >= 0) {
            // The target first: an assignment to an open output goes.
            symbol_t* copied_target = copy_name(word(s->payload, target));
            if (targets_open(copied_target)) {
                c = new_stmt(STMT_REMOVED, s->file, s->line);
            } else {
                copy_statement_payload(s, c);
                word(c->payload, target) = copied_target;
            }
        } else if (s->payload) {
            copy_statement_payload(s, c);
        } else if (stmt_fields(s->kind).count < 0) {
            fatal_error("C0034 : Internal error in copy_body");
        }
        tail->next = c;
        tail = c;
    }
    return head;
}

void append_statements(stmt_t* list, stmt_t* tail) {
    if (!list || !tail || !tail->next) return;
    stmt_t* last = list;
    while (last->next) last = last->next;
    last->next = tail->next;
}
