/*
 * Turns the entries of object_records.def into a switch that gives the field list for a payload
 * record code, and tells which record code a reference field leads to.
 */
#include "object_records.h"

#include "payload_access.h"

record_layout payload_record_layout(int32_t code) {
    switch (code) {
// The array is static, so the returned layout can go on pointing at it after the call.
#define OBJECT_RECORD(kind, ...)                               \
    case kind: {                                               \
        static const record_field fields[] = {__VA_ARGS__};    \
        return {fields, (int)(sizeof fields / sizeof *fields), false}; \
    }
#define OBJECT_RECORD_OWN(kind) \
    case kind:                  \
        return {nullptr, 0, true};
#include "object_records.def"
#undef OBJECT_RECORD
#undef OBJECT_RECORD_OWN
    default:
        return {nullptr, -1, false};
    }
}

int32_t record_field_code(const record_field& f) {
    switch (f.how) {
    case FIELD_REF: case FIELD_EARLY_REF: return f.code;
    case FIELD_LIST: return REC_OPERAND_CELL;
    case FIELD_CONFIG: return REC_CONFIG_ITEM;
    case FIELD_NAME_NODE: return REC_NAME;
    case FIELD_FORM2_EXPR: return REC_EXPRESSION;
    default: return 0;
    }
}

// A kind with `own` set has count 0, so it passes too.
bool payload_record_code_ok(int32_t code) { return payload_record_layout(code).count >= 0; }
