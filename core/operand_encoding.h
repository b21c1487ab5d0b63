// The encoding of operands, expression trees, operand lists, choice lists
// and inline ranges, shared by the statement records of the code stream and
// by the expression (55) and name (65) records of the symbol section.
//
// Operand: an int tag, then by tag
//   -1 none
//    0 local reference: object number of the symbol
//   16 inline literal: value kind; operand type; the value by kind
//   21 selected name: suffix name id (or -1); operand prefix
//   22 indexed name: operand prefix; one tree per index; -1
//   23 slice name: operand prefix; inline range
//   24 attribute name: operand prefix; operand attribute; tree parameter
//   32 external reference: name id, library id, owning-unit id, key
//   34 association: form; designator name id (0 none) [operand]; by form
//   35 aggregate: operand type; per element a tree and a choice list; -1
//   36 function call: operand subprogram; operand list of arguments
// Tree: -1 for none, else operator and negation flag, then a leaf's operand
// or the left and right subtrees. Lists end with -1.
//
// Writers write to code_file; readers read from object_stream and resolve
// object numbers and identifier ids through the maps of object_reader.h.
#pragma once
#include <cstdint>

#include "records.h"
#include "static_values.h"

// Operand tags.
enum operand_tag {
    OPERAND_NONE = -1,
    OPERAND_LOCAL = 0,
    OPERAND_LITERAL = 16,
    OPERAND_SELECTED = 21,
    OPERAND_INDEXED = 22,
    OPERAND_SLICE = 23,
    OPERAND_ATTRIBUTE = 24,
    OPERAND_EXTERNAL = 32,
    OPERAND_ASSOCIATION = 34,
    OPERAND_AGGREGATE = 35,
    OPERAND_CALL = 36
};

// Symbol kind of an external reference read from a file; its object-id
// word holds the key.
enum { SK_EXTERNAL_REF = 63 };

// The designator cell of an association (payload word 6 of kind 34):
// {number, unused, name id, operand}. Record 50 stores only the name.
enum { DESIGNATOR_WORDS = 4, DESIGNATOR_NAME = 2, DESIGNATOR_OPERAND = 3 };

void dump_expr(symbol_t* sym);
void dump_expr_tree(expr_t* e);
void dump_expr_list(list_cell_t* first);
void dump_choices(choice_t* first);
void dump_range(range_t* r);

void read_expr(symbol_t** out);
// 1 when a node was read, 0 for an absent tree.
int read_expr_tree(expr_t** out);
void read_expr_list(list_cell_t** out);
void read_choices(choice_t** out, int aggregate);
void read_range(range_t** out);

// The symbol that dump_expr writes for a selected name whose prefix is a
// design unit or region: the declaration it selects. Null otherwise.
symbol_t* selected_region_decl(symbol_t* name);

// The copy in the working library of an anonymous symbol of another
// library, made on first use and linked into the current scope; every
// reference of the file being written names that one copy.
symbol_t* anonymous_working_copy(symbol_t* original);
// While force_local is set every reference is written as a local number, and
// an external reference (one left unresolved) has none: unresolved_reference,
// so that no file with a dangling reference is produced.
void refuse_unresolved_reference(const symbol_t* s);
// An external reference names what its library does not hold (the referring
// object file is damaged, or older than the library): fatal "C0179 :
// Invalid object file", then "unresolved reference to <library>.<name>
// (damaged or written by another version)" on a line of its own.
[[noreturn]] void unresolved_reference(const symbol_t* s);

// The symbol to write for a reference: while force_local is set, the
// design's counterpart (asked of the elaborator) when there is one; an external reference without
// one is fatal as above. Otherwise the symbol itself.
symbol_t* written_symbol(symbol_t* s);

// Empties the interning table of external references.
void clear_external_refs();
// Forgets the copies that dump_expr made of anonymous symbols of other
// libraries; a new file being written starts without them.
void clear_anonymous_copies();
