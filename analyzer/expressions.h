// Expressions and operators: the precedence levels of the grammar, typing
// of every operand through the type-context stack, resolution of
// user-defined operators into function calls, literals, and the checks on
// primaries. Each routine returns the tree and delivers its type through
// a type slot.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "bitset.h"
#include "records.h"

// A follow set for one part of a rule: the caller's set plus the given
// tokens (and sets), from the pool, returned on destruction.
class follow_set {
public:
    follow_set(const set_t* follow, std::initializer_list<int32_t> tokens,
               std::initializer_list<const set_t*> sets = {});
    ~follow_set();
    follow_set(const follow_set&) = delete;
    follow_set& operator=(const follow_set&) = delete;
    operator set_t*() const { return set_; }

private:
    set_t* set_;
};

// The element subtype of the one-dimensional array type that the context
// expects for an aggregate, or null: an element that is itself an
// aggregate (an array of records, of arrays) is resolved against it.
symbol_t* array_element_context();
// The type expected of the element at `position` (from 0) of a positional
// aggregate: the expected array's element type, else the type of the
// expected record's element at that position; null when neither is known.
symbol_t* positional_element_context(int32_t position);
// The type of the expected record's element at `position`, or null.
symbol_t* record_element_context(int32_t position);

// While an element of an aggregate is parsed, the element type (when known)
// is the expected type, and an aggregate nested in the element counts its
// depth from that type, not from the enclosing aggregate's.
class element_type_context {
public:
    explicit element_type_context(symbol_t* type);
    ~element_type_context();
    element_type_context(const element_type_context&) = delete;
    element_type_context& operator=(const element_type_context&) = delete;

private:
    symbol_t* type_;
    int32_t saved_depth_;
};

symbol_t* concat_type(symbol_t* left, symbol_t* right);

// The result type of a call node (kind 36).
symbol_t* call_result_type(symbol_t* call);

