// Statement records: the code stream that carries the bodies of design units
// between the tools. The stream is a sequence of unit sections, each a unit
// tag and its fields, ended by the tag UNIT_END_OF_STREAM. A statement list
// is its statement records in order, then the int STMT_LIST_END. Every field
// is an int of binary_records.h or, where marked, an operand (O), an
// expression tree (E), an operand list (L, operands then -1) or a choice list
// (C, elements then -1) in the operand encoding.
//
// A statement record is: int kind; int position; then the fields of the
// kind, in the order given at each kind below. The payload word each field
// fills in memory is given as pN.
#pragma once
#include <cstdint>
#include <cstdio>

#include "records.h"

struct range_t;

// Unit tags of the code stream.
enum unit_tag {
    UNIT_SUBPROGRAM_BODY = 21,  // int 0; O the subprogram; S its statements
    UNIT_PACKAGE_END = 22,      // end of a package or package body; nothing follows
    UNIT_ENTITY = 25,           // O the entity; S its statements
    UNIT_ARCHITECTURE = 26,     // O the architecture; S its statements
    UNIT_PACKAGE = 27,          // O the package
    UNIT_PACKAGE_BODY = 28,     // O the package body
    UNIT_END_OF_STREAM = 29     // ends the code stream
};

enum { STMT_LIST_END = -1 };

// Tag of each element of a waveform, conditional waveforms and selected
// waveforms; the lists end with -1 (a reader stops at any other tag). An
// if's arms carry STMT_IF (8) and a case's alternatives STMT_CASE_ALT (10).
enum { WAVE_ELEMENT_TAG = 5 };

// Statement kinds.
enum stmt_kind {
    STMT_WAIT = 1,              // L p0 sensitivity; E p1 condition; E p2 timeout
    STMT_ASSERT = 2,            // E p0 condition; E p1 report; E p2 severity
    STMT_REPORT = 3,            // E p0 report; E p1 severity
    STMT_SIGNAL_ASSIGN = 4,     // int p0 mechanism (0, 2 transport); E p1 reject; W p3; O p2 target
    STMT_VARIABLE_ASSIGN = 6,   // O p0 target; E p1 value
    STMT_PROCEDURE_CALL = 7,    // O p0 procedure; L p1 actuals
    STMT_IF = 8,                // E p0 condition; S p1; arms of p2 {8, E condition (-1 else), S}; -1
    STMT_CASE = 9,              // E p0 selector; O p1 its type; alternatives of p2 {10, C, S}; -1
    STMT_CASE_ALT = 10,         // tag of a case alternative, never a statement
    STMT_NEXT = 11,             // O p0 loop label; E p1 condition
    STMT_EXIT = 12,             // O p0 loop label; E p1 condition
    STMT_RETURN = 13,           // O p0 the value's type; E p1 value
    STMT_NULL = 14,             // nothing
    STMT_PROCESS = 16,          // O p0 process (43); L p1 sensitivity; S p2
    STMT_LOOP = 17,             // O p0 label (40); E p1 while; O p2 parameter; O p4 its subtype; S p5
    STMT_GENERATE = 18,         // as STMT_LOOP: O p0 generate; E p1 if-condition; O p2; O p4; S p5
    STMT_BLOCK = 19,            // O p0 block (29); O p1 instance (44) or none; S p2
    STMT_SUBPROGRAM_BODY = 21,  // O p0 subprogram; S p1 (written with position 0)
    STMT_COND_ASSIGN = 23,      // int p0 options; E p1 reject; CW p3; O p2 target
    STMT_SELECTED_ASSIGN = 24,  // int p0 options; E p2 reject; E p1 selector; O p4 its type; SW p5; O p3 target
    STMT_REMOVED = 30,          // nothing; made by the elaborator
    STMT_INSTANTIATION = 31,    // O the instance (44); L generic map; L port map; no payload kept
    STMT_INSTANCE_BINDING = 34, // O p0 binding block (29); O p1 architecture; L p0's port map
    STMT_INSTANCE_REF = 35      // O p0 architecture; L generic map; L port map; int name id
};

// Options of conditional and selected signal assignments, or-ed.
enum stmt_assign_option { ASSIGN_GUARDED = 1, ASSIGN_TRANSPORT = 2, ASSIGN_POSTPONED = 4 };
// Delay mechanism of a sequential signal assignment.
enum { DELAY_INERTIAL = 0, DELAY_TRANSPORT = 2 };

// Statement node. A statement list is a head node that holds no statement;
// its next is the first statement (null for an empty list).
struct stmt_t {
    int32_t kind;
    int32_t file;      // identifier id of the source file name; 0 in the analyzer
    int32_t line;
    word_t* payload;   // stmt_payload_words(kind) words, null when none
    int32_t unused;
    stmt_t* next;
};

// Payload word n of a statement as a pointer; null for a null statement or
// one without payload.
template <typename T = symbol_t>
T* word(const stmt_t* s, int n) {
    return s && s->payload ? reinterpret_cast<T*>(s->payload[n]) : nullptr;
}

// Three-word chain elements of if arms {condition, statements, next}, case
// alternatives {choices, statements, next}, waveforms {value, after, next},
// conditional waveforms {waveform, condition, next} and selected waveforms
// {waveform, choices, next}.
struct stmt_chain_t {
    void* first;
    void* second;
    stmt_chain_t* next;
};

namespace stmt_holds {
typedef symbol_t* SYM;
typedef expr_t* EXPR;
typedef list_cell_t* LIST;
typedef stmt_t* STMTS;
typedef stmt_chain_t* CHAIN;
typedef range_t* RANGE;
typedef int32_t INT;
}  // namespace stmt_holds

// For each line of statement_words.def: the word number as
// stmt_word::name, the reader name(s) (zero for a null statement or one
// without payload), the writer set_name(s, value) and the word itself as
// name_cell(s), for walks that may replace what it holds.
namespace stmt_word {
#define STMT_WORD(name, n, holds) const int name = n;
#include "statement_words.def"
#undef STMT_WORD
}  // namespace stmt_word

#define STMT_WORD(name, n, holds)                                                        \
    inline stmt_holds::holds name(const stmt_t* s) {                                     \
        return s && s->payload ? (stmt_holds::holds)s->payload[n] : 0;                   \
    }                                                                                    \
    inline void set_##name(stmt_t* s, stmt_holds::holds v) { s->payload[n] = (word_t)v; } \
    inline stmt_holds::holds& name##_cell(stmt_t* s) {                                   \
        return reinterpret_cast<stmt_holds::holds&>(s->payload[n]);                      \
    }
#include "statement_words.def"
#undef STMT_WORD

// How a field of a statement record is stored (statement_fields.def).
enum stmt_field_how : uint8_t {
    STMT_FIELD_INT,
    STMT_FIELD_OPERAND,
    STMT_FIELD_TREE,
    STMT_FIELD_LIST,
    STMT_FIELD_STMTS,
    STMT_FIELD_WAVEFORM,
    STMT_FIELD_COND_WAVEFORMS,
    STMT_FIELD_SELECT_WAVEFORMS,
    STMT_FIELD_IF_ARMS,
    STMT_FIELD_CASE_ALTS
};
struct stmt_field {
    stmt_field_how how;
    int8_t word;  // payload word
};
// The fields of a statement kind in file order; `own` is set for kinds
// whose fields their readers and writers handle on their own, and `count`
// is -1 for codes that are no statement kind.
struct stmt_record_layout {
    const stmt_field* fields;
    int count;
    int payload_words;
    bool own;
};
stmt_record_layout stmt_fields(int32_t kind);

// Payload words of a statement kind; 0 for kinds without payload and for
// codes that are no statement kind.
int32_t stmt_payload_words(int32_t kind);
// Kinds a statement reader accepts.
bool stmt_kind_readable(int32_t kind);
// Kinds the statement writer writes (component instantiations have their
// own writer).
bool stmt_kind_writable(int32_t kind);
// Tags a unit-section reader accepts.
bool unit_tag_ok(int32_t tag);

// The position field. In object files it is the bare line. In the
// elaborated design file it holds the file id in the high 16 bits and the
// line in the low 16, so both must be below STMT_POSITION_LIMIT there.
enum { STMT_POSITION_LIMIT = 65536 };
inline bool stmt_position_fits(int32_t file, int32_t line) {
    return file >= 0 && file < STMT_POSITION_LIMIT && line >= 0 && line < STMT_POSITION_LIMIT;
}
// Packs a position of the elaborated design file; check stmt_position_fits first.
inline int32_t stmt_position(int32_t file, int32_t line) { return (int32_t)(((uint32_t)file << 16) | (uint32_t)line); }
inline int32_t stmt_position_line(int32_t position) { return position & 0xFFFF; }
inline int32_t stmt_position_file(int32_t position) { return (int32_t)((uint32_t)position >> 16); }

// A zero-filled statement node with the payload of its kind.
stmt_t* new_stmt(int32_t kind, int32_t file, int32_t line);
// An empty statement list: a head node.
stmt_t* new_stmt_list();

// The common heads of the stream.
void write_unit_tag(FILE* f, int32_t tag);
void write_stmt_head(FILE* f, int32_t kind, int32_t position);
void write_list_end(FILE* f);
// Reads a statement kind or the list end; anything else is a damaged file
// (invalid_object_file).
int32_t read_stmt_kind();
// Reads a unit tag; an unknown one is a damaged file (invalid_object_file).
int32_t read_unit_tag();
