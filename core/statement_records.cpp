/*
 * Tells what a statement record looks like and handles the small fixed parts of the code stream.
 * The layout comes from stmt_fields, which expands statement_fields.def into a switch; payload
 * size, readability and node allocation all rest on its answer. The readers check a code against
 * the known ones and report a damaged file otherwise.
 */
#include "statement_records.h"

#include "binary_records.h"
#include "messages.h"

// The list is expanded inside the switch, so a kind entered twice there does not compile. The
// field arrays are static, so the returned pointer outlives the call.
stmt_record_layout stmt_fields(int32_t kind) {
    switch (kind) {
#define STATEMENT(kind, words, ...)                                       \
    case kind: {                                                          \
        static const stmt_field fields[] = {__VA_ARGS__};                 \
        return {fields, (int)(sizeof fields / sizeof *fields), words, false}; \
    }
#define STATEMENT_NONE(kind) \
    case kind:               \
        return {nullptr, 0, 0, false};
#define STATEMENT_OWN(kind, words) \
    case kind:                     \
        return {nullptr, 0, words, true};
#include "statement_fields.def"
#undef STATEMENT
#undef STATEMENT_NONE
#undef STATEMENT_OWN
    default:
        // The count is -1 rather than 0 because a kind without fields, or with its own reader, has
        // count 0 and is still readable.
        return {nullptr, -1, 0, false};
    }
}

int32_t stmt_payload_words(int32_t kind) { return stmt_fields(kind).payload_words; }

// Component instantiations have their own writer.
bool stmt_kind_writable(int32_t kind) { return kind != STMT_INSTANTIATION && stmt_kind_readable(kind); }

bool stmt_kind_readable(int32_t kind) { return stmt_fields(kind).count >= 0; }

bool unit_tag_ok(int32_t tag) {
    switch (tag) {
    case UNIT_SUBPROGRAM_BODY: case UNIT_PACKAGE_END: case UNIT_ENTITY: case UNIT_ARCHITECTURE:
    case UNIT_PACKAGE: case UNIT_PACKAGE_BODY: case UNIT_END_OF_STREAM:
        return true;
    default:
        return false;
    }
}

stmt_t* new_stmt(int32_t kind, int32_t file, int32_t line) {
    stmt_t* s = static_cast<stmt_t*>(alloc_node(sizeof(stmt_t)));
    s->kind = kind;
    s->file = file;
    s->line = line;
    int32_t words = stmt_payload_words(kind);
    // Without payload words the pointer stays null, which the word accessors read as zero; the
    // setters need a payload.
    if (words > 0) s->payload = static_cast<word_t*>(alloc_node(words * (int32_t)sizeof(word_t)));
    return s;
}

stmt_t* new_stmt_list() { return static_cast<stmt_t*>(alloc_node(sizeof(stmt_t))); }

void write_unit_tag(FILE* f, int32_t tag) { write_int(f, tag); }

void write_stmt_head(FILE* f, int32_t kind, int32_t position) {
    write_int(f, kind);
    write_int(f, position);
}

void write_list_end(FILE* f) { write_int(f, STMT_LIST_END); }

int32_t read_stmt_kind() {
    int32_t kind = read_int();
    // The list end is let through first, since it has no layout and would fail the readable test.
    if (kind != STMT_LIST_END && !stmt_kind_readable(kind)) invalid_object_file();
    return kind;
}

int32_t read_unit_tag() {
    int32_t tag = read_int();
    if (!unit_tag_ok(tag)) invalid_object_file();
    return tag;
}
