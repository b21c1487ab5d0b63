#include "object_reader.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "elaborator_queries.h"
#include "binary_records.h"
#include "printable_text.h"
#include "ident_table.h"
#include "lib_search.h"
#include "lookup.h"
#include "messages.h"
#include "object_format.h"
#include "object_records.h"
#include "object_header.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "predefined.h"
#include "static_values.h"

int32_t map_libraries = 1;

namespace {

// ---- identifier map ------------------------------------------------------------

enum { NAME_MAP_BUCKETS = 1024 };

struct name_cell_t {
    int32_t memory_id;
    int32_t file_id;
    char* text;
    name_cell_t* next;
};

std::vector<name_cell_t> name_cells;
name_cell_t* name_map[NAME_MAP_BUCKETS];

int32_t name_bucket(int32_t file_id) { return (int32_t)((uint32_t)file_id % NAME_MAP_BUCKETS); }

// ---- object table ----------------------------------------------------------------

// A slot holds the object and the code of the record that made it, so that
// a reference is resolved only to an object of the kind the field needs.
// REC_FORWARD_SYMBOL marks a symbol announced but not yet filled.
struct slot_t {
    void* object;
    int32_t code;   // 0: empty
};

enum { PAGE_COUNT = 256, PAGE_SLOTS = 65536 };
static_assert((int64_t)PAGE_COUNT * PAGE_SLOTS == OBJECT_NUMBER_LIMIT, "the table holds every number");
slot_t* pages[PAGE_COUNT];
// Symbols announced by record 12 whose record 47 has not come yet.
int32_t forward_symbols_open = 0;
// The payloads of the array types read, checked once every record is in.
std::vector<word_t*> array_payloads;
// The secondary units read: the file does not hold a physical type's list
// of them, which is made again from each unit's type once all is read.
std::vector<symbol_t*> secondary_units;

slot_t* slot_of(int32_t number, bool make) {
    if (number <= 0 || number >= OBJECT_NUMBER_LIMIT) invalid_object_file();
    slot_t*& page = pages[number / PAGE_SLOTS];
    if (!page) {
        if (!make) return nullptr;
        page = static_cast<slot_t*>(calloc(PAGE_SLOTS, sizeof(slot_t)));
        if (!page) out_of_memory();
    }
    return &page[number % PAGE_SLOTS];
}

void register_object(int32_t number, int32_t code, void* object) {
    slot_t* slot = slot_of(number, true);
    if (slot->code != 0) overwrite(number);
    slot->object = object;
    slot->code = code;
}

// The object under a number that a field of the given record code names;
// 0 is none. Every other number must have been defined, as the right kind
// of record.
void* resolve(int32_t number, int32_t code) {
    if (number == 0) return nullptr;
    slot_t* slot = slot_of(number, false);
    if (!slot || slot->code == 0) invalid_object_file();
    int32_t have = slot->code == REC_FORWARD_SYMBOL ? REC_SYMBOL : slot->code;
    if (have != code) invalid_object_file();
    return slot->object;
}

symbol_t* read_sym() { return static_cast<symbol_t*>(resolve(read_int(), REC_SYMBOL)); }
void* read_ref(int32_t code) { return resolve(read_int(), code); }
// A first-decl field: a new scope whose list starts at the link read.
scope_t* read_first_decl() {
    scope_t* scope = new_scope();
    scope->first = static_cast<decl_link_t*>(read_ref(REC_DECL_LINK));
    return scope;
}

word_t* new_words(int32_t count) { return static_cast<word_t*>(alloc_node(count * (int32_t)sizeof(word_t))); }

// ---- record bodies ---------------------------------------------------------------

// The elements of a counted array. They are collected as they are read, so
// a count that the file cannot back ends at its end, not in a huge
// allocation.
template <typename T, typename Read>
std::vector<T> read_elements(int32_t element_bytes, Read read) {
    int32_t count = read_count(element_bytes);
    std::vector<T> elements;
    for (int32_t i = 0; i < count; ++i) elements.push_back(read());
    return elements;
}

template <typename T>
T* copy_elements(const std::vector<T>& elements) {
    if (elements.empty()) return nullptr;
    auto* copy = static_cast<T*>(alloc_mem((int32_t)(elements.size() * sizeof(T))));
    memcpy(copy, elements.data(), elements.size() * sizeof(T));
    return copy;
}

// The integer copy of a double bound or value saturates: a TIME value past
// the int range must not become an undefined conversion.
int32_t saturate(double t) {
    if (t != t) return 0;
    if (t >= 2147483647.0) return INT32_MAX;
    if (t <= -2147483648.0) return INT32_MIN;
    return (int32_t)t;
}


void read_value_record(value_t* v) {
    v->kind = read_int();
    v->default_expr = static_cast<expr_t*>(read_ref(REC_EXPRESSION));
    v->type = read_sym();
    switch (v->kind) {
    case VK_DISCRETE:
        v->number = read_int();
        break;
    case VK_PHYSICAL:
        v->physical = read_int64();
        v->number = saturate((double)v->physical);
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
        std::vector<double> reals = read_elements<double>(8, read_double);
        v->number = (int32_t)reals.size();
        v->reals = copy_elements(reals);
        break;
    }
    case VK_DISCRETE_ARRAY: {
        std::vector<int32_t> numbers = read_elements<int32_t>(4, read_int);
        v->number = (int32_t)numbers.size();
        v->numbers = copy_elements(numbers);
        break;
    }
    case VK_RECORD: case VK_COMPOSITE_ARRAY: {
        std::vector<value_t*> elements =
            read_elements<value_t*>(4, [] { return static_cast<value_t*>(read_ref(SK_CONSTANT)); });
        v->number = (int32_t)elements.size();
        v->numbers = reinterpret_cast<int32_t*>(copy_elements(elements));
        break;
    }
    default:
        break;
    }
}

void read_range_record(range_t* r) {
    r->kind = read_int();
    r->base = read_sym();
    r->next = static_cast<range_t*>(read_ref(REC_RANGE));
    r->direction = static_cast<expr_t*>(read_ref(REC_EXPRESSION));
    switch (r->kind) {
    case RK_INTEGER:
        r->left = read_int();
        r->right = read_int();
        break;
    case RK_PHYSICAL:
        r->left_physical = read_int64();
        r->right_physical = read_int64();
        r->left = saturate((double)r->left_physical);
        r->right = saturate((double)r->right_physical);
        break;
    case RK_REAL:
        r->left_real = read_double();
        r->right_real = read_double();
        break;
    case RK_EXPR:
        r->left_expr = static_cast<expr_t*>(read_ref(REC_EXPRESSION));
        r->right_expr = static_cast<expr_t*>(read_ref(REC_EXPRESSION));
        break;
    default:
        invalid_object_file();
    }
}

// The payload of a symbol of kind `code`, read into `w` by the fields of
// its layout.
void read_payload(int32_t code, word_t* w) {
    switch (code) {
    case SK_ENUM_LITERAL: case SK_CONSTANT: case SK_GENERIC:
        read_value_record(reinterpret_cast<value_t*>(w));
        return;
    case SK_CONFIG_SPEC: {
        word_t* binding = new_words(BINDING_WORDS);
        set_word(binding, BINDING_UNIT, read_sym());
        set_word(binding, BINDING_ARCHITECTURE, read_sym());
        set_word(binding, BINDING_GENERIC_MAP, read_ref(REC_OPERAND_CELL));
        set_word(binding, BINDING_PORT_MAP, read_ref(REC_OPERAND_CELL));
        set_word(w, payload_word::spec_binding, binding);
        set_word(w, payload_word::spec_component, read_sym());
        for (;;) {
            int32_t name = read_int();
            if (name == 0) break;
            word_t* cell = new_words(LABEL_CELL_WORDS);
            cell[LABEL_NAME] = map_name(name);
            cell[LABEL_NEXT] = w[payload_word::spec_labels];
            set_word(w, payload_word::spec_labels, cell);
        }
        return;
    }
    default:
        break;
    }
    record_layout layout = payload_record_layout(code);
    if (layout.count < 0 || layout.own) fatal_error("C0034 : Internal error in read_object");
    for (int i = 0; i < layout.count; ++i) {
        const record_field& f = layout.fields[i];
        switch (f.how) {
        case FIELD_INT:
            w[f.word] = read_int();
            break;
        case FIELD_SYM: case FIELD_NAME_NODE: case FIELD_SYM_OR_NAME:
            set_word(w, f.word, read_sym());
            break;
        case FIELD_DECLS: case FIELD_UNIT_DECLS:
            set_word(w, f.word, read_first_decl());
            break;
        case FIELD_DOUBLE: {
            double d = read_double();
            memcpy(&w[f.word], &d, sizeof d);
            break;
        }
        case FIELD_FORM2_EXPR:
            if (w[1] == 2) set_word(w, f.word, read_ref(REC_EXPRESSION));
            break;
        default:
            set_word(w, f.word, read_ref(record_field_code(f)));
            break;
        }
    }
}

void read_symbol_record(int32_t number) {
    slot_t* slot = slot_of(number, true);
    symbol_t* s;
    if (slot->code == REC_FORWARD_SYMBOL) {
        s = static_cast<symbol_t*>(slot->object);
        slot->code = REC_SYMBOL;
        --forward_symbols_open;
    } else {
        if (slot->code != 0) overwrite(number);
        s = new_symbol_node();
        slot->object = s;
        slot->code = REC_SYMBOL;
    }
    int32_t name = read_int();
    int32_t kind = read_int();
    uint32_t flags = (uint32_t)read_int();
    int32_t payload = read_int();
    int32_t unit = read_int();
    int32_t library = read_int();
    if (kind < 0 || kind >= SK_KIND_COUNT) invalid_object_file();
    s->kind = kind;
    s->flags = flags & ~(uint32_t)(SF_WRITTEN | SF_WRITING);
    s->library = (map_libraries == 0 && library == 0) ? current_library : map_name(library);
    s->unit = map_name(unit);
    s->name = map_name(name);
    // A payload is a record whose code is the symbol's kind.
    s->payload = static_cast<word_t*>(resolve(payload, kind));
    if (kind == SK_SUBPROGRAM && (s->flags & SF_KEY_IS_NAME) && s->payload)
        set_subprogram_signature_key(s, map_name(subprogram_signature_key(s)));
    if (kind == SK_SECONDARY_UNIT) secondary_units.push_back(s);
    if (const ElaboratorQueries* elaborator = elaborator_queries()) elaborator->symbol_record_read(s);
}

// A design file carries no header with the language mode its units were
// elaborated in; a file made in VHDL'93 mode shows itself, read in VHDL'87
// mode, by a reference to what only VHDL'93's STANDARD declares (the file
// open kinds, DELAY_LENGTH, characters past 127). Saying so names the
// option at fault instead of calling the file damaged.
bool names_vhdl93_only_predefined(int32_t name) {
    if (name == ID_DELAY_LENGTH) return true;
    if (name >= character_id(128) && name <= character_id(255)) return true;
    const char* text = name >= 0 ? ident_name(name) : nullptr;
    if (!text) return false;
    for (const char* only93 : {"FILE_OPEN_KIND", "FILE_OPEN_STATUS", "READ_MODE", "WRITE_MODE", "APPEND_MODE",
                               "OPEN_OK", "STATUS_ERROR", "NAME_ERROR", "MODE_ERROR"})
        if (strcasecmp(text, only93) == 0) return true;
    return false;
}

[[noreturn]] void refuse_vhdl93_file() { fatal_error("C0181 : Can not load VHDL'93 object file in VHDL'87 mode"); }

// The name goes through the identifier map too: names of the predefined
// environment from 500 on (FILE_OPEN_KIND and the like) are interned at
// start-up and need not have the same id in every tool.
void read_predefined_ref(int32_t number) {
    int32_t name = map_name(read_int());
    int32_t kind = read_int();
    symbol_t* s;
    lookup_state_guard guard;
    if (kind == SK_SUBPROGRAM) {
        int32_t key = read_int();
        s = lookup_subprogram(name, key);
    } else {
        s = lookup_kind(name, kind);
        if (!s) s = lookup_name(name);
        if (!s) {
            if (!vhdl93 && names_vhdl93_only_predefined(name)) refuse_vhdl93_file();
            invalid_object_file();
        }
    }
    register_object(number, REC_SYMBOL, s);
}

struct frame_guard {
    frame_guard(scope_t* scope, symbol_t* owner) { push_scope(scope, owner); }
    ~frame_guard() { pop_scope(); }
};

}  // namespace

// An object number defined twice.
[[noreturn]] void overwrite(int32_t number) {
    (void)number;
    invalid_object_file();
}

symbol_t* object_symbol(int32_t number) {
    if (number == 0) invalid_object_file();
    return static_cast<symbol_t*>(resolve(number, REC_SYMBOL));
}

int32_t map_name(int32_t file_id) {
    if (file_id != -1) {
        for (name_cell_t* c = name_map[name_bucket(file_id)]; c; c = c->next)
            if (c->file_id == file_id) return c->memory_id;
        if (file_id >= 0 && file_id < FIRST_FILE_MAPPED_ID) return file_id;
    }
    invalid_object_file();
}

void build_name_map() {
    memset(name_map, 0, sizeof name_map);
    for (name_cell_t& c : name_cells) {
        name_cell_t*& head = name_map[name_bucket(c.file_id)];
        c.next = head;
        head = &c;
    }
}

void free_object_maps() {
    for (name_cell_t& c : name_cells) free(c.text);
    name_cells.clear();
    memset(name_map, 0, sizeof name_map);
    for (slot_t*& page : pages) {
        free(page);
        page = nullptr;
    }
}

FILE* open_object_file(const char* name, std::string* source_name) {
    FILE* f = open_lib_file(name, "rb");
    if (!f) return nullptr;
    object_file_being_read = name;
    uint8_t header[OBJECT_HEADER_SIZE];
    const char* error = nullptr;
    // What is wrong with a file that was opened is named on a line of its own.
    std::string why;
    if (fread(header, 1, sizeof header, f) != sizeof header || memcmp(header, object_magic, sizeof object_magic) != 0)
        why = "not an object file";
    else if (header[5] != OBJECT_FORMAT_VERSION)
        error = format_message("C0180 : Incompatible object file %s (recompile with new version)", name);
    else if (!vhdl93 && header[6] == MODE_BYTE_VHDL93)
        error = format_message("C0181 : Can not load VHDL'93 object file in VHDL'87 mode");
    if (!error && why.empty()) {
        // The source name, up to its NUL, within the bound of every text.
        std::string text;
        for (;;) {
            int c = fgetc(f);
            if (c == EOF || text.size() + 1 >= BINARY_TEXT_MAX) {
                why = "damaged or written by another version";
                break;
            }
            if (c == 0) break;
            text += (char)c;
        }
        if (why.empty() && source_name) *source_name = text;
    }
    if (!why.empty()) report_error("C0179 : Invalid object file", (printable(name) + ": " + why).c_str());
    else if (error) report_error(error);
    if (error || !why.empty()) {
        fclose(f);
        return nullptr;
    }
    return f;
}

// Every record other than a symbol is registered only after its body has
// been read, so a record can never name itself: the records other than
// symbols form no cycle, whatever the file holds.
void read_object(int32_t code) {
    int32_t number = read_int();
    if (number == 0) invalid_object_file();
    slot_t* slot = slot_of(number, true);
    if (slot->code != 0 && !(code == REC_SYMBOL && slot->code == REC_FORWARD_SYMBOL)) overwrite(number);
    void* object = nullptr;
    switch (code) {
    case REC_FORWARD_SYMBOL:
        ++forward_symbols_open;
        register_object(number, REC_FORWARD_SYMBOL, new_symbol_node());
        return;
    case REC_SYMBOL:
        read_symbol_record(number);
        return;
    case REC_PREDEFINED_REF:
        read_predefined_ref(number);
        return;
    case REC_DECL_LINK: {
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        link->symbol = read_sym();
        link->next = static_cast<decl_link_t*>(read_ref(REC_DECL_LINK));
        object = link;
        break;
    }
    case REC_INTERFACE_ELEMENT:
    case REC_OPERAND_CELL: {
        list_cell_t* cell = new_list_cell(nullptr, nullptr);
        cell->small = read_int();
        cell->elem = read_sym();
        cell->next = static_cast<list_cell_t*>(read_ref(code));
        object = cell;
        break;
    }
    case REC_RANGE: {
        range_t* r = new_range();
        read_range_record(r);
        object = r;
        break;
    }
    case REC_DESIGNATOR: {
        word_t* d = new_words(DESIGNATOR_WORDS);
        d[DESIGNATOR_NAME] = map_name(read_int());
        set_word(d, DESIGNATOR_OPERAND, read_sym());
        object = d;
        break;
    }
    case REC_EXPRESSION: {
        expr_t* e = nullptr;
        read_expr_tree(&e);
        object = e;
        break;
    }
    case REC_NAME: {
        symbol_t* s = nullptr;
        read_expr(&s);
        register_object(number, REC_SYMBOL, s);
        return;
    }
    case REC_CONTEXT_ITEM: {
        word_t* item = new_words(CONTEXT_ITEM_WORDS);
        set_word(item, CONTEXT_UNIT, read_sym());
        set_word(item, CONTEXT_NEXT, read_ref(REC_CONTEXT_ITEM));
        object = item;
        break;
    }
    case REC_CONFIG_ITEM: {
        word_t* item = new_words(CONFIG_ITEM_WORDS);
        set_word(item, CONFIG_SYMBOL, read_sym());
        set_word(item, CONFIG_RANGE, read_ref(REC_RANGE));
        set_word(item, CONFIG_NESTED, read_ref(REC_CONFIG_ITEM));
        set_word(item, CONFIG_SCOPE, read_first_decl());
        set_word(item, CONFIG_NEXT, read_ref(REC_CONFIG_ITEM));
        object = item;
        break;
    }
    default: {
        if (!payload_record_code_ok(code)) invalid_object_file();
        word_t* payload = new_words(payload_words[code]);
        read_payload(code, payload);
        object = payload;
        if (code == SK_CONSTRAINED_ARRAY || code == SK_UNCONSTRAINED_ARRAY) array_payloads.push_back(payload);
        break;
    }
    }
    register_object(number, code, object);
}

// Whether a symbol can be the index subtype of an array: a scalar type or
// a subtype.
static bool is_index_type(const symbol_t* s) {
    switch (s ? s->kind : SK_UNDEFINED) {
    case SK_UNIVERSAL_TYPE: case SK_ENUM_TYPE: case SK_SUBTYPE: case SK_PHYSICAL_TYPE: case SK_PLAIN_TYPE:
        return true;
    default:
        return false;
    }
}

static void link_secondary_units() {
    for (symbol_t* unit : secondary_units) {
        symbol_t* type = unit->payload ? unit_physical_type(unit) : nullptr;
        if (!type || type->kind != SK_PHYSICAL_TYPE || !type->payload) continue;
        bool listed = false;
        for (list_cell_t* c = physical_secondary_units(type); c && !listed; c = c->next) listed = c->elem == unit;
        if (!listed) set_physical_secondary_units(type, new_list_cell(unit, physical_secondary_units(type)));
    }
    secondary_units.clear();
}

// Every array type has as many index subtypes as its dimension count says,
// and each is a type an index can have: the users of the count walk that
// list and read its types' ranges.
static void check_array_dimensions() {
    for (const word_t* w : array_payloads) {
        const int32_t dimensions = static_cast<int32_t>(w[payload_word::array_dimensions]);
        int32_t indexes = 0;
        for (const list_cell_t* c = word_at<list_cell_t>(w, payload_word::array_indexes); c && indexes <= dimensions;
             c = c->next) {
            if (!is_index_type(c->elem)) invalid_object_file();
            ++indexes;
        }
        if (dimensions < 1 || indexes != dimensions) invalid_object_file();
    }
    array_payloads.clear();
}

scope_t* load_object_file() {
    frame_guard textio_frame(ident_scope(textio_package), textio_package);
    free_object_maps();
    array_payloads.clear();
    secondary_units.clear();

    int32_t count = read_count(5);
    for (int32_t i = 0; i < count; ++i) {
        name_cell_t c = {};
        c.file_id = read_int();
        std::string text = read_text();
        c.text = strdup(text.c_str());
        if (!c.text) out_of_memory();
        int32_t cls = 0;
        intern_name(c.text, &cls, &c.memory_id);
        name_cells.push_back(c);
    }
    build_name_map();
    slot_of(1, true);  // page 0; number 0 stays none
    forward_symbols_open = 0;

    struct unit_t {
        symbol_t* symbol;
        int32_t payload;
    };
    std::vector<unit_t> units;
    int32_t unit_count = read_count(UNIT_HEADER_FIELDS * 4);
    decl_link_t* chain = nullptr;
    for (int32_t i = 0; i < unit_count; ++i) {
        unit_t u = {};
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        symbol_t* s = new_symbol_node();
        int32_t fields[UNIT_HEADER_FIELDS];
        for (int32_t& f : fields) f = read_int();
        register_object(fields[UNIT_NUMBER], REC_SYMBOL, s);
        s->kind = fields[UNIT_KIND];
        if (!is_unit_declaration(s->kind, FIRST_FILE_MAPPED_ID)) invalid_object_file();
        s->flags = (uint32_t)fields[UNIT_FLAGS] & ~(uint32_t)SF_WRITTEN;
        s->library = map_libraries == 0 ? current_library : map_name(fields[UNIT_LIBRARY]);
        s->name = map_name(fields[UNIT_NAME]);
        s->unit = fields[UNIT_OWNER];
        u.symbol = s;
        u.payload = fields[UNIT_PAYLOAD];
        units.push_back(u);
        link->symbol = s;
        link->next = chain;
        chain = link;
    }
    scope_t* result = new_scope();
    result->first = chain;

    for (;;) {
        int32_t code = read_int();
        if (code == OBJECT_END_OF_RECORDS) break;
        read_object(code);
    }
    if (forward_symbols_open != 0) invalid_object_file();
    check_array_dimensions();
    link_secondary_units();

    for (unit_t& u : units) {
        slot_t* slot = u.payload > 0 && u.payload < OBJECT_NUMBER_LIMIT ? slot_of(u.payload, false) : nullptr;
        if (!slot || slot->code != u.symbol->kind) invalid_object_file();
        u.symbol->payload = static_cast<word_t*>(slot->object);
    }
    return result;
}
