// Type marks, subtype indications and subtype declarations, and the
// declarations of constants, signals, variables and files.
#pragma once
#include <cstdint>
#include <vector>

#include "bitset.h"
#include "records.h"

// strict: an undefined name is reported (lookup_ident); otherwise it is
// declared as a placeholder without a message.
symbol_t* type_mark_name(set_t* follow, int strict);
symbol_t* type_mark(set_t* follow);
symbol_t* check_type_mark(symbol_t* s, set_t* follow);
symbol_t* subtype_indication(set_t* follow);
symbol_t* constrain_type_mark(symbol_t* type_mark, set_t* follow);
void subtype_declaration(set_t* follow);
void constant_declaration(set_t* follow);
void signal_declaration(set_t* follow);
void variable_declaration(set_t* follow);
void file_declaration(set_t* follow);

// A name of a declaration, read and checked for a duplicate where it
// stands, but declared only when its declaration ends: no name is visible
// inside its own declaration.
struct pending_name {
    int32_t id;
    bool free;  // false: a duplicate, already reported
};
pending_name declaration_name(int32_t kind, set_t* follow);
symbol_t* declare_pending(const pending_name& name, int32_t kind);
// An identifier list `a, b, c` of one declaration, in source order.
std::vector<pending_name> identifier_list(int32_t kind, set_t* follow);
// Declares the names of the list as `kind`; the list holds them in reverse
// source order.
list_cell_t* declare_identifiers(const std::vector<pending_name>& names, int32_t kind);

// True for the kinds that denote a type.
bool denotes_type(const symbol_t* s);

// A type mark used as a discrete range, with its range or index constraint.
symbol_t* constrain_range_type_mark(symbol_t* type_mark);
