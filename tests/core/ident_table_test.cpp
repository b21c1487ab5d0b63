// Identifier table: interning, fixed ids, texts of ids and token names.
#include "ident_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.h"

namespace {

// Each test starts from a freshly built table: no name of an earlier test is left, and the first
// new name gets id 501. Tests may therefore state ids as plain numbers.
class IdentTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_memory();
        init_predefined_names();
    }
};

// print_token writes to stdout, so the capture has to start before the call. Fetching the text
// also ends the capture, which leaves the next call free to start its own.
std::string printed_token(int32_t code) {
    testing::internal::CaptureStdout();
    print_token(code);
    return testing::internal::GetCapturedStdout();
}

TEST_F(IdentTableTest, ReservedWordsInternCaseInsensitively) {
    for (const char* text : {"ABS", "abs", "Abs"}) {
        // Both outputs start at -1, so a call that left one of them unset would fail the checks
        // below.
        int32_t cls = -1, id = -1;
        intern_name(text, &cls, &id);
        EXPECT_EQ(cls, IDENT_RESERVED) << text;
        EXPECT_EQ(id, ID_ABS) << text;
    }
}

TEST_F(IdentTableTest, FixedNamesHaveTheirIdsAndClasses) {
    struct Case {
        const char* text;
        int32_t id;
        int32_t cls;
    };
    // The spelling matters here: ident_name must give back exactly the listed text, such as "TRUE"
    // in capitals and "boolean" in small letters.
    const std::vector<Case> cases = {
        {"array", 6, IDENT_RESERVED},      {"base", 30, IDENT_NAME},          {"rightof", 40, IDENT_NAME},
        {"abs", 41, IDENT_RESERVED},       {"architecture", 47, IDENT_RESERVED}, {"end", 63, IDENT_RESERVED},
        {"others", 92, IDENT_RESERVED},    {"xor", 119, IDENT_RESERVED},      {"range", 123, IDENT_RESERVED},
        {"boolean", 131, IDENT_NAME},      {"character", 133, IDENT_NAME},    {"NUL", 134, IDENT_NAME},
        {"USP", 165, IDENT_NAME},          {"DEL", 261, IDENT_NAME},          {"severity_level", 262, IDENT_NAME},
        {"TRUE", 271, IDENT_NAME},         {"FAILURE", 276, IDENT_NAME},      {"hr", 284, IDENT_NAME},
        {"guard", 288, IDENT_NAME},        {"standard", 289, IDENT_NAME},     {"reverse_range", 291, IDENT_NAME},
        {"side", 306, IDENT_NAME},         {"width", 309, IDENT_NAME},        {"value", 320, IDENT_NAME},
        {"l", 322, IDENT_NAME},            {"std", 329, IDENT_NAME},          {"deallocate", 332, IDENT_NAME},
        {"pure", 333, IDENT_RESERVED},     {"xnor", 348, IDENT_RESERVED},     {"delay_length", 349, IDENT_NAME},
        {"ascending", 352, IDENT_NAME},    {"foreign", 359, IDENT_NAME},      {"C128", 362, IDENT_NAME},
        {"C159", 393, IDENT_NAME},         {"qn_run_init", 496, IDENT_NAME},  {"qn_sim", 497, IDENT_NAME},
    };
    for (const Case& c : cases) {
        int32_t cls = -1, id = -1;
        intern_name(c.text, &cls, &id);
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ(cls, c.cls) << c.text;
        EXPECT_STREQ(ident_name(c.id), c.text);
    }
    // Interning a fixed name finds the entry made by init_predefined_names. A second entry would
    // have moved the counter.
    EXPECT_EQ(name_counter, FIRST_FREE_ID - 1) << "fixed names must not take new ids";
}

TEST_F(IdentTableTest, NewNamesAreNumberedFrom501AndKeepTheirFirstSpelling) {
    EXPECT_EQ(intern_name_id("Foo"), 501);
    EXPECT_EQ(intern_name_id("FOO"), 501);
    // "FOO" found the entry of "Foo" and used up no number, so the next new name gets 502 and not
    // 503.
    EXPECT_EQ(intern_name_id("bar"), 502);
    EXPECT_STREQ(ident_name(501), "Foo");
    int32_t cls = -1, id = -1;
    intern_name("foo", &cls, &id);
    EXPECT_EQ(cls, IDENT_NAME);
}

TEST_F(IdentTableTest, ExtendedIdentifiersCompareExactly) {
    // The hash folds case even between backslashes, so both spellings land in one bucket. The
    // differing ids below must come from the text comparison, not from the hash.
    EXPECT_EQ(name_hash("\\Foo\\"), name_hash("\\FOO\\"));
    int32_t a = intern_name_id("\\Foo\\");
    int32_t b = intern_name_id("\\FOO\\");
    int32_t plain = intern_name_id("Foo");
    EXPECT_NE(a, b);
    EXPECT_NE(a, plain);
    EXPECT_EQ(intern_name_id("\\Foo\\"), a);
    EXPECT_STREQ(ident_name(b), "\\FOO\\");
}

TEST_F(IdentTableTest, GetNameIdNeverMakesAnEntry) {
    // 0 is the answer for an unknown name. The unchanged counter shows that asking took no id,
    // which is the difference from intern_name_id.
    EXPECT_EQ(get_name_id("never_seen"), 0);
    EXPECT_EQ(find_name("never_seen"), nullptr);
    EXPECT_EQ(name_counter, FIRST_FREE_ID - 1);
    EXPECT_EQ(get_name_id("ENTITY"), ID_ENTITY);
}

TEST_F(IdentTableTest, LastEnteredMatchWins) {
    // define_name takes the id from its caller and does not look for an existing entry. Both
    // entries stay in the bucket, and the lookup meets the later one, 601, first.
    define_name(IDENT_NAME, "twice", 600);
    define_name(IDENT_NAME, "TWICE", 601);
    EXPECT_EQ(get_name_id("twice"), 601);
}

TEST_F(IdentTableTest, ManyNamesOfOnePatternKeepTheirOwnIds) {
    // "s12" and "s21" share a bucket; thousands of such names fill a few.
    std::vector<int32_t> ids;
    for (int i = 0; i < 3000; ++i) ids.push_back(intern_name_id(("s" + std::to_string(i)).c_str()));
    // The names were entered with a small "s" and are looked up with a capital one, so each lookup
    // has to fold case while telling many bucket neighbours apart.
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(get_name_id(("S" + std::to_string(i)).c_str()), ids[i]) << i;
    EXPECT_EQ(get_name_id("s3000"), 0);
}

TEST_F(IdentTableTest, OnlyTheTextsOwnBucketIsSearched) {
    // The entry is put one bucket away from where its text hashes to. The modulo keeps the number
    // in range when the hash is the last bucket.
    insert_name(IDENT_NAME, "elsewhere", 700, (name_hash("elsewhere") + 1) % IDENT_BUCKETS);
    EXPECT_EQ(find_name("elsewhere"), nullptr);
    define_name(IDENT_NAME, "elsewhere", 701);
    EXPECT_EQ(get_name_id("ELSEWHERE"), 701);
}

TEST_F(IdentTableTest, ExtendedNamesFoldWhenTheRulesSaySo) {
    int32_t a = intern_name_id("\\Foo\\");
    EXPECT_EQ(get_name_id("\\FOO\\"), 0);
    // The rule is applied at lookup time: the entry was made before the switch, and its other
    // spelling is found as soon as folding is on.
    ident_table_rules.fold_extended_names = true;
    EXPECT_EQ(get_name_id("\\FOO\\"), a);
    // The rules outlive this test, so the setting is put back. A failed EXPECT does not return, so
    // this line is still reached.
    ident_table_rules.fold_extended_names = false;
}

TEST_F(IdentTableTest, HashFoldsCaseAndTakesBytesUnsigned) {
    // 65 is the code of the capital letter; folding goes to upper case, as "a" would give 97.
    EXPECT_EQ(name_hash("A"), 65);
    EXPECT_EQ(name_hash("abc"), name_hash("ABC"));
    // 0xE9 + 0xFF taken as unsigned bytes: 233 + 255 = 488.
    EXPECT_EQ(name_hash("\xE9\xFF"), 488);
    // 5000 bytes of 255 add up to 1,275,000, so the result must be brought into the bucket range.
    // Taken as signed, each byte would count as -1 and the sum would be negative.
    std::string long_latin1(5000, '\xFF');
    int32_t h = name_hash(long_latin1.c_str());
    EXPECT_GE(h, 0);
    EXPECT_LT(h, IDENT_BUCKETS);
    // Non-ASCII letters are not folded.
    EXPECT_NE(intern_name_id("\\\xE9\\"), intern_name_id("\\\xC9\\"));
}

TEST_F(IdentTableTest, TextsOfIdsWithoutEntry) {
    struct Case {
        int32_t id;
        const char* text;
    };
    // Operators and some type names have a text although no entry carries their id. Other ids,
    // even 9999 far above those in use, give "unknown" instead of failing.
    const std::vector<Case> cases = {
        {3, "*"},   {7, "="},   {9, "<"},   {10, ">"},  {12, "&"},        {14, "+"},     {15, "-"},
        {16, "/"},  {22, "**"}, {26, "/="}, {27, ">="}, {28, "<="},       {127, "integer"}, {128, "real"},
        {130, "string"}, {126, "unknown"}, {287, "unknown"}, {200, "unknown"}, {9999, "unknown"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ident_name(c.id), c.text) << c.id;
}

TEST_F(IdentTableTest, PrintTokenTexts) {
    // Gives id 501 a text for the "[Foo]" case below.
    intern_name_id("Foo");
    struct Case {
        int32_t code;
        const char* printed;
    };
    // Token texts differ from ident_name in places: 287 prints as "[range]" here but is "unknown"
    // there. Several codes share "[STRING]", and 493 is printed without brackets.
    const std::vector<Case> cases = {
        {0, "[(]"},     {1, "[)]"},   {4, "[|]"},         {5, "[;]"},   {6, "[array]"},
        {8, "[:]"},     {13, "[']"},  {17, "[REAL NUMBER]"}, {18, "[INTEGER NUMBER]"},
        {19, "[NAME]"}, {20, "[\"]"}, {21, "[=>]"},       {23, "[:=]"}, {24, "[UNKNOWN]"},
        {25, "[END OF FILE]"}, {29, "[<>]"}, {47, "[architecture]"}, {120, "[STRING]"},
        {121, "[STRING]"}, {122, "[STRING]"}, {124, "[STRING]"}, {269, "[STRING]"},
        {125, "[COMMENT]"}, {287, "[range]"}, {123, "[range]"}, {493, "a character"},
        {501, "[Foo]"}, {350, "[unknown]"},
    };
    for (const Case& c : cases) EXPECT_EQ(printed_token(c.code), c.printed) << c.code;
}

TEST_F(IdentTableTest, CharacterIdsCoverAllCodes) {
    // The ids form two runs. Codes 0 to 127 start at 134, so 'A' (65) is 134 + 65 = 199 and 127 is
    // 261. Codes from 128 start again at 362, because 262 onwards belongs to other fixed names
    // such as severity_level; 159 is thus 362 + 31 = 393.
    EXPECT_EQ(character_id(0), 134);
    EXPECT_EQ(character_id('A'), 199);
    EXPECT_EQ(character_id(127), ID_DEL);
    EXPECT_EQ(character_id(128), ID_C128);
    EXPECT_EQ(character_id(159), ID_C159);
    EXPECT_EQ(character_id(160), 394);
    EXPECT_EQ(character_id(255), ID_LAST_CHARACTER);
}

TEST_F(IdentTableTest, InitEmptiesTheTableAndResetsTheCounter) {
    intern_name_id("first");
    // A second call without init_memory is enough to drop "first" and to hand out 501 again.
    init_predefined_names();
    EXPECT_EQ(get_name_id("first"), 0);
    EXPECT_EQ(intern_name_id("second"), 501);
}

}  // namespace
