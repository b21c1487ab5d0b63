// The parse routines of the analyzer's recursive descent. Each takes the
// parser of the design file as its first parameter: the lexer, the open
// regions and the values the routines hand to one another live there.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "parser.h"
#include "records.h"

// ---- design file ----
// The design-file rule: parses the whole source file.
void parse_design_file(Parser& p, set_t* follow);

// ---- libraries ----
// Grammar routines.
use_t* context_clause(Parser& p, set_t* follow);
void library_clause(Parser& p, set_t* follow);
use_t* use_clause(Parser& p, set_t* follow);
// A use clause in a declarative part: also appended to the context list of
// the current entity, architecture or package.
use_t* declarative_use_clause(Parser& p, set_t* follow);
