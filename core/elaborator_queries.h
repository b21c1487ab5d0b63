// What core code asks the elaborator while it reads object files and writes
// the design file. The elaborator hands its answers over in its tool profile
// when it starts; other tools hand none, and core then does without them.
#pragma once

#include "records.h"

class ElaboratorQueries {
public:
    // Told of every symbol record read, once its fields are set: the
    // elaborator collects the deferred constants that a package body of
    // another file completes.
    virtual void symbol_record_read(symbol_t* s) const = 0;
    // The declaration of the design being written that stands for a symbol
    // read from another object file (an external reference, or a copy that
    // an object file holds of another file's declaration), or null.
    virtual symbol_t* design_counterpart(symbol_t* s) const = 0;

protected:
    ~ElaboratorQueries() = default;
};

// The elaborator's answers, or null in a tool without them.
const ElaboratorQueries* elaborator_queries();
void set_elaborator_queries(const ElaboratorQueries* queries);
