/*
 * Moves statement lists between the binary code stream and chains of statement nodes. On the way
 * in, read_code_stream takes unit sections one by one, read_stmt and read_fields build the nodes,
 * and field kinds from stmt_fields decide what each payload word holds. On the way out, dump_stmt
 * walks the same field tables and mark_stmt_refs walks them once more for the symbols named. The
 * readers, writers and markers are therefore parallel switches: a field kind added to one needs
 * its case in the other two, in the same stream order. The readers share two variables,
 * stmt_read_layout for the position format and new_units for the list being built.
 */
#include "statement_io.h"

#include "binary_records.h"
#include "ident_table.h"
#include "map_checks.h"
#include "messages.h"
#include "object_reader.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "unit_loader.h"

// Consulted by read_position for every statement record. read_units sets it and leaves it set;
// read_design_units puts the former value back.
int32_t stmt_read_layout = LAYOUT_OBJECT_FILE;
int32_t statement_file_id = 0;
int32_t instantiation_count = 0;

namespace {

// The nodes that read_units is building, newest first; nested subprogram
// bodies join them.
unit_node* new_units = nullptr;

// Pushes on the front, which is what makes the unit lists newest first. The statements pointer is
// stored as it is, so a nested body's statement node and its unit node share one list.
unit_node* push_unit(unit_node* list, int32_t file_tag, symbol_t* symbol, stmt_t* statements) {
    auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
    node->file_tag = file_tag;
    node->symbol = symbol;
    node->statements = statements;
    node->next = list;
    return node;
}

// Readers of the fields; every one goes through the checked readers of the
// operand encoding.
symbol_t* operand() {
    symbol_t* s = nullptr;
    read_expr(&s);
    return s;
}
expr_t* tree() {
    expr_t* e = nullptr;
    read_expr_tree(&e);
    return e;
}
list_cell_t* operand_list() {
    list_cell_t* first = nullptr;
    read_expr_list(&first);
    return first;
}
choice_t* choices() {
    choice_t* first = nullptr;
    read_choices(&first, 0);
    return first;
}
// An operand whose payload the reader fills or walks must be a symbol of
// the kind the record names: another kind's payload may be shorter.
symbol_t* operand_of_kind(int32_t kind) {
    symbol_t* s = operand();
    if (!s || s->kind != kind || !s->payload) invalid_object_file();
    return s;
}
// The two pointers are untyped, and their meaning depends on the field: two trees for a waveform
// element, a waveform and a tree or choices for the conditional and selected forms, a tree or
// choices and a statement list for arms. Writer and marker cast them back by the same rule. The
// next link is not set here; the chain readers count on alloc_node leaving it null, since that
// ends the chain.
stmt_chain_t* new_chain(void* first, void* second) {
    auto* c = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
    c->first = first;
    c->second = second;
    return c;
}

// Waveform lists end at the first tag that is not 5.
template <typename ReadElement>
stmt_chain_t* read_tagged_chain(ReadElement read_element) {
    stmt_chain_t* first = nullptr;
    stmt_chain_t** tail = &first;
    // The tag that stops the loop is consumed too, so the stream stands just after the list. For
    // 5, V1, T1, 5, V2, T2, -1 the result has two elements; for a lone -1 it is null.
    while (read_int() == WAVE_ELEMENT_TAG) {
        *tail = read_element();
        tail = &(*tail)->next;
    }
    return first;
}
stmt_chain_t* read_waveform() {
    return read_tagged_chain([] {
        // Read in a statement of its own because C++ leaves the order of argument evaluation open:
        // with both reads inside the call, the two trees could be taken from the stream in the
        // wrong order.
        expr_t* value = tree();
        return new_chain(value, tree());
    });
}
stmt_chain_t* read_cond_waveforms() {
    return read_tagged_chain([] {
        // Read before the call for the same reason of order. The inner waveform consumes its own
        // end tag, so the condition tree is next in the stream.
        stmt_chain_t* wave = read_waveform();
        return new_chain(wave, tree());
    });
}
stmt_chain_t* read_select_waveforms() {
    return read_tagged_chain([] {
        // The waveform comes first in the stream, then the choices that select it.
        stmt_chain_t* wave = read_waveform();
        return new_chain(wave, choices());
    });
}

// Arms of an if ({8, E, S}) and alternatives of a case ({10, C, S}), ended
// by -1.
template <typename ReadHead>
stmt_chain_t* read_arms(int32_t tag, ReadHead read_head) {
    stmt_chain_t* first = nullptr;
    stmt_chain_t** tail = &first;
    for (;;) {
        int32_t t = read_int();
        if (t == STMT_LIST_END) break;
        // Stricter than the waveform lists: only the end tag closes the arms, and any other
        // foreign tag is a damaged file.
        if (t != tag) invalid_object_file();
        // The head must be taken from the stream before read_stmt runs, so it cannot move into the
        // call below.
        void* head = read_head();
        *tail = new_chain(head, read_stmt());
        tail = &(*tail)->next;
    }
    return first;
}

// The range word of a loop parameter's subtype, or null when the symbol's
// kind has no such word: another kind's payload may be shorter.
range_t* subtype_range(const symbol_t* s) {
    // The kind is checked against the table's limits before it indexes payload_words, and the
    // payload must be longer than the index of the constraint word. Each test guards the one after
    // it.
    bool has_word = s && s->payload && s->kind >= 0 && s->kind < SK_KIND_COUNT &&
                    payload_word::subtype_constraint < payload_words[s->kind];
    return has_word ? subtype_constraint(s) : nullptr;
}

// A unit or owner may have no declaration list at all, while reverse_decls itself needs a scope.
void reverse_if_any(scope_t* scope) {
    if (scope) reverse_decls(scope);
}

void read_position(stmt_t* s) {
    if (stmt_read_layout == LAYOUT_DESIGN_FILE) {
        int32_t file = read_int();
        // The stored id belongs to the file being read, so it goes through map_name. Zero stands
        // for no file name and is kept as zero, not mapped.
        s->file = file == 0 ? 0 : map_name(file);
        s->line = read_int();
    } else {
        // An object file carries only the line; the file comes from the variable that must be set
        // before the reading starts.
        s->file = statement_file_id;
        s->line = read_int();
    }
}

// Reads one field of a statement into its payload word.
void read_field(const stmt_field& f, word_t* p) {
    // Each case consumes exactly what the matching case of dump_field writes. A case that reads
    // too much or too little shifts all the records after it.
    switch (f.how) {
    case STMT_FIELD_INT: p[f.word] = read_int(); break;
    case STMT_FIELD_OPERAND: set_word(p, f.word, operand()); break;
    case STMT_FIELD_TREE: set_word(p, f.word, tree()); break;
    case STMT_FIELD_LIST: set_word(p, f.word, operand_list()); break;
    case STMT_FIELD_STMTS: set_word(p, f.word, read_stmt()); break;
    case STMT_FIELD_WAVEFORM: set_word(p, f.word, read_waveform()); break;
    case STMT_FIELD_COND_WAVEFORMS: set_word(p, f.word, read_cond_waveforms()); break;
    case STMT_FIELD_SELECT_WAVEFORMS: set_word(p, f.word, read_select_waveforms()); break;
    case STMT_FIELD_IF_ARMS:
        // The lambdas return void* so that one read_arms serves both forms: a condition tree for
        // an if arm, choices for a case alternative.
        set_word(p, f.word, read_arms(STMT_IF, [] { return static_cast<void*>(tree()); }));
        break;
    case STMT_FIELD_CASE_ALTS:
        set_word(p, f.word, read_arms(STMT_CASE_ALT, [] { return static_cast<void*>(choices()); }));
        break;
    }
}

// What a reader does with the symbol in p0 of a process, block or
// subprogram body before the statements that follow it are read: its
// declarations, written in reverse, are put back in order; and the loop
// parameter's range (p3, not stored) is taken from its subtype.
void before_statements(stmt_t* s) {
    // Called from read_fields just before a statement-list field is read, when the operands ahead
    // of it are already in the payload. It runs once per such field, so a process, block or body
    // record must have only one: a second call would turn the declarations round again.
    switch (s->kind) {
    case STMT_PROCESS: case STMT_BLOCK: case STMT_SUBPROGRAM_BODY: {
        // The symbol kind expected for the statement kind; the accessors below read words that
        // exist only in a payload of that kind.
        int32_t kind = s->kind == STMT_PROCESS ? SK_PROCESS : s->kind == STMT_BLOCK ? SK_BLOCK : SK_SUBPROGRAM;
        symbol_t* owner = s->kind == STMT_PROCESS ? process_symbol(s)
                          : s->kind == STMT_BLOCK ? block_symbol(s)
                                                  : body_subprogram(s);
        // A symbol whose payload is walked must be of the kind the record
        // names: another kind's payload may be shorter.
        if (!owner || owner->kind != kind || !owner->payload) invalid_object_file();
        if (s->kind == STMT_PROCESS) {
            reverse_if_any(region_scope(owner));
        } else if (s->kind == STMT_SUBPROGRAM_BODY) {
            reverse_if_any(subprogram_scope(owner));
        } else if (scope_t* scope = block_scope(owner)) {
            reverse_decls(scope);
            // Blocks with this flag also have the lists of their processes turned here, one level
            // down; the block's own list was turned on the line before.
            if (owner->flags & 0x20) reverse_body_lists(scope);
        }
        break;
    }
    case STMT_LOOP: case STMT_GENERATE:
        // The range is set before the loop's statements are read. It is null when the subtype has
        // no constraint word.
        set_loop_parameter_range(s, subtype_range(loop_subtype(s)));
        break;
    default:
        break;
    }
}

// Reads the fields of one statement into its node; false when the node is
// to be dropped from the list.
bool read_fields(stmt_t* s) {
    word_t* p = s->payload;
    stmt_record_layout layout = stmt_fields(s->kind);
    // A negative count marks a kind without a record layout. The length of its record is unknown,
    // so reading cannot go on past it.
    if (layout.count < 0) fatal_error("C0034 : Internal error in read_stmt");
    // Kinds without a layout of their own are read straight from the table, in table order, which
    // is also the stream order.
    if (!layout.own) {
        for (int i = 0; i < layout.count; ++i) {
            if (layout.fields[i].how == STMT_FIELD_STMTS) before_statements(s);
            read_field(layout.fields[i], p);
        }
        // A nested body gets a unit node with file tag 0 as well as its place in the statement
        // list. It is pushed when its record is complete, before the enclosing unit is, so in the
        // newest-first list it stands behind that unit.
        if (s->kind == STMT_SUBPROGRAM_BODY) new_units = push_unit(new_units, 0, body_subprogram(s), body_statements(s));
        return true;
    }
    switch (s->kind) {
    case STMT_INSTANTIATION: {
        ++instantiation_count;
        // The kind is checked because the maps are stored in the instance's payload below.
        symbol_t* instance = operand_of_kind(SK_INSTANCE);
        list_cell_t* generics = operand_list();
        list_cell_t* ports = operand_list();
        set_instance_generic_map(instance, generics);
        // After the routed map: the actuals of component ports the binding
        // does not name, each behind a marker naming the port.
        unrouted_ports.erase(instance);
        // c points at the link, not the cell, so the list can be cut in front of the first marker
        // even when that is the very first cell. With cells A, B, M(x), p, M(y), q the port map
        // keeps A and B, and unrouted_ports gets x with p and y with q.
        for (list_cell_t** c = &ports; *c; c = &(*c)->next) {
            symbol_t* marker = (*c)->elem;
            if (!marker || marker->kind != SK_ASSOCIATION || !marker->payload ||
                assoc_form(marker) != FORM_UNROUTED_PORT)
                continue;
            // From the first marker on, the cells go in pairs of marker and actual, hence the
            // double step. A marker without a partner ends the walk, and a pair whose marker has
            // no designator is passed over.
            for (list_cell_t* m = *c; m && m->next; m = m->next->next) {
                const word_t* designator = m->elem && m->elem->payload ? assoc_formal(m->elem) : nullptr;
                if (designator) unrouted_ports[instance].push_back({(int32_t)designator[DESIGNATOR_NAME], m->next->elem});
            }
            *c = nullptr;
            break;
        }
        // Stored after the cut, so the map holds only the cells before the first marker, and is
        // null if there are none.
        set_instance_port_map(instance, ports);
        // The record has done its work on the instance symbol; read_stmt drops the node and goes
        // on with the next record.
        return false;
    }
    case STMT_INSTANCE_BINDING: {
        // The port map of this record belongs to the block symbol, not to the statement, so the
        // block must be known to have a block's payload before the map is stored.
        symbol_t* block = operand_of_kind(SK_BLOCK);
        set_instance_binding_block(s, block);
        set_instance_binding_architecture(s, operand());
        set_block_port_map(block, operand_list());
        break;
    }
    case STMT_INSTANCE_REF: {
        set_instance_ref_architecture(s, operand());
        // The record holds no symbol for the instance, only its maps and name, so a fresh block is
        // built to carry them, with an empty scope. The reads follow the order of dump_fields:
        // architecture, generics, ports, name.
        symbol_t* block = new_symbol(SK_BLOCK);
        set_block_generic_map(block, operand_list());
        set_block_port_map(block, operand_list());
        set_block_scope(block, new_scope());
        block->name = map_name(read_int());
        set_instance_ref_instance(s, block);
        break;
    }
    default:
        fatal_error("C0034 : Internal error in read_stmt");
    }
    return true;
}

// The kind of the symbol that a unit section carries, and the accessor of
// its declaration list, by unit tag; kind -1 and no accessor for a section
// whose symbol is not walked.
struct unit_section {
    int32_t kind;
    scope_t* (*scope)(const symbol_t*);
};
// The accessor and the kind go together: the caller checks the kind first, and only then may the
// accessor read the payload.
unit_section unit_section_of(int32_t tag) {
    switch (tag) {
    case UNIT_SUBPROGRAM_BODY: return {SK_SUBPROGRAM, subprogram_scope};
    case UNIT_ENTITY: return {SK_ENTITY, entity_scope};
    case UNIT_PACKAGE: return {SK_PACKAGE, package_scope};
    case UNIT_ARCHITECTURE: return {SK_ARCHITECTURE, architecture_scope};
    default: return {-1, nullptr};
    }
}

// Reads unit sections up to the end tag; returns the new nodes, newest
// first.
unit_node* read_code_stream(int32_t file_tag) {
    clear_external_refs();
    instantiation_count = 0;
    // The list under construction is set aside and put back at the end, so this stream collects
    // only its own units.
    unit_node* saved = new_units;
    new_units = nullptr;
    for (;;) {
        int32_t tag = read_unit_tag();
        if (tag == UNIT_END_OF_STREAM) break;
        // This tag has no data after it, so the next tag follows at once.
        if (tag == UNIT_PACKAGE_END) continue;
        // A subprogram section has one more int before its symbol. The value is not used, but it
        // must be consumed to reach the symbol.
        if (tag == UNIT_SUBPROGRAM_BODY) read_int();
        unit_section section = unit_section_of(tag);
        symbol_t* unit = section.kind >= 0 ? operand_of_kind(section.kind) : operand();
        if (!unit) invalid_object_file();
        // Turned before the statements are read, so that reading them finds the declarations in
        // source order.
        if (section.scope) reverse_if_any(section.scope(unit));
        stmt_t* statements = nullptr;
        if (tag == UNIT_SUBPROGRAM_BODY) unit->flags |= SF_BODY_READ;
        // Only these three sections are followed by a statement list. The others, packages among
        // them, get a unit node with null statements.
        if (tag == UNIT_SUBPROGRAM_BODY || tag == UNIT_ENTITY || tag == UNIT_ARCHITECTURE) statements = read_stmt();
        new_units = push_unit(new_units, file_tag, unit, statements);
    }
    unit_node* result = new_units;
    new_units = saved;
    return result;
}

}  // namespace

// Moves each link to the front of a new list, so a, b, c becomes c, b, a without allocating. A
// second call restores the first order, so each list must be turned exactly once.
void reverse_decls(scope_t* scope) {
    decl_link_t* reversed = nullptr;
    for (decl_link_t* l = scope->first; l;) {
        decl_link_t* next = l->next;
        l->next = reversed;
        reversed = l;
        l = next;
    }
    scope->first = reversed;
}

void reverse_body_lists(scope_t* scope) {
    for (decl_link_t* l = scope->first; l; l = l->next)
        if (l->symbol && l->symbol->kind == SK_PROCESS) reverse_if_any(region_scope(l->symbol));
}

stmt_t* read_stmt() {
    // The head is a dummy cell that holds no statement, which is why the walkers start at
    // list->next. An empty list is the head alone, not null.
    stmt_t* head = new_stmt_list();
    stmt_t* tail = head;
    for (;;) {
        int32_t kind = read_stmt_kind();
        if (kind == STMT_LIST_END) break;
        stmt_t* s = new_stmt(kind, 0, 0);
        read_position(s);
        // A dropped record has still been consumed in full; its node is simply never linked, and
        // tail stays where it was.
        if (!read_fields(s)) continue;
        tail->next = s;
        tail = s;
    }
    return head;
}

void read_units() {
    stmt_read_layout = LAYOUT_OBJECT_FILE;
    append_units(read_code_stream(loading_file_id));
}

unit_node* read_design_units() {
    // The layout is saved because read_stmt depends on it: a caller reading an object file must
    // find its own layout again afterwards.
    int32_t saved = stmt_read_layout;
    stmt_read_layout = LAYOUT_DESIGN_FILE;
    unit_node* units = read_code_stream(0);
    stmt_read_layout = saved;
    return units;
}

// ---- Writing -------------------------------------------------------------

namespace {

void put(int32_t v) { write_int(code_file, v); }

// The mirror of read_waveform. A null chain still writes the end tag, since the reader expects at
// least that.
void dump_waveform(stmt_chain_t* first) {
    for (stmt_chain_t* c = first; c; c = c->next) {
        put(WAVE_ELEMENT_TAG);
        dump_expr_tree(static_cast<expr_t*>(c->first));
        dump_expr_tree(static_cast<expr_t*>(c->second));
    }
    put(STMT_LIST_END);
}

// Each inner waveform is closed by its own end tag before the condition follows. One conditional
// waveform with a single element is written as 5, 5, V, T, -1, C, -1.
void dump_cond_waveforms(stmt_chain_t* first) {
    for (stmt_chain_t* c = first; c; c = c->next) {
        put(WAVE_ELEMENT_TAG);
        dump_waveform(static_cast<stmt_chain_t*>(c->first));
        dump_expr_tree(static_cast<expr_t*>(c->second));
    }
    put(STMT_LIST_END);
}

void dump_select_waveforms(stmt_chain_t* first) {
    for (stmt_chain_t* c = first; c; c = c->next) {
        put(WAVE_ELEMENT_TAG);
        dump_waveform(static_cast<stmt_chain_t*>(c->first));
        dump_choices(static_cast<choice_t*>(c->second));
    }
    put(STMT_LIST_END);
}

// The order of writes in each case must match the reads of read_field, since nothing in the stream
// tells the reader what kind of field comes next.
void dump_field(const stmt_field& f, word_t* p) {
    switch (f.how) {
    case STMT_FIELD_INT: put((int32_t)p[f.word]); break;
    case STMT_FIELD_OPERAND: dump_expr(word_at(p, f.word)); break;
    case STMT_FIELD_TREE: dump_expr_tree(word_at<expr_t>(p, f.word)); break;
    case STMT_FIELD_LIST: dump_expr_list(word_at<list_cell_t>(p, f.word)); break;
    case STMT_FIELD_STMTS: dump_stmt(word_at<stmt_t>(p, f.word)); break;
    case STMT_FIELD_WAVEFORM: dump_waveform(word_at<stmt_chain_t>(p, f.word)); break;
    case STMT_FIELD_COND_WAVEFORMS: dump_cond_waveforms(word_at<stmt_chain_t>(p, f.word)); break;
    case STMT_FIELD_SELECT_WAVEFORMS: dump_select_waveforms(word_at<stmt_chain_t>(p, f.word)); break;
    case STMT_FIELD_IF_ARMS:
        for (stmt_chain_t* arm = word_at<stmt_chain_t>(p, f.word); arm; arm = arm->next) {
            // The tag is repeated before each arm because the list has no count; the reader goes
            // on until it meets the end tag.
            put(STMT_IF);
            dump_expr_tree(static_cast<expr_t*>(arm->first));
            dump_stmt(static_cast<stmt_t*>(arm->second));
        }
        put(STMT_LIST_END);
        break;
    case STMT_FIELD_CASE_ALTS:
        for (stmt_chain_t* alt = word_at<stmt_chain_t>(p, f.word); alt; alt = alt->next) {
            put(STMT_CASE_ALT);
            dump_choices(static_cast<choice_t*>(alt->first));
            dump_stmt(static_cast<stmt_t*>(alt->second));
        }
        put(STMT_LIST_END);
        break;
    }
}

void dump_fields(stmt_t* s) {
    word_t* p = s->payload;
    stmt_record_layout layout = stmt_fields(s->kind);
    if (!layout.own) {
        for (int i = 0; i < layout.count; ++i) dump_field(layout.fields[i], p);
        return;
    }
    switch (s->kind) {
    // The port map is written from the block symbol, where the reader put it, because the
    // statement has no word for it.
    case STMT_INSTANCE_BINDING: {
        symbol_t* block = instance_binding_block(s);
        dump_expr(block);
        dump_expr(instance_binding_architecture(s));
        dump_expr_list(block_port_map(block));
        break;
    }
    case STMT_INSTANCE_REF: {
        symbol_t* instance = instance_ref_instance(s);
        dump_expr(instance_ref_architecture(s));
        dump_expr_list(instance_generic_map(instance));
        dump_expr_list(instance_port_map(instance));
        // The reader takes an int for the name in any case, so a null instance still writes one.
        put(instance ? instance->name : ID_ANONYMOUS);
        break;
    }
    default:
        fatal_error("C0034 : Internal error in dump_stmt");
    }
}

// Marking: the same walk over the fields, calling mark_refs.
void mark_tree(void* e) { mark_expr_refs(static_cast<expr_t*>(e)); }
void mark_list(list_cell_t* first) {
    for (list_cell_t* c = first; c; c = c->next) mark_refs(c->elem);
}
void mark_range(range_t* r) {
    if (!r) return;
    mark_refs(r->base);
    mark_expr_refs(r->direction);
    mark_expr_refs(r->left_expr);
    mark_expr_refs(r->right_expr);
}
// A choice of any other kind names no symbol and needs no marking.
void mark_choices(choice_t* first) {
    for (choice_t* c = first; c; c = c->next) {
        if (c->kind == CHOICE_SIMPLE) mark_refs(c->symbol);
        else if (c->kind == CHOICE_RANGE) mark_range(c->range);
        else if (c->kind == CHOICE_EXPR) mark_expr_refs(c->expr);
    }
}
void mark_waveform(stmt_chain_t* first) {
    for (stmt_chain_t* c = first; c; c = c->next) {
        mark_tree(c->first);
        mark_tree(c->second);
    }
}

// Has to reach each symbol that dump_field writes for the same field; one missed here would be
// named in the code stream without having been marked.
void mark_field(const stmt_field& f, word_t* p) {
    switch (f.how) {
    case STMT_FIELD_INT: break;
    case STMT_FIELD_OPERAND: mark_refs(word_at(p, f.word)); break;
    case STMT_FIELD_TREE: mark_tree(word_at<expr_t>(p, f.word)); break;
    case STMT_FIELD_LIST: mark_list(word_at<list_cell_t>(p, f.word)); break;
    case STMT_FIELD_STMTS: mark_stmt_refs(word_at<stmt_t>(p, f.word)); break;
    case STMT_FIELD_WAVEFORM: mark_waveform(word_at<stmt_chain_t>(p, f.word)); break;
    case STMT_FIELD_COND_WAVEFORMS:
        for (stmt_chain_t* c = word_at<stmt_chain_t>(p, f.word); c; c = c->next) {
            mark_waveform(static_cast<stmt_chain_t*>(c->first));
            mark_tree(c->second);
        }
        break;
    case STMT_FIELD_SELECT_WAVEFORMS:
        for (stmt_chain_t* c = word_at<stmt_chain_t>(p, f.word); c; c = c->next) {
            mark_waveform(static_cast<stmt_chain_t*>(c->first));
            mark_choices(static_cast<choice_t*>(c->second));
        }
        break;
    case STMT_FIELD_IF_ARMS:
        for (stmt_chain_t* arm = word_at<stmt_chain_t>(p, f.word); arm; arm = arm->next) {
            mark_tree(arm->first);
            mark_stmt_refs(static_cast<stmt_t*>(arm->second));
        }
        break;
    case STMT_FIELD_CASE_ALTS:
        for (stmt_chain_t* alt = word_at<stmt_chain_t>(p, f.word); alt; alt = alt->next) {
            mark_choices(static_cast<choice_t*>(alt->first));
            mark_stmt_refs(static_cast<stmt_t*>(alt->second));
        }
        break;
    }
}

void mark_fields(stmt_t* s) {
    word_t* p = s->payload;
    stmt_record_layout layout = stmt_fields(s->kind);
    if (!layout.own) {
        for (int i = 0; i < layout.count; ++i) mark_field(layout.fields[i], p);
        return;
    }
    switch (s->kind) {
    case STMT_INSTANCE_BINDING: {
        symbol_t* block = instance_binding_block(s);
        mark_refs(block);
        mark_refs(instance_binding_architecture(s));
        // Marked apart from the block, as dump_fields also writes this list in its own right.
        mark_list(block_port_map(block));
        break;
    }
    case STMT_INSTANCE_REF: {
        symbol_t* instance = instance_ref_instance(s);
        mark_refs(instance_ref_architecture(s));
        mark_list(instance_generic_map(instance));
        mark_list(instance_port_map(instance));
        break;
    }
    default:
        break;
    }
}

// Shared by the writer and the marker, so that both skip the same statements and no symbol is
// marked on account of a statement that is not written.
bool left_out(int32_t kind) { return kind == STMT_NULL || kind == STMT_SUBPROGRAM_BODY || kind == STMT_REMOVED; }

}  // namespace

void dump_stmt(stmt_t* list) {
    // Starts behind the dummy head. A null list and an empty one both come out as the end tag
    // alone.
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (left_out(s->kind)) continue;
        if (!stmt_kind_writable(s->kind)) fatal_error("C0034 : Internal error in dump_stmt");
        // Kind, file, line is the order that read_stmt and read_position expect under
        // LAYOUT_DESIGN_FILE.
        put(s->kind);
        put(s->file);
        put(s->line);
        dump_fields(s);
    }
    put(STMT_LIST_END);
}

void mark_stmt_refs(stmt_t* list) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next)
        if (!left_out(s->kind)) mark_fields(s);
}
