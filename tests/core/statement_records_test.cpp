// The shared vocabulary of the code stream: statement kinds, unit tags,
// payload sizes, positions and the heads that every writer and reader uses.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "binary_records.h"
#include "messages.h"
#include "records.h"
#include "statement_records.h"

namespace {

class StatementRecords : public ::testing::Test {
protected:
    void SetUp() override { error_count = 0; }
    void TearDown() override {
        if (object_stream) fclose(object_stream);
        object_stream = nullptr;
    }
    static std::string fatal_message(const std::function<void()>& action) {
        testing::internal::CaptureStdout();
        bool thrown = false;
        try {
            action();
        } catch (const fatal_exit&) {
            thrown = true;
        }
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(thrown) << printed;
        return printed.substr(0, printed.find('\n'));
    }
};

TEST_F(StatementRecords, KindsAndPayloadWords) {
    struct Case {
        int32_t kind;
        int32_t words;
        bool readable, writable;
    };
    const Case cases[] = {
        {1, 3, true, true},   {2, 3, true, true},   {3, 2, true, true},   {4, 4, true, true},
        {5, 0, false, false}, {6, 2, true, true},   {7, 2, true, true},   {8, 3, true, true},
        {9, 3, true, true},   {10, 0, false, false}, {11, 2, true, true}, {12, 2, true, true},
        {13, 2, true, true},  {14, 0, true, true},  {15, 0, false, false}, {16, 3, true, true},
        {17, 6, true, true},  {18, 6, true, true},  {19, 3, true, true},  {20, 0, false, false},
        {21, 2, true, true},  {22, 0, false, false}, {23, 4, true, true}, {24, 6, true, true},
        {25, 0, false, false}, {29, 0, false, false}, {30, 0, true, true}, {31, 0, true, false},
        {32, 0, false, false}, {33, 0, false, false}, {34, 3, true, true}, {35, 2, true, true},
        {36, 0, false, false}, {0, 0, false, false}, {-1, 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stmt_payload_words(c.kind), c.words) << c.kind;
        EXPECT_EQ(stmt_kind_readable(c.kind), c.readable) << c.kind;
        EXPECT_EQ(stmt_kind_writable(c.kind), c.writable) << c.kind;
    }
}

TEST_F(StatementRecords, NewNodesHaveTheirPayload) {
    stmt_t* s = new_stmt(STMT_LOOP, 3, 40);
    EXPECT_EQ(s->kind, STMT_LOOP);
    EXPECT_EQ(s->file, 3);
    EXPECT_EQ(s->line, 40);
    ASSERT_NE(s->payload, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->payload[i], 0);
    EXPECT_EQ(s->next, nullptr);
    EXPECT_EQ(new_stmt(STMT_NULL, 0, 1)->payload, nullptr);
    stmt_t* list = new_stmt_list();
    EXPECT_EQ(list->next, nullptr);
    EXPECT_EQ(list->payload, nullptr);
}

TEST_F(StatementRecords, Positions) {
    EXPECT_EQ(stmt_position(0, 17), 17);
    EXPECT_EQ(stmt_position(600, 65535), (600 << 16) | 65535);
    EXPECT_EQ(stmt_position_line(stmt_position(600, 12)), 12);
    EXPECT_EQ(stmt_position_file(stmt_position(65535, 12)), 65535);
    EXPECT_TRUE(stmt_position_fits(65535, 65535));
    EXPECT_FALSE(stmt_position_fits(65536, 1));
    EXPECT_FALSE(stmt_position_fits(1, 65536));
    EXPECT_FALSE(stmt_position_fits(1, -1));
}

// An if statement with then-part and else-part of null statements, as the
// analyzer writes it: 8, line, E c, s1, -1, 8, -1, s2, -1, -1. The condition
// here is the empty tree; a null statement costs eight bytes.
TEST_F(StatementRecords, IfStatementLayout) {
    FILE* f = tmpfile();
    write_stmt_head(f, STMT_IF, 7);
    write_int(f, -1);                  // E condition (empty tree here)
    write_stmt_head(f, STMT_NULL, 8);  // s1
    write_list_end(f);
    write_int(f, STMT_IF);             // the else arm
    write_int(f, -1);
    write_stmt_head(f, STMT_NULL, 10);  // s2
    write_list_end(f);
    write_list_end(f);                  // end of the arms
    write_list_end(f);                  // end of the enclosing list
    write_unit_tag(f, UNIT_END_OF_STREAM);
    fflush(f);
    EXPECT_EQ(ftell(f), 4 * 14);
    rewind(f);
    object_stream = f;

    EXPECT_EQ(read_stmt_kind(), STMT_IF);
    EXPECT_EQ(read_int(), 7);
    EXPECT_EQ(read_int(), -1);
    EXPECT_EQ(read_stmt_kind(), STMT_NULL);
    EXPECT_EQ(read_int(), 8);
    EXPECT_EQ(read_stmt_kind(), STMT_LIST_END);
    EXPECT_EQ(read_int(), STMT_IF);
    EXPECT_EQ(read_int(), -1);
    EXPECT_EQ(read_stmt_kind(), STMT_NULL);
    EXPECT_EQ(read_int(), 10);
    EXPECT_EQ(read_stmt_kind(), STMT_LIST_END);
    EXPECT_EQ(read_int(), -1);
    EXPECT_EQ(read_stmt_kind(), STMT_LIST_END);
    EXPECT_EQ(read_unit_tag(), UNIT_END_OF_STREAM);
}

// Each field of a statement record fills a word of its kind's payload, no
// two fields the same word: a name of the word table with a wrong number
// would write past the payload or over another field.
TEST_F(StatementRecords, FieldsFillDistinctWordsOfTheirPayload) {
    for (int32_t kind = 0; kind < 64; ++kind) {
        stmt_record_layout layout = stmt_fields(kind);
        if (layout.count <= 0) continue;
        EXPECT_EQ(layout.payload_words, stmt_payload_words(kind)) << kind;
        std::set<int> words;
        for (int i = 0; i < layout.count; ++i) {
            int word = layout.fields[i].word;
            EXPECT_GE(word, 0) << kind;
            EXPECT_LT(word, layout.payload_words) << kind;
            EXPECT_TRUE(words.insert(word).second) << "kind " << kind << " word " << word;
        }
    }
}

TEST_F(StatementRecords, NamedWordsReadWhatTheyWrite) {
    EXPECT_EQ(loop_statements(nullptr), nullptr);
    EXPECT_EQ(assign_options(new_stmt(STMT_NULL, 0, 0)), 0);  // no payload
    stmt_t* loop = new_stmt(STMT_LOOP, 0, 3);
    stmt_t* body = new_stmt_list();
    set_loop_statements(loop, body);
    set_loop_parameter_range(loop, nullptr);
    EXPECT_EQ(loop_statements(loop), body);
    EXPECT_EQ(loop->payload[stmt_word::loop_statements], reinterpret_cast<word_t>(body));
    // A walk replaces what a word holds through its cell.
    EXPECT_EQ(&loop_statements_cell(loop), reinterpret_cast<stmt_t**>(&loop->payload[stmt_word::loop_statements]));
    loop_statements_cell(loop) = nullptr;
    EXPECT_EQ(loop_statements(loop), nullptr);
    stmt_t* assign = new_stmt(STMT_SELECTED_ASSIGN, 0, 4);
    set_assign_options(assign, ASSIGN_GUARDED | ASSIGN_POSTPONED);
    EXPECT_EQ(assign_options(assign), ASSIGN_GUARDED | ASSIGN_POSTPONED);
    EXPECT_EQ(selected_assign_waveforms(assign), nullptr);
}

// A kind or tag that no writer makes comes from a damaged file.
TEST_F(StatementRecords, UnknownKindsAndTagsAreDamagedFiles) {
    const std::string damaged = "Error C0179 : Invalid object file";
    for (int32_t kind : {5, 10, 15, 20, 22, 25, 29, 32, 33, 36, 0, -2}) {
        if (object_stream) fclose(object_stream);
        object_stream = tmpfile();
        write_int(object_stream, kind);
        rewind(object_stream);
        EXPECT_EQ(fatal_message([] { read_stmt_kind(); }), damaged) << kind;
    }
    const std::set<int32_t> tags = {21, 22, 25, 26, 27, 28, 29};
    for (int32_t tag = -1; tag <= 31; ++tag) {
        if (object_stream) fclose(object_stream);
        object_stream = tmpfile();
        write_int(object_stream, tag);
        rewind(object_stream);
        if (tags.count(tag)) {
            EXPECT_EQ(read_unit_tag(), tag);
        } else {
            EXPECT_EQ(fatal_message([] { read_unit_tag(); }), damaged) << tag;
        }
    }
}

}  // namespace
