// The record codes of the object file: exactly the codes a writer may write
// and a reader must accept, and which library-level declarations become
// unit headers or predefined references.
#include <gtest/gtest.h>

#include <set>

#include "object_format.h"

namespace {

// Walks a span wider than the accepted codes, so both edges are checked: -2 and 66 must be
// refused, 2 and 65 accepted, and the gaps listed in the set, such as 14, refused.
TEST(ObjectFormat, RecordCodes) {
    const std::set<int32_t> never = {0, 1, 14, 21, 22, 23, 24, 33, 35, 36, 52, 58, 59, 60, 61, 62, 63};
    for (int32_t code = -2; code <= 70; ++code) {
        bool expected = code >= 2 && code <= 65 && !never.count(code);
        EXPECT_EQ(object_record_code_ok(code), expected) << code;
    }
    const std::set<int32_t> not_payload = {12, 45, 46, 47, 48, 49, 50, 51, 55, 57, 64, 65};
    for (int32_t code = 2; code <= 65; ++code) {
        // Payload codes are checked within the accepted codes only; nothing is asserted about a
        // gap such as 14. Codes 12 and 47 are valid records that must not count as payloads.
        if (object_record_code_ok(code)) {
            EXPECT_EQ(payload_record_code_ok(code), !not_payload.count(code)) << code;
        }
    }
    EXPECT_FALSE(object_record_code_ok(OBJECT_END_OF_RECORDS));
}

TEST(ObjectFormat, UnitsAndPredefinedReferences) {
    struct Case {
        int32_t kind, name;
        bool unit, predefined;
    };
    // Neither kind nor name decides alone: an entity named 501 is a unit and one named 126 is not,
    // while a constant named 126 is a predefined reference.
    const Case cases[] = {
        {SK_ENTITY, 501, true, false},        {SK_ARCHITECTURE, 502, true, false},
        {SK_CONFIGURATION, 503, true, false}, {SK_PACKAGE, 504, true, false},
        {SK_ENTITY, 126, false, false},       {SK_PACKAGE, 126, false, false},
        {SK_PACKAGE, 289, false, false},      {SK_PACKAGE, 318, false, false},
        {SK_LIBRARY, 328, false, false},      {SK_LIBRARY, 329, false, false},
        {SK_SUBPROGRAM, 316, false, true},    {SK_CONSTANT, 126, false, true},
        {SK_SIGNAL, 328, false, false},       {SK_VARIABLE, 500, false, false},
        {SK_COMPONENT, 499, false, true},     {SK_ENTITY, 27, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_unit_declaration(c.kind, c.name), c.unit) << c.kind << " " << c.name;
        EXPECT_EQ(is_library_level_predefined(c.kind, c.name), c.predefined) << c.kind << " " << c.name;
    }
    // The highest object number must fit in 24 bits, that is, stay below 16777216.
    EXPECT_LT(OBJECT_NUMBER_LIMIT - 1, 1 << 24);
}

}  // namespace
