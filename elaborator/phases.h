// The elaboration of a design: the top unit found, the units it needs
// loaded, and the phases of the walk run over them in their order.
#pragma once
#include <cstdint>

#include "scopes.h"
#include "statement_records.h"

// Walks the declarations and then the statements in phase 1 (collecting and
// queueing the bodies the design calls) or phase 2 (binding calls to bodies).
void walk_phase1(scope_t* decls, stmt_t* statements);
void walk_phase2(scope_t* decls, stmt_t* statements);

// The statements of the block that sdf_instance_path names, found from the
// given list down the block statements; fatal C0195 when a segment of the
// path names no block.
stmt_t* find_sdf_instance(stmt_t* list);
