// Limits on recursion over nested source constructs and over the trees built
// from them, so that deep nesting in a source ends the run with a clear
// error instead of overflowing the stack.
#pragma once
#include <cstdint>

// Deepest nesting of expressions, statements and declarative parts the
// analyzer's parser follows.
enum { SOURCE_NESTING_LIMIT = 1000 };

// Deepest nesting of expression trees, operands and ranges that folding
// follows and that the object writer writes and every reader reads; a
// reader takes a deeper one as a damaged file. The writer counts levels as
// the readers do, so every file written can be read back.
enum { OPERAND_DEPTH_LIMIT = 4000 };

// Fatal "Nesting too deep (more than %d levels)", positioned at the current
// source line by the tool's message form.
[[noreturn]] void nesting_too_deep(int32_t limit);

// One level of a recursion, counted in `depth` for as long as the guard
// lives. Passing `limit` ends the run through `exceeded`, which must not
// return; the count is restored first, since that guard's destructor never
// runs.
class nesting_guard {
public:
    nesting_guard(int32_t& depth, int32_t limit, void (*exceeded)(int32_t limit)) : depth_(depth) {
        if (++depth_ > limit) {
            --depth_;
            exceeded(limit);
        }
    }
    ~nesting_guard() { --depth_; }
    nesting_guard(const nesting_guard&) = delete;
    nesting_guard& operator=(const nesting_guard&) = delete;

private:
    int32_t& depth_;
};

// Ends the run when `extra` levels more than the parser's current nesting
// pass SOURCE_NESTING_LIMIT; for constructs nested by a loop (name suffixes).
void check_source_nesting(int32_t extra);

// The analyzer's parser nesting: one guard per nested expression, statement
// list or declarative part.
extern int32_t source_nesting_depth;
class source_nesting_level : public nesting_guard {
public:
    source_nesting_level() : nesting_guard(source_nesting_depth, SOURCE_NESTING_LIMIT, nesting_too_deep) {}
};
