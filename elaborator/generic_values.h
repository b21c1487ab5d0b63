// Generic values of instance blocks that keep their interfaces: a
// generate's condition or range over the generics of the instance around
// it is evaluated with the values the instance (and the instances around
// it) give them, as the block is bound and as the generate is expanded.
#pragma once
#include <cstdint>
#include <vector>

#include "records.h"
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

// The bounds of a generate's range, or the value of its condition: static
// by themselves, or once the generics of the blocks are given their values.
bool generate_bounds(range_t* range, static_bounds* bounds, const std::vector<symbol_t*>& blocks);
bool generate_condition(expr_t* condition, int64_t* value, const std::vector<symbol_t*>& blocks);
// Whether a generate makes any block (a true condition, a range that is
// not null), given the generics of the blocks; false when that is not
// known statically.
bool generate_holds(stmt_t* generate, const std::vector<symbol_t*>& blocks, bool* holds);
