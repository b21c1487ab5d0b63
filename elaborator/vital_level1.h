// VITAL level-1 handling of the blocks of VITAL cells (phase 3, -O0 off).
#pragma once
#include "scopes.h"
#include "statement_records.h"

// Rewrites the VITAL calls of a cell's statements (declarations of the
// cell's block, its statements).
void vital_level1(scope_t* decls, stmt_t* statements);
