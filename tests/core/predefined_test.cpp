// The predefined environment: the printed STANDARD and TEXTIO against
// checked-in listings for both language modes, signature keys, the
// language-mode differences and the library-level setup after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include "ident_table.h"
#include "lookup.h"
#include "messages.h"
#include "object_header.h"
#include "payload_access.h"
#include "predefined.h"
#include "predefined_listing.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

namespace {

// Checks the predefined environment by building it afresh and then inspecting it through scope
// searches, name lookups and raw payload words. Memory, names, scopes, the language mode and the
// error count are all globals, so each test starts with start_environment, and tests covering both
// modes call it again for each one. Symbols obtained before such a restart must not be used after
// it. The argument becomes vhdl93: 1 selects VHDL-93 and 0 selects VHDL-87.
void start_environment(int mode) {
    init_memory();
    init_predefined_names();
    error_count = 0;
    // The mode has to be set before build_standard, whose declarations depend on it: DELAY_LENGTH,
    // for example, is found only with mode 1.
    vhdl93 = mode;
    init_scopes();
    build_standard();
}

// Valid for package symbols only; in other kinds word 1 means something else, such as the literal
// list of an enumeration type.
scope_t* scope_of(symbol_t* package) { return reinterpret_cast<scope_t*>(package->payload[1]); }

class PredefinedTest : public ::testing::Test {
protected:
    // The loops over both modes end with mode 0, so the global is put back to 1 for whatever test
    // runs next in the process.
    void TearDown() override { vhdl93 = 1; }
};

// A file that cannot be opened gives an empty string, so a missing listing shows up as a mismatch,
// since the printed text always has its headings.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ModeCase {
    int mode;
    const char* expected_file;
};

TEST_F(PredefinedTest, ListingMatchesTheExpectedFileInEachMode) {
    const ModeCase cases[] = {{1, "predefined_vhdl93.txt"}, {0, "predefined_vhdl87.txt"}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.expected_file);
        start_environment(c.mode);
        std::string actual = listing::predefined_environment_text(library_frame->scope);
        std::string expected = read_file(std::string(TESTS_SOURCE_DIR) + "/core/expected/" + c.expected_file);
        // The full text is written to the working directory only on a mismatch, where it can be
        // compared with the checked-in listing.
        if (actual != expected) {
            std::ofstream(std::string(c.expected_file) + ".actual") << actual;
        }
        EXPECT_EQ(expected, actual) << "actual listing written to " << c.expected_file << ".actual";
        EXPECT_EQ(error_count, 0);
    }
}

// Every predefined signature key names exactly one subprogram.
struct KeyCase {
    const char* name;   // null: a fixed id
    int32_t id;
    // Keys run downwards from here: a count of 16 covers first_key to first_key - 15.
    int32_t first_key;
    int32_t count;
    bool vhdl93_only;
};

TEST_F(PredefinedTest, EverySignatureKeyFindsExactlyOneSubprogram) {
    const KeyCase cases[] = {
        {nullptr, ID_NOW, KEY_NOW, 1, false},
        {nullptr, ID_READLINE, KEY_TEXTIO_READLINE, 1, false},
        {nullptr, ID_READ, KEY_TEXTIO_READ_FIRST, 16, false},
        {nullptr, ID_WRITELINE, KEY_TEXTIO_WRITELINE, 1, false},
        {nullptr, ID_WRITE, KEY_TEXTIO_WRITE_FIRST, 8, false},
        {nullptr, ID_ENDLINE, KEY_TEXTIO_ENDLINE, 1, false},
        {nullptr, ID_READ, KEY_READ, 2, false},
        {nullptr, ID_WRITE, KEY_WRITE, 1, false},
        {nullptr, ID_ENDFILE, KEY_ENDFILE, 1, false},
        {nullptr, ID_DEALLOCATE, KEY_DEALLOCATE, 1, false},
        {"FILE_CLOSE", 0, KEY_FILE_CLOSE, 1, true},
        {"FILE_OPEN", 0, KEY_FILE_OPEN, 2, true},
        {nullptr, ID_IMAGE, KEY_IMAGE, 1, true},
        {nullptr, ID_VALUE, KEY_VALUE, 1, true},
        {nullptr, TO_INTEGER_CONVERSION_ID, KEY_TO_INTEGER, 1, false},
        {nullptr, TO_REAL_CONVERSION_ID, KEY_TO_REAL, 1, false},
        {nullptr, ID_QN_RUN_INIT, KEY_QN_RUN_INIT, 1, false},
        {nullptr, ID_QN_SIM, KEY_QN_SIM, 1, false},
    };
    for (int mode : {1, 0}) {
        start_environment(mode);
        // Both packages are opened because READ and WRITE are overloaded across them, and the
        // table expects keys from either one under the same id.
        push_use_scope(scope_of(standard_package), standard_package);
        push_use_scope(scope_of(textio_package), textio_package);
        std::set<int32_t> keys_seen;
        for (const KeyCase& c : cases) {
            // Names without a fixed id are resolved after start_environment, so the id belongs to
            // the mode being tested.
            int32_t id = c.name ? get_name_id(c.name) : c.id;
            for (int32_t i = 0; i < c.count; ++i) {
                int32_t key = c.first_key - i;
                SCOPED_TRACE("mode " + std::to_string(mode) + " key " + std::to_string(key));
                int found = 0;
                start_lookup(id);
                // The whole overload set is walked so that duplicates are counted as well. The
                // kind is tested before word 5, which holds a signature key only in a subprogram.
                while (symbol_t* s = next_lookup(id))
                    if (s->kind == SK_SUBPROGRAM && s->payload[5] == key) ++found;
                EXPECT_EQ(found, (c.vhdl93_only && !mode) ? 0 : 1);
                if (found) {
                    EXPECT_NE(lookup_subprogram(id, key), nullptr);
                    // Insertion fails if two table rows lead to the same key, which the count per
                    // row could not reveal.
                    EXPECT_TRUE(keys_seen.insert(key).second);
                }
            }
        }
        // -29 and the VITAL keys -40 to -44 are assigned to nothing here.
        for (int32_t key : {-29, -40, -41, -42, -43, -44}) EXPECT_EQ(keys_seen.count(key), 0u);
        // The counts in the table add up to 42; the VHDL-93 rows contribute 1 + 2 + 1 + 1 = 5,
        // leaving 37 in the older mode.
        EXPECT_EQ(keys_seen.size(), mode ? 42u : 37u);
    }
}

TEST_F(PredefinedTest, LanguageModesDiffer) {
    struct Case {
        int mode;
        int32_t characters;
        int32_t vital0;
        int32_t vital1;
        bool file_open_names;
        const char* now_result;
    };
    // The two VITAL ids are pinned as numbers, 14 lower in VHDL-87, so a change that shifts the id
    // numbering fails here.
    const Case cases[] = {{1, 256, 515, 516, true, "delay_length"}, {0, 128, 501, 502, false, "time"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        start_environment(c.mode);
        symbol_t* character = find_in_scope(scope_of(standard_package), ID_CHARACTER);
        int32_t count = 0;
        for (auto* cell = word<list_cell_t>(character, 1); cell; cell = cell->next) ++count;
        EXPECT_EQ(count, c.characters);
        EXPECT_EQ(vital_level0_id, c.vital0);
        EXPECT_EQ(vital_level1_id, c.vital1);
        EXPECT_EQ(get_name_id("FILE_OPEN_KIND") != 0, c.file_open_names);
        symbol_t* now = find_in_scope(scope_of(standard_package), ID_NOW);
        ASSERT_NE(now, nullptr);
        // Word 4 is the result type. VHDL-87 has no DELAY_LENGTH, so NOW returns TIME there.
        EXPECT_STREQ(ident_name(word(now, 4)->name), c.now_result);
        for (int32_t id : {ID_ASCENDING, ID_IMAGE, ID_DRIVING, ID_PATH_NAME, ID_DELAY_LENGTH})
            EXPECT_EQ(find_in_scope(scope_of(standard_package), id) != nullptr, c.mode == 1) << id;
        for (int32_t id : {ID_FOREIGN, ID_READ, ID_WRITE, ID_ENDFILE, ID_DEALLOCATE})
            EXPECT_NE(find_in_scope(scope_of(standard_package), id), nullptr) << id;
    }
}

TEST_F(PredefinedTest, UpperCharactersUseTheirFixedIds) {
    start_environment(1);
    symbol_t* character = find_in_scope(scope_of(standard_package), ID_CHARACTER);
    std::vector<symbol_t*> literals;
    for (auto* cell = word<list_cell_t>(character, 1); cell; cell = cell->next) literals.push_back(cell->elem);
    // A fatal assertion, because the fixed indexes up to 255 below would otherwise run past the
    // vector.
    ASSERT_EQ(literals.size(), 256u);
    EXPECT_EQ(literals[0]->name, ID_NUL);
    EXPECT_EQ(literals[127]->name, ID_DEL);
    // The upper half starts at 128 + 234 = 362, the same offset that id_text subtracts.
    EXPECT_EQ(literals[128]->name, 362);
    EXPECT_STREQ(ident_name(literals[128]->name), "C128");
    EXPECT_EQ(literals[255]->name, 489);
    for (int32_t c = 0; c < 256; ++c) EXPECT_EQ(reinterpret_cast<value_t*>(literals[c]->payload)->number, c);
}

// TIME'HIGH and TIME'LOW are the signed 64-bit extremes, held exactly.
TEST_F(PredefinedTest, TimeBoundsStandForTheSixtyFourBitExtremes) {
    start_environment(1);
    range_t* r = word<range_t>(time_type, 1);
    EXPECT_EQ(r->kind, RK_PHYSICAL);
    EXPECT_EQ(r->right_physical, INT64_MAX);
    EXPECT_EQ(r->left_physical, INT64_MIN);
    symbol_t* delay = find_in_scope(scope_of(standard_package), ID_DELAY_LENGTH);
    // A subtype keeps its range at word 2, whereas the physical type above keeps it at word 1.
    range_t* d = word<range_t>(delay, 2);
    EXPECT_EQ(d->left_physical, 0);
    EXPECT_EQ(d->right_physical, INT64_MAX);
    // Every unit is a whole number of femtoseconds, hr the largest.
    EXPECT_EQ(payload_double(find_in_scope(scope_of(standard_package), ID_HR), 2), 3.6e18);
    EXPECT_EQ(payload_double(find_in_scope(scope_of(standard_package), ID_FS), 2), 1.0);
}

TEST_F(PredefinedTest, StandardRunsInDeclarationOrderAndTextioNewestFirst) {
    start_environment(1);
    decl_link_t* first = scope_of(standard_package)->first;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->symbol->name, ID_STD);
    EXPECT_EQ(first->next->symbol->name, ID_INTEGER);
    decl_link_t* textio_first = scope_of(textio_package)->first;
    // New TEXTIO declarations go to the head of the list, so the last one declared comes first.
    EXPECT_EQ(textio_first->symbol->name, ID_ENDLINE);
    symbol_t* boolean = find_in_scope(scope_of(standard_package), ID_BOOLEAN);
    list_cell_t* lits = word<list_cell_t>(boolean, 1);
    // BOOLEAN's list runs from TRUE to FALSE while CHARACTER's runs upwards from NUL, so list
    // order says nothing about a literal's number.
    EXPECT_EQ(lits->elem->name, ID_TRUE);
    EXPECT_EQ(reinterpret_cast<value_t*>(lits->elem->payload)->number, 1);
    EXPECT_EQ(lits->next->elem->name, ID_FALSE);
}

TEST_F(PredefinedTest, PredefinedObjectsMakeDefaultsAndCloseEverything) {
    start_environment(1);
    // Needs the finished environment, since the default values refer to STRING and SEVERITY_LEVEL.
    init_predefined_objects();
    EXPECT_EQ(error_count, 0);
    // No use scope may remain open afterwards, and the library frame must be the innermost
    // declarative frame.
    EXPECT_EQ(use_visible_frames, nullptr);
    EXPECT_EQ(declarative_frames, library_frame);
    ASSERT_NE(default_report_expr, nullptr);
    auto* report = reinterpret_cast<value_t*>(default_report_expr->leaf->payload);
    EXPECT_EQ(report->kind, VK_STRING);
    EXPECT_STREQ(report->text, "Assertion Violation");
    EXPECT_EQ(report->type, string_type);
    auto* severity = reinterpret_cast<value_t*>(default_severity_expr->leaf->payload);
    EXPECT_EQ(severity->kind, VK_DISCRETE);
    // Counting from 0 in NOTE, WARNING, ERROR, FAILURE, 2 is ERROR; the same number is expected in
    // the real field.
    EXPECT_EQ(severity->number, 2);
    EXPECT_EQ(severity->real, 2.0);
    ASSERT_NE(severity->type, nullptr);
    EXPECT_EQ(severity->type->name, ID_SEVERITY_LEVEL);
}

TEST_F(PredefinedTest, StdUnitsResolveThroughSelectedNames) {
    start_environment(1);
    // std.standard.integer and std.textio.line as a library clause would
    // see them: a library symbol whose scope holds both packages.
    symbol_t* std_library = define_symbol(ID_STD, SK_LIBRARY);
    scope_t* library_scope = new_scope();
    std_library->payload[1] = reinterpret_cast<word_t>(library_scope);
    use_scope(library_scope, standard_package);
    use_scope(library_scope, textio_package);
    // A selected name is a chain built from the left: word 0 points to the prefix and word 1 holds
    // the suffix as an id, not a pointer. This node stands for std.standard and becomes the prefix
    // of the next.
    symbol_t* standard = new_symbol(SK_SELECTED_NAME);
    standard->flags |= SF_NAME_SUFFIX;
    standard->payload[0] = reinterpret_cast<word_t>(std_library);
    standard->payload[1] = ID_STANDARD;
    symbol_t* integer = new_symbol(SK_SELECTED_NAME);
    integer->flags |= SF_NAME_SUFFIX;
    integer->payload[0] = reinterpret_cast<word_t>(standard);
    integer->payload[1] = ID_INTEGER;
    // Only the outermost node is passed in, so resolving it has to work through both prefixes and
    // arrive at the very symbol integer_type points to.
    EXPECT_EQ(resolve_selected(integer), integer_type);
    EXPECT_EQ(find_in_scope(scope_of(textio_package), ID_LINE)->kind, SK_ACCESS_TYPE);
}

}  // namespace
