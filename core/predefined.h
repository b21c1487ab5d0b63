// The predefined environment: packages STANDARD and TEXTIO of library std,
// the universal types, the file-open kinds, the implicit subprograms with
// their signature keys and the language attributes, built in memory at
// start-up by every compiler tool.
#pragma once
#include <cstdint>

#include "records.h"
#include "scopes.h"

// Ids below 500 that have a fixed meaning but no text.
enum predefined_name_id {
    NULL_CONSTANT_ID = 129,            // the constant NULL
    UNIVERSAL_ACCESS_ID = 330,         // the access type that fits every access type
    DIRECTION_ATTRIBUTE_ID = 331,      // internal: 1 when the prefix is ascending
    QUALIFIED_EXPRESSION_ID = 490,     // internal: T'(e)
    TO_INTEGER_CONVERSION_ID = 494,    // conversion of a real to an integer type
    TO_REAL_CONVERSION_ID = 495        // conversion of an integer to a real type
};

// Signature keys of the predefined subprograms. They are stored in object
// files and select the run-time operation, so every tool uses the same.
// -29 is assigned to nothing; -40 to -44 belong to the VITAL rewriting.
enum predefined_key {
    KEY_NOW = -1,
    KEY_TEXTIO_READLINE = -2,
    KEY_TEXTIO_READ_FIRST = -3,        // -3 .. -10: READ (l, value) per type
    KEY_TEXTIO_READ_GOOD_FIRST = -11,  // -11 .. -18: READ (l, value, good)
    KEY_TEXTIO_WRITELINE = -19,
    KEY_TEXTIO_WRITE_FIRST = -20,      // -20 .. -27: WRITE (l, value, justified, field ...)
    KEY_TEXTIO_ENDLINE = -28,
    KEY_READ = -30,
    KEY_READ_LENGTH = -31,
    KEY_WRITE = -32,
    KEY_ENDFILE = -33,
    KEY_DEALLOCATE = -34,
    KEY_FILE_CLOSE = -35,
    KEY_FILE_OPEN = -36,
    KEY_FILE_OPEN_STATUS = -37,
    KEY_IMAGE = -38,
    KEY_VALUE = -39,
    KEY_TO_INTEGER = -45,
    KEY_TO_REAL = -46,
    KEY_QN_RUN_INIT = -47,
    KEY_QN_SIM = -48
};

// TIME counts femtoseconds in a signed 64-bit count.
constexpr int64_t TIME_LOW_FS = INT64_MIN;
constexpr int64_t TIME_HIGH_FS = INT64_MAX;

extern symbol_t* univ_integer_type;
extern symbol_t* univ_real_type;
extern symbol_t* univ_string_type;
extern symbol_t* standard_package;
extern symbol_t* textio_package;
extern symbol_t* integer_type;
extern symbol_t* real_type;
extern symbol_t* boolean_type;
extern symbol_t* time_type;
extern symbol_t* bit_type;
extern symbol_t* string_type;
// Leaf expressions of anonymous INTEGER constants: one_expr is the
// ascending direction of ranges, zero_expr the descending one.
extern expr_t* one_expr;
extern expr_t* zero_expr;
extern expr_t* two_expr;
extern int32_t vital_level0_id;
extern int32_t vital_level1_id;


// define_symbol, then the predefined flag.
symbol_t* define_predefined(int32_t name, int32_t kind);
void reset_predefined();
// Reverses a chain of declaration links in place; returns the new head.
decl_link_t* reverse_list(decl_link_t* first);
// Builds STANDARD and TEXTIO into the innermost open frame (the library
// level), for the language mode in `vhdl93`.
void build_standard();
