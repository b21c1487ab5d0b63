/*
 * Copies declarations, names, expressions and statements so that chosen symbols are replaced by
 * others while everything else stays shared with the original. mark_decls flags the symbols of a
 * declaration list with SF_SUBSTITUTE, copy_symbol then makes one copy per flagged symbol and
 * remembers it on the original, and the other copying functions pass what they meet through
 * copy_symbol or copy_name. copy_decls builds a new list that still links the originals,
 * copy_subtypes completes the copies by walking the marked originals, and redirect_decls swaps the
 * links for the copies. Completing must therefore walk a list that still holds originals, because
 * copies carry no mark and are passed over. unmark_decls ends the work, and until then a marked
 * symbol stands for its copy everywhere.
 */
#include "copying.h"

#include "configurations.h"
#include "elab_scopes.h"
#include "elab_messages.h"
#include "folding.h"
#include "instances.h"  // BF_ELABORATED
#include "messages.h"
#include "object_names.h"  // index_cell_t
#include "operand_encoding.h"
#include "payload_access.h"
#include "unit_loader.h"
#include "walk.h"

// While nonzero, copy_symbol also passes the array type of a copied variable or signal through
// itself at once, instead of leaving that to complete_copy.
int32_t specializing = 0;
// While nonzero, what placing instances added is left out of a copy: copy_decls skips the placed
// blocks and copy_body skips the statements that place them. The two tests have to agree, or a
// copied statement would name a block that the copied declarations lack.
int32_t copying_for_instance = 0;

namespace {

bool is_array_needing_copy(const symbol_t* type) {
    if (!type) return false;
    if (type->kind == SK_UNCONSTRAINED_ARRAY) return true;
    return type->kind == SK_CONSTRAINED_ARRAY && type->payload && array_unconstrained(type);
}

// A block symbol that placing an instance made, or a statement that places
// an instance (its block, or a reference to a shared architecture).
bool is_placed_instance_block(const symbol_t* s) {
    return s && s->kind == SK_BLOCK && (s->flags & BF_ELABORATED);
}

// An instance reference counts whatever it holds, but a block statement counts only when it
// records a symbol of kind SK_INSTANCE, so a block statement without one is still copied.
bool places_instance(stmt_t* s) {
    if (s->kind == STMT_INSTANCE_REF) return true;
    if (s->kind != STMT_BLOCK || !s->payload) return false;
    const symbol_t* instance = block_instance(s);
    return instance && instance->kind == SK_INSTANCE;
}

bool is_region(const symbol_t* s) {
    switch (s->kind) {
    case SK_BLOCK: case SK_GENERATE_LABEL: case SK_LOOP_LABEL: case SK_PROCESS: case SK_REGION:
        return true;
    default:
        return false;
    }
}

// Declared ahead because aggregates and their types are copied by functions that reach each other:
// copy_name_parts needs this one, whose index bounds may hold names that lead back to
// copy_name_parts.
symbol_t* copy_aggregate_type(symbol_t* type);

// The aggregate an association's actual is, or null.
symbol_t* aggregate_actual(symbol_t* association) {
    expr_t* e = assoc_expr(association);
    return e && e->op == OP_LEAF && !e->negated && e->leaf && e->leaf->kind == SK_AGGREGATE ? e->leaf : nullptr;
}

// The parts of a name (selected, indexed, slice and attribute names,
// associations, aggregates, calls, allocators and conversions) that refer
// to other names, replaced in `c` by their copies.
void copy_name_parts(symbol_t* c) {
    // Works in place on a node that has just been cloned: each part is read from `c` and written
    // back as its copy. It must not be given an original, whose parts would be overwritten.
    if (!c->payload) return;
    switch (c->kind) {
    case SK_SELECTED_NAME:
        set_name_prefix(c, copy_name(name_prefix(c)));
        break;
    case SK_INDEXED_NAME: {
        set_name_prefix(c, copy_name(name_prefix(c)));
        // A new chain is built through a pointer to the last link, which keeps the order of the
        // indexes and needs no special case for the first cell. The original chain is left as it
        // was. The same pattern serves the other lists here.
        index_cell_t* first = nullptr;
        index_cell_t** tail = &first;
        for (index_cell_t* i = indexed_indexes(c); i; i = i->next) {
            auto* n = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
            n->expr = copy_expr(i->expr);
            *tail = n;
            tail = &n->next;
        }
        set_indexed_indexes(c, first);
        break;
    }
    case SK_SLICE_NAME:
        set_name_prefix(c, copy_name(name_prefix(c)));
        set_slice_range(c, copy_range(slice_range(c)));
        set_slice_type(c, copy_symbol(slice_type(c)));
        break;
    case SK_ATTRIBUTE_NAME:
        set_name_prefix(c, copy_name(name_prefix(c)));
        set_attribute_name_parameter(c, copy_expr(attribute_name_parameter(c)));
        break;
    case SK_ASSOCIATION: {
        // The aggregate is fetched before the expression is replaced, since afterwards
        // assoc_expr(c) leads to the copy. Both are needed below, to tell whether the association
        // used the aggregate's own type.
        symbol_t* aggregate = aggregate_actual(c);
        set_assoc_expr(c, copy_expr(assoc_expr(c)));
        set_assoc_name(c, copy_name(assoc_name(c)));
        // An aggregate actual of its own type (an unconstrained generic's)
        // has that type copied with the aggregate.
        symbol_t* copied = aggregate_actual(c);
        // copy_aggregate_type does not record the type it makes, so a second call would give a
        // different symbol. Taking the type from the copied aggregate keeps the association and
        // its actual on one and the same type.
        if (aggregate && copied && assoc_type(c) == aggregate_type(aggregate))
            set_assoc_type(c, aggregate_type(copied));
        else
            set_assoc_type(c, copy_symbol(assoc_type(c)));
        // The designator gets storage of its own because its operand word is replaced by a copied
        // name; writing into the shared array would change the original association too. The
        // remaining words are taken over unchanged.
        if (word_t* designator = assoc_formal(c)) {
            auto* d = static_cast<word_t*>(alloc_mem(DESIGNATOR_WORDS * sizeof(word_t)));
            for (int i = 0; i < DESIGNATOR_WORDS; ++i) d[i] = designator[i];
            set_word(d, DESIGNATOR_OPERAND, copy_name(word_at(d, DESIGNATOR_OPERAND)));
            set_assoc_formal(c, d);
        }
        break;
    }
    case SK_AGGREGATE: {
        set_aggregate_type(c, copy_aggregate_type(aggregate_type(c)));
        aggregate_element_t* first = nullptr;
        aggregate_element_t** tail = &first;
        for (auto* e = aggregate_elements(c); e; e = e->next) {
            auto* n = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
            n->choices = copy_choices(e->choices);
            n->expr = copy_expr(e->expr);
            n->type = copy_symbol(e->type);
            *tail = n;
            tail = &n->next;
        }
        set_aggregate_elements(c, first);
        break;
    }
    case SK_CALL:
        set_call_subprogram(c, copy_symbol(call_subprogram(c)));
        set_call_args(c, copy_name_list(call_args(c)));
        break;
    case SK_ALLOCATOR:
        set_object_type(c, copy_symbol(object_type(c)));
        set_object_default(c, copy_expr(object_default(c)));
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
    range_t* r = subtype_constraint(index);
    if (!r || r->kind != RK_EXPR) return copy_symbol(index);
    // A marked subtype uses its one remembered copy, so whatever else refers to it sees the new
    // bounds as well. An unmarked one is cloned, because setting the constraint on the original
    // would change the source being copied.
    symbol_t* c = (index->flags & SF_SUBSTITUTE) ? copy_symbol(index) : clone_symbol(index);
    range_t* copy = copy_range(r);
    // The bounds are folded one by one after copying, when replaced symbols are already in the
    // expressions. The range itself keeps its RK_EXPR kind here; copy_aggregate_type goes further
    // and calls fold_range on it.
    copy->left_expr = fold_expr(copy->left_expr);
    copy->right_expr = fold_expr(copy->right_expr);
    copy->direction = fold_expr(copy->direction);
    set_subtype_constraint(c, copy);
    return c;
}

// A name reads what the copy replaces when its root object does: an
// attribute of a port (`d'left`), an element or a field of one.
bool names_replaced_symbol(const symbol_t* s) {
    // Walks from the outside in: for an element of a field of `p`, the indexed name leads to the
    // selected name and that to `p`, whose mark decides. A null name or prefix gives false.
    while (s && s->payload && (s->kind == SK_SELECTED_NAME || s->kind == SK_INDEXED_NAME ||
                               s->kind == SK_SLICE_NAME || s->kind == SK_ATTRIBUTE_NAME))
        s = name_prefix(s);
    return s && (s->flags & SF_SUBSTITUTE);
}

bool reads_replaced_symbol(const expr_t* e) {
    if (!e) return false;
    if (e->op == OP_LEAF) return names_replaced_symbol(e->leaf);
    return reads_replaced_symbol(e->left) || reads_replaced_symbol(e->right);
}

// The array type an aggregate was given from its own choices is declared
// nowhere, so no copy replaces it; when its index range reads what this
// copy replaces (a generate's parameter: `(0 to i => '1')`), the copied
// aggregate gets a type of its own over the copied bounds.
symbol_t* copy_aggregate_type(symbol_t* type) {
    // A marked type already has a copy to stand for it, and other kinds of type have no index list
    // to rebuild, so copy_symbol settles both, as well as null.
    if (!type || (type->flags & SF_SUBSTITUTE) || type->kind != SK_CONSTRAINED_ARRAY || !type->payload)
        return copy_symbol(type);
    // One index that reads a replaced symbol is enough to rebuild the whole type. In `(0 to i =>
    // '1')` with `i` marked, the left bound 0 reads nothing replaced, but the right bound does, so
    // a new type is made; in `(0 to 3 => '1')` neither does and the original type is returned and
    // shared.
    bool reads_replaced = false;
    for (list_cell_t* i = array_indexes(type); i; i = i->next) {
        symbol_t* index = i->elem;
        range_t* r = index && index->kind == SK_SUBTYPE && index->payload ? subtype_constraint(index) : nullptr;
        if (r && r->kind == RK_EXPR && (reads_replaced_symbol(r->left_expr) || reads_replaced_symbol(r->right_expr)))
            reads_replaced = true;
    }
    if (!reads_replaced) return type;
    symbol_t* c = clone_symbol(type);
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    for (list_cell_t* i = array_indexes(type); i; i = i->next) {
        symbol_t* index = copy_index_subtype(i->elem);
        // Bounds that fold once the parameter is replaced make the type
        // static: a body shared by the instances takes the bounds of such
        // an actual from its type.
        if (index && index->kind == SK_SUBTYPE && index->payload) fold_range(subtype_constraint(index));
        *tail = new_list_cell(index, nullptr);
        tail = &(*tail)->next;
    }
    set_array_indexes(c, first);
    return c;
}

// Copies a chain of pairs whose two halves have types that depend on the statement, so the caller
// passes one copier for each half. An empty chain gives null, and the order is kept.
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
// A waveform is itself a chain of expression pairs. As a copier it can serve as one half of an
// outer chain, which is how conditional and selected waveforms are copied two levels deep.
void* waveform_part(void* w) { return copy_chain(static_cast<stmt_chain_t*>(w), expr_part, expr_part); }

// Copies one payload word as the field's description says. Except for STMT_FIELD_INT the word
// holds a pointer and is written through `out`, so a wrong description would make the wrong type
// be walked.
void copy_field(const stmt_field& f, word_t* from, word_t* to) {
    void* v = word_at<void>(from, f.word);
    void*& out = reinterpret_cast<void*&>(to[f.word]);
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

// Follows element, field and slice names down to the object assigned, so `o(3)` counts as open
// when `o` is the placeholder. It is given the copied target, since it is copying that can put the
// placeholder in place of a port. With no placeholder set the answer is false.
bool targets_open(symbol_t* target) {
    while (target && open_placeholder) {
        if (target == open_placeholder) return true;
        int k = target->kind;
        if ((k != SK_SELECTED_NAME && k != SK_INDEXED_NAME && k != SK_SLICE_NAME) || !target->payload) return false;
        target = name_prefix(target);
    }
    return false;
}

// Gives the payload word that holds the target, or -1 for statements that copy_body need not test
// for an open output.
int target_word(int32_t kind) {
    switch (kind) {
    case STMT_SIGNAL_ASSIGN: case STMT_COND_ASSIGN: return stmt_word::assign_target;
    case STMT_SELECTED_ASSIGN: return stmt_word::selected_assign_target;
    default: return -1;
    }
}

// A subprogram body met in a copied list: its copy gets a unit node of its
// own, as do the specializations that have bodies.
void copy_subprogram_body(stmt_t* from, stmt_t* to) {
    symbol_t* sub = body_subprogram(from);
    symbol_t* copy = copy_symbol(sub);
    set_body_subprogram(to, copy);
    set_body_statements(to, copy_body(body_statements(from)));
    // When the subprogram is not being replaced, the copy is the same symbol, and adding a node
    // would give that symbol a second one.
    if (!sub || copy == sub) return;
    auto add = [](symbol_t* symbol, stmt_t* statements) {
        auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
        node->symbol = symbol;
        node->statements = statements;
        add_unit_node(node);
    };
    // The unit node shares the statement list just stored in the copied statement; the body is not
    // copied a second time. Specializations have their bodies in unit nodes of their own, so
    // theirs are copied from there, and those without a node are passed over.
    add(copy, body_statements(to));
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
        symbol_t* block = block_symbol(from);
        symbol_t* copy = copy_symbol(block);
        // The lists are set only on a real copy. If the block is not replaced, `copy` is the
        // original, and setting them would overwrite the lists of the block being copied from.
        if (copy && copy != block && copy->payload) {
            set_block_generics(copy, copy_symbol_list(block_generics(block)));
            set_block_ports(copy, copy_symbol_list(block_ports(block)));
            set_block_generic_map(copy, copy_name_list(block_generic_map(block)));
            set_block_port_map(copy, copy_name_list(block_port_map(block)));
        }
        set_block_symbol(to, copy);
        set_block_instance(to, copy_symbol(block_instance(from)));
        set_block_statements(to, copy_body(block_statements(from)));
        return;
    }
    case STMT_LOOP: case STMT_GENERATE: {
        set_loop_label(to, copy_symbol(loop_label(from)));
        set_loop_condition(to, copy_expr(loop_condition(from)));
        // The parameter is copied before the range so that the range's base can be set to the type
        // the copied parameter has. If the copy is no longer a variable, the base that copy_range
        // found is kept.
        symbol_t* parameter = copy_symbol(loop_parameter(from));
        set_loop_parameter(to, parameter);
        set_loop_subtype(to, copy_symbol(loop_subtype(from)));
        range_t* r = copy_range(loop_parameter_range(from));
        if (r && parameter && parameter->payload && parameter->kind == SK_VARIABLE && object_type(parameter))
            r->base = object_type(parameter);
        set_loop_parameter_range(to, r);
        set_loop_statements(to, copy_body(loop_statements(from)));
        return;
    }
    case STMT_INSTANCE_BINDING: {
        // The binding's block is declared beside the instance's block: in a
        // copied declaration list (a generate's iteration) the statement
        // names that list's copy, which the code generator finds there.
        symbol_t* block = instance_binding_block(from);
        if (block && block->payload) {
            symbol_t* copy = copy_symbol(block);
            // The block needs to be a new symbol even when it is not marked, since its port map is
            // replaced next and the original binding still uses the old one.
            block = copy != block ? copy : clone_symbol(block);
            set_block_port_map(block, copy_name_list(block_port_map(block)));
        }
        set_instance_binding_block(to, block);
        set_instance_binding_architecture(to, copy_symbol(instance_binding_architecture(from)));
        set_instance_binding_entity(to, copy_symbol(instance_binding_entity(from)));
        return;
    }
    case STMT_INSTANCE_REF: {
        symbol_t* instance = instance_ref_instance(from);
        symbol_t* copy = copy_symbol(instance);
        // An unmarked instance is cloned for this statement alone, so that its maps can be
        // replaced without touching the original. The clone is not remembered: copying the
        // statement twice gives two instances, each with its own association lists.
        if (copy == instance && instance && instance->payload) copy = clone_symbol(instance);
        if (copy && copy->payload) {
            set_instance_generic_map(copy, copy_name_list(instance_generic_map(instance)));
            set_instance_port_map(copy, copy_name_list(instance_port_map(instance)));
        }
        set_instance_ref_architecture(to, copy_symbol(instance_ref_architecture(from)));
        set_instance_ref_instance(to, copy);
        return;
    }
    default:
        break;
    }
    stmt_record_layout layout = stmt_fields(from->kind);
    // The kinds above return by themselves; the others are copied from their field table. A new
    // statement kind needs either a table or a case in the switch, since an unknown kind or one
    // marked `own` that gets this far stops with a fatal error.
    if (layout.count < 0 || layout.own) fatal_error("C0034 : Internal error in copy_body");
    for (int i = 0; i < layout.count; ++i) copy_field(layout.fields[i], p, q);
}

// The copy of one marked declaration, completed so that its type, range,
// value and lists refer to copies.
void complete_copy(symbol_t* s) {
    // copy_symbol hands back the copy already made, or makes it now. From here on the parts are
    // read from the copy and replaced in it. A symbol that is not marked comes back as itself and
    // is left alone.
    symbol_t* c = copy_symbol(s);
    if (c == s || !c->payload) return;
    switch (c->kind) {
    case SK_CONSTRAINED_ARRAY: {
        // The index cells are rebuilt instead of edited, so the cells reached from the original
        // type keep its own indexes.
        list_cell_t* first = nullptr;
        list_cell_t** tail = &first;
        for (list_cell_t* i = array_indexes(c); i; i = i->next) {
            *tail = new_list_cell(copy_index_subtype(i->elem), nullptr);
            tail = &(*tail)->next;
        }
        set_array_indexes(c, first);
        set_array_element(c, copy_symbol(array_element(c)));
        break;
    }
    case SK_UNCONSTRAINED_ARRAY:
        set_array_element(c, copy_symbol(array_element(c)));
        break;
    case SK_SUBTYPE:
        set_subtype_base(c, copy_symbol(subtype_base(c)));
        set_subtype_constraint(c, copy_range(subtype_constraint(c)));
        break;
    case SK_VARIABLE: case SK_SIGNAL:
        set_object_type(c, copy_symbol(object_type(c)));
        set_object_default(c, copy_expr(object_default(c)));
        if (c->kind == SK_SIGNAL) set_signal_disconnect(c, copy_expr(signal_disconnect(c)));
        break;
    case SK_CONSTANT: case SK_GENERIC: {
        value_t* v = value_payload(c);
        v->type = copy_symbol(v->type);
        v->default_expr = copy_expr(v->default_expr);
        break;
    }
    case SK_FILE_OBJECT:
        set_file_object_type(c, copy_symbol(file_object_type(c)));
        set_file_name_expr(c, copy_expr(file_name_expr(c)));
        break;
    case SK_ALIAS:
        set_alias_name(c, copy_name(alias_name(c)));
        set_alias_type(c, copy_symbol(alias_type(c)));
        break;
    case SK_SUBPROGRAM:
        set_subprogram_result(c, copy_symbol(subprogram_result(c)));
        break;
    case SK_ATTRIBUTE:
        set_attribute_type(c, copy_symbol(attribute_type(c)));
        set_attribute_names(c, copy_symbol_list(attribute_names(c)));
        set_attribute_value(c, copy_expr(attribute_value(c)));
        break;
    case SK_INSTANCE:
        // A nested instance gets association lists of its own.
        set_instance_generic_map(c, copy_name_list(instance_generic_map(c)));
        set_instance_port_map(c, copy_name_list(instance_port_map(c)));
        carry_instance_configuration(s, c);
        break;
    default:
        if (is_name_node(c)) copy_name_parts(c);
        break;
    }
    if (c->kind == SK_VARIABLE && s->kind != SK_VARIABLE && s->kind != SK_SIGNAL) {
        // A constant or generic whose copy became a variable keeps its value
        // as the variable's initial value.
        set_object_default(c, copy_expr(object_default(c)));
    }
}

// Visits the subprogram and each of its specializations.
template <typename F>
void each_specialization(symbol_t* sub, F f) {
    for (symbol_t* p = sub; p; p = next_specialization(p)) f(p);
}

// Marks or unmarks the subprogram together with its specializations, their parameters and their
// local declarations. Marking a parameter twice, through the parameter list and through the scope,
// does no harm as long as no copy has been made yet.
void mark_subprogram(symbol_t* sub, bool mark) {
    each_specialization(sub, [mark](symbol_t* p) {
        if (mark)
            mark_for_copy(p);
        else
            p->flags &= ~SF_SUBSTITUTE;
        for (list_cell_t* c = subprogram_params(p); c; c = c->next)
            if (c->elem) {
                if (mark)
                    mark_for_copy(c->elem);
                else
                    c->elem->flags &= ~SF_SUBSTITUTE;
            }
        if (mark)
            mark_decls(subprogram_scope(p), 1);
        else
            unmark_decls(subprogram_scope(p), 1);
    });
}

void copy_subprogram_chain(symbol_t* sub) {
    symbol_t* previous = nullptr;
    each_specialization(sub, [&previous](symbol_t* p) {
        // A subprogram already marked must not be marked again, because mark_for_copy forgets the
        // copy that other references may already have picked up.
        if (!(p->flags & SF_SUBSTITUTE)) mark_for_copy(p);
        symbol_t* c = copy_symbol(p);
        if (c->payload) {
            list_cell_t* params = nullptr;
            list_cell_t** tail = &params;
            // The new cells still hold the original parameters; redirect_decls later puts the
            // copies in them. Because the cells are new, that change does not reach the original's
            // list.
            for (list_cell_t* l = subprogram_params(p); l; l = l->next) {
                *tail = new_list_cell(l->elem, nullptr);
                tail = &(*tail)->next;
            }
            set_subprogram_params(c, params);
            set_subprogram_scope(c, copy_decls(subprogram_scope(p), 1));
        }
        // Cut first, then joined to the previous copy, so the copied chain runs through copies
        // only and in the order of the originals. The last copy keeps the null link.
        set_next_specialization(c, nullptr);
        if (previous) set_next_specialization(previous, c);
        previous = c;
    });
}

}  // namespace

symbol_t* copy_symbol(symbol_t* s) {
    // The mark is tested before the remembered copy, so a substitute left over from earlier work
    // has no effect once the symbol is unmarked.
    if (!s || !(s->flags & SF_SUBSTITUTE)) return s;
    if (symbol_t* made = symbol_substitute(s)) return made;
    symbol_t* c = clone_symbol(s);
    // A copy carries neither mark nor substitute, so passing it through copy_symbol again returns
    // it unchanged. That is what lets a part be copied twice without leading to a third symbol.
    c->flags &= ~SF_SUBSTITUTE;
    set_symbol_substitute(c, nullptr);
    set_symbol_substitute(s, c);
    if (specializing && (c->kind == SK_VARIABLE || c->kind == SK_SIGNAL) && c->payload &&
        is_array_needing_copy(object_type(c)))
        set_object_type(c, copy_symbol(object_type(c)));
    return c;
}

// Forgets any earlier copy, so the next copy_symbol makes a fresh one. Marking again halfway
// through a copy would split the references between two copies.
void mark_for_copy(symbol_t* s) {
    s->flags |= SF_SUBSTITUTE;
    set_symbol_substitute(s, nullptr);
}

// Gives null for a symbol that is no region or has no payload. The list walkers accept a null
// scope, so callers need not test for it.
scope_t* region_decls(symbol_t* s) {
    if (!s || !s->payload) return nullptr;
    if (s->kind == SK_BLOCK) return block_scope(s);
    return is_region(s) ? region_scope(s) : nullptr;
}

void set_region_decls(symbol_t* s, scope_t* decls) {
    if (!s || !s->payload) return;
    if (s->kind == SK_BLOCK)
        set_block_scope(s, decls);
    else if (is_region(s))
        set_region_scope(s, decls);
}

void mark_decls(scope_t* decls, int deep) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        // Without `deep`, subprograms stay unmarked and are shared by the original and the copy.
        // unmark_decls and copy_decls need the same `deep` value, so that what was marked is also
        // copied and unmarked.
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
        // Only the mark goes; the remembered copy stays on the symbol and is cleared when it is
        // next marked.
        s->flags &= ~SF_SUBSTITUTE;
        if (is_region(s)) unmark_decls(region_decls(s), deep);
    }
}

scope_t* copy_decls(scope_t* decls, int deep) {
    scope_t* out = new_scope();
    decl_link_t** tail = &out->first;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (copying_for_instance && is_placed_instance_block(s)) continue;
        if (s && is_region(s)) {
            // The region's copy receives a declaration list of its own. Without the mark,
            // copy_symbol would return the region itself, and the new list would replace the one
            // being copied from.
            if (!(s->flags & SF_SUBSTITUTE)) mark_for_copy(s);
            set_region_decls(copy_symbol(s), copy_decls(region_decls(s), deep));
        } else if (s && deep && s->kind == SK_SUBPROGRAM) {
            copy_subprogram_chain(s);
        }
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        // The link names the original for now. This lets copy_subtypes find marked symbols in the
        // new list too, until redirect_decls replaces them.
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
        // Noted before the link changes, because the copy carries no mark and could not be told
        // from a shared subprogram afterwards.
        bool marked_subprogram = s->kind == SK_SUBPROGRAM && (s->flags & SF_SUBSTITUTE);
        l->symbol = copy_symbol(s);
        // A region that was not replaced still has the original's declaration list, so going into
        // it would redirect the source. Mapped symbols are passed over above and keep their links.
        if (is_region(l->symbol) && l->symbol != s) redirect_decls(region_decls(l->symbol));
        if (!marked_subprogram) continue;
        each_specialization(l->symbol, [](symbol_t* p) {
            for (list_cell_t* c = subprogram_params(p); c; c = c->next)
                c->elem = copy_symbol(c->elem);
            redirect_decls(subprogram_scope(p));
        });
    }
}

void copy_subtypes_id(symbol_t* s) {
    if (!s) return;
    if (s->flags & SF_SUBSTITUTE) complete_copy(s);
    // A marked subprogram is completed once above and again as the first of its specializations.
    // The second pass finds a result type that is already a copy and leaves it as it is.
    if (s->kind == SK_SUBPROGRAM)
        each_specialization(s, [](symbol_t* p) {
            copy_subtypes(subprogram_scope(p));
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
    // An alias declared nowhere (what stands for a component port that a
    // binding reads in parts) names the copy's objects in the copy.
    if (name->kind == SK_ALIAS && name->payload && names_replaced_symbol(alias_name(name))) {
        symbol_t* c = clone_symbol(name);
        set_alias_name(c, copy_name(alias_name(name)));
        return c;
    }
    // Names are cloned even when nothing in them is replaced, so copied statements do not share
    // name nodes with the original. An object that is neither marked nor a name node is returned
    // itself.
    if (!is_name_node(name) || !name->payload) return name;
    symbol_t* c = clone_symbol(name);
    copy_name_parts(c);
    return c;
}

// Builds a whole new tree, so folding the copy does not alter the original. The operator and the
// negation come over with the node, while leaves go through copy_name, which is where replaced
// symbols enter the expression.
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
    // The assignment above also brought over the original's number; it is cleared so that the two
    // ranges do not carry the same one.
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

// Use this for lists that hold name nodes, such as association maps: unmarked names are cloned
// too. copy_symbol_list replaces marked symbols and shares all others, which suits lists of
// declarations.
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

// A statement list starts with a head node that holds no statement, so copying begins at
// list->next. A null list stays null, while an empty one gives a new head with nothing after it.
stmt_t* copy_body(stmt_t* list) {
    if (!list) return nullptr;
    stmt_t* head = new_stmt_list();
    stmt_t* tail = head;
    for (stmt_t* s = list->next; s; s = s->next) {
        if (copying_for_instance && places_instance(s)) continue;
        stmt_t* c = new_stmt(s->kind, s->file, s->line);
        int target = target_word(s->kind);
        if (target >= 0) {
            // The target first: an assignment to an open output goes.
            symbol_t* copied_target = copy_name(word_at(s->payload, target));
            if (targets_open(copied_target)) {
                // The statement is replaced, not dropped, so the list keeps an entry with the same
                // file and line. Its value is not copied at all.
                c = new_stmt(STMT_REMOVED, s->file, s->line);
            } else {
                copy_statement_payload(s, c);
                // Copying the payload made another copy of the target; the one already tested is
                // put in its place.
                set_word(c->payload, target, copied_target);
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

// Moves the statements of `tail` over without copying them and leaves its head node out. Both
// lists then share those statements, so a later change to one shows in the other. The two must be
// different lists, as joining a list to itself would close it into a ring.
void append_statements(stmt_t* list, stmt_t* tail) {
    if (!list || !tail || !tail->next) return;
    stmt_t* last = list;
    while (last->next) last = last->next;
    last->next = tail->next;
}
