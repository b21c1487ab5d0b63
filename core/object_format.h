// Layout of an object file (.an): its sections in order, the record codes of
// the symbol section and the fields of each record. The object file writer
// and every reader work from these names; the bytes of each field are those
// of binary_records.h (int = "%d", double = "%f", count = "%l", text = "%s").
// The elaborated design file reuses the sections after the header.
//
// Sections, with nothing between them:
//   1. header (object_header.h): magic 0D A3 04 42 D7, version 09, mode byte
//   2. source name: the absolute path of the design file, as text
//   3. identifier table: int N, then N entries {int id, text}
//   4. unit table: int U, then U unit headers (UNIT_HEADER_FIELDS ints)
//   5. predefined references: records 51
//   6. object records: every record a unit's payload needs, then the payload
//   7. the int OBJECT_END_OF_RECORDS
//   8. code stream (statement_records.h), ending with the unit tag 29
//
// Every record of sections 5 and 6 starts with two ints: its record code and
// the object number of the object it defines (never 0). Numbers are positive,
// unique in the file and below OBJECT_NUMBER_LIMIT; a record names only
// objects defined before it, except the symbol announced by record 12. Chains
// (records 45, 46, 49, 57, 64) are written last element first, each naming
// the element written just before it as its next; the owner names the first.
#pragma once
#include <cstdint>

#include "records.h"

// Object numbers a reader can hold: 1 to OBJECT_NUMBER_LIMIT - 1; 0 is none.
enum { OBJECT_NUMBER_LIMIT = 1 << 24 };

// Identifier ids below this are fixed ids and stand for themselves when the
// file's identifier table does not hold them; every other id must be there.
enum { FIRST_FILE_MAPPED_ID = 500 };

// The unit table: one header of seven ints per unit.
enum unit_header_field {
    UNIT_NUMBER = 0,    // object number of the unit symbol
    UNIT_NAME = 1,      // name id
    UNIT_KIND = 2,      // 26, 27, 28 or 31
    UNIT_FLAGS = 3,     // symbol flags, with SF_WRITTEN set
    UNIT_PAYLOAD = 4,   // object number of the unit's payload record
    UNIT_LIBRARY = 5,   // library id
    UNIT_OWNER = 6,     // owning-unit id
    UNIT_HEADER_FIELDS = 7
};
#define UNIT_HEADER_FORMAT "%d,%d,%d,%d,%d,%d,%d\n"

// Record codes that are not a symbol kind. A payload record's code is the
// kind of its symbol (SK_* in records.h); payload_record_code_ok says which
// kinds have one.
enum object_record_code {
    REC_FORWARD_SYMBOL = 12,     // nothing: announces a symbol whose record 47 comes later
    REC_DECL_LINK = 45,          // sym declared; ref next link
    REC_INTERFACE_ELEMENT = 46,  // int word 1; sym word 2; ref word 3 (next element)
    REC_SYMBOL = 47,             // name; int kind; int flags; ref payload; name owner; name library
    REC_RANGE = 48,              // int kind; sym base; ref next range; ref direction (55); by kind
    REC_OPERAND_CELL = 49,       // int word 1; sym word 2 (never absent); ref next cell
    REC_DESIGNATOR = 50,         // name (word 2); sym word 3 (conversion function)
    REC_PREDEFINED_REF = 51,     // name; int kind; for kind 25 also int key
    REC_EXPRESSION = 55,         // an expression tree in the operand encoding
    REC_CONTEXT_ITEM = 57,       // sym word 3 (unit used); ref word 4 (next item)
    REC_CONFIG_ITEM = 64,        // sym word 1; ref word 3 (48); ref word 4 (64); first decl of word 2; ref next
    REC_NAME = 65,               // an operand in the operand encoding (a name node)
    OBJECT_END_OF_RECORDS = 60   // ends section 6; no record follows the marker
};

// Field formats of the records with a fixed body, after the code and number.
#define REC_DECL_LINK_FORMAT "%d,%d\n"
#define REC_INTERFACE_ELEMENT_FORMAT "%d,%d,%d\n"
#define REC_SYMBOL_FORMAT "%d,%d,%d,%d,%d,%d\n"
#define REC_OPERAND_CELL_FORMAT "%d,%d,%d\n"
#define REC_DESIGNATOR_FORMAT "%d,%d\n"
#define REC_CONTEXT_ITEM_FORMAT "%d,%d\n"
#define REC_CONFIG_ITEM_FORMAT "%d,%d,%d,%d,%d\n"
#define RECORD_HEAD_FORMAT "%d,%d\n"

// Range kinds a range record (48) can hold, and their bound fields: 0 int
// left, int right; 1 int64 left_physical, int64 right_physical (counts of
// base units); 2 double left_real, double right_real; 7 ref
// left_expr, ref right_expr (records 55). Kind 5 exists only inline.
inline bool range_record_kind_ok(int32_t kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 7; }

// Value kinds of records 3, 16 and 39 and what follows the common fields
// (int kind; ref default_expr; sym type): 0 int number; 1 int64 count of
// base units; 2 double real; 3 text; 4 count n, n doubles; 6 count n, n
// int64 counts; 5 count n, n ints; 9, 10 count n, n refs
// of value records 16; any other kind nothing.

// Symbol kinds whose payload is stored as a record with the kind as code
// (those of object_records.def).
bool payload_record_code_ok(int32_t code);

// Every code that may start a record of sections 5 and 6.
inline bool object_record_code_ok(int32_t code) {
    switch (code) {
    case REC_FORWARD_SYMBOL: case REC_DECL_LINK: case REC_INTERFACE_ELEMENT: case REC_SYMBOL:
    case REC_RANGE: case REC_OPERAND_CELL: case REC_DESIGNATOR: case REC_PREDEFINED_REF:
    case REC_EXPRESSION: case REC_CONTEXT_ITEM: case REC_CONFIG_ITEM: case REC_NAME:
        return true;
    default:
        return payload_record_code_ok(code);
    }
}

// A declaration of the library-level scope that gets a unit header:
// architectures, entities and configurations with a name, and packages
// other than STANDARD and TEXTIO.
inline bool is_unit_declaration(int32_t kind, int32_t name) {
    const int32_t anonymous = 126, standard = 289, textio = 318;
    if (name == anonymous) return false;
    if (kind == SK_ARCHITECTURE || kind == SK_ENTITY || kind == SK_CONFIGURATION) return true;
    return kind == SK_PACKAGE && name != standard && name != textio;
}

// A declaration of the library-level scope written as a predefined
// reference (record 51) after those of STANDARD and TEXTIO: a fixed name
// other than WORK, of a kind that is neither a unit nor a library.
inline bool is_library_level_predefined(int32_t kind, int32_t name) {
    const int32_t work = 328;
    if (name >= FIRST_FILE_MAPPED_ID || name == work) return false;
    return kind != SK_ARCHITECTURE && kind != SK_ENTITY && kind != SK_CONFIGURATION &&
           kind != SK_PACKAGE && kind != SK_LIBRARY;
}
