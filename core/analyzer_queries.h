// What core code asks the analyzer while it binds instances, checks maps,
// folds aggregates, resets the predefined environment and reports messages. The analyzer hands
// its answers over when it starts; other tools hand none, and core then
// does without them.
#pragma once
#include <cstdint>

#include "messages.h"  // source_position
#include "records.h"

class AnalyzerQueries {
public:
    // Whether a type has an unconstrained part.
    virtual int has_unconstrained_part(symbol_t* type) const = 0;
    // 0 when two constrained arrays differ in a static length or in their
    // number of dimensions.
    virtual int same_array_lengths(symbol_t* a, symbol_t* b) const = 0;
    // An entity of the working library by name, loaded and made visible
    // when needed; null when there is none.
    virtual symbol_t* load_work_entity(int32_t name) const = 0;
    // Clears the library lists of the library clauses.
    virtual void clear_library_lists() const = 0;
    // Where the source reader is: the line of error messages.
    virtual source_position reader_position() const = 0;
    // Where the token last accepted or skipped stands: the line of warnings
    // and constraint messages.
    virtual source_position token_position() const = 0;

protected:
    ~AnalyzerQueries() = default;
};

// The analyzer's answers, or null in a tool without them.
const AnalyzerQueries* analyzer_queries();
void set_analyzer_queries(const AnalyzerQueries* queries);
