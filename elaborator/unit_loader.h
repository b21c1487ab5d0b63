// The elaborator's view of the loaded design units: the unit list and its
// hash, the object files loaded so far, the queue of units referred to but
// not loaded yet, and the check that no object file is older than a file
// it depends on. Object files are named by identifier ids, as the library
// of a symbol holds them.
#pragma once
#include <cstdint>
#include <string>

#include "records.h"
#include "scopes.h"
#include "statement_records.h"

// One loaded design unit or subprogram body.
struct unit_node {
    int32_t file_tag;      // loading_file_id when read; 0 for bodies found inside statement lists
    int32_t scan_mark;     // last phase that walked the body; 1 for a processed package
    int32_t flags;         // UNIT_KEPT
    symbol_t* symbol;
    stmt_t* statements;    // the body; null for packages and package bodies
    unit_node* next;       // the unit list
    unit_node* hash_next;  // the chain of its hash bucket
};

// Flag of unit_node::flags: the unit belongs to the elaborated design.
enum { UNIT_KEPT = 1 };

enum { UNIT_HASH_BUCKETS = 2048 };

// The unit list (the global unit first, once the phases made it) and the
// last node of it.
extern unit_node* unit_list;
extern unit_node* unit_list_tail;

// Entry of the pending queue.
struct pending_entry {
    symbol_t* symbol;      // the unit or subprogram referred to, or an external reference (63)
    void* context;         // for component instances queued by the binding
    void* instance;
    pending_entry* next;
};
extern pending_entry* pending_head;
extern pending_entry* pending_tail;

// A file's modification time in nanoseconds: later is greater, and files
// written within the same second still compare.
typedef int64_t file_time_t;

// The object file most recently found by load_unit (or the top file).
extern std::string current_file_name;
extern file_time_t current_file_time;
// The file id that read_units stores in each new node.
extern int32_t loading_file_id;
// Set for the rest of the run once a time stamp could not be taken.
extern int32_t time_check_off;

// Handlers that resolve_pending runs for the file just loaded, each one
// removing the entries it handles; set by the elaboration phases. A null
// handler succeeds without removing anything. 0 means the handler failed.
struct pending_handlers_t {
    int (*subprograms)();
    int (*packages)();
    int (*architectures)();
};
extern pending_handlers_t pending_handlers;

// Forgets every loaded file, reference record, queued entry and unit (a
// new run, or a test).
void reset_unit_loader();
// Empties the unit hash and the unit list (start of an elaboration).
void clear_unit_list();
// Empties the unit list and makes the node its first, hashed node (the
// global unit, at the start of an elaboration).
void start_unit_list(unit_node* first);

// The library-level declaration list of the object file named by the id;
// the file is read once. Fatal "C0142 : Library file %s could not be
// opened" when it cannot be opened.
scope_t* load_unit(int32_t file_id);
// load_unit for a file that a handler of the queue needs while the queue
// handles another one: the current file, library and time stamp are kept.
// The current file is noted as referring to it (it must not be older),
// unless `referred` is false: a unit found through a library index, which
// the current file was analysed without.
scope_t* load_unit_aside(int32_t file_id, bool referred = true);
// The current file (name and time stamp), library and loading file id, kept
// while a unit of another file is handled.
struct current_file_state {
    std::string name;
    file_time_t time;
    int32_t library, loading;
};
current_file_state save_current_file();
void restore_current_file(const current_file_state& saved);
// Makes the loaded object file of the id (0: the top object file) the
// current file, whose references are noted.
void make_file_current(int32_t file_id);
// The loaded entity of an architecture (or the given entity when the
// architecture names none). An entity analysed from another file than its
// architecture is not in the architecture's file: its own file is loaded
// too (load_unit_aside), and the architecture is made to refer to it.
symbol_t* load_architecture_entity(symbol_t* architecture, symbol_t* entity = nullptr);
// The most recently analysed architecture of the named entity among the
// units of one object file (a file's declaration list keeps the order of
// analysis), or null.
symbol_t* latest_architecture_in(scope_t* decls, int32_t entity_name);
// Reads an opened object file (its symbols, then the unit section of its
// code stream into the unit list, with the automatic unit_detail switch)
// and closes it. `name` is the path messages give; `source` is the source
// file name the file holds. Returns the library-level declaration list.
scope_t* read_object_file(FILE* f, const std::string& name, const std::string& source);
// The identifier id of the source file name that the object file of the
// library id holds (0 for a file not read).
int32_t source_file_of(int32_t library);
bool has_extension(const std::string& name);
std::string without_extension(const std::string& name);

// Records a file that the elaboration read itself, so that load_unit
// returns its declarations instead of reading its units a second time.
void note_loaded_file(int32_t file_id, scope_t* decls);
// The modification time of the named file, found along the library search.
void get_file_time(file_time_t* out, const char* file_name);
// 1 when no file that refers to this one is older than it; fatal C0186
// otherwise.
int check_time(int32_t file_id);
// Records that the current file refers to the file named by the id.
void note_file_ref(int32_t file_id);
// Records that the file `referrer` (a loaded object file, 0 for the top
// object file) refers to the file named by `file_id`: a binding written in
// a configuration's file.
void note_file_ref_from(int32_t referrer, int32_t file_id);

pending_entry* add_pending(symbol_t* symbol);
// Removes the entry (whose predecessor is `previous`, null at the head);
// returns the entry after it.
pending_entry* remove_pending(pending_entry* previous, pending_entry* entry);
int is_pending(symbol_t* symbol);
int is_pending_with(symbol_t* symbol, void* context, void* instance);
// Loads and handles pending units until the queue is empty; 1 when all
// went without errors.
int resolve_pending(scope_t* decls);

// Appends nodes (linked through next) to the end of the unit list.
void append_units(unit_node* first);
void add_unit_node(unit_node* node);
void hash_new_units();

unit_node* find_unit_node(symbol_t* symbol);
unit_node* find_unit(int32_t kind, int32_t name, int32_t library);
unit_node* find_next_unit(unit_node* node, int32_t kind, int32_t name, int32_t library);
unit_node* find_body(int32_t name, int32_t library, int32_t owner, int32_t key);
symbol_t* find_unit_symbol(symbol_t* symbol);
// The first foreign subprogram of the global unit's declarations with the
// name and signature key, or null.
symbol_t* find_global_subprogram(int32_t name, int32_t key);
symbol_t* find_subprogram_unit(int32_t name);
// The first loaded subprogram of the name whose parameters' types are, one
// by one, compatible with the types of the listed objects (lists of equal
// length), or null.
symbol_t* find_subprogram_by_types(int32_t name, list_cell_t* objects);

// Links a statement after another; returns the new one (nothing when the
// first is null).
stmt_t* insert_after(stmt_t* node, stmt_t* new_node);

// Told of every symbol record read from an object file: while a package body
// of another file is read, keeps the constants that complete its package's
// deferred constants.
void note_symbol_record(symbol_t* s);
