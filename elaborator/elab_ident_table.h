// The elaborator's identifier table: the analyzer's table with the
// elaborator's fixed ids and lookup rules.
#pragma once
#include <vector>

#include "ident_table.h"

// The fixed ids that the elaborator's init_predefined_names enters, in
// order: the analyzer's, less the ids the elaborator has no use for, with
// the operator words under operator-function names (41 "f_abs", 46 "f_and",
// ...) and the operator functions that have no reserved word added.
const std::vector<predefined_name_t>& elab_fixed_names();

// Switches the shared identifier table to the elaborator's rules.
void install_elab_ident_rules();

// The elaborator's fixed ids lack names (delay_length, guard, the attribute
// names, C128 to C159) that every object file's predefined references carry,
// so the object reader cannot resolve them. This enters the analyzer's texts
// under their fixed ids; the developer tools and tests call it until the
// elaborator reads those references itself.
void enter_missing_fixed_names();
