// Declarative regions: scopes (declaration lists), the frames that open
// them while the parser is inside a region, declaration with the duplicate
// check, the placeholders used after failed lookups, and the library-level
// setup.
#pragma once
#include <cstdint>
#include <vector>

#include "records.h"

struct decl_link_t {
    int32_t number;          // object number in an object file
    symbol_t* symbol;
    decl_link_t* next;       // next link of the same scope
    decl_link_t* unused;     // kept for the record's four-word layout
};

struct scope_t {
    int32_t number;          // object number in an object file
    int32_t unused1;
    decl_link_t* first;      // newest declaration first
    int32_t unused3;
};

enum { SCOPE_BUCKETS = 1024 };

// One entry of a frame's hash chain. Each frame owns its chains, so a scope
// that is open in two frames at once (a package opened as a region and made
// use-visible) keeps both frames' chains intact.
struct bucket_cell_t {
    decl_link_t* link;
    bucket_cell_t* next;
};

struct frame_name_index_t;
struct frame_scan_index_t;

struct scope_frame_t {
    scope_t* scope;
    symbol_t* owner;         // null for the library-level frame
    bucket_cell_t* buckets[SCOPE_BUCKETS];  // by name id AND 0x3FF
    scope_frame_t* outer;
    // A frame with many declarations (the library frame holds every unit of
    // the design file) also keeps its symbols by name, so that checking a
    // new name does not walk a chain that grows with the file.
    int32_t cell_count;
    frame_name_index_t* name_index;  // null until cell_count is large
    // The buckets of the first cells, so that closing a frame with few
    // declarations (a process, a call's parameters) need not look at all.
    int32_t first_buckets[32];
    // The frame's declaration list by name, in list order, for lookups that
    // must meet declarations as a walk of the list would; null until a walk
    // of the list has found it long.
    frame_scan_index_t* scan_index;
};

inline int32_t bucket_of(int32_t name) { return name & (SCOPE_BUCKETS - 1); }

// The symbols of the name in a frame that keeps them by name, oldest first
// (the reverse of chain order); null when the frame keeps no index.
const std::vector<symbol_t*>* indexed_symbols(scope_frame_t* frame, int32_t name);

// The symbols of the name in the frame's declaration list, in the reverse
// of list order (the list's last link first); null when the frame keeps no
// such index. The list is brought up to date with the index first: links
// put at its head since the last call are added.
const std::vector<symbol_t*>* listed_symbols(scope_frame_t* frame, int32_t name);
// A walk of the frame's whole list met `length` links: a long list gets an
// index, so that later walks need not be made.
void note_list_length(scope_frame_t* frame, int32_t length);
// A scope's list was changed other than at its head (appended to, links
// dropped, reversed): the indexes of the frames that open it are made
// anew. A null scope stands for every scope.
void scope_list_changed(scope_t* scope);

// Innermost frame of each stack; the declarative stack's bottom frame is
// the library-level frame.
extern scope_frame_t* declarative_frames;
extern scope_frame_t* use_visible_frames;
extern scope_frame_t* extra_frames;
extern scope_frame_t* library_frame;
extern int_stack_t* saved_use_tops;

// While set, every symbol declared through define_symbol or
// define_symbol_nocheck gets SF_HIDDEN (the body of a package).
extern int32_t hidden_decl_mode;
// The kind of name the parser expects; 126 means no preference.
extern int32_t wanted_kind;

// The anonymous type that failed lookups and type checks return; it is
// compatible with every type.
extern symbol_t* error_type;
extern scope_t* empty_scope;
extern symbol_t* placeholder_subprogram;
extern symbol_t* placeholder_component;
extern symbol_t* placeholder_signal;
extern symbol_t* placeholder_variable;
extern symbol_t* placeholder_constant;
extern symbol_t* placeholder_entity;
extern symbol_t* placeholder_package;
extern symbol_t* placeholder_unit;
extern symbol_t* placeholder_attribute;

// What an assertion without its own report or severity gets.
extern expr_t* default_report_expr;
extern expr_t* default_severity_expr;

// Where a tool's scopes differ from the analyzer's. The elaborator keeps no
// hash chains in its frames (lookup then walks the declaration lists),
// defines symbols under its own duplicate rule and builds its own bottom
// frame; the defaults are the analyzer's.
struct scope_rules_t {
    bool hashed_frames;
    symbol_t* (*define_symbol)(int32_t name, int32_t kind);  // null: the analyzer's
    void (*init_scopes)();                                    // null: the analyzer's
};
extern scope_rules_t scope_rules;

scope_t* new_scope();
void push_scope(scope_t* scope, symbol_t* owner);
void pop_scope();
void push_use_scope(scope_t* scope, symbol_t* owner);
void pop_use_scope();
void push_extra_scope(scope_t* scope, symbol_t* owner);
void pop_extra_scope();
void save_use_scopes();
void restore_use_scopes();
scope_t* current_scope();
void current_scope_info(scope_t** scope, symbol_t** owner);
void fill_scope_buckets(scope_frame_t* frame);
void declare_symbol(symbol_t* sym);
void declare_in_frame(scope_frame_t* frame, symbol_t* sym);
void use_scope(scope_t* scope, symbol_t* sym);
void append_scope(scope_t* a, scope_t* b);
void drop_hidden_decls(scope_t* scope);
symbol_t* define_symbol(int32_t name, int32_t kind);
symbol_t* define_symbol_nocheck(int32_t name, int32_t kind);
// The duplicate check of define_symbol alone: false, with C0039 reported,
// when the current region already declares the name.
bool name_is_free(int32_t name, int32_t kind);
// A symbol that no scope holds (the stand-in for a duplicate definition).
symbol_t* new_undeclared_symbol(int32_t name, int32_t kind);
scope_t* ident_scope(symbol_t* sym);
symbol_t* find_in_scope(scope_t* scope, int32_t name);
// A declaration of the name with the given kind in the frame, through the
// frame's buckets when it has them (a library frame holds every unit of the
// design file: a walk of its list per unit would make analysis quadratic).
symbol_t* find_kind_in_frame(scope_frame_t* frame, int32_t name, int32_t kind);
symbol_t* owner_of_decl(symbol_t* sym);
void clear_scopes();
void init_scopes();
void init_predefined_objects();
