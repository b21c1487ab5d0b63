// The bodies of the object records whose code is a symbol kind, as a table
// (object_records.def) that the object file's writer, its reader and the
// developer dump all walk, so that the three agree field for field.
#pragma once
#include <cstdint>

#include "object_format.h"

enum record_field_how : uint8_t {
    FIELD_INT,
    FIELD_SYM,
    FIELD_REF,
    FIELD_EARLY_REF,
    FIELD_LIST,
    FIELD_CONFIG,
    FIELD_DECLS,
    FIELD_UNIT_DECLS,
    FIELD_DOUBLE,
    FIELD_NAME_NODE,
    FIELD_FORM2_EXPR,
    FIELD_SYM_OR_NAME
};

struct record_field {
    record_field_how how;
    int8_t word;       // payload word
    int16_t code = 0;  // record code of the object a FIELD_REF names
};

// The fields of a payload record in file order. `own` is set for kinds
// whose body has code of its own (no fields are listed); `count` is -1 for
// codes that are no payload record.
struct record_layout {
    const record_field* fields;
    int count;
    bool own;
};

record_layout payload_record_layout(int32_t code);

// The record code of the object that a field names, for the fields that
// name one: range, expression, interface element, context item, designator,
// operand cell, configuration item, name node.
int32_t record_field_code(const record_field& f);
