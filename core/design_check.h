#pragma once
// The check of an elaborated design as the code generator reads it, before
// anything is lowered: every symbol declared in the design's regions has
// the payload its kind calls for. A symbol that does not comes from a
// damaged design file (a kind changed without its payload, a value record
// of an unknown kind); lowering it would read its words as something else.
//
// The statements are checked too, for what lowering a call trusts: every
// element of a call's actuals is an association (a damaged list may hold
// any symbol there, whose payload is then read as an association's).
#include <vector>

#include "records.h"
#include "statement_records.h"

// A unit or subprogram body of the design and its statements.
struct design_code_t {
    symbol_t* unit;
    stmt_t* statements;
};

// Reports the first fault as an invalid design file (C0179), naming the
// file, the symbol and the region it is declared in (for a statement, the
// region it is in and its position); false when there was any.
bool check_design(const char* file, symbol_t* package, symbol_t* entity, symbol_t* architecture,
                  const std::vector<design_code_t>& code = {});
