// Component generics inside the index range of a port default: when an
// instance takes a component port's default aggregate, the range of the
// aggregate's type is rewritten in terms of what the instance gives the
// generics.
#pragma once
#include <cstdint>

#include "records.h"

// The expression with every leaf naming ids[i] (i below count) replaced:
// by exprs[i] when set, else by a new leaf naming names[i], which is then
// kept in exprs[i] so that all references share it. Operator nodes are
// copied, never changed: the tree may belong to a declaration.
expr_t* subst_generic_refs(int32_t count, symbol_t** ids, symbol_t** names, expr_t** exprs, expr_t* e);

// The expression with the instance's component generics replaced by what
// the instance's rewritten generic map gives them (found as below).
expr_t* subst_instance_generics(expr_t* e, symbol_t* instance);

// For an aggregate whose type is a constrained array with an expression
// range as first index: a copy of the aggregate whose type's first index
// range has the component's generics replaced by the instance's actuals,
// each component generic being followed through the binding to its entity
// generic and that generic's association in the instance's rewritten
// generic map. Any other aggregate is returned as it is.
symbol_t* subst_range_generics(symbol_t* aggregate, symbol_t* instance);

// A port's constrained array type whose first index range reads the
// entity's generics: a copy with them replaced by the instance's generic map
// routed onto those generics (an open one by the generic's default). Null
// for another type.
symbol_t* with_entity_generic_bounds(symbol_t* type, list_cell_t* entity_generics, list_cell_t* routed_map);
