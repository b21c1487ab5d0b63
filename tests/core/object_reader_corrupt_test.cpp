// Damaged object files: truncated in every section, wrong header bytes,
// impossible counts and object numbers, references to what the file never
// defined. Each ends in the reader's error, never in a crash, a loop or a
// read past what the file holds; and seeded random damage to a valid file
// ends either in a clean error or in a clean read.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "object_file_support.h"
#include "scratch_dir.h"

using fixture::id;
using objects::le;

namespace {

struct Outcome {
    bool opened = false;  // the header was accepted
    bool loaded = false;  // the symbol section was read to its end
    bool fatal = false;   // a fatal error stopped the reader
    std::string message;  // the first two lines printed: a message and the line naming the file
};

Outcome read_back(const std::string& path) {
    Outcome o;
    testing::internal::CaptureStdout();
    std::string source;
    FILE* f = open_object_file(path.c_str(), &source);
    if (f) {
        o.opened = true;
        object_stream = f;
        try {
            load_object_file();
            o.loaded = true;
        } catch (const fatal_exit&) {
            o.fatal = true;
        }
        fclose(f);
        object_stream = nullptr;
    }
    std::string printed = testing::internal::GetCapturedStdout();
    const size_t first_end = printed.find('\n');
    o.message = printed.substr(0, first_end == std::string::npos ? first_end : printed.find('\n', first_end + 1));
    return o;
}

// ---- a small hand-made file ------------------------------------------------------

const char source_name[] = "/src/p.vhd";

std::string header(uint8_t version = 9, uint8_t mode = 0x5D) {
    std::string h = "\x0D\xA3\x04\x42\xD7";
    h += (char)version;
    h += (char)mode;
    h += source_name;
    h += '\0';
    return h;
}

// Identifier table {501 "P", 502 "T"}; one unit, package P (#10) whose
// payload is #11; then `records`, record 31 #11 whose first decl is
// `first_decl`, the end record and the code stream.
std::string package_file(const std::string& records, int32_t first_decl = 0, int32_t unit_payload = 11) {
    std::string f = header();
    f += le(2) + le(501) + "P" + '\0' + le(502) + "T" + '\0';
    f += le(1) + le(10) + le(501) + le(31) + le(0x200) + le(unit_payload) + le(0) + le(0);
    f += records;
    f += le(31) + le(11) + le(first_decl) + le(0) + le(0);
    f += le(60) + le(29);
    return f;
}

std::string ints(std::initializer_list<int32_t> values) {
    std::string s;
    for (int32_t v : values) s += le(v);
    return s;
}

// A subtype T (#22, payload #21) declared by link #23.
std::string subtype_records(int32_t type_mark_field) {
    return ints({48, 20, 0, 0, 0, 0, 0, 1}) +                      // range #20
           ints({4, 21, type_mark_field, 20, 0}) +                 // subtype payload #21
           ints({47, 22, 502, 4, 0, 21, 0, 0}) +                   // symbol T #22
           ints({45, 23, 22, 0});                                  // link #23
}

std::string expression_record(const std::string& tree) { return le(55) + le(30) + tree; }

std::string damaged_message(const std::string& path) {
    return "C0179 : Invalid object file\n  " + path + ": damaged or written by another version";
}

class CorruptObjectFile : public ::testing::Test {
protected:
    void SetUp() override { objects::start(); }
    void TearDown() override { vhdl93 = 1; }
    ScratchDir scratch;

    Outcome outcome_of(const std::string& bytes) {
        std::string path = scratch.at("bad.an");
        objects::write_bytes(path, bytes);
        return read_back(path);
    }
};

TEST_F(CorruptObjectFile, HandMadeFileReads) {
    Outcome o = outcome_of(package_file(subtype_records(0), 23));
    EXPECT_TRUE(o.loaded) << o.message;
}

struct BadCase {
    const char* what;
    std::string bytes;
    const char* message;   // expected in the first lines; null: the one message of
                           // a damaged file, naming it
    bool at_open;          // refused by the header check (a counted error)
};

std::vector<BadCase> bad_cases() {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += ints({1, 0});
    std::string valid = package_file(subtype_records(0), 23);
    std::string unterminated = header();
    unterminated.resize(unterminated.size() - 1);
    return {
        {"empty file", "", "C0179 : Invalid object file", true},
        {"short header", valid.substr(0, 4), "C0179 : Invalid object file", true},
        {"wrong signature", "\x0D\xA3\x04\x42\xD8" + valid.substr(5), "C0179 : Invalid object file", true},
        {"wrong version", header(8) + valid.substr(header().size()), "C0180 : Incompatible object file", true},
        {"source name without its end", unterminated, "C0179 : Invalid object file", true},
        {"huge identifier count", header() + le(1 << 30) + le(501) + "P" + '\0', nullptr, false},
        {"negative identifier count", header() + le(-1), nullptr, false},
        {"huge unit count", header() + le(0) + le(1 << 30) + ints({10, 501, 31, 0, 11, 0, 0}), nullptr, false},
        {"object number 2^24", package_file(ints({48, 1 << 24, 0, 0, 0, 0, 0, 1})), nullptr, false},
        {"negative object number", package_file(ints({48, -5, 0, 0, 0, 0, 0, 1})), nullptr, false},
        {"object number 0", package_file(ints({48, 0, 0, 0, 0, 0, 0, 1})), nullptr, false},
        {"number used twice", package_file(ints({48, 20, 0, 0, 0, 0, 0, 1, 48, 20, 0, 0, 0, 0, 0, 1})),
         nullptr, false},
        {"unit number used by a record", package_file(ints({48, 10, 0, 0, 0, 0, 0, 1})), nullptr, false},
        {"unknown record code 14", package_file(ints({14, 20})), nullptr, false},
        {"unknown record code 99", package_file(ints({99, 20})), nullptr, false},
        {"symbol field naming a range", package_file(subtype_records(20), 23), nullptr, false},
        {"reference to an undefined number", package_file(subtype_records(77), 23), nullptr, false},
        {"payload of another kind", package_file(ints({48, 20, 0, 0, 0, 0, 0, 1, 47, 22, 502, 4, 0, 20, 0, 0})),
         nullptr, false},
        {"link naming itself", package_file(ints({45, 23, 0, 23}), 23), nullptr, false},
        {"unit payload without an object", package_file("", 0, 99), nullptr, false},
        {"unit payload of another kind", package_file(ints({48, 20, 0, 0, 0, 0, 0, 1}), 0, 20), nullptr, false},
        {"forward symbol never filled", package_file(ints({12, 40})), nullptr, false},
        {"identifier id missing from the table", package_file(ints({47, 22, 777, 4, 0, 0, 0, 0})),
         nullptr, false},
        {"predefined reference that resolves to nothing", package_file(ints({51, 40, 499, 2})),
         nullptr, false},
        {"undefined tag-0 operand", package_file(expression_record(ints({0, 0, 0, 999}))), nullptr, false},
        {"tag-0 operand naming a range", package_file(ints({48, 20, 0, 0, 0, 0, 0, 1}) + expression_record(ints({0, 0, 0, 20}))),
         nullptr, false},
        {"unknown operand tag", package_file(expression_record(ints({0, 0, 77}))), nullptr, false},
        {"unknown operator code", package_file(expression_record(ints({99, 0}))), nullptr, false},
        {"expression nested past any real one", package_file(expression_record(deep)), nullptr, false},
        {"value count past the end", package_file(ints({16, 21, 5, 0, 0, 1000000, 1})), nullptr, false},
        {"text without its end", package_file("") .substr(0, header().size() + 8) + "PPPP", nullptr, false},
        {"no end record", package_file("").substr(0, package_file("").size() - 8), nullptr, false},
    };
}

TEST_F(CorruptObjectFile, EachGivesTheErrorAndAFailure) {
    for (const BadCase& c : bad_cases()) {
        SCOPED_TRACE(c.what);
        objects::start();
        Outcome o = outcome_of(c.bytes);
        EXPECT_FALSE(o.loaded);
        EXPECT_EQ(o.opened, !c.at_open);
        EXPECT_EQ(o.fatal, !c.at_open);
        std::string expected = c.message ? std::string(c.message) : damaged_message(scratch.at("bad.an"));
        EXPECT_NE(o.message.find(expected), std::string::npos) << o.message;
        EXPECT_EQ(o.message.find("Internal error"), std::string::npos) << o.message;
        EXPECT_GT(error_count, 0);
    }
}

TEST_F(CorruptObjectFile, InvalidFileMessageNamesTheFile) {
    Outcome o = outcome_of(package_file(subtype_records(77), 23));
    EXPECT_NE(o.message.find(damaged_message(scratch.at("bad.an"))), std::string::npos) << o.message;
}

TEST_F(CorruptObjectFile, VersionMessageNamesTheFile) {
    Outcome o = outcome_of(header(10) + le(0));
    EXPECT_NE(o.message.find("C0180 : Incompatible object file " + scratch.at("bad.an") + " (recompile with new version)"),
              std::string::npos)
        << o.message;
}

// ---- a written file, truncated and damaged ------------------------------------------

// A package with types, constants, a subprogram and expressions, written by
// the writer; returns the bytes and where the end record ends.
std::string rich_file(const std::string& path, size_t* symbols_end) {
    fixture::open_region(fixture::region("P", SK_PACKAGE));
    symbol_t* t = fixture::enumeration("T", {id("X"), id("Y"), id("Z")});
    symbol_t* c = define_symbol(id("C"), SK_CONSTANT);
    reinterpret_cast<value_t*>(c->payload)->type = t;
    symbol_t* s = define_symbol(id("S"), SK_SUBTYPE);
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->right = 9;
    r->base = integer_type;
    r->direction = one_expr;
    set_word(s, 1, integer_type);
    set_word(s, 2, r);
    symbol_t* v = define_symbol(id("V"), SK_SIGNAL);
    set_word(v, 1, s);
    set_word(v, 2, fixture::node(14, fixture::leaf(c), fixture::leaf(c, true)));
    symbol_t* f = fixture::region("F", SK_SUBPROGRAM);
    fixture::open_region(f);
    symbol_t* x = define_symbol(id("X1"), SK_VARIABLE);
    set_word(x, 1, t);
    pop_scope();
    set_word(f, 3, new_list_cell(x, nullptr));
    set_word(f, 4, s);
    pop_scope();
    objects::write_object(path);
    std::string bytes = objects::bytes_of(path);
    *symbols_end = bytes.size() - 4;  // the code stream is the single 29
    return bytes;
}

TEST_F(CorruptObjectFile, TruncatedAtEveryByteFailsUntilTheEndRecord) {
    size_t symbols_end = 0;
    std::string bytes = rich_file(scratch.at("rich.an"), &symbols_end);
    ASSERT_TRUE(read_back(scratch.at("rich.an")).loaded);
    // Every cut before the end record's last byte is an error: in the
    // header, the source name, the identifier table, the unit table, the
    // predefined references or the object records. Past the first bytes the
    // cuts step by 5, which still meets every position within an int.
    for (size_t cut = 0; cut < bytes.size(); cut += cut < 64 ? 1 : 5) {
        error_count = 0;
        Outcome o = outcome_of(bytes.substr(0, cut));
        if (cut < symbols_end) {
            ASSERT_FALSE(o.loaded) << "cut at " << cut;
            ASSERT_NE(o.message.find("Error C0"), std::string::npos) << "cut at " << cut << ": " << o.message;
        } else {
            ASSERT_TRUE(o.loaded) << "cut at " << cut << ": " << o.message;
        }
    }
    for (size_t cut : {symbols_end - 1, symbols_end, bytes.size()}) {
        error_count = 0;
        EXPECT_EQ(outcome_of(bytes.substr(0, cut)).loaded, cut >= symbols_end) << cut;
    }
}

TEST_F(CorruptObjectFile, SeededRandomDamageEndsCleanly) {
    size_t symbols_end = 0;
    std::string bytes = rich_file(scratch.at("rich.an"), &symbols_end);
    std::mt19937 random(20261214);
    int loaded = 0, failed = 0;
    for (int run = 0; run < 2000; ++run) {
        std::string damaged = bytes;
        switch (random() % 4) {
        case 0:  // flip a few bytes
            for (int i = 1 + random() % 4; i > 0; --i) damaged[random() % damaged.size()] ^= (char)(1 + random() % 255);
            break;
        case 1: {  // an int field set to an extreme value
            size_t at = (random() % (damaged.size() / 4)) * 4;
            static const int32_t extremes[] = {0, -1, -5, 1 << 24, 1 << 30, INT32_MIN, INT32_MAX, 60, 47, 12, 45};
            std::string v = le(extremes[random() % (sizeof extremes / sizeof extremes[0])]);
            damaged.replace(at, 4, v);
            break;
        }
        case 2:  // truncated and damaged
            damaged.resize(random() % damaged.size());
            if (!damaged.empty()) damaged[random() % damaged.size()] ^= 0x55;
            break;
        default: {  // a piece of the file repeated
            size_t from = random() % damaged.size();
            size_t len = random() % 64;
            damaged.insert(random() % damaged.size(), damaged.substr(from, len));
            break;
        }
        }
        error_count = 0;
        Outcome o = outcome_of(damaged);
        if (o.loaded) {
            ++loaded;
        } else {
            ++failed;
            ASSERT_NE(o.message.find("Error C0"), std::string::npos) << "run " << run << ": " << o.message;
        }
    }
    EXPECT_GT(failed, 0);
}

// Files kept from fuzzing the reader: every one is refused cleanly.
TEST_F(CorruptObjectFile, KeptFuzzInputsFailCleanly) {
    std::string dir = std::string(TESTS_SOURCE_DIR) + "/core/fixtures/objects";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    std::vector<std::string> files;
    // readdir64: the plain call can fail on a 32-bit build where the
    // directory's offsets or inode numbers do not fit 32 bits.
    while (dirent64* e = readdir64(d))
        if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    closedir(d);
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        if (file.size() < 3 || file.substr(file.size() - 3) != ".an") continue;
        SCOPED_TRACE(file);
        objects::start();
        Outcome o = read_back(file);
        EXPECT_FALSE(o.loaded);
        EXPECT_NE(o.message.find("Error C0"), std::string::npos) << o.message;
    }
}

}  // namespace
