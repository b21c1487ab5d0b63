// Generic values of instance blocks that keep their interfaces: a
// generate's condition or range over the generics of the instance around
// it is evaluated with the values the instance (and the instances around
// it) give them, as the block is bound and as the generate is expanded.
#pragma once
#include <cstdint>
#include <vector>

#include "records.h"
#include "scopes.h"
#include "reductions.h"
#include "statement_records.h"

// While it lives, the generics of the instance blocks (outermost first)
// stand for their values: those whose actual, or default when left open,
// is static once the generics of the blocks outside them are known.
// Ports of unconstrained array types associated with names stand for
// those names, whose bounds they have.
// Expressions copied meanwhile (copy_expr, copy_range) hold the values.
class enclosing_generic_values {
public:
    explicit enclosing_generic_values(const std::vector<symbol_t*>& blocks);
    ~enclosing_generic_values();
    enclosing_generic_values(const enclosing_generic_values&) = delete;
    enclosing_generic_values& operator=(const enclosing_generic_values&) = delete;

private:
    std::vector<symbol_t*> marked_;
};

// The value of an expression, static by itself or once the generics of
// the blocks (outermost first) have their values; null when not static.
value_t* value_with_block_generics(expr_t* e, const std::vector<symbol_t*>& blocks);
// The bounds of a generate's range, or the value of its condition: static
// by themselves, or once the generics of the blocks are given their values.
bool generate_bounds(range_t* range, static_bounds* bounds, const std::vector<symbol_t*>& blocks);
bool generate_condition(expr_t* condition, int64_t* value, const std::vector<symbol_t*>& blocks);
// Whether a generate makes any block (a true condition, a range that is
// not null), given the generics of the blocks; false when that is not
// known statically.
bool generate_holds(stmt_t* generate, const std::vector<symbol_t*>& blocks, bool* holds);
// The actuals of an instance block's generic map that are static once the
// generics of the blocks around it (outermost first) have their values
// become those values, in associations of the block's own: the block's
// signal and port types bounded by its generics are then static.
void give_static_generic_actuals(symbol_t* block, const std::vector<symbol_t*>& outer);
// Whether the declarations hold constants of scalar types whose values
// were not known at analysis (they read generics, say).
bool declares_unvalued_constants(scope_t* decls);
// Whether such constants bound the types of the declarations' objects,
// give generic actuals of their instances, or the ranges and conditions
// of the generates among the statements: instances of the unit then need
// declarations and statements of their own.
bool bounds_from_unvalued_constants(scope_t* decls, stmt_t* statements);
// Such constants of an instance block's own declarations take the values
// their expressions have once the generics of the blocks (outermost first,
// the block's own last) have theirs.
// Those the block shares with the architecture's declarations (`original`)
// are left as they are.
void value_block_constants(scope_t* decls, scope_t* original, const std::vector<symbol_t*>& blocks);
// The actuals of an instance block's generics of array types that are
// expressions with values at elaboration ('IMAGE, 'VALUE, concatenations,
// a generate's parameter) become those values, in associations of the
// block's own.
void fold_array_generic_actuals(symbol_t* block);
// Whether a generic map gives a generic of an array type an expression,
// or any generic a value computed by calls or attributes ('VALUE), also
// as the default of a generic left open: the
// instance is then placed as a block also when units are shared, and the
// values are taken at elaboration.
bool maps_elaboration_values(list_cell_t* generics, list_cell_t* map);
