// Writers of statement records into the current code file; while the
// analyzer writes no code (after an error, or for a unit without code)
// code_file is null and they write nothing.
#pragma once
#include <cstdint>

#include "binary_records.h"
#include "operand_encoding.h"
#include "records.h"
#include "statement_records.h"

inline void out_int(int32_t value) {
    if (code_file) write_int(code_file, value);
}
inline void out_header(int32_t kind, int32_t line) {
    if (code_file) write_stmt_head(code_file, kind, line);
}
inline void out_tree(expr_t* e) {
    if (code_file) dump_expr_tree(e);
}
inline void out_operand(symbol_t* s) {
    if (code_file) dump_expr(s);
}
inline void out_list(list_cell_t* l) {
    if (code_file) dump_expr_list(l);
}
