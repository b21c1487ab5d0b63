// Writing the symbol part of an object file: the identifier table, the unit
// table, the predefined references and the object records of everything the
// units refer to, each object before the first record that names it.
//
// Marks left in memory: symbol flag SF_WRITTEN once a symbol's record (47,
// 51, 12 or unit header) is out, SF_WRITING while its payload is being
// written; word 0 of a payload, range, list cell, scope, expression or
// other record holds its object number once the writer gave it one.
#pragma once
#include <cstdint>
#include <cstdio>

#include "records.h"
#include "scopes.h"

// Switches of the elaborator's design file; all 0 in the analyzer.
extern int32_t renumber;          // restart numbering at 1, renumber symbols as written
extern int32_t force_local;       // every operand reference is a local one (tag 0)
extern int32_t library_override;  // library id given to written symbols whose id is 0
extern int32_t suppress_scopes;   // internal: write bound units without declarations

// Layouts of the small records that object records link to, as word
// offsets (word 0 is always the object number).
enum context_item_word { CONTEXT_UNIT = 3, CONTEXT_NEXT = 4, CONTEXT_ITEM_WORDS = 5 };
enum config_item_word {
    CONFIG_SYMBOL = 1, CONFIG_SCOPE = 2, CONFIG_RANGE = 3, CONFIG_NESTED = 4, CONFIG_NEXT = 5,
    CONFIG_ITEM_WORDS = 6
};
// The binding record of a `for <labels> : <component> use ...` clause (its
// payload word 3): entity or configuration, architecture, generic map,
// port map.
enum binding_word { BINDING_UNIT = 1, BINDING_ARCHITECTURE = 2, BINDING_GENERIC_MAP = 3, BINDING_PORT_MAP = 4, BINDING_WORDS = 5 };
// A cell of the instance label list of such a clause: {zero, name id,
// next}.
enum label_cell_word { LABEL_NAME = 1, LABEL_NEXT = 2, LABEL_CELL_WORDS = 3 };

// Creates `file_name` for writing with the header and the source name, as
// the analyzer's driver does (an output file renamed into place when it is
// committed). Null when it cannot be created or written.
struct output_file_t;
FILE* create_object_file(output_file_t* out, const char* file_name, const char* source_name);

void dump_ident_table();
void write_scope(scope_t* scope, int end);
void dump_symbol(symbol_t* sym);
void dump_object(int32_t code, void* object);
void dump_decl_list(scope_t* scope);
void dump_operand_cells(list_cell_t* first);
void dump_config_items(word_t* first);
void mark_refs(symbol_t* operand);
// Notes a symbol that the code stream refers to, so that write_scope writes
// its record when nothing else has.
void note_code_reference(symbol_t* s);
// Notes a symbol whose record the object file must hold even when it
// belongs to another library: a deferred constant of a package of another
// file that the package body analysed here completes.
void note_record_of_other_library(symbol_t* s);
void mark_expr_refs(expr_t* e);
