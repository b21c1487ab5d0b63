// Name lookup: which declaration an identifier denotes at the current
// point. The declarative frames are searched innermost first, then the
// frames that use clauses made visible. One process-wide iterator walks
// the visible symbols of a name; the lookup operations choose among them by
// kind, by the wanted kind or by the expected types.
#pragma once
#include <cstdint>

#include "records.h"
#include "scopes.h"

// The single lookup iterator.
struct lookup_iterator_t {
    int32_t pass;              // 0 declarative frames, 1 use-visible frames, 3 exhausted
    int32_t bucket;            // name id AND 0x3FF, for the hashed iterator
    scope_frame_t* frame;      // the frame being searched
    bucket_cell_t* cursor;     // hashed iterator: next chain entry to examine
    decl_link_t* scan_cursor;  // list iterator: next declaration link to examine
    int32_t name;              // the name looked up by the hashed iterator
    // Hashed iterator in a frame that keeps its symbols by name: those of
    // the name (oldest first) and how many are left to examine, newest
    // first as along the chain; null for a frame searched through its chain.
    const std::vector<symbol_t*>* same_name;
    int32_t same_left;
    // List iterator in a frame that keeps its list by name: the symbols of
    // the name in the reverse of list order and how many are left to
    // examine; null for a frame whose list is walked link by link, with
    // `scan_walked` counting the links met so far.
    bool scanning;
    const std::vector<symbol_t*>* listed;
    int32_t listed_left;
    int32_t scan_walked;
};
extern lookup_iterator_t lookup_iterator;

// Keeps the iterator of a lookup in progress across a nested one: every
// lookup operation below holds one while it iterates, and code that may run
// in the middle of someone else's iteration (the object-file loader, which
// resolves predefined references by lookup) must hold one around its work.
struct lookup_state_guard {
    lookup_iterator_t saved;
    lookup_state_guard() : saved(lookup_iterator) {}
    ~lookup_state_guard() { lookup_iterator = saved; }
    lookup_state_guard(const lookup_state_guard&) = delete;
    lookup_state_guard& operator=(const lookup_state_guard&) = delete;
};

// A signature: parameter types (list cells whose element is a type, null
// for none) and a result type (null for none).
struct signature_t {
    list_cell_t* types;
    symbol_t* result;
};

// Where a tool's lookup differs from the analyzer's: the elaborator, which
// handles analysed units, follows no aliases, resolves no enumeration
// literals and reports undefined names in its own words. Null entries keep
// the analyzer's operations.
struct lookup_rules_t {
    symbol_t* (*lookup_kind)(int32_t name, int32_t kind);
    symbol_t* (*lookup_ident)(int32_t name);
};
extern lookup_rules_t lookup_rules;

void start_lookup(int32_t name);
symbol_t* next_lookup(int32_t name);
void start_scan_lookup();
symbol_t* next_scan_lookup(int32_t name);

// An object alias (kind 19 with SF_OBJECT_ALIAS) is replaced by the name
// it aliases; other symbols give themselves.
symbol_t* follow_alias(symbol_t* s);

symbol_t* lookup_name(int32_t name);
symbol_t* lookup_ident(int32_t name);
symbol_t* lookup_outer(int32_t name);
symbol_t* lookup_kind(int32_t name, int32_t kind);
symbol_t* lookup_ident_kind(int32_t name, int32_t kind);
symbol_t* lookup_subprogram(int32_t name, int32_t key);
symbol_t* lookup_architecture(symbol_t* entity, int32_t name);
symbol_t* lookup_attribute(int32_t name);
symbol_t* resolve_enum_literal(int32_t name);
symbol_t* find_local_subprogram(int32_t name, list_cell_t* params, symbol_t* result);
int profile_matches(symbol_t* s, list_cell_t* params, symbol_t* result);
void check_pure_access(symbol_t* name);
int default_expr(symbol_t* object);
int params_match(list_cell_t* params, list_cell_t* types);
symbol_t* resolve_signature(symbol_t* s, const signature_t* signature);
symbol_t* lookup_resolution_function(int32_t name, symbol_t* subtype);
