// The elaborator's identifier table: the analyzer's table with the
// elaborator's fixed ids and lookup rules.
#pragma once
#include <vector>

#include "ident_table.h"

// The fixed ids that the elaborator's init_predefined_names enters, in
// order: the analyzer's, with the operator words under operator-function
// names (41 "f_abs", 46 "f_and", ...) and the operator functions that have
// no reserved word added. Every analyzer name is kept (guard, delay_length,
// the attribute names, C128 to C159): object files refer to them by id in
// their predefined references.
const std::vector<predefined_name_t>& elab_fixed_names();

// The elaborator's rules of the shared identifier table.
ident_table_rules_t elab_ident_rules();
