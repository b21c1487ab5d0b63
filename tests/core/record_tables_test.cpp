// The tables of payload words, object records and statement records stay
// inside the payloads they describe: a field whose word lies past the end of
// its kind's payload would read or write the next heap block.
#include <gtest/gtest.h>

#include "object_records.h"
#include "payload_access.h"
#include "statement_records.h"
#include "static_values.h"

namespace {

TEST(RecordTables, ObjectRecordFieldsLieInsideTheirPayloads) {
    init_memory();
    int layouts = 0;
    for (int32_t code = 0; code < SK_KIND_COUNT; ++code) {
        record_layout layout = payload_record_layout(code);
        if (layout.count < 0) continue;
        ++layouts;
        EXPECT_GT(payload_words[code], 0) << code;
        for (int i = 0; i < layout.count; ++i) {
            const record_field& f = layout.fields[i];
            int last = f.word + (f.how == FIELD_DOUBLE ? 1 : 0);
            // Word 0 holds the payload's object number.
            EXPECT_GE(f.word, 1) << "kind " << code << " field " << i;
            EXPECT_LT(last, payload_words[code]) << "kind " << code << " field " << i;
        }
    }
    EXPECT_EQ(layouts, 37);
}

TEST(RecordTables, StatementFieldsLieInsideTheirPayloads) {
    int kinds = 0;
    for (int32_t kind = -1; kind < 40; ++kind) {
        stmt_record_layout layout = stmt_fields(kind);
        if (layout.count < 0) {
            EXPECT_FALSE(stmt_kind_readable(kind)) << kind;
            continue;
        }
        ++kinds;
        EXPECT_TRUE(stmt_kind_readable(kind)) << kind;
        EXPECT_EQ(stmt_payload_words(kind), layout.payload_words) << kind;
        bool seen[8] = {};
        for (int i = 0; i < layout.count; ++i) {
            int w = layout.fields[i].word;
            EXPECT_LT(w, layout.payload_words) << "kind " << kind << " field " << i;
            EXPECT_FALSE(seen[w]) << "kind " << kind << " stores word " << w << " twice";
            seen[w] = true;
        }
    }
    EXPECT_EQ(kinds, 23);
}

TEST(RecordTables, NamedAccessorsReadAndWriteTheirWords) {
    init_memory();
    symbol_t* subprogram = new_symbol(SK_SUBPROGRAM);
    set_subprogram_signature_key(subprogram, 1234);
    EXPECT_EQ(subprogram->payload[payload_word::subprogram_signature_key], 1234);
    EXPECT_EQ(subprogram_signature_key(subprogram), 1234);
    symbol_t* subtype = new_symbol(SK_SUBTYPE);
    set_subtype_base(subtype, subprogram);
    EXPECT_EQ(word(subtype, 1), subprogram);
    EXPECT_EQ(subtype_base(subtype), subprogram);
    // The cell is the word itself: what a walk writes through it is read back.
    EXPECT_EQ(&subtype_constraint_cell(subtype),
              reinterpret_cast<range_t**>(&subtype->payload[payload_word::subtype_constraint]));
    subtype_resolution_cell(subtype) = subprogram;
    EXPECT_EQ(subtype_resolution(subtype), subprogram);
}

// The accessors by number serve code that walks records it may not have:
// a null record, or a symbol or statement of a kind without payload, reads
// as null instead of being dereferenced.
TEST(RecordTables, AccessorsByNumberReadNullForAbsentRecords) {
    init_memory();
    symbol_t* plain = new_symbol(SK_PLAIN_TYPE);
    ASSERT_EQ(plain->payload, nullptr);
    EXPECT_EQ(word(plain, 1), nullptr);
    EXPECT_EQ(word(static_cast<symbol_t*>(nullptr), 1), nullptr);
    EXPECT_EQ(word_at(static_cast<word_t*>(nullptr), 2), nullptr);
    stmt_t empty = {};
    EXPECT_EQ(word(&empty, 0), nullptr);
    EXPECT_EQ(word(static_cast<stmt_t*>(nullptr), 0), nullptr);

    word_t cell[4] = {};
    set_word(cell, 2, plain);
    EXPECT_EQ(word_at(cell, 2), plain);
    symbol_t* constant = new_symbol(SK_CONSTANT);
    value_payload(constant)->type = plain;
    EXPECT_EQ(word(constant, 8), plain);
}

}  // namespace
