// Access to the payload words of symbols: named accessors generated from
// the table in payload_words.def, and the one generic accessor by word
// number for code that walks payloads by number.
#pragma once
#include "records.h"

struct scope_t;
struct range_t;
struct value_t;
struct aggregate_element_t;
struct index_cell_t;
struct use_t;
struct library_t;

// Word n of a symbol's payload as a pointer; null for a null symbol or one
// without payload.
template <typename T = symbol_t>
T* word(const symbol_t* s, int n) {
    return s && s->payload ? reinterpret_cast<T*>(s->payload[n]) : nullptr;
}
inline void set_word(symbol_t* s, int n, const void* p) { s->payload[n] = reinterpret_cast<word_t>(p); }

// Word n of a bare word record (a payload, a chain cell) as a pointer; null
// for a null record.
template <typename T = symbol_t>
T* word_at(const word_t* w, int n) {
    return w ? reinterpret_cast<T*>(w[n]) : nullptr;
}
inline void set_word(word_t* w, int n, const void* p) { w[n] = reinterpret_cast<word_t>(p); }

// The payload of an enumeration literal, constant or generic (kinds 3, 16
// and 39): a static value record.
inline value_t* value_payload(const symbol_t* s) { return reinterpret_cast<value_t*>(s->payload); }

namespace payload_holds {
typedef symbol_t* SYM;
typedef expr_t* EXPR;
typedef list_cell_t* LIST;
typedef scope_t* SCOPE;
typedef range_t* RANGE;
typedef word_t* WORDS;
typedef aggregate_element_t* ELEMENTS;
typedef index_cell_t* INDEXES;
typedef use_t* USES;
typedef library_t* LIBRARIES;
typedef int32_t INT;
typedef int32_t NAME;
}  // namespace payload_holds

// For each line of the table: the word number as payload_word::name, the
// reader name(s), the writer set_name(s, value) and the word itself as
// name_cell(s), for walks that may replace what it holds.
namespace payload_word {
#define PAYLOAD_WORD(name, n, holds) const int name = n;
#include "payload_words.def"
#undef PAYLOAD_WORD
// Word 0 of a payload that an object file stores: its object number there
// (0 until numbered). The name kinds keep their prefix in it instead.
const int object_number = 0;
// The value of a physical unit (kinds 5 and 6) in base units: a double in
// words 2 and 3, read and written with payload_double.
const int unit_value = 2;
}  // namespace payload_word

#define PAYLOAD_WORD(name, n, holds)                                                     \
    inline payload_holds::holds name(const symbol_t* s) {                                \
        return s && s->payload ? (payload_holds::holds)s->payload[n] : 0;                \
    }                                                                                    \
    inline void set_##name(symbol_t* s, payload_holds::holds v) { s->payload[n] = (word_t)v; } \
    inline payload_holds::holds& name##_cell(symbol_t* s) {                              \
        return reinterpret_cast<payload_holds::holds&>(s->payload[n]);                   \
    }
#include "payload_words.def"
#undef PAYLOAD_WORD
