/*
 * Loads object files and keeps their units on one linked list, which is also hashed by name.
 * load_unit answers from a cache by file id; on a miss it opens the file, checks its time stamp,
 * reads it and then reads package bodies stored in other files. While time checks are on, a
 * reference must be noted with note_file_ref before the load, because check_time ends in an error
 * when it finds none. resolve_pending drives the loading: it runs the handlers over the queue and
 * loads the file of the first entry they leave, until the queue is empty or a handler fails. The
 * name, time and ids of the current file are globals, so a load made in the middle of other work
 * saves and restores them.
 */
#include "unit_loader.h"
#include "printable_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>
#include <sys/stat.h>

#include "binary_records.h"
#include "elab_messages.h"
#include "elaborator.h"
#include "ident_table.h"
#include "lib_search.h"
#include "library_lookup.h"
#include "messages.h"
#include "object_reader.h"
#include "operand_encoding.h"
#include "output_file.h"
#include "packages.h"
#include "payload_access.h"
#include "phase_seams.h"
#include "types.h"
#include "statement_io.h"

unit_node* unit_list = nullptr;
unit_node* unit_list_tail = nullptr;
pending_entry* pending_head = nullptr;
pending_entry* pending_tail = nullptr;
std::string current_file_name;
// In nanoseconds, so that files written within the same second still compare: 2 s and 5 ns is
// 2000000005.
file_time_t current_file_time = 0;
// The id load_unit was last asked for; resolve_pending compares against it to notice that a file
// brought no progress.
int32_t loading_file_id = 0;
// Once set, get_file_time leaves its output alone and check_time accepts every file. A failed stat
// sets it, and it stays set until reset_unit_loader.
int32_t time_check_off = 0;
pending_handlers_t pending_handlers = {nullptr, nullptr, nullptr};

namespace {

// Chains run through `hash_next`, the node hashed last coming first.
unit_node* unit_hash[UNIT_HASH_BUCKETS];
// The last node of the unit list that hash_new_units has hashed.
unit_node* last_hashed = nullptr;

struct cache_entry {
    int32_t file_id;
    scope_t* decls;
    cache_entry* next;
};
cache_entry* unit_cache = nullptr;

struct file_ref {
    int32_t file_id;          // the file referred to
    file_time_t time;         // the referring file's time stamp
    std::string referrer;     // the referring file's name
    file_ref* next;
};
file_ref* file_refs = nullptr;

// The mask stands for a modulo, so UNIT_HASH_BUCKETS has to be a power of two. The reference lets
// hash_node replace the head.
unit_node*& bucket(int32_t name) { return unit_hash[name & (UNIT_HASH_BUCKETS - 1)]; }

// A node must be hashed only once: hashing the head of a chain again would make its `hash_next`
// point to itself, and a search would never end. A node without a symbol stays out of the table.
void hash_node(unit_node* node) {
    if (!node->symbol) return;
    unit_node*& head = bucket(node->symbol->name);
    node->hash_next = head;
    head = node;
}


// The text under which a file id names its object file: fixed operator
// names lose their "f_" prefix.
std::string file_text(int32_t file_id) {
    std::string text = ident_name(file_id);
    // The id test limits this to the low, fixed ids: there "f_and" becomes "and", while a name
    // with a later id keeps its "f_".
    if (file_id < FIRST_FREE_ID - 1 && text.compare(0, 2, "f_") == 0) text.erase(0, 2);
    return text;
}

// The stamp keeps its previous value when the file isn't found or time checks are off, as
// get_file_time then writes nothing.
void make_current_file(const std::string& name, const std::string& name_with_ext) {
    current_file_name = name;
    get_file_time(&current_file_time, name_with_ext.c_str());
}

// Names the file being read in every message of the reader, so that a
// damaged file is reported by name.
struct reading_context {
    // These initialisers run before the constructor's body, so they capture the old values. The
    // destructor puts them back on an exception too, which lets readings nest.
    std::string saved_context = context_text;
    std::string saved_name = object_file_being_read;
    FILE* saved_stream = object_stream;
    explicit reading_context(const std::string& file, FILE* stream) {
        context_text = file;
        object_file_being_read = file;
        object_stream = stream;
    }
    ~reading_context() {
        context_text = saved_context;
        object_file_being_read = saved_name;
        object_stream = saved_stream;
    }
};

void add_to_cache(int32_t file_id, scope_t* decls) {
    auto* entry = static_cast<cache_entry*>(alloc_node(sizeof(cache_entry)));
    entry->file_id = file_id;
    entry->decls = decls;
    entry->next = unit_cache;
    unit_cache = entry;
}

// The source file id of each object file read, by its library id.
std::map<int32_t, int32_t> source_file_ids;

bool holds_package(const scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next)
        if (l->symbol && l->symbol->kind == SK_PACKAGE) return true;
    return false;
}

// The constant records that a package body file holds for its package's
// deferred constants (symbols of the package's library that carry a value).
std::vector<symbol_t*> completed_constants;
// Set while such a package body file is read.
bool collecting_completed_constants = false;

void collect_completed_constant(symbol_t* s) {
    // A variable flagged read-only counts as a constant here as well.
    bool object = s->kind == SK_CONSTANT || (s->kind == SK_VARIABLE && (s->flags & SF_READ_ONLY));
    if (object && s->payload && s->library == current_library) completed_constants.push_back(s);
}

// A deferred constant of the package (no value in the package's file) takes
// the value its body gave it.
void complete_deferred_constants(symbol_t* package) {
    for (decl_link_t* l = ident_scope(package) ? ident_scope(package)->first : nullptr; l; l = l->next) {
        symbol_t* d = l->symbol;
        // A constant that already has a default expression has its value and is left alone.
        if (!d || d->kind != SK_CONSTANT || !d->payload || value_payload(d)->default_expr) continue;
        for (symbol_t* c : completed_constants) {
            if (c->name != d->name || c->unit != d->unit || c == d) continue;
            // The package's own symbol is filled in rather than replaced, so pointers already held
            // to it see the value. Both symbols share one payload afterwards.
            d->kind = c->kind;
            d->flags = c->flags;
            d->payload = c->payload;
            break;
        }
    }
}

// The bodies of the file's packages that were analysed from other design
// files: the library index names their object files. Each is read as part
// of the package's file (its units take the file's id as their library),
// so that calls find the bodies where they find the package.
void read_separate_package_bodies(const std::string& path, const scope_t* decls) {
    // Tested first so that files without packages never cost a look at the library index.
    if (!holds_package(decls)) return;
    std::vector<lib_entry_t> library = library_of_object(path);
    if (library.empty()) return;
    for (decl_link_t* l = decls->first; l; l = l->next) {
        symbol_t* package = l->symbol;
        if (!package || package->kind != SK_PACKAGE) continue;
        std::string name = ident_name(package->name);
        std::string declared = indexed_object(library, 'P', name);
        std::string body = indexed_object(library, 'B', name);
        // Goes on only if the index names this very file for the package and a different one for
        // the body. A body in the same file has been read with it.
        if (declared.empty() || body.empty() || !same_file(declared.c_str(), path.c_str()) ||
            same_file(body.c_str(), path.c_str()))
            continue;
        std::string source;
        FILE* f = open_object_file(body.c_str(), &source);
        if (!f)
            fatal_error(format_message("C0142 : Library file %s could not be opened",
                                          printable(without_extension(body).c_str()).c_str()));
        // A body analysed before its package was analysed again names
        // declarations the package may no longer have.
        file_time_t body_time = current_file_time;
        // `body_time` starts as the package's stamp, so if no time can be had for the body the two
        // compare equal and the body is accepted.
        get_file_time(&body_time, body.c_str());
        if (!time_check_off && body_time < current_file_time) {
            // Closed here because read_object_file, which otherwise closes the stream, isn't
            // reached.
            fclose(f);
            fatal_error(format_message("C0186 : %s must be remade to be consistent with %s",
                                       without_extension(body).c_str(), path.c_str()));
        }
        print_line(format_message("loading %s", without_extension(body).c_str()));
        fflush(stdout);
        // Statements of the package's own file keep naming its source.
        int32_t package_source = source_file_ids[current_library];
        // The list has to be empty before each body, or constants of the previous package's body
        // could be matched against this one.
        completed_constants.clear();
        collecting_completed_constants = true;
        try {
            read_object_file(f, body, source);
        } catch (...) {
            // Without this, a failed read would leave the flag set and later files would be
            // collected from as well.
            collecting_completed_constants = false;
            throw;
        }
        collecting_completed_constants = false;
        // read_object_file has just recorded the body's source under the same library id, so the
        // package's entry is put back.
        source_file_ids[current_library] = package_source;
        complete_deferred_constants(package);
    }
}

}  // namespace

// Does nothing except while a separate package body is being read.
void note_symbol_record(symbol_t* s) {
    if (collecting_completed_constants) collect_completed_constant(s);
}

// Gives 0 for a library from which no object file has been read.
int32_t source_file_of(int32_t library) {
    auto found = source_file_ids.find(library);
    return found == source_file_ids.end() ? 0 : found->second;
}

// Takes over `f` and closes it whether the read succeeds or throws. The units are hashed as soon
// as they are read, since the searches by name go through the hash table.
scope_t* read_object_file(FILE* f, const std::string& name, const std::string& source) {
    scope_t* decls;
    try {
        // Lives inside the try block, so the former stream and names are back in place before `f`
        // is closed on either path.
        reading_context reading(name, f);
        map_libraries = 0;
        decls = load_object_file();
        statement_file_id = intern_name_id(source.c_str());
        source_file_ids[current_library] = statement_file_id;
        read_units();
        hash_new_units();
        free_object_maps();
    } catch (...) {
        fclose(f);
        throw;
    }
    // The value 1 of unit_detail_auto leaves the choice to size: 100 instantiations change
    // nothing, 101 turn unit_detail on.
    if (unit_detail_auto == 1 && instantiation_count > 100) unit_detail = 1;
    fclose(f);
    return decls;
}

// The first record of a file wins; a later call with other declarations changes nothing.
void note_loaded_file(int32_t file_id, scope_t* decls) {
    for (cache_entry* c = unit_cache; c; c = c->next)
        if (c->file_id == file_id) return;
    add_to_cache(file_id, decls);
}

void clear_unit_list() {
    for (unit_node*& head : unit_hash) head = nullptr;
    // Must go together with the list, or hash_new_units would carry on from a node of the old one.
    last_hashed = nullptr;
    unit_list = unit_list_tail = nullptr;
}

// Cuts `first` off from whatever followed it, so the list starts with exactly one node.
void start_unit_list(unit_node* first) {
    clear_unit_list();
    first->next = nullptr;
    unit_list = unit_list_tail = first;
    hash_new_units();
}

void reset_unit_loader() {
    clear_unit_list();
    unit_cache = nullptr;
    file_refs = nullptr;
    pending_head = pending_tail = nullptr;
    current_file_name.clear();
    current_file_time = 0;
    loading_file_id = 0;
    time_check_off = 0;
    source_file_ids.clear();
}

// The dot must come after the last slash: "lib/pack.an" has an extension, "lib.d/pack" has none.
bool has_extension(const std::string& name) {
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of("/\\");
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string without_extension(const std::string& name) {
    return has_extension(name) ? name.substr(0, name.find_last_of('.')) : name;
}

// ---- Loading ---------------------------------------------------------------

scope_t* load_unit(int32_t file_id) {
    // Both ids stay set to this file after the return; load_unit_aside is the variant that puts
    // the old ones back.
    current_library = file_id;
    loading_file_id = file_id;
    std::string name = file_text(file_id);
    std::string name_with_ext = has_extension(name) ? name : name + ".an";

    for (cache_entry* c = unit_cache; c; c = c->next) {
        if (c->file_id != file_id) continue;
        // A cached file is checked again, because a reference noted since the first load may come
        // from an older file.
        make_current_file(name, name_with_ext);
        check_time(file_id);
        return c->decls;
    }

    std::string source;
    FILE* f = open_object_file(name_with_ext.c_str(), &source);
    if (!f)
        fatal_error(format_message("C0142 : Library file %s could not be opened",
                                          printable(without_extension(name).c_str()).c_str()));
    // Has to precede check_time, which compares the noted references with current_file_time.
    make_current_file(name, name_with_ext);
    check_time(file_id);
    print_line(format_message("loading %s", without_extension(name).c_str()));
    fflush(stdout);

    // The path actually found is needed to locate the library index and to compare files. The
    // string is the caller's to free.
    char* found = find_lib_file(name_with_ext.c_str());
    std::string path = found ? found : name_with_ext;
    free(found);
    scope_t* decls = read_object_file(f, path, source);
    read_separate_package_bodies(path, decls);
    if (opt_oa) elaboration_stages.outline_architectures(unit_list, file_id);
    // Entered only after everything was read, so a load that throws leaves no entry behind.
    add_to_cache(file_id, decls);
    return decls;
}

// Saves exactly the four globals that load_unit changes through make_current_file and its own
// first lines.
current_file_state save_current_file() {
    return {current_file_name, current_file_time, current_library, loading_file_id};
}

void restore_current_file(const current_file_state& saved) {
    current_file_name = saved.name;
    current_file_time = saved.time;
    current_library = saved.library;
    loading_file_id = saved.loading;
}

void make_file_current(int32_t file_id) {
    // Id 0 stands for the object file named as the program's argument.
    if (!file_id) {
        make_current_file(object_file_argument, object_file_name);
        return;
    }
    std::string name = file_text(file_id);
    make_current_file(name, has_extension(name) ? name : name + ".an");
}

scope_t* load_unit_aside(int32_t file_id, bool referred) {
    current_file_state saved = save_current_file();
    // Must be set before note_file_ref, which copies the stamp into the reference that check_time
    // will test.
    if (!referred) current_file_time = INT64_MAX;  // no file it is older than
    note_file_ref(file_id);
    scope_t* decls = load_unit(file_id);
    restore_current_file(saved);
    return decls;
}

// The entity recorded in the architecture takes precedence over the argument. Its file is loaded
// only if the entity has no node yet and names a library; the architecture is then pointed at the
// loaded symbol.
symbol_t* load_architecture_entity(symbol_t* architecture, symbol_t* entity) {
    if (symbol_t* own = architecture_entity(architecture)) entity = own;
    if (!entity) return nullptr;
    symbol_t* found = find_unit_symbol(entity);
    // find_unit_symbol returns its argument when it finds nothing, so only a node proves that the
    // entity is loaded.
    if (!find_unit_node(found) && entity->library) {
        load_unit_aside(entity->library);
        found = find_unit_symbol(entity);
    }
    if (find_unit_node(found)) set_architecture_entity(architecture, found);
    return found;
}

// Later declarations override earlier ones, so the last match in list order is returned, or null
// without a match.
symbol_t* latest_architecture_in(scope_t* decls, int32_t entity_name) {
    symbol_t* latest = nullptr;
    for (decl_link_t* d = decls ? decls->first : nullptr; d; d = d->next) {
        symbol_t* s = d->symbol;
        symbol_t* of = s && s->kind == SK_ARCHITECTURE ? architecture_entity(s) : nullptr;
        if (of && of->name == entity_name) latest = s;
    }
    return latest;
}

// ---- Time stamps -------------------------------------------------------------

void get_file_time(file_time_t* out, const char* file_name) {
    if (time_check_off) return;
    char* found = find_lib_file(file_name);
    // A file that isn't found is reported and `*out` stays as it was; time checks remain on.
    if (!found) {
        print_error(format_message("C0142 : Error opening file %s", file_name));
        return;
    }
    struct stat st;
    int status = stat(found, &st);
    free(found);
    if (status != 0) {
        print_line("Warning C0008 : File inconsistencies will not be detected.");
        time_check_off = 1;
        return;
    }
    *out = (file_time_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
}

void note_file_ref(int32_t file_id) {
    bool updated = false;
    for (file_ref* r = file_refs; r; r = r->next) {
        // Lowers an entry to an older referrer: with 50 noted and a current stamp of 30, the entry
        // becomes 30, and a file stamped 40 is then refused.
        if (r->file_id != file_id || r->time < current_file_time) continue;
        r->time = current_file_time;
        r->referrer = current_file_name;
        updated = true;
    }
    if (updated) return;
    file_refs = new file_ref{file_id, current_file_time, current_file_name, file_refs};
}

// Notes the reference as if `referrer` were the current file, then restores the real one.
void note_file_ref_from(int32_t referrer, int32_t file_id) {
    current_file_state saved = save_current_file();
    make_file_current(referrer);
    note_file_ref(file_id);
    restore_current_file(saved);
}

int check_time(int32_t file_id) {
    if (time_check_off) return 1;
    for (file_ref* r = file_refs; r; r = r->next) {
        if (r->file_id != file_id) continue;
        // The referrer must be at least as new as the file it was built against; equal stamps
        // pass.
        if (r->time - current_file_time >= 0) return 1;
        fatal_error(format_message("C0186 : %s must be remade to be consistent with %s", r->referrer.c_str(),
                                   ident_name(file_id)));
    }
    fatal_error("C0034 : Internal error: check_time");
}

// ---- Pending queue -------------------------------------------------------------

pending_entry* add_pending(symbol_t* symbol) {
    // Duplicates aren't rejected here; is_pending and is_pending_with let a caller ask first.
    auto* e = new pending_entry{symbol, nullptr, nullptr, nullptr};
    if (pending_tail)
        pending_tail->next = e;
    else
        pending_head = e;
    pending_tail = e;
    return e;
}

// `previous` must be the entry's direct predecessor, or null for the head; anything else is an
// internal error. Returning the successor lets a loop remove entries while it walks the queue.
pending_entry* remove_pending(pending_entry* previous, pending_entry* entry) {
    if (previous) {
        if (previous->next != entry) fatal_error("C0034 : Internal error: remove_pending");
        previous->next = entry->next;
        if (pending_tail == entry) pending_tail = previous;
    } else {
        if (pending_head != entry) fatal_error("C0034 : Internal error: remove_pending");
        pending_head = entry->next;
        // An emptied queue needs a null tail, since add_pending decides by the tail whether to set
        // the head.
        if (pending_tail == entry) pending_tail = nullptr;
    }
    pending_entry* next = entry->next;
    delete entry;
    return next;
}

static bool same_pending_symbol(const symbol_t* a, const symbol_t* b) {
    if (a == b) return true;
    // External references are compared by content, because separate records can denote the same
    // thing.
    return a && b && a->kind == SK_EXTERNAL_REF && b->kind == SK_EXTERNAL_REF && a->name == b->name &&
           a->library == b->library && a->id == b->id;
}

int is_pending(symbol_t* symbol) {
    for (pending_entry* e = pending_head; e; e = e->next)
        if (same_pending_symbol(e->symbol, symbol)) return 1;
    return 0;
}

// Narrower than is_pending: the same symbol queued for another context or instance doesn't count.
int is_pending_with(symbol_t* symbol, void* context, void* instance) {
    for (pending_entry* e = pending_head; e; e = e->next)
        if (same_pending_symbol(e->symbol, symbol) && e->context == context && e->instance == instance) return 1;
    return 0;
}

int resolve_pending(scope_t* decls) {
    int ok = 1;
    while (pending_head) {
        // The handlers run with the declarations of the file just loaded in scope; on the first
        // pass these are the caller's.
        push_scope(decls, nullptr);
        // The order is fixed, and the first handler to return 0 ends the whole run. Null handlers
        // are skipped.
        for (int (*handler)() : {pending_handlers.subprograms, pending_handlers.packages, pending_handlers.architectures}) {
            if (!ok) break;
            if (handler) ok = handler();
        }
        pop_scope();
        if (!ok || !pending_head) break;
        int32_t library = pending_head->symbol->library;
        // An entry of the file just handled that no handler took would
        // bring the same file back for ever.
        if (library == loading_file_id) fatal_error("C0034 : Internal error: resolve_pending");
        current_library = library;
        loading_file_id = library;
        decls = load_unit(library);
    }
    // Errors counted anywhere make the result 0, even if each handler succeeded.
    return error_count > 0 ? 0 : ok;
}

// ---- The unit list -----------------------------------------------------------------

void append_units(unit_node* first) {
    if (!first) return;
    if (unit_list_tail)
        unit_list_tail->next = first;
    else
        unit_list = first;
    // `first` may be a whole chain, so the tail is found by walking it.
    unit_node* n = first;
    while (n->next) n = n->next;
    unit_list_tail = n;
}

void add_unit_node(unit_node* node) {
    // The global unit stays the first node: a copy made while units are
    // loaded goes right after it.
    unit_node** at = unit_list && unit_list->symbol == global_unit ? &unit_list->next : &unit_list;
    node->next = *at;
    *at = node;
    // With nothing after it the node is the last one, and append_units must continue from there.
    if (!node->next) unit_list_tail = node;
    // Without this, hash_new_units would start at the new node and hash it a second time. If
    // last_hashed is further down the list, the new node already lies behind it.
    if (at != &unit_list && last_hashed == unit_list) last_hashed = node;  // hashed here, not again
    hash_node(node);
}

// Picks up after the last node hashed, so repeated calls handle only what was appended since. A
// node inserted before that point must be hashed by whoever inserts it.
void hash_new_units() {
    for (unit_node* n = last_hashed ? last_hashed->next : unit_list; n; n = n->next) {
        hash_node(n);
        last_hashed = n;
    }
}

// Compares the symbol's identity; a different symbol with the same name isn't found.
unit_node* find_unit_node(symbol_t* symbol) {
    if (!symbol) return nullptr;
    for (unit_node* n = bucket(symbol->name); n; n = n->hash_next)
        if (n->symbol == symbol) return n;
    return nullptr;
}

static bool unit_matches(const unit_node* n, int32_t kind, int32_t name, int32_t library) {
    const symbol_t* s = n->symbol;
    return s && s->kind == kind && s->name == name && s->library == library;
}

// With several matches, the one hashed most recently is returned.
unit_node* find_unit(int32_t kind, int32_t name, int32_t library) {
    for (unit_node* n = bucket(name); n; n = n->hash_next)
        if (unit_matches(n, kind, name, library)) return n;
    return nullptr;
}

// Follows the unit list rather than a hash chain and begins after `node`, so passing in the last
// result moves on to the next.
unit_node* find_next_unit(unit_node* node, int32_t kind, int32_t name, int32_t library) {
    for (unit_node* n = node ? node->next : nullptr; n; n = n->next)
        if (unit_matches(n, kind, name, library)) return n;
    return nullptr;
}

// Overloads share name, library and owner; the signature key tells them apart.
unit_node* find_body(int32_t name, int32_t library, int32_t owner, int32_t key) {
    for (unit_node* n = bucket(name); n; n = n->hash_next) {
        const symbol_t* s = n->symbol;
        if (unit_matches(n, SK_SUBPROGRAM, name, library) && s->unit == owner && s->payload &&
            subprogram_signature_key(s) == key)
            return n;
    }
    return nullptr;
}

static int32_t entity_name_of(const symbol_t* architecture) {
    const symbol_t* entity = architecture_entity(architecture);
    // With -1 for both, two architectures without a recorded entity compare as equal in
    // find_unit_symbol.
    return entity ? entity->name : -1;
}

symbol_t* find_unit_symbol(symbol_t* symbol) {
    // A unit with a node of its own is itself: a configured copy of an
    // architecture has the name of the architecture it copies.
    if (find_unit_node(symbol)) return symbol;
    for (unit_node* n = unit_list; n; n = n->next) {
        if (!unit_matches(n, symbol->kind, symbol->name, symbol->library)) continue;
        // Architectures of different entities may share a name, such as "rtl", so the entity's
        // name has to agree too.
        if (symbol->kind == SK_ARCHITECTURE && entity_name_of(n->symbol) != entity_name_of(symbol)) continue;
        return n->symbol;
    }
    return symbol;
}

// Looks at the name alone and returns the first match in list order, whatever its library or
// signature.
symbol_t* find_subprogram_unit(int32_t name) {
    for (unit_node* n = unit_list; n; n = n->next)
        if (n->symbol && n->symbol->kind == SK_SUBPROGRAM && n->symbol->name == name) return n->symbol;
    return nullptr;
}

symbol_t* find_global_subprogram(int32_t name, int32_t key) {
    scope_t* decls = global_unit ? ident_scope(global_unit) : nullptr;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        // Only subprograms flagged SF_KEY_IS_NAME are considered, even if name and key agree.
        if (s && s->kind == SK_SUBPROGRAM && (s->flags & SF_KEY_IS_NAME) && s->name == name && s->payload &&
            subprogram_signature_key(s) == key)
            return s;
    }
    return nullptr;
}

static bool parameters_fit(symbol_t* subprogram, list_cell_t* objects) {
    list_cell_t* param = subprogram_params(subprogram);
    list_cell_t* object = objects;
    for (; param && object; param = param->next, object = object->next)
        if (!type_compatible(ident_type(param->elem), ident_type(object->elem))) return false;
    // Both lists must end together: two parameters against three objects don't fit, while two
    // empty lists do.
    return !param && !object;
}

// The first fit in list order wins; no better match is looked for.
symbol_t* find_subprogram_by_types(int32_t name, list_cell_t* objects) {
    for (unit_node* n = unit_list; n; n = n->next)
        if (n->symbol && n->symbol->kind == SK_SUBPROGRAM && n->symbol->name == name &&
            parameters_fit(n->symbol, objects))
            return n->symbol;
    return nullptr;
}

// Returning the new node lets a caller pass it back in and insert a series in order. With a null
// `node`, nothing is linked.
stmt_t* insert_after(stmt_t* node, stmt_t* new_node) {
    if (!node) return nullptr;
    new_node->next = node->next;
    node->next = new_node;
    return new_node;
}
