// VITAL state and truth tables rewritten as `if` chains over X01 values.
#pragma once
#include <vector>

#include "records.h"
#include "statement_records.h"

// The statements that replace a VitalStateTable call of a cell's
// behaviour process (a list head), or null when the call stays. Variables
// the statements need are added to `declared`.
stmt_t* expand_state_table(stmt_t* call, std::vector<symbol_t*>* declared);
// The same for a variable assignment of a VitalTruthTable call.
stmt_t* expand_truth_table(stmt_t* assignment, std::vector<symbol_t*>* declared);
