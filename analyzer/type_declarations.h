// Type declarations: enumeration, integer, floating, physical, array,
// record, access, file and incomplete types.
#pragma once
#include "bitset.h"
#include "records.h"

void type_declaration(set_t* follow);
void full_type_declaration(set_t* follow);
void type_definition(symbol_t* type, set_t* follow);
void scalar_type_definition(symbol_t* type, set_t* follow);
void enumeration_type_definition(symbol_t* type, set_t* follow);
void physical_type_definition(symbol_t* type, set_t* follow);
void array_type_definition(symbol_t* type, set_t* follow);
void record_type_definition(symbol_t* type, set_t* follow);
void access_type_definition(symbol_t* type, set_t* follow);
void file_type_definition(symbol_t* type, set_t* follow);
// The id of an enumeration literal: an identifier's id or a character
// literal's id; a syntax error (and -1) for any other token.
int32_t enumeration_literal(set_t* follow);
