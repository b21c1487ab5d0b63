// Copies of declarations and statements: the one mechanism behind every
// copy the elaboration makes (instance blocks, shared instance bodies,
// subprogram specializations).
//
// A copy works in three steps. The symbols to copy are marked (flag
// SF_SUBSTITUTE, copy not yet made); the declaration lists and statements
// are copied, and every marked symbol met on the way is replaced by its copy,
// made on first request; then the marks are cleared, so the next copy starts
// from clean symbols. Names, expressions, ranges and lists are always copied
// whole, so a copy shares nothing that a later step may change in place.
#pragma once
#include <cstdint>

#include "records.h"
#include "scopes.h"
#include "statement_records.h"
#include "static_values.h"

// Set while a subprogram specialization is made: a copied variable or signal
// of an unconstrained array type also gets a copy of its type.
extern int32_t specializing;

// Set while an architecture is copied for an instance: the instances
// already placed in it (their blocks, references and block symbols) are
// left out, as the copy binds its own instances again. A recursive
// instance copies an architecture into which instances were placed.
extern int32_t copying_for_instance;

// The copy of a marked symbol, made on first request (a substitute set
// before the copy is used as the copy); any other symbol is its own copy.
symbol_t* copy_symbol(symbol_t* s);
// Marks the symbol for copying, forgetting any earlier copy of it.
void mark_for_copy(symbol_t* s);

// The declaration list of a region symbol (block, generate, loop, process,
// declarative region); null for any other symbol.
scope_t* region_decls(symbol_t* s);
void set_region_decls(symbol_t* s, scope_t* decls);

// Marks every declared symbol of the list, and of the lists of the regions
// in it; subprograms (with their parameters and declarations) only when
// `deep` is set.
void mark_decls(scope_t* decls, int deep);
// Clears the marks that mark_decls set on the same list.
void unmark_decls(scope_t* decls, int deep);
// A new list holding the same symbols; regions (and with `deep`,
// subprograms and their specializations) are copied with lists of their own.
scope_t* copy_decls(scope_t* decls, int deep);
// Makes every link of the list (except mapped formals) hold the symbol's
// copy, the regions' and subprograms' lists too.
void redirect_decls(scope_t* decls);
// Completes the copies of the list's declarations: their types, ranges and
// initial values refer to copies.
void copy_subtypes(scope_t* decls);
void copy_subtypes_id(symbol_t* s);

// Whole copies of a name, an expression tree, a range and the lists and
// statement lists built from them.
symbol_t* copy_name(symbol_t* name);
expr_t* copy_expr(expr_t* e);
range_t* copy_range(range_t* r);
list_cell_t* copy_name_list(list_cell_t* list);
choice_t* copy_choices(choice_t* list);
stmt_t* copy_body(stmt_t* list);

// A copy of the list cells holding each symbol's copy.
list_cell_t* copy_symbol_list(list_cell_t* list);
// Appends the statements of `tail` (a list head) to the end of `list`.
void append_statements(stmt_t* list, stmt_t* tail);
