#include "libraries.h"
#include "printable_text.h"

#include <cstring>
#include <string>

#include "analyzer.h"
#include "entities.h"
#include "expressions.h"  // follow_set
#include "ident_table.h"
#include "lexer.h"
#include "lib_index.h"
#include "lib_search.h"
#include "lookup.h"
#include "messages.h"
#include "names.h"
#include "object_reader.h"
#include "parse_routines.h"
#include "parser.h"
#include "payload_access.h"
#include "predefined.h"
#include "token_sets.h"

// ---- records -----------------------------------------------------------------

static library_t* new_library(int32_t id, library_object_t* objects, scope_t* scope) {
    auto* l = static_cast<library_t*>(alloc_mem(sizeof(library_t)));
    l->id = id;
    l->objects = objects;
    l->scope = scope;
    return l;
}

static library_t* copy_library(const library_t* from) { return new_library(from->id, from->objects, from->scope); }

static use_t* new_use() { return static_cast<use_t*>(alloc_mem(sizeof(use_t))); }

static library_t* find_library(library_t* list, int32_t id) {
    for (library_t* l = list; l; l = l->next)
        if (l->id == id) return l;
    return nullptr;
}

scope_t* library_scope(int32_t name) {
    library_t* l = find_library(parser().unit_libraries, name);
    return l ? l->scope : nullptr;
}

library_t* unit_library_list() { return parser().unit_libraries; }

void append_unit_library(library_t* records) {
    library_t** tail = &parser().unit_libraries;
    while (*tail) tail = &(*tail)->next;
    for (library_t* r = records; r; r = r->next) {
        *tail = copy_library(r);
        tail = &(*tail)->next;
    }
}

void append_use(use_t** list, use_t* cells) {
    while (*list) list = &(*list)->next;
    *list = cells;
}

void clear_library_lists_now() {
    parser().unit_libraries = nullptr;
    parser().opened_libraries = nullptr;
    parser().pending_uses = nullptr;
}

// The context list of the current design unit, when it is an entity, an
// architecture or a package; null otherwise.
static use_t** current_context_list() {
    symbol_t* unit = parser().current_design_unit;
    if (!unit || !unit->payload) return nullptr;
    if (unit->kind != SK_ENTITY && unit->kind != SK_ARCHITECTURE && unit->kind != SK_PACKAGE) return nullptr;
    static_assert(payload_word::entity_context == payload_word::architecture_context &&
                      payload_word::entity_context == payload_word::package_context,
                  "the three units keep their context list in one word");
    return reinterpret_cast<use_t**>(&unit->payload[payload_word::entity_context]);
}

// ---- file names --------------------------------------------------------------

[[noreturn]] static void library_file_missing(const char* name) {
    // The name comes from a library index, which damage can fill with any byte.
    fatal_error(lexer().position(),
                format_message("C0142 : Library file %s could not be opened", printable(name).c_str()));
}

static std::string lower_case(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

static std::string with_default_ext(const std::string& name, const char* ext) {
    std::vector<char> buf(name.size() + strlen(ext) + 2);
    strcpy(buf.data(), name.c_str());
    default_ext(buf.data(), ext);
    return buf.data();
}

static std::string without_ext(const std::string& name) {
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back(0);
    strip_ext(buf.data());
    return buf.data();
}

// File names formed from a library's logical name are lower case; the name
// as first spelled is tried as well, for files made by hand.
static FILE* open_named_file(const std::string& spelled, const char* ext, bool as_object) {
    std::string lower = with_default_ext(lower_case(spelled), ext);
    std::string as_spelled = with_default_ext(spelled, ext);
    int32_t errors_before = error_count;
    for (const std::string& name : {lower, as_spelled}) {
        std::string source;
        FILE* f = as_object ? open_object_file(name.c_str(), &source) : open_lib_file(name.c_str(), "rb");
        if (f || error_count > errors_before) return f;  // a header error was reported: stop there
        if (as_spelled == lower) break;
    }
    return nullptr;
}

// The object file the analyzer is writing must never be read back: neither
// its half-written temporary nor an earlier version under its final name.
static bool is_own_output(int32_t base_id, const char* found_path) {
    if (base_id == parser().current_library_id) return true;
    return found_path && !analyzer_run().object_file_name.empty() && same_file(found_path, analyzer_run().object_file_name.c_str());
}

// ---- index files ---------------------------------------------------------------

static library_object_t* find_object_record(library_object_t* list, int32_t object_id) {
    for (library_object_t* o = list; o; o = o->next)
        if (o->object_id == object_id) return o;
    return nullptr;
}

library_object_t* read_library_index(FILE* f, symbol_t* library) {
    lib_clear();
    read_lib_index(f);
    // lib_entries holds the newest insertion first, so the file's first line last.
    std::vector<lib_entry_t> entries(lib_entries.rbegin(), lib_entries.rend());
    lib_clear();

    library_object_t* objects = nullptr;
    for (const lib_entry_t& e : entries) {
        if (e.unit_name.empty() || e.object_path.empty()) continue;
        // A package body's file declares no unit to look up: the elaborator
        // reads it with its package.
        if (e.kind == 'B') continue;
        int32_t unit = intern_name_id(e.unit_name.c_str());
        std::vector<char> base(e.object_path.size() + 1);
        base_name_of(e.object_path.c_str(), base.data(), (int)base.size());
        int32_t base_id = intern_name_id(base.data());
        if (base_id == parser().current_library_id) continue;
        std::string path = with_default_ext(e.object_path, "an");
        char* found = find_lib_file(path.c_str());
        if (!found) continue;  // the units of a missing object file do not belong to the library
        if (is_own_output(base_id, found)) continue;
        int32_t object_id = intern_name_id(found);
        library_object_t* o = find_object_record(objects, object_id);
        if (!o) {
            o = new library_object_t;
            o->object_id = object_id;
            o->next = objects;
            objects = o;
        }
        int32_t entity = e.kind == 'A' && !e.secondary.empty() ? intern_name_id(e.secondary.c_str()) : 0;
        o->units.push_back({unit, e.kind, entity});
    }
    if (library) library->flags |= 1;
    return objects;
}

// ---- loading -----------------------------------------------------------------

// Reads one library object file into the library's scope. Every symbol read
// gets the object's id as its library id, which names the file the
// elaborator opens for it later.
static void load_object(FILE* f, library_t* lib, library_object_t* object) {
    lookup_state_guard guard;
    FILE* saved_stream = object_stream;
    object_stream = f;
    current_library = object->object_id;
    map_libraries = 0;
    scope_t* units = load_object_file();
    map_libraries = 1;
    // A package read with its body holds the body's declarations too (they
    // carry the hidden flag); outside the body only the declarations of the
    // package declaration are visible, through a use clause or a selected name.
    for (decl_link_t* l = units->first; l; l = l->next)
        if (l->symbol && l->symbol->kind == SK_PACKAGE && l->symbol->payload)
            if (scope_t* declarations = ident_scope(l->symbol)) drop_hidden_decls(declarations);
    append_scope(lib->scope, units);
    free_object_maps();
    fclose(f);
    object_stream = saved_stream;
    current_library = 0;
    object->loaded = 1;
}

// Opens an object file of a library; fatal C0142 when it cannot be opened.
static FILE* open_library_object(const library_object_t* object) {
    std::string text = ident_name(object->object_id);
    FILE* f;
    if (object->one_file) {
        f = open_named_file(without_ext(text), "an", true);
    } else {
        std::string name = with_default_ext(without_ext(text), "an");
        std::string source;
        f = open_object_file(name.c_str(), &source);
    }
    if (!f) library_file_missing(text.c_str());
    return f;
}

static void ensure_loaded(library_t* lib, library_object_t* object) {
    if (object->loaded) return;
    load_object(open_library_object(object), lib, object);
}

int load_library(int32_t name) {
    library_t* lib = find_library(parser().unit_libraries, name);
    if (!lib) return 0;
    for (library_object_t* o = lib->objects; o; o = o->next) ensure_loaded(lib, o);
    return 1;
}

// The object of the library that holds the unit. A primary unit of the
// name is preferred to an architecture of that name (architectures are
// named within their entity).
static library_object_t* object_holding(library_t* lib, int32_t unit) {
    library_object_t* first = lib->objects;
    if (first && first->one_file && !first->next) return first;
    for (int pass = 0; pass < 2; ++pass)
        for (library_object_t* o = first; o; o = o->next)
            for (const library_unit_t& u : o->units)
                if (u.name == unit && (u.kind == 'A') == (pass == 1)) return o;
    return nullptr;
}

int32_t load_library_unit(int32_t library, int32_t unit) {
    library_t* lib = library == -1 ? parser().unit_libraries : find_library(parser().unit_libraries, library);
    for (; lib; lib = library == -1 ? lib->next : nullptr) {
        if (library_object_t* o = object_holding(lib, unit)) {
            ensure_loaded(lib, o);
            return lib->id;
        }
    }
    return 0;
}

int32_t load_library_architecture(int32_t library, int32_t entity, int32_t architecture) {
    library_t* lib = find_library(parser().unit_libraries, library);
    if (!lib) return 0;
    library_object_t* first = lib->objects;
    library_object_t* found = nullptr;
    if (first && first->one_file && !first->next) found = first;
    for (library_object_t* o = first; o && !found; o = o->next)
        for (const library_unit_t& u : o->units)
            if (u.name == architecture && (u.kind == 'A' || u.kind == 0) && (u.kind == 0 || u.entity == entity)) {
                found = o;
                break;
            }
    if (!found) return 0;
    ensure_loaded(lib, found);
    return lib->id;
}

symbol_t* library_architecture(int32_t library, symbol_t* entity, int32_t architecture) {
    if (!entity) return nullptr;
    auto in_scope = [&]() -> symbol_t* {
        scope_t* scope = library_scope(library);
        for (decl_link_t* l = scope ? scope->first : nullptr; l; l = l->next) {
            symbol_t* s = l->symbol;
            if (!s || s->kind != SK_ARCHITECTURE || s->name != architecture || !s->payload) continue;
            symbol_t* of = architecture_entity(s);
            if (of && of->name == entity->name) return s;
        }
        return nullptr;
    };
    if (symbol_t* s = in_scope()) return s;
    if (!load_library_architecture(library, entity->name, architecture)) return nullptr;
    return in_scope();
}

// ---- library clauses -----------------------------------------------------------

static void define_library_symbol(int32_t id, scope_t* scope) {
    symbol_t* s = define_symbol_nocheck(id, SK_LIBRARY);
    set_region_scope(s, scope);
}

// The object files of a library that no index or one-file library has told
// about yet.
static library_object_t* find_library_objects(int32_t id, symbol_t* library) {
    std::string spelled = ident_name(id);
    FILE* index = nullptr;
    // The -O library's index is the file that will be updated, as the user named it.
    if (id == parser().index_library_id && !analyzer_run().index_file_name.empty()) index = fopen_regular(analyzer_run().index_file_name.c_str(), "rb");
    if (!index) index = open_named_file(spelled, "lib", false);
    if (index) {
        library_object_t* objects = read_library_index(index, library);
        fclose(index);
        return objects;
    }
    if (id == parser().current_library_id) return nullptr;
    int32_t errors_before = error_count;
    FILE* one_file = open_named_file(spelled, "an", true);
    if (one_file) {
        fclose(one_file);
        auto* o = new library_object_t;
        o->object_id = id;
        o->one_file = true;
        return o;
    }
    if (error_count > errors_before || (id != ID_WORK && id != parser().index_library_id)) library_file_missing(spelled.c_str());
    return nullptr;
}

library_t* open_library(int32_t name) {
    library_t* lib = find_library(parser().unit_libraries, name);
    if (!lib) {
        if (library_t* known = find_library(parser().opened_libraries, name)) {
            lib = copy_library(known);
            lib->next = parser().unit_libraries;
            parser().unit_libraries = lib;
            define_library_symbol(name, lib->scope);
        } else {
            lib = new_library(name, nullptr, new_scope());
            lib->next = parser().unit_libraries;
            parser().unit_libraries = lib;
            define_library_symbol(name, lib->scope);
            symbol_t* symbol = lookup_kind(name, SK_LIBRARY);
            lib->objects = find_library_objects(name, symbol);
            library_t* copy = copy_library(lib);
            copy->next = parser().opened_libraries;
            parser().opened_libraries = copy;
        }
    }
    int32_t ieee = get_name_id("ieee");
    if (name != ID_WORK && name != parser().index_library_id && name != ieee) {
        load_library(name);
        add_use_clause(name, -1);
    }
    return lib;
}

void library_clause(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_COMMA, TK_SEMICOLON});
    accept(p, ID_LIBRARY, f);
    for (;;) {
        int32_t id = expect_identifier(p, f);
        if (id > 0 && id != ID_STD) open_library(id);
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    accept(p, TK_SEMICOLON, follow);
}

// The working library: the -O library, with work as a second name for it,
// or else work.
static void open_working_library() {
    if (parser().index_library_id <= 0) {
        open_library(ID_WORK);
        return;
    }
    library_t* lib = open_library(parser().index_library_id);
    if (parser().index_library_id == ID_WORK || find_library(parser().unit_libraries, ID_WORK)) return;
    library_t* alias = new_library(ID_WORK, lib->objects, lib->scope);
    alias->next = parser().unit_libraries;
    parser().unit_libraries = alias;
    define_library_symbol(ID_WORK, lib->scope);
}

use_t* context_clause(Parser& p, set_t* follow) {
    p.unit_libraries = nullptr;
    use_t* list = new_use();
    list->scope = ident_scope(standard_package);
    list->symbol = standard_package;
    push_use_scope(list->scope, list->symbol);
    open_working_library();
    while (p.token().code == ID_LIBRARY || p.token().code == ID_USE) {
        if (p.token().code == ID_LIBRARY)
            library_clause(p, follow);
        else
            append_use(&list, use_clause(p, follow));
    }
    return list;
}

// ---- use clauses ---------------------------------------------------------------

static bool has_scope(const symbol_t* s) {
    switch (s->kind) {
    case SK_COMPONENT: case SK_ENTITY: case SK_GENERATE_LABEL: case SK_PACKAGE: case SK_LOOP_LABEL:
    case SK_PROCESS: case SK_LIBRARY: case SK_CONFIGURATION: case SK_SUBPROGRAM: case SK_ARCHITECTURE:
    case SK_BLOCK:
        return s->payload != nullptr;
    default:
        return false;
    }
}

static scope_t* scope_of(symbol_t* s) { return s && has_scope(s) ? ident_scope(s) : nullptr; }

// The symbol a use-clause prefix denotes; the last package met on the way
// goes to *package.
static symbol_t* resolve_prefix(symbol_t* prefix, symbol_t** package) {
    if (prefix && prefix->kind == SK_SELECTED_NAME) {
        symbol_t* inner = resolve_prefix(name_prefix(prefix), package);
        if (!inner || !(prefix->flags & SF_NAME_SUFFIX)) return inner;
        scope_t* scope = scope_of(inner);
        prefix = scope ? find_in_scope(scope, selected_suffix(prefix)) : nullptr;
    }
    if (prefix && prefix->kind == SK_PACKAGE) *package = prefix;
    return prefix;
}

// A package of the file being analysed shows only its visible declarations:
// a copy of its list without the hidden ones.
static scope_t* visible_copy(scope_t* scope) {
    scope_t* copy = new_scope();
    decl_link_t** tail = &copy->first;
    for (decl_link_t* l = scope->first; l; l = l->next) {
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        link->symbol = l->symbol;
        *tail = link;
        tail = &link->next;
    }
    drop_hidden_decls(copy);
    return copy;
}

use_t* apply_use_clause(symbol_t* name) {
    use_t* cell = new_use();
    if (name && name->kind == SK_SELECTED_NAME) {
        symbol_t* package = nullptr;
        symbol_t* prefix = resolve_prefix(name_prefix(name), &package);
        if (!prefix) {
            cell->scope = new_scope();
            return cell;
        }
        if (prefix->kind == SK_ENTITY || prefix->kind == SK_ARCHITECTURE)
            fatal_error(lexer().position(), "C0182 : Entities/architectures may not appear as the prefix of a selected name");
        scope_t* scope = scope_of(prefix);
        if (name->flags & SF_NAME_SUFFIX) {
            if (!scope || !find_in_scope(scope, selected_suffix(name)))
                fatal_error(lexer().position(), "C0139 : Undefined object in selected scope");
        } else {
            if (!scope) fatal_error(lexer().position(), "C0138 : Undefined scope in selected element");
            if (prefix->kind == SK_PACKAGE && prefix->library == 0) scope = visible_copy(scope);
        }
        cell->symbol = prefix;
        cell->scope = scope;
        cell->package = package;
    } else {
        if (!parser().selected_prefix) fatal_error(lexer().position(), "C0140 : Undefined selected element");
        cell->symbol = parser().selected_prefix;
        cell->scope = new_scope();
        if (name) use_scope(cell->scope, name);
    }
    push_use_scope(cell->scope, cell->symbol);
    return cell;
}

use_t* use_clause(Parser& p, set_t* follow) {
    follow_set f(follow, {TK_COMMA, TK_SEMICOLON});
    accept(p, ID_USE, f);
    use_t* cells = nullptr;
    for (;;) {
        p.selected_prefix = nullptr;
        symbol_t* name = parse_unit_name(p, f);
        append_use(&cells, apply_use_clause(name));
        if (p.token().code != TK_COMMA) break;
        accept(p, TK_COMMA, f);
    }
    accept(p, TK_SEMICOLON, follow);
    return cells;
}

use_t* declarative_use_clause(Parser& p, set_t* follow) {
    use_t* cells = use_clause(p, follow);
    if (use_t** list = current_context_list()) append_use(list, cells);
    return cells;
}

int add_use_clause(int32_t library, int32_t unit) {
    symbol_t* lib = lookup_kind(library, SK_LIBRARY);
    if (!lib) return 0;
    symbol_t* name = new_symbol(SK_SELECTED_NAME);
    set_name_prefix(name, lib);
    if (unit != -1) {
        set_selected_suffix(name, unit);
        name->flags |= SF_NAME_SUFFIX;
    }
    use_t* cell = apply_use_clause(name);
    if (use_t** list = current_context_list())
        append_use(list, cell);
    else
        append_use(&parser().pending_uses, cell);
    return 1;
}

symbol_t* use_work_unit(int32_t unit) {
    int32_t library = parser().index_library_id > 0 ? parser().index_library_id : ID_WORK;
    if (!load_library_unit(library, unit)) return nullptr;
    scope_t* scope = library_scope(library);
    symbol_t* found = scope ? find_in_scope(scope, unit) : nullptr;
    if (found) add_use_clause(library, unit);
    return found;
}

void add_unit_to_context(symbol_t* unit) {
    use_t** list = current_context_list();
    if (!list || !unit) return;
    for (use_t* c = *list; c; c = c->next)
        if (c->package == unit) return;
    use_t* cell = new_use();
    cell->scope = scope_of(unit);
    symbol_t* name = new_symbol(SK_SELECTED_NAME);
    set_name_prefix(name, unit);
    cell->symbol = name;
    cell->package = unit;
    append_use(list, cell);
}

// A package that no library of the current unit lists: an entity's use
// clause names it, but the entity's library clauses do not travel with it.
// Its symbol's library id names the object file it was read from when the
// entity was analysed; that file is read again (once) through a library
// record of its own at the end of the unit's libraries.
static symbol_t* package_from_its_file(symbol_t* package) {
    int32_t object_id = package->library;
    if (object_id <= 0) return nullptr;
    for (library_t* l = parser().unit_libraries; l; l = l->next)
        for (library_object_t* o = l->objects; o; o = o->next)
            if (o->object_id == object_id) {
                ensure_loaded(l, o);
                return find_in_scope(l->scope, package->name);
            }
    library_t* known = find_library(parser().opened_libraries, object_id);
    if (!known) {
        std::string path = with_default_ext(without_ext(ident_name(object_id)), "an");
        char* found = find_lib_file(path.c_str());
        if (!found) return nullptr;
        auto* o = new library_object_t;
        o->object_id = object_id;
        known = new_library(object_id, o, new_scope());
        known->next = parser().opened_libraries;
        parser().opened_libraries = known;
    }
    library_t* lib = copy_library(known);
    append_unit_library(lib);
    ensure_loaded(lib, lib->objects);
    return find_in_scope(lib->scope, package->name);
}

void reapply_context(use_t* list) {
    for (use_t* cell = list; cell; cell = cell->next) {
        if (!cell->package) {
            if (cell->scope) push_use_scope(cell->scope, cell->symbol);
            continue;
        }
        scope_t* package_scope = scope_of(cell->package);
        if (package_scope && package_scope->first) {
            push_use_scope(cell->scope ? cell->scope : package_scope, cell->symbol ? cell->symbol : cell->package);
            continue;
        }
        // A package that travelled without its declarations: find it again.
        int32_t library = load_library_unit(-1, cell->package->name);
        scope_t* scope = library ? library_scope(library) : nullptr;
        symbol_t* found = scope ? find_in_scope(scope, cell->package->name) : nullptr;
        if (!found) found = package_from_its_file(cell->package);
        if (!found) continue;
        cell->package = found;
        symbol_t* name = new_symbol(SK_SELECTED_NAME);
        set_name_prefix(name, found);
        use_t* applied = apply_use_clause(name);
        cell->scope = applied->scope;
        cell->symbol = applied->symbol;
    }
}

// ---- loading for the name parser ----

symbol_t* load_unit_of(symbol_t* library, int32_t name) {
    if (!library || library->kind != SK_LIBRARY) return nullptr;
    if (!load_library_unit(library->name, name)) return nullptr;
    return find_in_scope(ident_scope(library), name);
}

void load_whole_library(symbol_t* library) {
    if (library && library->kind == SK_LIBRARY) load_library(library->name);
}

