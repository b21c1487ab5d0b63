/*
 * Writes the symbol tables of a scope to object_stream as numbered records. write_scope puts the
 * unit headers, then the predefined references, then the unit bodies and the symbols noted for the
 * code stream. What a record names is numbered and written before that record's head is put, since
 * a body cannot be interrupted once begun; dump_symbol breaks cycles with a forward record. The
 * objects themselves remember what is out: symbols by SF_WRITTEN and SF_WRITING, other objects by
 * a non-zero number. Field order must stay equal to the reader's.
 */
#include "object_writer.h"

#include <cstring>
#include <vector>

#include "binary_records.h"
#include "ident_table.h"
#include "messages.h"
#include "object_format.h"
#include "object_header.h"
#include "object_names.h"
#include "object_records.h"
#include "operand_encoding.h"
#include "output_file.h"
#include "payload_access.h"
#include "predefined.h"
#include "static_values.h"
#include "types.h"

// Non-zero gives symbols fresh ids and restarts the numbering in write_scope. At 0 symbols keep
// the ids they have, while payloads, links and cells still draw theirs from next_object_id.
int32_t renumber = 0;
// Non-zero makes mark_refs write a symbol whatever library it belongs to.
int32_t force_local = 0;
// Non-zero replaces a library id of 0 when a symbol record is written; the symbol in memory keeps
// the new id.
int32_t library_override = 0;
int32_t suppress_scopes = 0;

namespace {

void put(int32_t v) { write_int(object_stream, v); }
void put_head(int32_t code, int32_t number) {
    put(code);
    put(number);
}

int32_t new_number() { return next_object_id++; }

bool is_unit(const symbol_t* s) { return is_unit_declaration(s->kind, s->name); }

// ---- preparing references ---------------------------------------------------------

// A symbol field: the symbol is written first when it is not yet. A symbol
// of a kind that is never written (name nodes) is stored as none, which is
// what a reader would make of it anyway.
int32_t sym_ref(symbol_t* s) {
    if (!s) return 0;
    s = written_symbol(s);
    // A symbol whose own record is in progress also lacks SF_WRITTEN. dump_symbol then announces
    // it with a forward record and sets the flag, so its id can be used below.
    if (!(s->flags & SF_WRITTEN)) dump_symbol(s);
    return (s->flags & SF_WRITTEN) ? s->id : 0;
}

// A field naming a name node: its record 65, written first when it is not
// yet.
int32_t name_ref(symbol_t* node) {
    if (!node) return 0;
    if (!(node->flags & SF_WRITTEN)) {
        if (renumber) node->id = new_number();
        dump_object(REC_NAME, node);
    }
    return node->id;
}

// The kinds that only a name record can carry: no symbol record is ever
// written for them.
bool is_name_node(const symbol_t* s) {
    switch (s->kind) {
    case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: case SK_ATTRIBUTE_NAME: case SK_ASSOCIATION:
    case SK_AGGREGATE: case SK_CALL:
        return true;
    default:
        return false;
    }
}

// A field naming an object with record code `code`: numbered and written
// first when it has no number yet.
int32_t obj_ref(int32_t code, void* object) {
    if (!object) return 0;
    // The number is reached through the first int32_t of the object, so each type passed here
    // (expression, range, value, list cell, word payload) must keep its number there.
    auto* number = static_cast<int32_t*>(object);
    if (*number == 0) {
        *number = new_number();
        // The number is stored before this call because the writers take the record's head from
        // it, and because a later reference must find it non-zero and reuse it.
        dump_object(code, object);
    }
    return *number;
}

int32_t list_ref(list_cell_t* first) {
    if (!first) return 0;
    // This numbers and writes the whole chain, so a later reference to a cell in its middle finds
    // that cell's number set as well.
    if (first->number == 0) dump_operand_cells(first);
    return first->number;
}

int32_t config_ref(word_t* first) {
    if (!first) return 0;
    if (first[0] == 0) dump_config_items(first);
    return (int32_t)first[0];
}

// A first-decl field: the number of the scope's first link once its list is
// written; 0 for an empty list.
int32_t scope_ref(scope_t* scope) {
    if (!scope) return 0;
    if (scope->number == 0) {
        // The scope's number only marks the list as dealt with; references use the number of a
        // link. It is set first so that a declaration leading back to this scope does not start
        // the same list again.
        scope->number = new_number();
        dump_decl_list(scope);
    }
    return scope->first ? scope->first->number : 0;
}

// The scope in payload word n, made empty when absent.
scope_t* scope_word(word_t* w, int n) {
    // The new scope is stored back into the payload, so writing can change the tables in memory.
    // An empty scope is then written as 0.
    if (!w[n]) w[n] = reinterpret_cast<word_t>(new_scope());
    return word_at<scope_t>(w, n);
}

// The scope of an architecture or entity record: none while a bound unit of
// another file is written.
int32_t unit_scope_ref(word_t* w, int n) {
    // Returning before scope_ref leaves the scope without a number, so it does not count as
    // written.
    if (suppress_scopes) return 0;
    return scope_ref(word_at<scope_t>(w, n));
}

void write_predefined_ref(symbol_t* s, bool give_number) {
    // dump_symbol has already given the id when it calls here and passes false; write_scope passes
    // true.
    if (give_number && renumber) s->id = new_number();
    s->flags |= SF_WRITTEN;
    put_head(REC_PREDEFINED_REF, s->id);
    put(s->name);
    put(s->kind);
    // Overloaded subprograms share a name and a kind, so the reader needs the key to look up the
    // right one. It reads this field for subprograms only.
    if (s->kind == SK_SUBPROGRAM) put(subprogram_signature_key(s));
}

// Expression and name records go through the operand writers, which write
// to the code stream.
struct code_into_object {
    // The member is initialised before the constructor body runs, so it holds the stream in use
    // before the switch. The destructor puts that back on every way out, a fatal error that
    // unwinds included.
    FILE* saved = code_file;
    code_into_object() { code_file = object_stream; }
    ~code_into_object() { code_file = saved; }
};

// Runs after write_payload has put the head. The references taken here must therefore have been
// written already by the same calls there; a new reference added here needs its preparing call
// there too, or its record would land inside this body.
void write_value(value_t* v) {
    int32_t default_expr = obj_ref(REC_EXPRESSION, v->default_expr);
    int32_t type = sym_ref(v->type);
    std::vector<int32_t> elements;
    if (v->kind == VK_RECORD || v->kind == VK_COMPOSITE_ARRAY) {
        // For records and composite arrays `numbers` really holds pointers to values, with
        // v->number as their count.
        auto** values = reinterpret_cast<value_t**>(v->numbers);
        for (int32_t i = 0; i < v->number; ++i) elements.push_back(obj_ref(SK_CONSTANT, values[i]));
    }
    put(v->kind);
    put(default_expr);
    put(type);
    switch (v->kind) {
    case VK_DISCRETE:
        put(v->number);
        break;
    case VK_PHYSICAL:
        write_int64(object_stream, v->physical);
        break;
    case VK_REAL:
        write_double(object_stream, v->real);
        break;
    case VK_STRING:
        write_text(object_stream, v->text ? v->text : "");
        break;
    case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY:
        put(v->number);
        for (int32_t i = 0; i < v->number; ++i) write_double(object_stream, v->reals[i]);
        break;
    case VK_DISCRETE_ARRAY:
        put(v->number);
        for (int32_t i = 0; i < v->number; ++i) put(v->numbers[i]);
        break;
    case VK_RECORD: case VK_COMPOSITE_ARRAY:
        put(v->number);
        for (int32_t e : elements) put(e);
        break;
    // Other kinds consist of the three common fields alone; the reader's switch likewise reads
    // nothing more for them.
    default:
        break;
    }
}

void write_range(range_t* r) {
    int32_t base = sym_ref(r->base);
    int32_t next = obj_ref(REC_RANGE, r->next);
    int32_t direction = obj_ref(REC_EXPRESSION, r->direction);
    int32_t left = 0, right = 0;
    // Bounds that are expressions are records of their own and must be out before this head. The
    // integer, physical and real kinds store their bounds inside the range record.
    if (r->kind == RK_EXPR) {
        left = obj_ref(REC_EXPRESSION, r->left_expr);
        right = obj_ref(REC_EXPRESSION, r->right_expr);
    }
    put_head(REC_RANGE, r->object_number);
    // The kind decides how many bytes the bounds take, so a kind the format does not know has to
    // stop the writing here.
    if (!range_record_kind_ok(r->kind)) fatal_error("C0034 : Internal error: write_scope.range");
    put(r->kind);
    put(base);
    put(next);
    put(direction);
    switch (r->kind) {
    case RK_INTEGER:
        put(r->left);
        put(r->right);
        break;
    case RK_PHYSICAL:
        write_int64(object_stream, r->left_physical);
        write_int64(object_stream, r->right_physical);
        break;
    case RK_REAL:
        write_double(object_stream, r->left_real);
        write_double(object_stream, r->right_real);
        break;
    default:
        put(left);
        put(right);
        break;
    }
}

// A chain of interface elements (46) or context items (57): the next
// element is written first, by the same rule, so every reference points
// backwards.
void write_interface_element(list_cell_t* cell) {
    int32_t elem = sym_ref(cell->elem);
    // obj_ref numbers an element before writing it, so numbers rise along the chain while records
    // come out tail first. With the symbols already written, a chain numbered 10, 11, 12 appears
    // in the file as 12, 11, 10.
    int32_t next = obj_ref(REC_INTERFACE_ELEMENT, cell->next);
    put_head(REC_INTERFACE_ELEMENT, cell->number);
    put(cell->small);
    put(elem);
    put(next);
}

// The declarations of a design unit, or null for other symbols.
scope_t* unit_decls(symbol_t* unit) {
    if (!unit->payload) return nullptr;
    switch (unit->kind) {
    case SK_ENTITY: return entity_scope(unit);
    case SK_PACKAGE: return package_scope(unit);
    case SK_CONFIGURATION: return configuration_scope(unit);
    case SK_ARCHITECTURE: return architecture_scope(unit);
    default:
        return nullptr;
    }
}

void write_context_item(word_t* item) {
    symbol_t* unit = word_at(item, CONTEXT_UNIT);
    int32_t unit_ref = 0;
    if (unit) {
        // The unit travels without its declarations.
        scope_t* scope = unit_decls(unit);
        decl_link_t* saved = scope ? scope->first : nullptr;
        // With the list emptied, scope_ref stores 0 for the declarations. The old head is put back
        // straight after, so the unit in memory keeps its list.
        if (scope) scope->first = nullptr;
        unit_ref = sym_ref(unit);
        if (scope) scope->first = saved;
    }
    int32_t next = obj_ref(REC_CONTEXT_ITEM, word_at<word_t>(item, CONTEXT_NEXT));
    put_head(REC_CONTEXT_ITEM, (int32_t)item[0]);
    put(unit_ref);
    put(next);
}

void write_config_spec(word_t* w) {
    // Without a binding the four fields stay 0. They are put all the same, since the reader takes
    // four numbers in any case.
    int32_t binding_fields[4] = {0, 0, 0, 0};
    if (word_t* binding = word_at<word_t>(w, payload_word::spec_binding)) {
        symbol_t* unit = word_at(binding, BINDING_UNIT);
        // While this is set, unit_scope_ref stores 0 for declarations. It covers just the bound
        // unit and its architecture and is cleared before the maps are written; a unit with
        // SF_FROM_UNCONSTRAINED keeps its declarations.
        if (unit && !(unit->flags & SF_FROM_UNCONSTRAINED)) suppress_scopes = 1;
        binding_fields[0] = sym_ref(unit);
        binding_fields[1] = sym_ref(word_at(binding, BINDING_ARCHITECTURE));
        suppress_scopes = 0;
        binding_fields[2] = list_ref(word_at<list_cell_t>(binding, BINDING_GENERIC_MAP));
        binding_fields[3] = list_ref(word_at<list_cell_t>(binding, BINDING_PORT_MAP));
    }
    int32_t component = sym_ref(word_at(w, payload_word::spec_component));
    put_head(SK_CONFIG_SPEC, (int32_t)w[0]);
    for (int32_t f : binding_fields) put(f);
    put(component);
    // A label blanked by a configuration (0) is left out: 0 ends the list.
    for (word_t* cell = word_at<word_t>(w, payload_word::spec_labels); cell; cell = word_at<word_t>(cell, LABEL_NEXT))
        if (cell[LABEL_NAME]) put((int32_t)cell[LABEL_NAME]);
    put(0);
}

// The value of one field of a payload record, numbering and writing first
// what it names.
int32_t prepare_field(const record_field& f, word_t* w) {
    switch (f.how) {
    case FIELD_INT: return (int32_t)w[f.word];
    case FIELD_SYM: return sym_ref(word_at(w, f.word));
    case FIELD_REF: case FIELD_EARLY_REF: return obj_ref(f.code, word_at<void>(w, f.word));
    case FIELD_LIST: return list_ref(word_at<list_cell_t>(w, f.word));
    case FIELD_CONFIG: return config_ref(word_at<word_t>(w, f.word));
    // Unlike the unit declarations in the next case, a missing scope is created here and
    // suppress_scopes has no effect.
    case FIELD_DECLS: return scope_ref(scope_word(w, f.word));
    case FIELD_UNIT_DECLS: return unit_scope_ref(w, f.word);
    case FIELD_DOUBLE: return 0;  // written from the words themselves
    case FIELD_NAME_NODE: return name_ref(word_at(w, f.word));
    // Word 1 tells whether the expression exists. The reader tests its own copy of word 1, so the
    // layout must list that word before this field.
    case FIELD_FORM2_EXPR: return w[1] == 2 ? obj_ref(REC_EXPRESSION, word_at<void>(w, f.word)) : 0;
    case FIELD_SYM_OR_NAME: {
        symbol_t* s = word_at(w, f.word);
        // Both forms can share one field because the reader registers a name record as a symbol.
        return s && is_name_node(s) ? name_ref(s) : sym_ref(s);
    }
    }
    return 0;
}

// The payload record of a symbol of kind `code`: the fields of its layout
// are prepared (early ones first), then the record is written.
void write_payload(int32_t code, word_t* w) {
    // Whoever calls for the record has already stored its number in word 0.
    const int32_t number = (int32_t)w[0];
    switch (code) {
    case SK_ENUM_LITERAL: case SK_CONSTANT: case SK_GENERIC: {
        value_t* v = reinterpret_cast<value_t*>(w);
        // Prepare, then write the head before the body.
        obj_ref(REC_EXPRESSION, v->default_expr);
        sym_ref(v->type);
        if (v->kind == VK_RECORD || v->kind == VK_COMPOSITE_ARRAY) {
            auto** values = reinterpret_cast<value_t**>(v->numbers);
            for (int32_t i = 0; i < v->number; ++i) obj_ref(SK_CONSTANT, values[i]);
        }
        put_head(code, number);
        write_value(v);
        return;
    }
    case SK_CONFIG_SPEC:
        write_config_spec(w);
        return;
    case SK_FILE_OBJECT:
        // A file object may have word 1 empty only in VHDL'93 mode.
        if (!w[1] && !vhdl93) fatal_error("C0034 : Internal error: dump_object");
        break;
    case SK_PACKAGE:
        if (!w[1]) fatal_error("C0034 : Internal error in dump_object");
        break;
    default:
        break;
    }
    record_layout layout = payload_record_layout(code);
    // Kinds with a body of their own have returned above. Arriving here with one means that the
    // table and this switch disagree.
    if (layout.count < 0 || layout.own) fatal_error("C0034 : Internal error in dump_object");
    // Both arrays have 8 entries, so a layout in object_records.def may list at most 8 fields.
    int32_t values[8];
    bool prepared[8] = {};
    // Preparing early fields first changes only the order in which the named records appear, not
    // the body. For a layout of symbol, early reference, list, the early object is written first,
    // then the symbol, then the list, while the body still holds fields 0, 1, 2 in that order.
    for (int i = 0; i < layout.count; ++i) {
        if (layout.fields[i].how != FIELD_EARLY_REF) continue;
        values[i] = prepare_field(layout.fields[i], w);
        prepared[i] = true;
    }
    for (int i = 0; i < layout.count; ++i)
        if (!prepared[i]) values[i] = prepare_field(layout.fields[i], w);
    put_head(code, number);
    for (int i = 0; i < layout.count; ++i) {
        const record_field& f = layout.fields[i];
        if (f.how == FIELD_DOUBLE) {
            double d;
            memcpy(&d, &w[f.word], sizeof d);
            write_double(object_stream, d);
        } else if (f.how != FIELD_FORM2_EXPR || w[1] == 2) {
            // A form-2 expression is left out altogether when word 1 is not 2, rather than stored
            // as 0, because the reader then reads nothing for it.
            put(values[i]);
        }
    }
}

}  // namespace

FILE* create_object_file(output_file_t* out, const char* file_name, const char* source_name) {
    if (!open_output_file(out, file_name)) return nullptr;
    // If the header cannot be written the output is discarded, so a null result leaves the caller
    // no half-made file to deal with.
    if (!write_object_header(out->stream, source_name)) {
        discard_output_file(out);
        return nullptr;
    }
    return out->stream;
}

void dump_ident_table() {
    int32_t count = 0;
    // The count goes ahead of the entries, so the table is walked twice. Both walks must skip the
    // same entries: the reader takes exactly this many pairs of id and text.
    for (ident_entry_t* head : ident_table)
        for (ident_entry_t* e = head; e; e = e->next)
            if (e->cls != IDENT_RESERVED) ++count;
    put(count);
    for (ident_entry_t* head : ident_table) {
        for (ident_entry_t* e = head; e; e = e->next) {
            if (e->cls == IDENT_RESERVED) continue;
            put(e->id);
            write_text(object_stream, e->text);
        }
    }
}

namespace {

// Symbols noted by note_code_reference, kept until write_code_references marks them.
std::vector<symbol_t*> code_references;

// Records of the symbols the code stream names that no declaration list
// holds.
std::vector<symbol_t*> other_library_records;

void write_code_references() {
    std::vector<symbol_t*> noted;
    // Swapping moves the notes into a local vector, so a symbol noted during the loop cannot
    // invalidate the iteration.
    noted.swap(code_references);
    for (symbol_t* s : noted)
        if (!(s->flags & SF_WRITTEN)) mark_refs(s);
    noted.clear();
    // These go straight to dump_symbol, because mark_refs would pass over a named symbol of
    // another library unless force_local is set.
    noted.swap(other_library_records);
    for (symbol_t* s : noted)
        if (!(s->flags & SF_WRITTEN)) dump_symbol(s);
}

}  // namespace

void note_code_reference(symbol_t* s) { code_references.push_back(s); }
void note_record_of_other_library(symbol_t* s) { other_library_records.push_back(s); }

void write_scope(scope_t* scope, int end) {
    // Numbering starts at 1 because 0 stands for no object in every reference field.
    if (renumber) next_object_id = 1;
    int32_t units = 0;
    for (decl_link_t* l = scope->first; l; l = l->next)
        if (l->symbol && is_unit(l->symbol)) ++units;
    put(units);

    // All units get their numbers and SF_WRITTEN before any body is written, so bodies can refer
    // to any unit in the list, even to each other, without a symbol record.
    for (decl_link_t* l = scope->first; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !is_unit(s)) continue;
        if (!s->payload) fatal_error("C0034 : Internal error in dump_object");
        s->flags |= SF_WRITTEN;
        if (renumber) s->id = new_number();
        // This is a reference into the payload, so the number assigned below is also the one
        // write_payload puts in the record's head.
        word_t& payload_number = s->payload[payload_word::object_number];
        // A configuration that already has a payload number keeps it; the other units get a new
        // one each time.
        if (s->kind != SK_CONFIGURATION || payload_number == 0) payload_number = new_number();
        int32_t header[UNIT_HEADER_FIELDS];
        header[UNIT_NUMBER] = s->id;
        header[UNIT_NAME] = s->name;
        header[UNIT_KIND] = s->kind;
        // SF_WRITTEN is set by now and goes into the file with the rest; the reader masks it off.
        header[UNIT_FLAGS] = (int32_t)s->flags;
        header[UNIT_PAYLOAD] = (int32_t)payload_number;
        header[UNIT_LIBRARY] = s->library;
        header[UNIT_OWNER] = s->unit;
        for (int32_t v : header) put(v);
    }

    // Each symbol of these two packages gets a reference record, used or not. Coming before the
    // bodies, they let sym_ref find these symbols written.
    for (symbol_t* package : {standard_package, textio_package}) {
        for (decl_link_t* l = ident_scope(package)->first; l; l = l->next)
            if (l->symbol) write_predefined_ref(l->symbol, true);
    }
    for (decl_link_t* l = scope->first; l; l = l->next)
        if (l->symbol && is_library_level_predefined(l->symbol->kind, l->symbol->name))
            write_predefined_ref(l->symbol, true);

    for (decl_link_t* l = scope->first; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !is_unit(s)) continue;
        if (s->payload[payload_word::object_number] == 0) s->payload[payload_word::object_number] = new_number();
        // The header above stands in for the symbol record, so only the payload is written here.
        dump_object(s->kind, s->payload);
    }
    // This comes after the bodies so that symbols held by a declaration list are already written
    // there and only the remainder is added.
    write_code_references();
    if (end) put(OBJECT_END_OF_RECORDS);
}

void dump_symbol(symbol_t* s) {
    // The symbol is met again while its own payload is being written. Say type 5 has a payload
    // that leads back to 5: the forward record for 5 comes out first, then the payload, then the
    // full symbol record for 5, which fills the announced object. Changing the flags here keeps it
    // to one announcement.
    if (s->flags & SF_WRITING) {
        put_head(REC_FORWARD_SYMBOL, s->id);
        s->flags &= ~(uint32_t)SF_WRITING;
        s->flags |= SF_WRITTEN;
        return;
    }
    refuse_unresolved_reference(s);
    switch (s->kind) {
    // No record and no SF_WRITTEN for these kinds, which is how sym_ref knows to store 0.
    case 0: case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: case SK_ATTRIBUTE_NAME:
    case SK_KIND_33: case SK_AGGREGATE: case SK_CALL: case 45: case 46: case 60: case SK_EXTERNAL_REF:
        return;
    default:
        break;
    }
    if (renumber) s->id = new_number();
    if (s->flags & SF_PREDEFINED) {
        write_predefined_ref(s, false);
        return;
    }
    s->flags |= SF_WRITING;
    // A payload that already has a number is not written again; the symbol record just repeats the
    // number.
    if (s->payload && s->payload[payload_word::object_number] == 0) {
        s->payload[payload_word::object_number] = new_number();
        dump_object(s->kind, s->payload);
    }
    s->flags &= ~(uint32_t)SF_WRITING;
    s->flags |= SF_WRITTEN;
    // This must come before the fields are put, as the library id is the last of them.
    if (library_override != 0 && s->library == 0) s->library = library_override;
    put_head(REC_SYMBOL, s->id);
    put(s->name);
    put(s->kind);
    put((int32_t)s->flags);
    put(s->payload ? (int32_t)s->payload[payload_word::object_number] : 0);
    put(s->unit);
    put(s->library);
}

// Single objects must be numbered by the caller, whereas the operand cell and configuration item
// writers number their whole chain themselves.
void dump_object(int32_t code, void* object) {
    switch (code) {
    case REC_RANGE:
        write_range(static_cast<range_t*>(object));
        return;
    case REC_INTERFACE_ELEMENT:
        write_interface_element(static_cast<list_cell_t*>(object));
        return;
    case REC_CONTEXT_ITEM:
        write_context_item(static_cast<word_t*>(object));
        return;
    case REC_DESIGNATOR: {
        // The conversion function of the formal part travels with the
        // name: without it a converted port cannot be bound.
        auto* d = static_cast<word_t*>(object);
        int32_t conversion = sym_ref(word_at(d, DESIGNATOR_OPERAND));
        put_head(REC_DESIGNATOR, (int32_t)d[0]);
        put((int32_t)d[DESIGNATOR_NAME]);
        put(conversion);
        return;
    }
    case REC_EXPRESSION: {
        auto* e = static_cast<expr_t*>(object);
        // The tree goes out as one record, so the symbols it names have to be written before its
        // head.
        mark_expr_refs(e);
        put_head(REC_EXPRESSION, e->work);
        // Switched only after the marking and the head; it lasts until the return below.
        code_into_object redirect;
        dump_expr_tree(e);
        return;
    }
    case REC_NAME: {
        auto* node = static_cast<symbol_t*>(object);
        mark_refs(node);
        // Marking the operands may have led back to this node and written it, so the flag is
        // tested again to avoid a second record under the same number.
        if (node->flags & SF_WRITTEN) return;
        node->flags |= SF_WRITTEN;
        put_head(REC_NAME, node->id);
        code_into_object redirect;
        dump_expr(node);
        return;
    }
    case REC_OPERAND_CELL:
        dump_operand_cells(static_cast<list_cell_t*>(object));
        return;
    case REC_CONFIG_ITEM:
        dump_config_items(static_cast<word_t*>(object));
        return;
    default:
        break;
    }
    if (!payload_record_code_ok(code)) fatal_error("C0034 : Internal error in dump_object");
    write_payload(code, static_cast<word_t*>(object));
}

void dump_decl_list(scope_t* scope) {
    // Writing from the tail lets each link name its successor as an earlier record. For A, B, C
    // with their symbols already written, C gets 20 with next 0, B gets 21 with next 20, and A
    // gets 22 with next 21; the reader starts at 22 and has A, B, C again.
    scope->first = reverse_list(scope->first);
    int32_t previous = 0;
    for (decl_link_t* l = scope->first; l; l = l->next) {
        symbol_t* s = written_symbol(l->symbol);
        l->number = new_number();
        if (s && !(s->flags & SF_WRITTEN)) dump_symbol(s);
        if (s && (s->flags & SF_WRITTEN)) {
            put_head(REC_DECL_LINK, l->number);
            put(s->id);
            put(previous);
            previous = l->number;
        } else {
            // A link without a record takes the number of the last one written. If A is skipped in
            // a list A, B, the scope's first link then yields B's number, and 0 if nothing was
            // written at all.
            l->number = previous;
        }
    }
    scope->first = reverse_list(scope->first);
    // Reversed twice the list is as it was; a lookup made between the two
    // would have indexed it reversed.
    scope_list_changed(scope);
}

void dump_operand_cells(list_cell_t* first) {
    // The chain is reversed in place for the same reason as a declaration list. The second
    // reversal makes the caller's pointer the head again.
    first = static_cast<list_cell_t*>(reverse_chain(first));
    int32_t previous = 0;
    for (list_cell_t* c = first; c; c = c->next) {
        c->number = new_number();
        // Records this call writes stand before the cell in the file although their numbers are
        // higher; only the number of the cell was taken beforehand.
        int32_t elem = sym_ref(c->elem);
        put_head(REC_OPERAND_CELL, c->number);
        put(c->small);
        put(elem);
        put(previous);
        previous = c->number;
    }
    reverse_chain(first);
}

void dump_config_items(word_t* first) {
    // Reverse the chain (linked through its word 5), write, reverse back.
    auto reverse = [](word_t* item) {
        word_t* prev = nullptr;
        while (item) {
            word_t* next = word_at<word_t>(item, CONFIG_NEXT);
            item[CONFIG_NEXT] = reinterpret_cast<word_t>(prev);
            prev = item;
            item = next;
        }
        return prev;
    };
    word_t* reversed = reverse(first);
    int32_t previous = 0;
    for (word_t* item = reversed; item; item = word_at<word_t>(item, CONFIG_NEXT)) {
        item[0] = new_number();
        int32_t sym = sym_ref(word_at(item, CONFIG_SYMBOL));
        int32_t range = obj_ref(REC_RANGE, word_at<void>(item, CONFIG_RANGE));
        // A nested chain is written completely, with its own reversal, before the head of this
        // item.
        int32_t nested = config_ref(word_at<word_t>(item, CONFIG_NESTED));
        int32_t decls = scope_ref(word_at<scope_t>(item, CONFIG_SCOPE));
        put_head(REC_CONFIG_ITEM, (int32_t)item[0]);
        put(sym);
        put(range);
        put(nested);
        put(decls);
        put(previous);
        previous = (int32_t)item[0];
    }
    reverse(reversed);
}

void mark_expr_refs(expr_t* e) {
    if (!e) return;
    // Only leaves name symbols. An operator node is followed into both sides, and a missing
    // operand ends at the null test above.
    if (e->op == 0) {
        mark_refs(e->leaf);
        return;
    }
    mark_expr_refs(e->left);
    mark_expr_refs(e->right);
}

static void mark_range_refs(range_t* r) {
    if (!r) return;
    mark_refs(r->base);
    mark_expr_refs(r->direction);
    // These two kinds have expressions as bounds; integer, physical and real bounds are plain
    // numbers and name nothing.
    if (r->kind == RK_EXPR || r->kind == RK_REAL_EXPR) {
        mark_expr_refs(r->left_expr);
        mark_expr_refs(r->right_expr);
    }
}

// A payload word of an operand record (payload_words.def), marked as what it
// holds.
static void mark_field(symbol_t* s) { mark_refs(s); }
// The overloads let the operand macros in mark_refs use one name for each payload word: the return
// type of the accessor picks how the word is marked.
static void mark_field(expr_t* e) { mark_expr_refs(e); }
static void mark_field(range_t* r) { mark_range_refs(r); }
static void mark_field(list_cell_t* first) {
    for (list_cell_t* c = first; c; c = c->next) mark_refs(c->elem);
}
static void mark_field(index_cell_t* first) {
    for (index_cell_t* c = first; c; c = c->next) mark_expr_refs(c->expr);
}

// Writes the symbols that an operand will name, before the operand itself is written. Name nodes
// are only walked through; the declarations found at their ends reach dump_symbol at the bottom.
void mark_refs(symbol_t* s) {
    s = written_symbol(s);
    if (!s) return;
    switch (s->kind) {
    case SK_SELECTED_NAME:
        // A selected name with a region prefix is written as the
        // declaration it selects, which must therefore be written too.
        if (is_region_symbol(name_prefix(s))) {
            mark_refs(selected_region_decl(s));
            return;
        }
        mark_refs(name_prefix(s));
        return;
// Each operand kind listed in payload_words.def becomes a case that marks its two or three words.
#define OPERAND_RECORD_2(kind, tag, a, b) \
    case kind:                            \
        mark_field(a(s));                 \
        mark_field(b(s));                 \
        return;
#define OPERAND_RECORD_3(kind, tag, a, b, c) \
    case kind:                               \
        mark_field(a(s));                    \
        mark_field(b(s));                    \
        mark_field(c(s));                    \
        return;
#include "payload_words.def"
#undef OPERAND_RECORD_2
#undef OPERAND_RECORD_3
    case SK_KIND_33:
        // A disconnection specification is no operand record, but its
        // words are marked alike.
        mark_field(disconnect_signals(s));
        mark_field(disconnect_type(s));
        mark_field(disconnect_delay(s));
        return;
    case SK_ASSOCIATION: {
        int32_t form = assoc_form(s);
        if (form == 0) {
            mark_refs(assoc_name(s));
        } else if (form == 1 || form == 2) {
            mark_expr_refs(assoc_expr(s));
        } else {
            // Other forms are left alone entirely, their type and formal part included.
            return;
        }
        mark_refs(assoc_type(s));
        if (word_t* d = assoc_formal(s)) mark_refs(word_at(d, DESIGNATOR_OPERAND));
        return;
    }
    case SK_AGGREGATE:
        mark_refs(aggregate_type(s));
        for (auto* el = aggregate_elements(s); el; el = el->next) {
            // Each choice is marked by what its kind says it holds; a choice of another kind adds
            // nothing.
            for (choice_t* c = el->choices; c; c = c->next) {
                if (c->kind == CHOICE_SIMPLE) mark_refs(c->symbol);
                else if (c->kind == CHOICE_RANGE) mark_range_refs(c->range);
                else if (c->kind == CHOICE_EXPR) mark_expr_refs(c->expr);
            }
            mark_expr_refs(el->expr);
            mark_refs(el->type);
        }
        return;
    case SK_ENUM_LITERAL: case SK_CONSTANT:
        // An anonymous literal is written inline; its type is referenced.
        if (s->name == ID_ANONYMOUS && s->payload) {
            mark_refs(value_payload(s)->type);
            return;
        }
        break;
    default:
        break;
    }
    // A reference the operand writer writes as tag 0 must name a written
    // symbol: for an anonymous symbol of another library that is its copy
    // in the working library. External references need nothing.
    if (!force_local && s->library != 0) {
        // A named symbol of another library needs no record here, so only anonymous ones go on to
        // be copied.
        if (s->name != ID_ANONYMOUS) return;
        s = anonymous_working_copy(s);
    }
    if (!(s->flags & SF_WRITTEN)) dump_symbol(s);
}
