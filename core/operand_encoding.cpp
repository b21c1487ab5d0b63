/*
 * Turns operands, expression trees, ranges, choices and aggregates into a stream of tagged words
 * and rebuilds the nodes from it. dump_expr and read_expr are the hubs: they pick a layout by
 * symbol kind or by tag and recurse through the tree, list, choice and range routines. Writer and
 * reader must agree word for word, because no record carries its own length. OPERAND_NONE serves
 * both as the null operand and as the end of a list. A symbol not spelled out in place goes
 * through dump_reference, as an object number or as name, library, unit and key. The tables of
 * anonymous copies and external references outlive single calls and are emptied by the two clear
 * functions.
 */
#include "operand_encoding.h"

#include <cstring>
#include <string>
#include <map>
#include <vector>

#include "elaborator_queries.h"
#include "binary_records.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "object_reader.h"
#include "object_writer.h"
#include "payload_access.h"
#include "printable_text.h"
#include "scopes.h"
#include "types.h"

namespace {

// ---- writing -----------------------------------------------------------------

void write_i(int32_t v) { write_int(code_file, v); }

// One level of a nested operand, tree or range being written, counted as
// the readers count them: what cannot be read back is not written.
int32_t write_depth = 0;
// dump_expr, dump_expr_tree and dump_range share this one counter, so mixed nesting adds up: a
// range bound that is a plain leaf takes three levels, one each for range, tree and operand.
struct write_depth_guard : nesting_guard {
    write_depth_guard() : nesting_guard(write_depth, OPERAND_DEPTH_LIMIT, nesting_too_deep) {}
};

// An external reference keeps its key in the id field, where intern_external put it. A key of 77
// read from one object file is therefore written as 77 into the next, without the subprogram's
// payload at hand. Symbols that are neither external nor subprograms with a payload get 0.
int32_t subprogram_key(const symbol_t* s) {
    if (s->kind == SK_EXTERNAL_REF) return s->id;
    if (s->kind == SK_SUBPROGRAM && s->payload) return subprogram_signature_key(s);
    return 0;
}

// The layout is kind, type, then the data that the kind calls for, with a count before arrays;
// read_value must follow the same order. A kind not listed here writes just its kind and type.
void dump_value(const value_t* v) {
    write_i(v->kind);
    dump_expr(v->type);
    switch (v->kind) {
    case VK_DISCRETE:
        write_i(v->number);
        break;
    case VK_PHYSICAL:
        write_int64(code_file, v->physical);
        break;
    case VK_REAL:
        write_double(code_file, v->real);
        break;
    case VK_STRING:
        // A null text is written as an empty one, so after reading the two can't be told apart.
        write_text(code_file, v->text ? v->text : "");
        break;
    // Physical arrays keep their elements in `reals` as doubles, unlike a single physical value,
    // which is a 64-bit integer.
    case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY:
        write_i(v->number);
        for (int32_t i = 0; i < v->number; ++i) write_double(code_file, v->reals[i]);
        break;
    case VK_DISCRETE_ARRAY:
        write_i(v->number);
        for (int32_t i = 0; i < v->number; ++i) write_i(v->numbers[i]);
        break;
    default:
        break;
    }
}

// Anonymous symbols of another library get one copy in the working library
// per file written, with an object number of its own: a second reference
// reuses the copy, and the copy never shares a number with the original.
std::map<symbol_t*, symbol_t*> anonymous_copies;

}  // namespace

// Outside force_local, or with no elaborator, the symbol is written as it stands. Otherwise the
// design's counterpart is tried first, so an external reference is refused only when it has none.
symbol_t* written_symbol(symbol_t* s) {
    const ElaboratorQueries* elaborator = elaborator_queries();
    if (!force_local || !s || !elaborator) return s;
    if (symbol_t* counterpart = elaborator->design_counterpart(s)) return counterpart;
    refuse_unresolved_reference(s);
    return s;
}

// Under force_local a reference is written as a bare id, but the id of an SK_EXTERNAL_REF is a
// subprogram key and not an object number. Writing it would name an unrelated object, hence the
// fatal error.
void refuse_unresolved_reference(const symbol_t* s) {
    if (force_local && s && s->kind == SK_EXTERNAL_REF) unresolved_reference(s);
}

void unresolved_reference(const symbol_t* s) {
    // The names come from the damaged file: their bytes are shown escaped.
    const std::string detail = "unresolved reference to " + printable(ident_name(s->library)) + "." +
                               printable(ident_name(s->name)) + " (damaged or written by another version)";
    fatal_error("C0179 : Invalid object file", detail.c_str());
}

// Returns the copy already made for `original`, or builds one. The node is cloned whole and then
// given back its own fresh id, so the copy differs from the original in number, library, payload
// and written state.
symbol_t* anonymous_working_copy(symbol_t* original) {
    auto found = anonymous_copies.find(original);
    if (found != anonymous_copies.end()) return found->second;
    symbol_t* copy = new_symbol_node();
    int32_t id = copy->id;
    *copy = *original;
    copy->id = id;
    // The struct assignment left both symbols pointing at one payload. It has to be duplicated
    // before word 0 is cleared, or the original would lose its object number.
    copy_payload(copy);
    if (copy->payload) copy->payload[payload_word::object_number] = 0;
    // Library 0 makes dump_reference treat the copy as local, and clearing both marks lets its
    // record be written even if the original's was already out.
    copy->library = 0;
    copy->flags &= ~(uint32_t)(SF_WRITTEN | SF_WRITING);
    // With no declarative frame open there is nowhere to declare the copy; it is then reachable
    // only through the map.
    if (declarative_frames) declare_symbol(copy);
    anonymous_copies[original] = copy;
    return copy;
}

namespace {

// Tries three forms in order: a local id, the id of a working copy for an anonymous symbol of
// another library, and the four-word external form. The symbol must not be null; dump_expr handles
// that case before calling.
void dump_reference(symbol_t* s) {
    s = written_symbol(s);
    // Repeated after written_symbol because that function returns early when there is no
    // elaborator, and a counterpart it returns is not checked there.
    refuse_unresolved_reference(s);
    if (force_local || s->library == 0) {
        // A symbol that a unit's code names must have its record, even one
        // that no declaration list holds (the type of a folded
        // concatenation, for instance).
        if (code_file != object_stream && !(s->flags & SF_WRITTEN)) note_code_reference(s);
        write_i(OPERAND_LOCAL);
        write_i(s->id);
        return;
    }
    // External references are matched by name, library, unit and key, and an anonymous symbol has
    // no name of its own to be matched by.
    if (s->name == ID_ANONYMOUS) {
        write_i(OPERAND_LOCAL);
        write_i(anonymous_working_copy(s)->id);
        return;
    }
    write_i(OPERAND_EXTERNAL);
    write_i(s->name);
    write_i(s->library);
    write_i(s->unit);
    write_i(subprogram_key(s));
}

// Writes form, designator name (0 for no designator), the designator's operand if there is a name,
// then the actual. Form 0 has a name and a type, forms 1 and 2 an expression and a type; other
// forms end after the designator. The flags that read_association sets are not written.
void dump_association(symbol_t* s) {
    int32_t form = assoc_form(s);
    write_i(form);
    word_t* designator = assoc_formal(s);
    int32_t designator_name = designator ? (int32_t)designator[DESIGNATOR_NAME] : 0;
    write_i(designator_name);
    if (designator_name != 0) dump_expr(reinterpret_cast<symbol_t*>(designator[DESIGNATOR_OPERAND]));
    if (form == 0) {
        dump_expr(assoc_name(s));
        dump_expr(assoc_type(s));
    } else if (form == 1 || form == 2) {
        dump_expr_tree(assoc_expr(s));
        dump_expr(assoc_type(s));
    }
}

// A payload word of an operand record (payload_words.def), written as what
// it holds.
void write_field(symbol_t* s) { dump_expr(s); }
// The compiler picks the overload from the return type of the accessor named in payload_words.def.
// A payload word of a new type therefore needs a write_field and a matching read_field.
void write_field(expr_t* e) { dump_expr_tree(e); }
void write_field(range_t* r) { dump_range(r); }
void write_field(list_cell_t* first) { dump_expr_list(first); }
// Only the expressions are written, one tree per cell, then the end mark. A null expression in a
// cell would read back as the end of the list.
void write_field(index_cell_t* first) {
    for (index_cell_t* c = first; c; c = c->next) dump_expr_tree(c->expr);
    write_i(OPERAND_NONE);
}

// Writes the type, then a value tree and a choice list per element, then the end mark.
void dump_aggregate(symbol_t* s) {
    dump_expr(aggregate_type(s));
    for (auto* el = aggregate_elements(s); el; el = el->next) {
        if (el->expr) {
            dump_expr_tree(el->expr);
        } else {
            // Spells out a tree with op 0, not negated and with an empty leaf. A plain
            // OPERAND_NONE here would be taken by read_aggregate as the end of the elements.
            write_i(0);
            write_i(0);
            write_i(OPERAND_NONE);
        }
        dump_choices(el->choices);
    }
    write_i(OPERAND_NONE);
}

// ---- reading -----------------------------------------------------------------

// One level of a nested operand, tree or range being read; a file nested
// deeper than any writer writes is damaged.
int32_t read_depth = 0;
// Adapts invalid_object_file, which takes no argument, to the callback type that nesting_guard
// expects.
void invalid_nesting(int32_t) { invalid_object_file(); }
struct depth_guard : nesting_guard {
    depth_guard() : nesting_guard(read_depth, OPERAND_DEPTH_LIMIT, invalid_nesting) {}
};

// Must stay a power of two, since the bucket is found by masking with the count less one: names 6
// and 1030 both land in bucket 6.
enum { EXTERNAL_BUCKETS = 1024 };
struct external_cell_t {
    symbol_t* symbol;
    external_cell_t* next;
};
external_cell_t* external_refs[EXTERNAL_BUCKETS];

// Gives one shared symbol per combination of name, library, unit and key, so repeated references
// yield the same pointer. The kind is not compared, which matters because read_choices may change
// it. The key is stored in `id`.
symbol_t* intern_external(int32_t name, int32_t library, int32_t unit, int32_t key) {
    external_cell_t*& head = external_refs[name & (EXTERNAL_BUCKETS - 1)];
    for (external_cell_t* c = head; c; c = c->next) {
        symbol_t* s = c->symbol;
        if (s->name == name && s->library == library && s->unit == unit && s->id == key) return s;
    }
    symbol_t* s = static_cast<symbol_t*>(alloc_node(sizeof(symbol_t)));
    s->kind = SK_EXTERNAL_REF;
    s->name = name;
    s->library = library;
    s->unit = unit;
    s->id = key;
    auto* cell = static_cast<external_cell_t*>(alloc_node(sizeof(external_cell_t)));
    cell->symbol = s;
    cell->next = head;
    head = cell;
    return s;
}

// Fills the value payload of a symbol that read_expr has just created, in the order dump_value
// wrote it.
void read_value(symbol_t* s) {
    value_t* v = value_payload(s);
    v->kind = read_int();
    read_expr(&v->type);
    switch (v->kind) {
    case VK_DISCRETE:
        v->number = read_int();
        break;
    case VK_PHYSICAL:
        v->physical = read_int64();
        break;
    case VK_REAL:
        v->real = read_double();
        break;
    case VK_STRING: {
        std::string text = read_text();
        v->text = static_cast<char*>(alloc_mem((int32_t)text.size() + 1));
        memcpy(v->text, text.c_str(), text.size() + 1);
        break;
    }
    case VK_REAL_ARRAY: case VK_PHYSICAL_ARRAY: {
        // Collected as read: a count the file cannot back ends at its end.
        std::vector<double> reals;
        for (int32_t i = read_count(8); i > 0; --i) reals.push_back(read_double());
        v->number = (int32_t)reals.size();
        v->reals = static_cast<double*>(alloc_mem(v->number * 8));
        // An empty vector may return a null data pointer, so the copy is skipped for zero
        // elements.
        if (v->number) memcpy(v->reals, reals.data(), reals.size() * 8);
        break;
    }
    case VK_DISCRETE_ARRAY: {
        std::vector<int32_t> numbers;
        for (int32_t i = read_count(4); i > 0; --i) numbers.push_back(read_int());
        v->number = (int32_t)numbers.size();
        v->numbers = static_cast<int32_t*>(alloc_mem(v->number * 4));
        if (v->number) memcpy(v->numbers, numbers.data(), numbers.size() * 4);
        break;
    }
    default:
        break;
    }
}

// An association whose actual (or formal) is a conversion function call
// over a single signal, variable, indexed name or slice.
bool is_conversion_call(symbol_t* s) {
    if (!s || s->kind != SK_CALL) return false;
    list_cell_t* args = call_args(s);
    if (!args || args->next || !args->elem) return false;
    symbol_t* a = args->elem;
    if (a->kind != SK_ASSOCIATION || assoc_form(a) != 0) return false;
    symbol_t* named = assoc_name(a);
    if (!named) return false;
    return named->kind == SK_SIGNAL || named->kind == SK_VARIABLE || named->kind == SK_INDEXED_NAME ||
           named->kind == SK_SLICE_NAME;
}

// Mirrors dump_association and then works out two flags from what was read, as the stream does not
// hold them. SF_LANGUAGE_ATTR marks an actual that is a conversion call, SF_READ_ONLY a formal
// whose designator has an operand.
void read_association(symbol_t* s) {
    int32_t form = read_int();
    set_assoc_form(s, form);
    int32_t designator_name = read_int();
    word_t* designator = nullptr;
    if (designator_name != 0) {
        designator = static_cast<word_t*>(alloc_node(DESIGNATOR_WORDS * sizeof(word_t)));
        designator[DESIGNATOR_NAME] = map_name(designator_name);
        symbol_t* op = nullptr;
        read_expr(&op);
        designator[DESIGNATOR_OPERAND] = reinterpret_cast<word_t>(op);
        // Word 1 tells that the formal is written through a conversion
        // function, as the parser marks it: the routing of a binding keeps
        // such a formal part.
        designator[1] = op ? 1 : 0;
        set_assoc_formal(s, designator);
    }
    symbol_t* sym = nullptr;
    if (form == 0) {
        read_expr(&sym);
        set_assoc_name(s, sym);
        read_expr(&sym);
        set_assoc_type(s, sym);
    } else if (form == 1 || form == 2) {
        expr_t* e = nullptr;
        read_expr_tree(&e);
        set_assoc_expr(s, e);
        read_expr(&sym);
        set_assoc_type(s, sym);
    }
    symbol_t* converted = nullptr;
    // Form 2 holds the call as the leaf of its expression, form 0 as the name itself. Form 1 is
    // not examined, so it doesn't get SF_LANGUAGE_ATTR here.
    if (form == 2) {
        expr_t* e = assoc_expr(s);
        converted = e ? e->leaf : nullptr;
    } else if (form == 0) {
        converted = assoc_name(s);
    }
    if (is_conversion_call(converted)) s->flags |= SF_LANGUAGE_ATTR;
    if (designator && designator[DESIGNATOR_OPERAND]) s->flags |= SF_READ_ONLY;
}

// A payload word of an operand record (payload_words.def), read as what it
// holds.
void read_field(symbol_t** out) { read_expr(out); }
void read_field(expr_t** out) { read_expr_tree(out); }
void read_field(range_t** out) { read_range(out); }
void read_field(list_cell_t** out) { read_expr_list(out); }
// Leaves `out` untouched for an empty list, so the caller must pass a null pointer in; READ_WORD
// does so by value-initialising it.
void read_field(index_cell_t** out) {
    for (;;) {
        expr_t* e = nullptr;
        if (!read_expr_tree(&e)) break;
        auto* cell = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
        cell->expr = e;
        *out = cell;
        out = &cell->next;
    }
}

void read_aggregate(symbol_t* s) {
    symbol_t* type = nullptr;
    read_expr(&type);
    set_aggregate_type(s, type);
    // Points straight at the payload word, so the first element is linked there by the same
    // statement that links later ones to their predecessor.
    aggregate_element_t** tail = reinterpret_cast<aggregate_element_t**>(&s->payload[payload_word::aggregate_elements]);
    for (;;) {
        expr_t* value = nullptr;
        if (!read_expr_tree(&value)) break;
        auto* el = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
        // An empty leaf stands for an element without a value.
        el->expr = (value->op == 0 && !value->leaf) ? nullptr : value;
        read_choices(&el->choices, 1);
        *tail = el;
        tail = &el->next;
    }
}

}  // namespace

// ---- writers -----------------------------------------------------------------

symbol_t* selected_region_decl(symbol_t* name) {
    // Looks up the declaration meant by a name such as package.item in the scope of its prefix.
    // Returns null for a prefix that opens no such region, and dump_expr then writes OPERAND_NONE.
    if (!name || name->kind != SK_SELECTED_NAME || !name->payload) return nullptr;
    symbol_t* prefix = name_prefix(name);
    if (!prefix) return nullptr;
    switch (prefix->kind) {
    case SK_ARCHITECTURE: case SK_ENTITY: case SK_CONFIGURATION: case SK_BLOCK: case SK_PACKAGE:
    case SK_LOOP_LABEL: case SK_PROCESS: case SK_LIBRARY:
        return find_in_scope(ident_scope(prefix), selected_suffix(name));
    default:
        return nullptr;
    }
}

// Kinds with a layout of their own are written in place and return; the rest break out of the
// switch and end in dump_reference.
void dump_expr(symbol_t* s) {
    write_depth_guard guard;
    if (!s) {
        write_i(OPERAND_NONE);
        return;
    }
    switch (s->kind) {
    case SK_ENUM_LITERAL: case SK_CONSTANT:
        // Unnamed values are written out in full, with no reference to a record. Both kinds share
        // one tag, so an enumeration literal written this way comes back as SK_CONSTANT.
        if (s->name == ID_ANONYMOUS && s->payload) {
            write_i(OPERAND_LITERAL);
            dump_value(value_payload(s));
            return;
        }
        break;
    case SK_SELECTED_NAME:
        // A name selected from a region is replaced by the declaration it denotes, so the
        // selection itself is not kept in the stream.
        if (is_region_symbol(name_prefix(s))) {
            dump_expr(selected_region_decl(s));
            return;
        }
        write_i(OPERAND_SELECTED);
        // The suffix is a name id only when SF_NAME_SUFFIX is set. Otherwise -1 is written, and
        // read_expr leaves both suffix and flag unset for values that are not positive.
        write_i((s->flags & SF_NAME_SUFFIX) ? selected_suffix(s) : -1);
        dump_expr(name_prefix(s));
        return;
// payload_words.def expands here into one case per record kind. read_expr expands the same list
// with its own macros, which keeps tags and word order equal on both sides.
#define OPERAND_RECORD_2(kind, tag, a, b) \
    case kind:                            \
        write_i(tag);                     \
        write_field(a(s));                \
        write_field(b(s));                \
        return;
#define OPERAND_RECORD_3(kind, tag, a, b, c) \
    case kind:                               \
        write_i(tag);                        \
        write_field(a(s));                   \
        write_field(b(s));                   \
        write_field(c(s));                   \
        return;
#include "payload_words.def"
#undef OPERAND_RECORD_2
#undef OPERAND_RECORD_3
    case SK_ASSOCIATION:
        write_i(OPERAND_ASSOCIATION);
        dump_association(s);
        return;
    case SK_AGGREGATE:
        write_i(OPERAND_AGGREGATE);
        dump_aggregate(s);
        return;
    default:
        break;
    }
    dump_reference(s);
}

// Writes a tree in prefix order: op, negated, then the leaf operand or both subtrees. Op 5 over a
// single left leaf x gives 5, 0, then 0, 0, x for the left side and OPERAND_NONE for the missing
// right one.
void dump_expr_tree(expr_t* e) {
    write_depth_guard guard;
    if (!e) {
        write_i(OPERAND_NONE);
        return;
    }
    write_i(e->op);
    write_i(e->negated);
    if (e->op == 0) {
        dump_expr(e->leaf);
    } else {
        dump_expr_tree(e->left);
        dump_expr_tree(e->right);
    }
}

// Elements must not be null, nor be written as OPERAND_NONE: read_expr_list stops at the first
// such operand and the words after it would be read as something else.
void dump_expr_list(list_cell_t* first) {
    for (list_cell_t* c = first; c; c = c->next) dump_expr(c->elem);
    write_i(OPERAND_NONE);
}

// The choice kind doubles as the tag. Kinds other than simple, range and expression are complete
// with the tag alone.
void dump_choices(choice_t* first) {
    for (choice_t* c = first; c; c = c->next) {
        write_i(c->kind);
        if (c->kind == CHOICE_SIMPLE)
            dump_expr(c->symbol);
        else if (c->kind == CHOICE_RANGE)
            dump_range(c->range);
        else if (c->kind == CHOICE_EXPR)
            dump_expr_tree(c->expr);
    }
    write_i(OPERAND_NONE);
}

void dump_range(range_t* r) {
    write_depth_guard guard;
    // Ranges have no null form in the stream, so callers must test for a range first. The checks
    // rely on fatal_error not returning, and run before the first word of the range is written.
    if (!r) fatal_error("C0034 : Internal error: dump_range");
    switch (r->kind) {
    case RK_INTEGER: case RK_PHYSICAL: case RK_REAL: case RK_REAL_EXPR: case RK_EXPR:
        break;
    default:
        fatal_error("C0034 : Internal error: dump_range");
    }
    dump_expr(r->base);
    dump_expr_tree(r->direction);
    write_i(r->kind);
    switch (r->kind) {
    case RK_INTEGER:
        write_i(r->left);
        write_i(r->right);
        break;
    case RK_PHYSICAL:
        write_int64(code_file, r->left_physical);
        write_int64(code_file, r->right_physical);
        break;
    case RK_REAL:
        write_double(code_file, r->left_real);
        write_double(code_file, r->right_real);
        break;
    case RK_REAL_EXPR:
        write_double(code_file, r->left_real);
        write_double(code_file, r->right_real);
        dump_expr_tree(r->left_expr);
        dump_expr_tree(r->right_expr);
        break;
    default:
        dump_expr_tree(r->left_expr);
        dump_expr_tree(r->right_expr);
        break;
    }
}

// ---- readers -----------------------------------------------------------------

void read_expr(symbol_t** out) {
    depth_guard guard;
    int32_t tag = read_int();
    symbol_t* s = nullptr;
    switch (tag) {
    case OPERAND_NONE:
        break;
    case OPERAND_LOCAL:
        s = object_symbol(read_int());
        break;
    case OPERAND_LITERAL:
        s = new_symbol(SK_CONSTANT);
        read_value(s);
        break;
    case OPERAND_SELECTED: {
        s = new_symbol(SK_SELECTED_NAME);
        int32_t suffix = read_int();
        if (suffix > 0) {
            set_selected_suffix(s, map_name(suffix));
            s->flags |= SF_NAME_SUFFIX;
        }
        symbol_t* prefix = nullptr;
        read_expr(&prefix);
        set_name_prefix(s, prefix);
        break;
    }
// decltype of the getter gives the type of the payload word, which selects the read_field
// overload; the setter's name is pasted together as set_ plus the getter's name. A word listed in
// payload_words.def thus needs both functions.
#define READ_WORD(name)                \
    {                                  \
        decltype(name(s)) value{};     \
        read_field(&value);            \
        set_##name(s, value);          \
    }
#define OPERAND_RECORD_2(kind, tag, a, b) \
    case tag:                             \
        s = new_symbol(kind);             \
        READ_WORD(a)                      \
        READ_WORD(b)                      \
        break;
#define OPERAND_RECORD_3(kind, tag, a, b, c) \
    case tag:                                \
        s = new_symbol(kind);                \
        READ_WORD(a)                         \
        READ_WORD(b)                         \
        READ_WORD(c)                         \
        break;
#include "payload_words.def"
#undef OPERAND_RECORD_2
#undef OPERAND_RECORD_3
#undef READ_WORD
    case OPERAND_ASSOCIATION:
        s = new_symbol(SK_ASSOCIATION);
        read_association(s);
        break;
    case OPERAND_AGGREGATE:
        s = new_symbol(SK_AGGREGATE);
        read_aggregate(s);
        break;
    // The three name ids belong to the file's numbering and go through map_name; the key is not a
    // name id and is kept as read.
    case OPERAND_EXTERNAL: {
        int32_t name = read_int();
        int32_t library = read_int();
        int32_t unit = read_int();
        int32_t key = read_int();
        s = intern_external(map_name(name), map_name(library), map_name(unit), key);
        break;
    }
    default:
        invalid_object_file();
    }
    *out = s;
}

// Returns 0 with a null tree for OPERAND_NONE and 1 for a tree, which lets list readers use the
// result as their loop test. Inside an operator node the result is ignored, so a missing operand
// stays null.
int read_expr_tree(expr_t** out) {
    depth_guard guard;
    *out = nullptr;
    int32_t op = read_int();
    if (op == OPERAND_NONE) return 0;
    // OPERAND_NONE has to be tested before this check, since any other value outside 0 to 31
    // counts as a damaged file.
    if (op < 0 || op > 31) invalid_object_file();
    expr_t* e = new_expr_node();
    e->op = op;
    e->negated = read_int();
    if (op == 0) {
        read_expr(&e->leaf);
    } else {
        read_expr_tree(&e->left);
        read_expr_tree(&e->right);
    }
    *out = e;
    return 1;
}

void read_expr_list(list_cell_t** out) {
    list_cell_t** tail = out;
    *tail = nullptr;
    for (;;) {
        symbol_t* s = nullptr;
        read_expr(&s);
        if (!s) break;
        *tail = new_list_cell(s, nullptr);
        tail = &(*tail)->next;
    }
}

void read_choices(choice_t** out, int aggregate) {
    choice_t** tail = out;
    *tail = nullptr;
    bool first = true;
    for (;;) {
        int32_t tag = read_int();
        if (tag == OPERAND_NONE) break;
        auto* c = static_cast<choice_t*>(alloc_node(sizeof(choice_t)));
        c->kind = tag;
        if (tag == CHOICE_SIMPLE) {
            read_expr(&c->symbol);
            // Applies just to the first choice of an aggregate element that is still an unresolved
            // reference. The symbol is shared through intern_external, so its other references see
            // the new kind too.
            if (aggregate && first && c->symbol && c->symbol->kind == SK_EXTERNAL_REF) c->symbol->kind = SK_VARIABLE;
        } else if (tag == CHOICE_RANGE) {
            read_range(&c->range);
        } else if (tag == CHOICE_EXPR) {
            read_expr_tree(&c->expr);
        }
        first = false;
        *tail = c;
        tail = &c->next;
    }
}

// Base, direction and kind come first in that order, because the kind decides how the bounds that
// follow are laid out. RK_REAL_EXPR carries both the numeric bounds and their expressions.
void read_range(range_t** out) {
    depth_guard guard;
    range_t* r = new_range();
    read_expr(&r->base);
    read_expr_tree(&r->direction);
    r->kind = read_int();
    switch (r->kind) {
    case RK_INTEGER:
        r->left = read_int();
        r->right = read_int();
        break;
    case RK_PHYSICAL:
        r->left_physical = read_int64();
        r->right_physical = read_int64();
        break;
    case RK_REAL:
        r->left_real = read_double();
        r->right_real = read_double();
        break;
    case RK_REAL_EXPR:
        r->left_real = read_double();
        r->right_real = read_double();
        read_expr_tree(&r->left_expr);
        read_expr_tree(&r->right_expr);
        break;
    case RK_EXPR:
        read_expr_tree(&r->left_expr);
        read_expr_tree(&r->right_expr);
        break;
    default:
        break;
    }
    *out = r;
}

// Empties the buckets without freeing cells or symbols. References handed out earlier are not
// touched, but a later read of the same four values makes a new symbol.
void clear_external_refs() { memset(external_refs, 0, sizeof external_refs); }

// Belongs between two written files: a copy left in the map would make the next file refer to an
// object number given out for the previous one.
void clear_anonymous_copies() { anonymous_copies.clear(); }
